// The remote-configuration document and the trace sink.
import { readBody, send } from './util.js';
import { sleep, htmlError } from '../faults.js';
import { decodeTraceRequest, decodeTraceJson } from '../traces/otlp.js';

// Applies an injected fault of a side endpoint; answers true when it answered.
async function applyFault(app, endpoint, req, res, record) {
  const fault = app.faults.take(endpoint, null);
  if (!fault) return false;
  record.fault = fault.kind ?? `delay ${fault.delayMs} ms`;
  if (fault.delayMs) await sleep(fault.delayMs);
  const kind = fault.kind ?? '';
  if (/^http\d{3}$/.test(kind)) {
    const status = Number(kind.slice(4));
    record.status = status;
    if (status >= 500) send(res, status, htmlError(status), { 'content-type': 'text/html; charset=utf-8' });
    else send(res, status, { statusCode: status, message: fault.message ?? 'Error' });
    return true;
  }
  if (kind === 'commitThenDrop') {
    record.dropped = true;
    req.socket.destroy();
    return true;
  }
  return false;
}

// GET (or POST) anywhere: { entries: { appSettings: "<JSON text>" }, state, templateVersion }.
export function createConfigHandler(app) {
  return async (req, res, url) => {
    await readBody(req).catch(() => null);
    const record = app.journal.add({ kind: 'http', endpoint: 'config', method: req.method, path: url.pathname, headers: req.headers });
    if (await applyFault(app, 'config', req, res, record)) return;
    if (req.method !== 'GET' && req.method !== 'POST') {
      record.status = 405;
      return send(res, 405, { error: 'method not allowed' });
    }
    record.status = 200;
    send(res, 200, { entries: { appSettings: app.remoteConfig.get() }, state: 'UPDATE', templateVersion: String(app.remoteConfig.version()) });
  };
}

// POST /v1/traces with a protobuf or JSON ExportTraceServiceRequest.
export function createTraceHandler(app) {
  return async (req, res, url) => {
    let body;
    try {
      body = await readBody(req);
    } catch (err) {
      return send(res, err.status ?? 400, { error: err.message });
    }
    const type = (req.headers['content-type'] ?? '').split(';')[0].trim().toLowerCase();
    const record = app.journal.add({ kind: 'http', endpoint: 'traces', method: req.method, path: url.pathname, headers: req.headers, contentType: type, bytes: body.length });
    if (url.pathname !== '/v1/traces') {
      record.status = 404;
      return send(res, 404, { error: 'not found' });
    }
    if (req.method !== 'POST') {
      record.status = 405;
      return send(res, 405, { error: 'method not allowed' });
    }
    const key = app.settings.tracesKey;
    if (key && req.headers.authorization !== key) {
      record.status = 401;
      return send(res, 401, { error: 'invalid ingestion key' });
    }
    if (await applyFault(app, 'traces', req, res, record)) return;
    let spans;
    try {
      if (type === 'application/json') spans = decodeTraceJson(JSON.parse(body.toString('utf8')));
      else if (type === 'application/x-protobuf' || type === 'application/protobuf') spans = decodeTraceRequest(body);
      else {
        record.status = 415;
        return send(res, 415, { error: 'unsupported content type' });
      }
    } catch (err) {
      record.status = 400;
      return send(res, 400, { error: `cannot decode the export: ${err.message}` });
    }
    app.traces.add(spans, { contentType: type });
    record.status = 200;
    record.spans = spans.length;
    // An empty ExportTraceServiceResponse: no bytes in protobuf, {} in JSON.
    if (type === 'application/json') send(res, 200, {});
    else send(res, 200, Buffer.alloc(0), { 'content-type': 'application/x-protobuf' });
  };
}
