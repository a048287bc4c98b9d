// Assembles the stand-in: state, services, and the listening endpoints.
import http from 'node:http';
import crypto from 'node:crypto';
import path from 'node:path';
import { Store } from './store.js';
import { TokenService } from './auth/tokens.js';
import { hashPassword } from './auth/passwords.js';
import { Journal } from './journal.js';
import { Faults } from './faults.js';
import { PubSub } from './pubsub.js';
import { FileStore } from './files.js';
import { buildSchema } from './graphql/schema.js';
import { createGraphQLHandler } from './http/graphql.js';
import { createConfigHandler, createTraceHandler } from './http/sideEndpoints.js';
import { createControlHandler } from './control.js';
import { attachWebSocket } from './ws.js';
import { send, isLoopback } from './http/util.js';
import { DEMO_PASSWORD } from './resolvers/main/auth.js';

export const DEFAULT_SETTINGS = {
  accessTokenTtlSeconds: 15 * 60,
  refreshTokenTtlSeconds: 30 * 24 * 3600,
  resetTokenTtlSeconds: 10 * 60,
  otpTtlSeconds: 5 * 60,
  otpResendDelaySeconds: 60,
  otpMaxAttempts: 5,
  unauthorizedForm: 'standard',
  requireClientHeaders: true,
  deviceReadyStatus: 'ACTIVE',
  platformMessage: null,
  tracesKey: null,
};

// Remote configuration of the demo: every feature switched on.
export const DEMO_APP_SETTINGS = {
  desktopAppVersion: '1.0.0',
  desktopForceUpdate: false,
  enableOfflineSync: true,
  enableOfflineOrderCreation: true,
  enablePrinting: true,
  enableProductFeature: true,
  enableBillingFeature: true,
  enableBillingInsight: true,
  billingManualUrl: '',
  showApplyBilling: true,
  inventory: { isEnabled: true, showStockFilterTabs: true },
};

const ENDPOINTS = ['main', 'billing', 'ws', 'config', 'traces', 'control'];

class TraceSink {
  constructor(limit = 10000) {
    this.spans = [];
    this.limit = limit;
  }

  add(spans, extra) {
    const at = new Date().toISOString();
    for (const s of spans) this.spans.push({ ...s, receivedAt: at, ...extra });
    if (this.spans.length > this.limit) this.spans.splice(0, this.spans.length - this.limit);
  }

  clear() {
    this.spans = [];
  }
}

// Idle keep-alive connections are kept for a minute. With node's default of five seconds, a request
// written onto a connection the server is just closing gets no answer, and a client that may not
// resend it (a mutation) fails with a network error.
const KEEP_ALIVE_MS = 65_000;

function listen(server, host, port) {
  server.keepAliveTimeout = KEEP_ALIVE_MS;
  server.headersTimeout = KEEP_ALIVE_MS + 1_000;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve(server.address().port);
    });
  });
}

function router(routes, fallback) {
  return (req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const handler = routes(url.pathname, req.method) ?? fallback;
    Promise.resolve(handler(req, res, url)).catch((err) => {
      console.error(`[velto-standin] ${req.method} ${url.pathname} failed: ${err.stack ?? err}`);
      send(res, 500, { error: 'internal error' });
    });
  };
}

const notFound = (req, res) => send(res, 404, { error: 'not found' });

/**
 * options: { host, ports: { main, billing, ws, config, traces, control }, dataDir,
 *            seed: 'demo' | 'empty', testMode, dev, settings, appSettings, log,
 *            demoBills: the demo seed's bill history (default: outside test mode only, so that tests
 *            start from an empty bill book) }
 */
export async function startStandIn(options = {}) {
  const host = options.host ?? '127.0.0.1';
  if (!isLoopback(host)) throw new Error(`refusing to bind ${host}: only loopback addresses are allowed`);
  const log = options.log ?? ((line) => process.stderr.write(`[velto-standin] ${line}\n`));

  const store = new Store({ dataDir: options.dataDir ?? null });
  const settings = { ...DEFAULT_SETTINGS, ...(options.settings ?? {}) };
  const app = {
    store,
    settings,
    journal: new Journal(),
    faults: new Faults(),
    pubsub: new PubSub(),
    traces: new TraceSink(),
    files: new FileStore({ dir: options.dataDir ? path.join(options.dataDir, 'uploads') : null }),
    ports: {},
    dev: Boolean(options.dev),
    seedKind: options.seed ?? 'empty',
    demoBills: options.demoBills ?? !options.testMode,
  };
  app.tokens = new TokenService(store, settings);

  app.otp = {
    issue(purpose, email, pending) {
      const now = Date.now();
      const otp = store.collection('otps').insert({
        purpose,
        email,
        pending,
        code: crypto.randomInt(100000, 1000000),
        attempts: 0,
        used: false,
        expiresAt: now + settings.otpTtlSeconds * 1000,
        resendAvailableAt: now + settings.otpResendDelaySeconds * 1000,
      });
      if (app.dev) log(`one-time code for ${email} (${purpose}, id ${otp.id}): ${otp.code}`);
      return otp;
    },
  };

  app.remoteConfig = {
    get: () => store.meta.appSettings ?? '{}',
    version: () => store.meta.appSettingsVersion ?? 1,
    set(text) {
      store.meta.appSettings = text;
      store.meta.appSettingsVersion = (store.meta.appSettingsVersion ?? 1) + 1;
      store.scheduleSave();
    },
  };

  const main = await buildSchema('main');
  const billing = await buildSchema('billing');
  const modules = [...main.modules, ...billing.modules];
  for (const mod of modules) {
    for (const c of mod.collections ?? []) {
      const spec = typeof c === 'string' ? { name: c } : c;
      store.define(spec.name, { transient: Boolean(spec.transient) });
    }
  }

  app.dummyHash = await hashPassword(crypto.randomBytes(8).toString('hex'));
  const demoHash = app.seedKind === 'demo' ? await hashPassword(DEMO_PASSWORD) : null;

  app.reset = async () => {
    store.clearAll();
    app.tokens.reset();
    app.faults.clear();
    app.journal.clear();
    app.traces.clear();
    const seedOptions = { kind: app.seedKind, demoHash, demoBills: app.demoBills };
    for (const mod of modules) mod.seed?.(store, seedOptions);
    // Seeds that build on the records of the others (credit notes against the demo bills).
    for (const mod of modules) mod.seedAfter?.(store, seedOptions);
    store.meta.appSettings = app.seedKind === 'demo' ? JSON.stringify(DEMO_APP_SETTINGS) : '{}';
    store.meta.appSettingsVersion = 1;
    Object.assign(settings, DEFAULT_SETTINGS, options.settings ?? {});
    store.saveNow();
  };

  if (!store.load()) await app.reset();
  // The remote settings of this run: the seed's, with the keys given replaced.
  if (options.appSettings) {
    const base = app.seedKind === 'demo' ? DEMO_APP_SETTINGS : {};
    app.remoteConfig.set(JSON.stringify({ ...base, ...options.appSettings }));
  }

  const mainGraphQL = createGraphQLHandler(app, { endpoint: 'main', schema: main.schema });
  const billingGraphQL = createGraphQLHandler(app, { endpoint: 'billing', schema: billing.schema });
  const serveFile = (req, res, url) => {
    const file = app.files.resolve(decodeURIComponent(url.pathname.slice('/files/'.length)));
    if (!file || (req.method !== 'GET' && req.method !== 'HEAD')) return notFound(req, res);
    import('node:fs').then((fs) => {
      res.writeHead(200, { 'content-type': app.files.typeOf(file), 'content-length': fs.statSync(file).size });
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(file).pipe(res);
    });
  };

  const servers = {
    // Main API at "/", uploads at "/user-service/" and "/product-service/", files at "/files/<name>".
    main: http.createServer(
      router((p) => {
        if (p.startsWith('/files/')) return serveFile;
        if (['/', '/graphql', '/user-service', '/user-service/', '/product-service', '/product-service/'].includes(p)) return mainGraphQL;
        return null;
      }, notFound),
    ),
    billing: http.createServer(router((p) => (['/query', '/', '/graphql'].includes(p) ? billingGraphQL : null), notFound)),
    ws: http.createServer((req, res) => send(res, 426, { error: 'websocket upgrade required' }, { upgrade: 'websocket' })),
    config: http.createServer(router(() => createConfigHandler(app), notFound)),
    traces: http.createServer(router(() => createTraceHandler(app), notFound)),
  };
  if (options.testMode) {
    const controlHandler = createControlHandler(app);
    servers.control = http.createServer(router(() => controlHandler, notFound));
  }

  const wss = attachWebSocket(app, servers.ws, main.schema);
  // Drops every websocket connection as a restart of the websocket server does (close code 1012,
  // "service restart"); clients connect again on their own. Answers how many were dropped.
  app.restartWebSocket = () => {
    const clients = [...wss.clients];
    for (const client of clients) client.close(1012, 'service restart');
    return clients.length;
  };

  const ports = options.ports ?? {};
  try {
    for (const name of ENDPOINTS) {
      if (!servers[name]) continue;
      // The control interface is bound to the IPv4 loopback whatever the host.
      app.ports[name] = await listen(servers[name], name === 'control' ? '127.0.0.1' : host, ports[name] ?? 0);
    }
  } catch (err) {
    for (const s of Object.values(servers)) s.close();
    throw err;
  }
  const urlHost = host.includes(':') ? `[${host}]` : host;
  app.files.baseUrl = `http://${urlHost}:${app.ports.main}`;

  let closed = false;
  app.close = async () => {
    if (closed) return;
    closed = true;
    for (const client of wss.clients) client.terminate();
    await new Promise((resolve) => wss.close(resolve));
    await Promise.all(
      Object.values(servers).map(
        (s) =>
          new Promise((resolve) => {
            s.close(resolve);
            s.closeAllConnections?.();
          }),
      ),
    );
    store.saveNow();
    app.files.dispose();
  };
  return app;
}
