// Record of every request and websocket frame, with secrets masked.
const SECRET_KEY = /^(authorization|password|oldpassword|newpassword|confirmpassword|accesstoken|refreshtoken|token|secret|devicesecret|secrethash|passwordhash|otp|code|fcmtoken|cbmspassword|cookie|set-cookie)$/i;
// "code" is a secret when it holds a one-time code, not when it is an error code.
const isSecret = (k, v) => SECRET_KEY.test(k) && !(k === 'code' && typeof v === 'string' && !/^\d+$/.test(v));

function maskValue(value) {
  if (typeof value === 'string' && /^bearer\s/i.test(value)) return 'Bearer ***';
  if (value === null || value === undefined || value === '') return value;
  return '***';
}

// Deep copy of a JSON-like value with every secret-named entry replaced by "***".
export function mask(value) {
  if (Array.isArray(value)) return value.map(mask);
  if (value && typeof value === 'object') {
    if (typeof value.arrayBuffer === 'function') return { file: value.name ?? 'blob', size: value.size, type: value.type };
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = isSecret(k, v) ? maskValue(v) : mask(v);
    return out;
  }
  return value;
}

export class Journal {
  constructor({ limit = 10000 } = {}) {
    this.entries = [];
    this.seq = 0;
    this.limit = limit;
  }

  add(entry) {
    const record = { seq: ++this.seq, at: new Date().toISOString(), ...mask(entry) };
    this.entries.push(record);
    if (this.entries.length > this.limit) this.entries.splice(0, this.entries.length - this.limit);
    return record;
  }

  // Fills in what is known only after the answer (status, answer body).
  complete(record, patch) {
    Object.assign(record, mask(patch));
  }

  clear() {
    this.entries = [];
  }
}
