import { test } from 'node:test';
import assert from 'node:assert/strict';
import { decodeTraceRequest } from '../src/traces/otlp.js';
import { startServer } from './helpers.js';

// A minimal protobuf writer, enough to lay out an ExportTraceServiceRequest by hand.
const varint = (n) => {
  let v = BigInt.asUintN(64, BigInt(n));
  const out = [];
  do {
    let byte = Number(v & 0x7fn);
    v >>= 7n;
    if (v) byte |= 0x80;
    out.push(byte);
  } while (v);
  return Buffer.from(out);
};
const tag = (field, wire) => varint((field << 3) | wire);
const len = (field, payload) => Buffer.concat([tag(field, 2), varint(payload.length), payload]);
const str = (field, s) => len(field, Buffer.from(s, 'utf8'));
const fixed64 = (field, n) => {
  const b = Buffer.alloc(8);
  b.writeBigUInt64LE(BigInt(n));
  return Buffer.concat([tag(field, 1), b]);
};
const double = (field, x) => {
  const b = Buffer.alloc(8);
  b.writeDoubleLE(x);
  return Buffer.concat([tag(field, 1), b]);
};
const vint = (field, n) => Buffer.concat([tag(field, 0), varint(n)]);
const anyValue = (v) => {
  if (typeof v === 'string') return str(1, v);
  if (typeof v === 'boolean') return vint(2, v ? 1 : 0);
  if (typeof v === 'bigint' || Number.isInteger(v)) return vint(3, v);
  return double(4, v);
};
const kv = (field, key, value) => len(field, Buffer.concat([str(1, key), len(2, anyValue(value))]));

function exportRequest() {
  const span = Buffer.concat([
    len(1, Buffer.from('0af7651916cd43dd8448eb211c80319c', 'hex')),
    len(2, Buffer.from('b7ad6b7169203331', 'hex')),
    str(5, 'graphql_error'),
    vint(6, 1),
    fixed64(7, 1700000000123456789n),
    fixed64(8, 1700000000123456789n),
    kv(9, 'graphql.operation', 'GetBranches'),
    kv(9, 'error.message', 'Server unreachable. Please try again later.'),
    kv(9, 'retry.count', -3),
    kv(9, 'exception.escaped', true),
    kv(9, 'load', 0.75),
    vint(10, 0), // dropped_attributes_count: skipped
    len(11, Buffer.concat([fixed64(1, 1700000000123456790n), str(2, 'exception'), kv(3, 'exception.type', 'OperationException'), kv(3, 'exception.escaped', true)])),
    len(15, Buffer.concat([str(2, 'Server unreachable. Please try again later.'), vint(3, 2)])),
    vint(17, 1), // a field this decoder does not know: skipped
  ]);
  const scopeSpans = Buffer.concat([len(1, Buffer.concat([str(1, 'velto business desktop app')])), len(2, span)]);
  const resource = Buffer.concat([kv(1, 'service.name', 'velto business desktop app'), kv(1, 'deployment.environment', 'prod')]);
  return len(1, Buffer.concat([len(1, resource), len(2, scopeSpans), str(3, 'https://opentelemetry.io/schemas/1.21.0')]));
}

const EXPECTED = {
  traceId: '0af7651916cd43dd8448eb211c80319c',
  spanId: 'b7ad6b7169203331',
  parentSpanId: '',
  name: 'graphql_error',
  kind: 1,
  startTimeUnixNano: '1700000000123456789',
  endTimeUnixNano: '1700000000123456789',
  attributes: {
    'graphql.operation': 'GetBranches',
    'error.message': 'Server unreachable. Please try again later.',
    'retry.count': -3,
    'exception.escaped': true,
    load: 0.75,
  },
  events: [{ name: 'exception', timeUnixNano: '1700000000123456790', attributes: { 'exception.type': 'OperationException', 'exception.escaped': true } }],
  status: { code: 2, message: 'Server unreachable. Please try again later.' },
  resource: { 'service.name': 'velto business desktop app', 'deployment.environment': 'prod' },
  scope: { name: 'velto business desktop app', version: '' },
};

test('a hand-encoded protobuf export decodes field by field', () => {
  assert.deepEqual(decodeTraceRequest(exportRequest()), [EXPECTED]);
  assert.throws(() => decodeTraceRequest(exportRequest().subarray(0, 40)), /truncated/);
});

test('the trace sink keeps protobuf and JSON exports and checks the ingestion key when one is set', async (t) => {
  const s = await startServer(t, { settings: { tracesKey: '123e4567-e89b-12d3-a456-426614174000' } });
  const url = `${s.base('traces')}/v1/traces`;
  const post = (body, type, key) =>
    fetch(url, { method: 'POST', headers: { 'content-type': type, ...(key ? { authorization: key } : {}) }, body });

  assert.equal((await post(exportRequest(), 'application/x-protobuf')).status, 401);
  assert.equal((await post(exportRequest(), 'application/x-protobuf', 'wrong')).status, 401);
  const ok = await post(exportRequest(), 'application/x-protobuf', '123e4567-e89b-12d3-a456-426614174000');
  assert.equal(ok.status, 200);
  assert.equal(ok.headers.get('content-type'), 'application/x-protobuf');

  const json = {
    resourceSpans: [{
      resource: { attributes: [{ key: 'service.name', value: { stringValue: 'velto business desktop app' } }] },
      scopeSpans: [{
        scope: { name: 'velto business desktop app' },
        spans: [{
          traceId: '0AF7651916CD43DD8448EB211C80319D', spanId: 'B7AD6B7169203332', name: 'bulk_export', kind: 'SPAN_KIND_INTERNAL',
          startTimeUnixNano: '1700000000000000000', endTimeUnixNano: '1700000000000000000',
          attributes: [{ key: 'error.context', value: { stringValue: 'bulk_export' } }, { key: 'n', value: { intValue: '42' } }],
          status: { code: 'STATUS_CODE_ERROR', message: 'disk full' },
        }],
      }],
    }],
  };
  assert.equal((await post(JSON.stringify(json), 'application/json', '123e4567-e89b-12d3-a456-426614174000')).status, 200);

  const spans = (await s.control('GET', '/traces')).json.spans;
  assert.equal(spans.length, 2);
  const { receivedAt, contentType, ...first } = spans[0];
  assert.deepEqual(first, EXPECTED);
  assert.deepEqual([spans[1].name, spans[1].kind, spans[1].status.code, spans[1].attributes.n, spans[1].traceId], ['bulk_export', 1, 2, 42, '0af7651916cd43dd8448eb211c80319d']);

  // Retries of an exporter can be exercised with injected statuses.
  await s.control('POST', '/faults', { endpoint: 'traces', kind: 'http503', failNext: 2 });
  const statuses = [];
  for (let i = 0; i < 3; i++) statuses.push((await post(exportRequest(), 'application/x-protobuf', '123e4567-e89b-12d3-a456-426614174000')).status);
  assert.deepEqual(statuses, [503, 503, 200]);
  assert.equal((await s.control('GET', '/traces')).json.spans.length, 3);
  await s.control('DELETE', '/traces');
  assert.deepEqual((await s.control('GET', '/traces')).json.spans, []);
});
