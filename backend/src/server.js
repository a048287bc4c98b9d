#!/usr/bin/env node
// Command-line entry of the stand-in servers. Prints one line of JSON with the
// ports to stdout once every endpoint listens; everything else goes to stderr.
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { startStandIn } from './app.js';

const USAGE = `usage: node src/server.js [options]
  --seed demo|empty        state to start from when the data folder holds none (default empty)
  --data-dir DIR           keep the state in DIR/state.json and uploads in DIR/uploads
  --test-mode              start the test-control interface (loopback only)
  --demo-bills             with --seed demo in test mode: seed the demo's bill history too (always
                           seeded outside test mode)
  --dev                    development mode: fixed default ports, one-time codes on the console
  --ports-file FILE        also write the ports line to FILE
  --host ADDR              loopback address to bind: 127.0.0.1 (default) or ::1
  --main-port N --billing-port N --ws-port N --config-port N --traces-port N --control-port N
  --access-token-ttl S     access-token lifetime in seconds (default 900)
  --refresh-token-ttl S    refresh-token lifetime in seconds (default 2592000)
  --traces-key KEY         require "authorization: KEY" on /v1/traces
  --app-settings JSON      serve the seed's remote settings (the demo's: every feature on) with the
                           keys of this JSON object replaced, e.g. '{"enablePrinting": false}'
  --help`;

const ENV = {
  'seed': 'VELTO_SEED', 'data-dir': 'VELTO_DATA_DIR', 'host': 'VELTO_HOST', 'ports-file': 'VELTO_PORTS_FILE',
  'main-port': 'VELTO_MAIN_PORT', 'billing-port': 'VELTO_BILLING_PORT', 'ws-port': 'VELTO_WS_PORT',
  'config-port': 'VELTO_CONFIG_PORT', 'traces-port': 'VELTO_TRACES_PORT', 'control-port': 'VELTO_CONTROL_PORT',
  'access-token-ttl': 'VELTO_ACCESS_TOKEN_TTL', 'refresh-token-ttl': 'VELTO_REFRESH_TOKEN_TTL', 'traces-key': 'VELTO_TRACES_KEY',
  'app-settings': 'VELTO_APP_SETTINGS',
};
const FLAG_ENV = { 'test-mode': 'VELTO_TEST_MODE', dev: 'VELTO_DEV', 'demo-bills': 'VELTO_DEMO_BILLS' };

function fail(message) {
  process.stderr.write(`${message}\n${USAGE}\n`);
  process.exit(2);
}

let parsed;
try {
  parsed = parseArgs({
    options: {
      ...Object.fromEntries(Object.keys(ENV).map((k) => [k, { type: 'string' }])),
      'test-mode': { type: 'boolean' },
      'demo-bills': { type: 'boolean' },
      dev: { type: 'boolean' },
      help: { type: 'boolean' },
    },
    strict: true,
  }).values;
} catch (err) {
  fail(err.message);
}
if (parsed.help) {
  process.stdout.write(`${USAGE}\n`);
  process.exit(0);
}

const opt = (name) => parsed[name] ?? process.env[ENV[name]];
const flag = (name) => parsed[name] ?? ['1', 'true', 'yes'].includes(String(process.env[FLAG_ENV[name]] ?? '').toLowerCase());
const num = (name) => {
  const v = opt(name);
  if (v === undefined) return undefined;
  const n = Number(v);
  if (!Number.isInteger(n) || n < 0) fail(`--${name} must be a whole number`);
  return n;
};

const testMode = flag('test-mode');
const dev = flag('dev');
const seed = opt('seed') ?? 'empty';
if (!['demo', 'empty'].includes(seed)) fail('--seed must be demo or empty');

// Test mode picks free ports unless told otherwise; a development run (or a run
// without --test-mode) uses fixed ports 4000-4005.
const fixed = dev || !testMode;
const DEFAULT_PORTS = { main: 4000, billing: 4001, ws: 4002, config: 4003, traces: 4004, control: 4005 };
const ports = {};
for (const name of Object.keys(DEFAULT_PORTS)) ports[name] = num(`${name}-port`) ?? (fixed ? DEFAULT_PORTS[name] : 0);

const settings = {};
if (num('access-token-ttl') !== undefined) settings.accessTokenTtlSeconds = num('access-token-ttl');
if (num('refresh-token-ttl') !== undefined) settings.refreshTokenTtlSeconds = num('refresh-token-ttl');
if (opt('traces-key')) settings.tracesKey = opt('traces-key');
let appSettings;
if (opt('app-settings') !== undefined) {
  try {
    appSettings = JSON.parse(opt('app-settings'));
  } catch {
    fail('--app-settings must be a JSON object');
  }
  if (appSettings === null || typeof appSettings !== 'object' || Array.isArray(appSettings)) fail('--app-settings must be a JSON object');
}

let app;
try {
  app = await startStandIn({
    host: opt('host') ?? '127.0.0.1',
    ports,
    dataDir: opt('data-dir') ? path.resolve(opt('data-dir')) : null,
    seed,
    testMode,
    demoBills: flag('demo-bills') || undefined,
    dev,
    settings,
    appSettings,
  });
} catch (err) {
  process.stderr.write(`[velto-standin] cannot start: ${err.message}\n`);
  process.exit(1);
}

const line = JSON.stringify(app.ports);
const portsFile = opt('ports-file');
if (portsFile) {
  const tmp = `${portsFile}.tmp`;
  fs.writeFileSync(tmp, `${line}\n`);
  fs.renameSync(tmp, portsFile);
}
process.stdout.write(`${line}\n`);
// A launcher that asked for a ports file reads the ports there and names them itself.
if (dev && !portsFile) process.stderr.write(`[velto-standin] listening: ${line}${testMode ? '' : ' (no control interface: add --test-mode)'}\n`);

let stopping = false;
const stop = async () => {
  if (stopping) return;
  stopping = true;
  await app.close();
  process.exit(0);
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
