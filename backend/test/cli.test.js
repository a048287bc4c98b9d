import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { CLIENT_HEADERS, LOGIN, OWNER } from './helpers.js';

const SERVER = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../src/server.js');

// Starts the server as the launcher does and resolves with the ports of its first stdout line.
function launch(t, args) {
  const child = spawn(process.execPath, [SERVER, ...args], { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (c) => (stderr += c));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  t.after(() => child.kill('SIGTERM'));
  const ports = new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (c) => {
      out += c;
      const nl = out.indexOf('\n');
      if (nl >= 0) resolve({ ports: JSON.parse(out.slice(0, nl)), rest: () => out.slice(nl + 1) });
    });
    child.on('exit', (code) => reject(new Error(`exited ${code}: ${stderr}`)));
  });
  return { child, ports, exited, stderr: () => stderr };
}

const gql = async (port, query, variables, token) => {
  const res = await fetch(`http://127.0.0.1:${port}/`, {
    method: 'POST',
    headers: { ...CLIENT_HEADERS, ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify({ query, variables }),
  });
  return res.json();
};

test('the ports line, the ports file, the remote configuration, and persistence across a restart', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velto-cli-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const portsFile = path.join(dir, 'ports.json');
  const dataDir = path.join(dir, 'data');

  const first = launch(t, ['--seed', 'demo', '--test-mode', '--ports-file', portsFile, '--data-dir', dataDir]);
  const { ports, rest } = await first.ports;
  assert.deepEqual(Object.keys(ports), ['main', 'billing', 'ws', 'config', 'traces', 'control']);
  assert.equal(new Set(Object.values(ports)).size, 6);
  assert.deepEqual(JSON.parse(fs.readFileSync(portsFile, 'utf8')), ports);

  const config = await (await fetch(`http://127.0.0.1:${ports.config}/`)).json();
  assert.equal(JSON.parse(config.entries.appSettings).enableProductFeature, true);
  await fetch(`http://127.0.0.1:${ports.control}/config`, { method: 'PUT', body: JSON.stringify({ appSettings: '{"enablePrinting":"true"}' }) });
  assert.equal((await (await fetch(`http://127.0.0.1:${ports.config}/`)).json()).entries.appSettings, '{"enablePrinting":"true"}');

  const { accessToken } = (await gql(ports.main, LOGIN, { input: OWNER })).data.login;
  const created = await gql(ports.main, 'mutation CreateBranch($input: CreateBranchInput!) { createBranch(input: $input) { id } }', { input: { name: 'Kept Branch', branchTypeId: 2, countryId: 1, address: 'Bhaktapur', phone: '016000000' } }, accessToken);
  first.child.kill('SIGTERM');
  assert.deepEqual(await first.exited, { code: 0, signal: null });
  assert.equal(rest(), '', 'nothing but the ports line on stdout');
  assert.ok(!first.stderr().includes(OWNER.password));
  const saved = fs.readFileSync(path.join(dataDir, 'state.json'), 'utf8');
  assert.ok(!saved.includes(OWNER.password) && !saved.includes(accessToken));

  // The second start finds the state; the session and the branch are still there.
  const second = launch(t, ['--seed', 'empty', '--test-mode', '--data-dir', dataDir]);
  const again = (await second.ports).ports;
  const branches = await gql(again.main, 'query GetBranches($input: getBranchInput!) { getBranches(input: $input) { id name } }', { input: { perPage: 100 } }, accessToken);
  assert.ok(branches.data.getBranches.some((b) => b.id === created.data.createBranch.id && b.name === 'Kept Branch'));
  assert.equal((await (await fetch(`http://127.0.0.1:${again.config}/`)).json()).entries.appSettings, '{"enablePrinting":"true"}');
});

test('without --test-mode there is no control interface; non-loopback hosts are refused', async (t) => {
  const plain = launch(t, ['--main-port', '0', '--billing-port', '0', '--ws-port', '0', '--config-port', '0', '--traces-port', '0']);
  const { ports } = await plain.ports;
  assert.equal(ports.control, undefined);
  assert.deepEqual(Object.keys(ports), ['main', 'billing', 'ws', 'config', 'traces']);

  const outside = launch(t, ['--test-mode', '--host', '0.0.0.0']);
  await assert.rejects(outside.ports, /only loopback addresses/);
  assert.equal((await outside.exited).code, 1);
});

test('--app-settings serves the seed\'s remote settings with the keys given replaced, on every start', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velto-cli-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const dataDir = path.join(dir, 'data');
  const served = async (args) => {
    const run = launch(t, ['--seed', 'demo', '--test-mode', '--data-dir', dataDir, ...args]);
    const { ports } = await run.ports;
    const body = await (await fetch(`http://127.0.0.1:${ports.config}/config`)).json();
    run.child.kill('SIGTERM');
    await run.exited;
    return JSON.parse(body.entries.appSettings);
  };
  const off = await served(['--app-settings', '{"enablePrinting": false}']);
  assert.equal(off.enablePrinting, false);
  assert.equal(off.enableBillingFeature, true);
  // The next run without a change serves every feature on again.
  const on = await served(['--app-settings', '{}']);
  assert.equal(on.enablePrinting, true);

  for (const bad of ['[1]', 'enablePrinting=false', 'null']) {
    const refused = launch(t, ['--test-mode', '--app-settings', bad]);
    await assert.rejects(refused.ports, /--app-settings must be a JSON object/);
  }
});
