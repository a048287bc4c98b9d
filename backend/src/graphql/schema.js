// Builds the executable schema of one endpoint from its SDL files and resolver
// modules. A domain is one file schema/<endpoint>/<domain>.graphql plus one module
// src/resolvers/<endpoint>/<domain>.js; both are picked up here without being listed.
//
// A resolver module may export:
//   resolvers    – a resolver map ({ Query: {...}, Mutation: {...}, Type: {...} })
//   collections  – names (or { name, transient }) of the store collections it owns
//   seed(store, { kind, hashes }) – fills its collections for a named seed
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createSchema } from 'graphql-yoga';

const here = path.dirname(fileURLToPath(import.meta.url));
export const SCHEMA_DIR = path.resolve(here, '../../schema');
const RESOLVER_DIR = path.resolve(here, '../resolvers');

function listFiles(dir, ext) {
  if (!fs.existsSync(dir)) return [];
  return fs.readdirSync(dir).filter((f) => f.endsWith(ext)).sort().map((f) => path.join(dir, f));
}

export async function loadModules(endpoint) {
  const files = [path.join(RESOLVER_DIR, 'common.js'), ...listFiles(path.join(RESOLVER_DIR, endpoint), '.js')];
  const modules = [];
  for (const file of files) {
    const mod = await import(pathToFileURL(file).href);
    modules.push({ file, ...mod });
  }
  return modules;
}

export async function buildSchema(endpoint) {
  const typeDefs = [path.join(SCHEMA_DIR, 'common.graphql'), ...listFiles(path.join(SCHEMA_DIR, endpoint), '.graphql')].map((f) =>
    fs.readFileSync(f, 'utf8'),
  );
  const modules = await loadModules(endpoint);
  const resolvers = {};
  for (const mod of modules) {
    // Type-level objects are merged field by field; modules must not redefine a field.
    for (const [type, fields] of Object.entries(mod.resolvers ?? {})) {
      if (fields?.constructor?.name === 'GraphQLScalarType') {
        resolvers[type] = fields;
        continue;
      }
      resolvers[type] ??= {};
      for (const [name, fn] of Object.entries(fields)) {
        if (name in resolvers[type]) throw new Error(`${path.basename(mod.file)}: resolver ${type}.${name} is defined twice`);
        resolvers[type][name] = fn;
      }
    }
  }
  const schema = createSchema({ typeDefs, resolvers });
  return { schema, modules };
}

