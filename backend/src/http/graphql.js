// HTTP front of a GraphQL endpoint: header checks, injected faults and the
// journal around the GraphQL server proper.
import { createYoga } from 'graphql-yoga';
import { parse } from 'graphql';
import { readBody, send } from './util.js';
import { sleep, htmlError, unauthorizedAnswer } from '../faults.js';
import { bearerToken } from '../auth/tokens.js';

function operationNameOf(params) {
  if (!params) return null;
  if (params.operationName) return params.operationName;
  try {
    const doc = parse(params.query);
    return doc.definitions.find((d) => d.kind === 'OperationDefinition')?.name?.value ?? null;
  } catch {
    return null;
  }
}

// Reads the GraphQL parameters of a request without consuming it for the server.
async function requestParams(req, body, url) {
  const type = req.headers['content-type'] ?? '';
  try {
    if (req.method === 'GET') {
      const q = url.searchParams;
      return { query: q.get('query'), operationName: q.get('operationName'), variables: JSON.parse(q.get('variables') ?? 'null') };
    }
    if (type.startsWith('multipart/form-data')) {
      const form = await new Request('http://local/', { method: 'POST', headers: { 'content-type': type }, body }).formData();
      return { ...JSON.parse(form.get('operations')), multipart: true, map: JSON.parse(form.get('map') ?? '{}') };
    }
    return JSON.parse(body.toString('utf8') || 'null');
  } catch {
    return null;
  }
}

const badRequest = (message) => ({ errors: [{ message, extensions: { code: 'BAD_REQUEST' } }] });

export function createGraphQLHandler(app, { endpoint, schema }) {
  const yoga = createYoga({
    schema,
    graphqlEndpoint: '/graphql',
    graphiql: false,
    landingPage: false,
    logging: false,
    maskedErrors: true,
  });

  return async function handle(req, res, url) {
    const started = Date.now();
    let body;
    try {
      body = await readBody(req);
    } catch (err) {
      return send(res, err.status ?? 400, badRequest(err.message));
    }
    const params = await requestParams(req, body, url);
    const operation = operationNameOf(params);
    const record = app.journal.add({
      kind: 'http',
      endpoint,
      method: req.method,
      path: url.pathname,
      headers: req.headers,
      operationName: operation,
      variables: params?.variables ?? null,
      multipart: params?.multipart ? params.map : undefined,
    });
    const finish = (status, answer, extra = {}) => {
      app.journal.complete(record, { status, response: answer, durationMs: Date.now() - started, ...extra });
    };

    // The clients always send both headers; a request without them is refused
    // before it reaches the GraphQL server.
    if (app.settings.requireClientHeaders) {
      if (req.headers['apollo-require-preflight'] !== 'true') {
        const answer = badRequest(
          'This request has been blocked as a potential cross-site request forgery: send the header "apollo-require-preflight: true"',
        );
        finish(400, answer);
        return send(res, 400, answer);
      }
      if (req.headers['client-type'] !== 'native') {
        const answer = badRequest('Unsupported client: the header "client-type" must be "native"');
        finish(400, answer);
        return send(res, 400, answer);
      }
    }

    const fault = app.faults.take(endpoint, operation);
    if (fault) {
      record.fault = fault.kind ?? (fault.hold ? 'held' : `delay ${fault.delayMs} ms`);
      if (fault.hold) await app.faults.hold();
      if (fault.delayMs) await sleep(fault.delayMs);
      const kind = fault.kind ?? '';
      if (/^http\d{3}$/.test(kind)) {
        const status = Number(kind.slice(4));
        if (status === 401) {
          const answer = { statusCode: 401, message: fault.message ?? 'Unauthorized' };
          finish(status, answer);
          return send(res, status, answer);
        }
        const html = htmlError(status);
        finish(status, '<html error page>');
        return send(res, status, html, { 'content-type': 'text/html; charset=utf-8' });
      }
      if (kind === 'graphqlError') {
        const answer = { errors: [{ message: fault.message ?? 'Internal server error', extensions: { code: fault.code ?? 'INTERNAL_SERVER_ERROR' } }], data: null };
        finish(200, answer);
        return send(res, 200, answer);
      }
      if (kind.startsWith('unauthorized:')) {
        const { status, json } = unauthorizedAnswer(kind.slice('unauthorized:'.length), fault.message ?? 'jwt expired');
        finish(status, json);
        return send(res, status, json);
      }
    }

    const serverContext = { app, endpoint, token: bearerToken(req.headers.authorization), meta: {} };
    const headers = new Headers();
    for (const [k, v] of Object.entries(req.headers)) if (typeof v === 'string') headers.set(k, v);
    const response = await yoga.fetch(
      `http://127.0.0.1/graphql${url.search}`,
      { method: req.method, headers, body: req.method === 'GET' || req.method === 'HEAD' ? undefined : body },
      serverContext,
    );
    let status = response.status;
    let text = await response.text();
    let contentType = response.headers.get('content-type') ?? 'application/json; charset=utf-8';

    if (serverContext.meta.authFailure) {
      const answer = unauthorizedAnswer(app.settings.unauthorizedForm, serverContext.meta.authFailure);
      status = answer.status;
      text = JSON.stringify(answer.json);
      contentType = 'application/json; charset=utf-8';
      record.authFailure = serverContext.meta.authFailure;
    }

    let json = null;
    try {
      json = JSON.parse(text);
    } catch {
      /* not JSON */
    }

    if (fault?.kind === 'partialData' && json) {
      const field = Object.keys(json.data ?? {})[0] ?? null;
      json.errors = [...(json.errors ?? []), { message: fault.message ?? 'Partial failure', path: field ? [field] : undefined, extensions: { code: 'INTERNAL_SERVER_ERROR' } }];
      text = JSON.stringify(json);
    }

    if (fault?.kind === 'commitThenDrop') {
      // The operation has run; the connection goes away without an answer.
      finish(null, json ?? text, { dropped: true });
      req.socket.destroy();
      return;
    }

    finish(status, json ?? text);
    send(res, status, text, { 'content-type': contentType });
  };
}
