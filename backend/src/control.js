// Test-control interface (HTTP JSON). Started only in test mode, on loopback.
import { readBody, send } from './http/util.js';
import { UNAUTHORIZED_FORMS } from './faults.js';
import { completeNotification } from './resolvers/main/notification.js';
import { normalizeEmail } from './resolvers/main/auth.js';
import { fillBranch } from './resolvers/main/product.js';
import { insertBill } from './resolvers/billing/bill.js';

const SETTINGS = {
  accessTokenTtlSeconds: 'number',
  refreshTokenTtlSeconds: 'number',
  resetTokenTtlSeconds: 'number',
  otpTtlSeconds: 'number',
  otpResendDelaySeconds: 'number',
  otpMaxAttempts: 'number',
  unauthorizedForm: 'string',
  requireClientHeaders: 'boolean',
  deviceReadyStatus: 'string',
  platformMessage: 'string',
  tracesKey: 'string',
};

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

async function jsonBody(req) {
  const body = await readBody(req);
  if (!body.length) return {};
  try {
    return JSON.parse(body.toString('utf8'));
  } catch {
    throw new HttpError(400, 'body is not JSON');
  }
}

function userByEmail(app, email) {
  const user = app.store.collection('users').find((u) => u.email === normalizeEmail(email));
  if (!user) throw new HttpError(404, `no user ${email}`);
  return user;
}

export function createControlHandler(app) {
  const routes = {
    'GET /health': () => ({ ok: true, ports: app.ports }),

    // How many live subscriptions a topic has ("BranchUpdate", "UserUpdate"): a test waits for the
    // client's subscription before it counts on a pushed update.
    'GET /subscriptions': (req, url) => ({ count: app.pubsub.count(url.searchParams.get('topic') ?? '') }),

    // Ends the live streams of a topic on the server's side: each subscriber is told its stream is
    // complete, as when the server drops a subscription.
    'POST /subscriptions/end': async (req) => {
      const body = await jsonBody(req);
      if (!body.topic) throw new HttpError(400, 'give topic ("UserUpdate" or "BranchUpdate")');
      return { ended: app.pubsub.end(String(body.topic)) };
    },

    // Restarts the websocket server: every connection is closed ("service restart") and clients
    // connect again on their own. The data and the other endpoints stay as they are.
    'POST /ws/restart': () => ({ closed: app.restartWebSocket() }),

    'GET /journal': (req, url) => {
      const since = Number(url.searchParams.get('since') ?? 0);
      const endpoint = url.searchParams.get('endpoint');
      const operation = url.searchParams.get('operation');
      return {
        entries: app.journal.entries.filter(
          (e) => e.seq > since && (!endpoint || e.endpoint === endpoint) && (!operation || e.operationName === operation),
        ),
      };
    },
    'DELETE /journal': () => {
      app.journal.clear();
      return { ok: true };
    },

    // Fills a branch with generated products (3 variants × 2 price lines and a picture each).
    'POST /catalogue/fill': async (req) => {
      const body = await jsonBody(req);
      const count = Number(body.count);
      if (!Number.isInteger(count) || count < 1 || count > 100000) throw new HttpError(400, 'count must be an integer from 1 to 100000');
      try {
        return fillBranch(app.store, { branchId: Number(body.branchId), count, variants: body.variants ?? 3, pricings: body.pricings ?? 2 });
      } catch (err) {
        throw new HttpError(404, err.message);
      }
    },

    // Places one bill (the fields of the billing endpoint's Bill) for print-recording tests.
    'POST /bills': async (req) => {
      const body = await jsonBody(req);
      try {
        return { bill: insertBill(app.store, body) };
      } catch (err) {
        throw new HttpError(400, err.message);
      }
    },

    'GET /faults': () => ({ faults: app.faults.list() }),
    'POST /faults': async (req) => {
      const body = await jsonBody(req);
      const rules = Array.isArray(body.rules) ? body.rules : [body];
      try {
        return { faults: rules.map((r) => app.faults.add(r)).map((r) => ({ ...r, remaining: r.remaining === Infinity ? 'always' : r.remaining })) };
      } catch (err) {
        throw new HttpError(400, err.message);
      }
    },
    'POST /faults/release': () => ({ released: app.faults.release() }),
    'DELETE /faults': () => {
      app.faults.clear();
      return { ok: true };
    },

    'POST /push': async (req) => {
      const body = await jsonBody(req);
      const field = body.field ?? body.topic ?? body.subscription;
      if (field === 'UserUpdate') {
        const userId = body.userEmail ? userByEmail(app, body.userEmail).id : body.userId;
        if (userId == null) throw new HttpError(400, 'UserUpdate needs userId or userEmail');
        app.notificationSeq = (app.notificationSeq ?? 0) + 1;
        const payload = { ...(body.payload ?? {}) };
        payload.notification = completeNotification(payload.notification ?? {}, userId, 100000 + app.notificationSeq);
        return { delivered: app.pubsub.publish('UserUpdate', { userId, payload }), payload };
      }
      if (field === 'BranchUpdate') {
        const branchId = body.branchId ?? body.payload?.branchId;
        if (branchId == null) throw new HttpError(400, 'BranchUpdate needs branchId');
        return { delivered: app.pubsub.publish('BranchUpdate', { branchId, payload: body.payload ?? {} }) };
      }
      throw new HttpError(400, 'field must be "UserUpdate" or "BranchUpdate"');
    },

    'POST /expire-token': async (req) => {
      const body = await jsonBody(req);
      if (body.token) {
        if (!app.tokens.expireToken(body.token)) throw new HttpError(400, 'not a token of this server');
        return { expired: 'token' };
      }
      if (body.userEmail) {
        app.tokens.expireUserTokens(userByEmail(app, body.userEmail).id);
        return { expired: 'user' };
      }
      throw new HttpError(400, 'give token or userEmail');
    },

    'GET /otp': (req, url) => {
      const email = normalizeEmail(url.searchParams.get('email'));
      const purpose = url.searchParams.get('purpose');
      const list = app.store.collection('otps').filter((o) => o.email === email && (!purpose || o.purpose === purpose));
      const last = list.sort((a, b) => b.id - a.id)[0];
      if (!last) throw new HttpError(404, `no code sent to ${email}`);
      return { email, id: last.id, code: last.code, purpose: last.purpose, used: last.used, expiresAt: new Date(last.expiresAt).toISOString() };
    },

    'POST /reset': async () => {
      await app.reset();
      return { ok: true };
    },

    'GET /config': () => ({ appSettings: app.remoteConfig.get(), templateVersion: app.remoteConfig.version() }),
    'PUT /config': async (req) => {
      const body = await jsonBody(req);
      if (!('appSettings' in body)) throw new HttpError(400, 'give appSettings (text, or an object to be written as JSON text)');
      const value = typeof body.appSettings === 'string' ? body.appSettings : JSON.stringify(body.appSettings);
      app.remoteConfig.set(value);
      return { appSettings: value, templateVersion: app.remoteConfig.version() };
    },

    'GET /traces': () => ({ spans: app.traces.spans }),
    'DELETE /traces': () => {
      app.traces.clear();
      return { ok: true };
    },

    'GET /settings': () => ({ ...app.settings, tracesKey: app.settings.tracesKey ? '***' : null }),
    'POST /settings': async (req) => {
      const body = await jsonBody(req);
      for (const [key, value] of Object.entries(body)) {
        if (!(key in SETTINGS)) throw new HttpError(400, `unknown setting ${key}`);
        if (value !== null && typeof value !== SETTINGS[key]) throw new HttpError(400, `${key} must be a ${SETTINGS[key]}`);
        if (key === 'unauthorizedForm' && !UNAUTHORIZED_FORMS[value]) throw new HttpError(400, `unauthorizedForm must be one of ${Object.keys(UNAUTHORIZED_FORMS).join(', ')}`);
      }
      Object.assign(app.settings, body);
      return { ok: true };
    },
  };

  return async (req, res, url) => {
    try {
      const route = routes[`${req.method} ${url.pathname}`];
      if (route) return send(res, 200, await route(req, url));
      const m = /^\/records\/([A-Za-z]+)(?:\/(\d+))?$/.exec(url.pathname);
      if (m) return send(res, 200, await records(app, req, m[1], m[2]));
      throw new HttpError(404, 'no such control route');
    } catch (err) {
      send(res, err.status ?? 500, { error: err.message });
    }
  };
}

// GET or POST /records/<collection>, GET or PATCH /records/<collection>/<id>: raw
// access to the state, for set-ups that no operation reaches (a device's status, a
// priced catalogue for orders, say). POST inserts one record (or {records: [...]})
// and answers with what was stored.
async function records(app, req, name, id) {
  if (!app.store.collections.has(name)) throw new HttpError(404, `no collection ${name}`);
  const col = app.store.collection(name);
  const strip = ({ passwordHash, secretHash, refreshHash, ...rest }) => rest;
  if (id === undefined) {
    if (req.method === 'POST') {
      const body = await jsonBody(req);
      const rows = Array.isArray(body.records) ? body.records : [body];
      if (rows.some((r) => typeof r !== 'object' || r === null || Object.keys(r).some((k) => /hash$/i.test(k)))) {
        throw new HttpError(400, 'records must be objects without secret digests');
      }
      try {
        return { records: rows.map((r) => strip(col.insert(r))) };
      } catch (err) {
        throw new HttpError(400, err.message);
      }
    }
    if (req.method !== 'GET') throw new HttpError(405, 'method not allowed');
    return { records: col.all().map(strip) };
  }
  if (req.method === 'GET') {
    const row = col.get(id);
    if (!row) throw new HttpError(404, 'no such record');
    return strip(row);
  }
  if (req.method === 'PATCH') {
    const patch = await jsonBody(req);
    if (Object.keys(patch).some((k) => /hash$/i.test(k) || k === 'id')) throw new HttpError(400, 'ids and secret digests cannot be patched');
    const row = col.update(id, patch);
    if (!row) throw new HttpError(404, 'no such record');
    return strip(row);
  }
  throw new HttpError(405, 'method not allowed');
}
