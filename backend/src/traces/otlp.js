// Decoder of OTLP trace exports (ExportTraceServiceRequest), protobuf or JSON,
// for the subset of fields this service keeps: resource and scope, and per span
// the ids, name, kind, times, attributes, status and events.

class Reader {
  constructor(buf) {
    this.buf = buf;
    this.pos = 0;
  }

  eof() {
    return this.pos >= this.buf.length;
  }

  varint() {
    let result = 0n;
    let shift = 0n;
    for (;;) {
      if (this.pos >= this.buf.length) throw new Error('truncated varint');
      const byte = this.buf[this.pos++];
      result |= BigInt(byte & 0x7f) << shift;
      if ((byte & 0x80) === 0) return result;
      shift += 7n;
      if (shift > 63n) throw new Error('varint too long');
    }
  }

  fixed64() {
    if (this.pos + 8 > this.buf.length) throw new Error('truncated fixed64');
    const v = this.buf.readBigUInt64LE(this.pos);
    this.pos += 8;
    return v;
  }

  double() {
    if (this.pos + 8 > this.buf.length) throw new Error('truncated double');
    const v = this.buf.readDoubleLE(this.pos);
    this.pos += 8;
    return v;
  }

  bytes() {
    const len = Number(this.varint());
    if (this.pos + len > this.buf.length) throw new Error('truncated field');
    const out = this.buf.subarray(this.pos, this.pos + len);
    this.pos += len;
    return out;
  }

  skip(wire) {
    if (wire === 0) this.varint();
    else if (wire === 1) this.pos += 8;
    else if (wire === 2) this.bytes();
    else if (wire === 5) this.pos += 4;
    else throw new Error(`unsupported wire type ${wire}`);
  }

  // Calls handler(fieldNumber, wireType) for each field; the handler reads the
  // value or answers false to have it skipped.
  fields(handler) {
    while (!this.eof()) {
      const tag = Number(this.varint());
      const field = tag >>> 3;
      const wire = tag & 7;
      const before = this.pos;
      if (handler(field, wire) === false) {
        this.pos = before;
        this.skip(wire);
      }
    }
  }
}

const text = (bytes) => Buffer.from(bytes).toString('utf8');
const hex = (bytes) => Buffer.from(bytes).toString('hex');
const int64 = (v) => {
  const n = BigInt.asIntN(64, v);
  return n >= BigInt(Number.MIN_SAFE_INTEGER) && n <= BigInt(Number.MAX_SAFE_INTEGER) ? Number(n) : n.toString();
};

function anyValue(buf) {
  let value = null;
  const r = new Reader(buf);
  r.fields((field, wire) => {
    if (field === 1 && wire === 2) value = text(r.bytes());
    else if (field === 2 && wire === 0) value = r.varint() !== 0n;
    else if (field === 3 && wire === 0) value = int64(r.varint());
    else if (field === 4 && wire === 1) value = r.double();
    else if (field === 5 && wire === 2) {
      const list = [];
      const a = new Reader(r.bytes());
      a.fields((f, w) => (f === 1 && w === 2 ? void list.push(anyValue(a.bytes())) : false));
      value = list;
    } else if (field === 6 && wire === 2) value = keyValues(r.bytes(), 1);
    else if (field === 7 && wire === 2) value = Buffer.from(r.bytes()).toString('base64');
    else return false;
    return true;
  });
  return value;
}

function keyValue(buf) {
  let key = '';
  let value = null;
  const r = new Reader(buf);
  r.fields((field, wire) => {
    if (field === 1 && wire === 2) key = text(r.bytes());
    else if (field === 2 && wire === 2) value = anyValue(r.bytes());
    else return false;
    return true;
  });
  return [key, value];
}

// A message whose repeated KeyValue field has the given number, as a plain object.
function keyValues(buf, number) {
  const out = {};
  const r = new Reader(buf);
  r.fields((field, wire) => {
    if (field !== number || wire !== 2) return false;
    const [k, v] = keyValue(r.bytes());
    out[k] = v;
    return true;
  });
  return out;
}

function decodeEvent(buf) {
  const event = { name: '', timeUnixNano: '0', attributes: {} };
  const r = new Reader(buf);
  r.fields((field, wire) => {
    if (field === 1 && wire === 1) event.timeUnixNano = r.fixed64().toString();
    else if (field === 2 && wire === 2) event.name = text(r.bytes());
    else if (field === 3 && wire === 2) Object.assign(event.attributes, Object.fromEntries([keyValue(r.bytes())]));
    else return false;
    return true;
  });
  return event;
}

function decodeStatus(buf) {
  const status = { code: 0, message: '' };
  const r = new Reader(buf);
  r.fields((field, wire) => {
    if (field === 2 && wire === 2) status.message = text(r.bytes());
    else if (field === 3 && wire === 0) status.code = Number(r.varint());
    else return false;
    return true;
  });
  return status;
}

function decodeSpan(buf) {
  const span = {
    traceId: '', spanId: '', parentSpanId: '', name: '', kind: 0,
    startTimeUnixNano: '0', endTimeUnixNano: '0', attributes: {}, events: [], status: { code: 0, message: '' },
  };
  const r = new Reader(buf);
  r.fields((field, wire) => {
    if (field === 1 && wire === 2) span.traceId = hex(r.bytes());
    else if (field === 2 && wire === 2) span.spanId = hex(r.bytes());
    else if (field === 4 && wire === 2) span.parentSpanId = hex(r.bytes());
    else if (field === 5 && wire === 2) span.name = text(r.bytes());
    else if (field === 6 && wire === 0) span.kind = Number(r.varint());
    else if (field === 7 && wire === 1) span.startTimeUnixNano = r.fixed64().toString();
    else if (field === 8 && wire === 1) span.endTimeUnixNano = r.fixed64().toString();
    else if (field === 9 && wire === 2) Object.assign(span.attributes, Object.fromEntries([keyValue(r.bytes())]));
    else if (field === 11 && wire === 2) span.events.push(decodeEvent(r.bytes()));
    else if (field === 15 && wire === 2) span.status = decodeStatus(r.bytes());
    else return false;
    return true;
  });
  return span;
}

function decodeScope(buf) {
  const scope = { name: '', version: '' };
  const r = new Reader(buf);
  r.fields((field, wire) => {
    if (field === 1 && wire === 2) scope.name = text(r.bytes());
    else if (field === 2 && wire === 2) scope.version = text(r.bytes());
    else return false;
    return true;
  });
  return scope;
}

// Decodes a protobuf ExportTraceServiceRequest into a flat list of spans, each
// carrying its resource attributes and instrumentation scope.
export function decodeTraceRequest(buf) {
  const spans = [];
  const top = new Reader(Buffer.from(buf));
  top.fields((field, wire) => {
    if (field !== 1 || wire !== 2) return false;
    let resource = {};
    const scopes = [];
    const rs = new Reader(top.bytes());
    rs.fields((f, w) => {
      if (f === 1 && w === 2) resource = keyValues(rs.bytes(), 1);
      else if (f === 2 && w === 2) scopes.push(rs.bytes());
      else return false;
      return true;
    });
    for (const scopeBuf of scopes) {
      let scope = { name: '', version: '' };
      const found = [];
      const ss = new Reader(scopeBuf);
      ss.fields((f, w) => {
        if (f === 1 && w === 2) scope = decodeScope(ss.bytes());
        else if (f === 2 && w === 2) found.push(decodeSpan(ss.bytes()));
        else return false;
        return true;
      });
      for (const span of found) spans.push({ ...span, resource, scope });
    }
    return true;
  });
  return spans;
}

// --- OTLP/JSON ---------------------------------------------------------------

const SPAN_KINDS = ['SPAN_KIND_UNSPECIFIED', 'SPAN_KIND_INTERNAL', 'SPAN_KIND_SERVER', 'SPAN_KIND_CLIENT', 'SPAN_KIND_PRODUCER', 'SPAN_KIND_CONSUMER'];
const STATUS_CODES = ['STATUS_CODE_UNSET', 'STATUS_CODE_OK', 'STATUS_CODE_ERROR'];
const enumValue = (v, names) => (typeof v === 'string' ? Math.max(0, names.indexOf(v)) : Number(v ?? 0));

function jsonAnyValue(v) {
  if (!v || typeof v !== 'object') return null;
  if ('stringValue' in v) return v.stringValue;
  if ('boolValue' in v) return Boolean(v.boolValue);
  if ('intValue' in v) return int64(BigInt(v.intValue));
  if ('doubleValue' in v) return Number(v.doubleValue);
  if ('arrayValue' in v) return (v.arrayValue.values ?? []).map(jsonAnyValue);
  if ('kvlistValue' in v) return jsonAttributes(v.kvlistValue.values);
  if ('bytesValue' in v) return v.bytesValue;
  return null;
}

const jsonAttributes = (list) => Object.fromEntries((list ?? []).map((kv) => [kv.key, jsonAnyValue(kv.value)]));

export function decodeTraceJson(body) {
  const spans = [];
  for (const rs of body?.resourceSpans ?? []) {
    const resource = jsonAttributes(rs.resource?.attributes);
    for (const ss of rs.scopeSpans ?? []) {
      const scope = { name: ss.scope?.name ?? '', version: ss.scope?.version ?? '' };
      for (const s of ss.spans ?? []) {
        spans.push({
          traceId: String(s.traceId ?? '').toLowerCase(),
          spanId: String(s.spanId ?? '').toLowerCase(),
          parentSpanId: String(s.parentSpanId ?? '').toLowerCase(),
          name: s.name ?? '',
          kind: enumValue(s.kind, SPAN_KINDS),
          startTimeUnixNano: String(s.startTimeUnixNano ?? '0'),
          endTimeUnixNano: String(s.endTimeUnixNano ?? '0'),
          attributes: jsonAttributes(s.attributes),
          events: (s.events ?? []).map((e) => ({ name: e.name ?? '', timeUnixNano: String(e.timeUnixNano ?? '0'), attributes: jsonAttributes(e.attributes) })),
          status: { code: enumValue(s.status?.code, STATUS_CODES), message: s.status?.message ?? '' },
          resource,
          scope,
        });
      }
    }
  }
  return spans;
}
