// Injected failures, chosen per endpoint and operation name.
//
// A rule: { endpoint?, operation?, kind?, delayMs?, hold?, failNext?, always?, skip?, message?, code? }
// hold keeps the matching request unanswered until POST /faults/release (or the faults are cleared),
// so a test can have one answer arrive after others without racing a clock.
// skip lets that many matching requests through untouched before the rule starts to apply (so a
// test can fail the second of two payments).
// kind is one of: http401, http500, http502 (or any "http<status>"), graphqlError,
// partialData, commitThenDrop, unauthorized:<form>; a rule without kind only delays.
export const FAULT_KINDS = /^(http[1-5]\d\d|graphqlError|partialData|commitThenDrop|unauthorized:[A-Za-z0-9]+)$/;

export class Faults {
  constructor() {
    this.rules = [];
    this.nextId = 1;
    this.held = [];
  }

  // Resolves when the held requests are released.
  hold() {
    return new Promise((resolve) => this.held.push(resolve));
  }

  // Lets every held request go on; gives how many there were.
  release() {
    const held = this.held;
    this.held = [];
    for (const resolve of held) resolve();
    return held.length;
  }

  add(rule) {
    if (rule.kind !== undefined && !FAULT_KINDS.test(rule.kind)) throw new Error(`unknown fault kind ${rule.kind}`);
    if (rule.kind === undefined && !rule.delayMs && !rule.hold) throw new Error('a fault needs a kind, a delayMs or hold');
    const stored = {
      id: this.nextId++,
      endpoint: rule.endpoint ?? null,
      operation: rule.operation ?? null,
      kind: rule.kind ?? null,
      delayMs: Number(rule.delayMs ?? 0),
      hold: Boolean(rule.hold),
      remaining: rule.always ? Infinity : Number(rule.failNext ?? 1),
      skip: Number(rule.skip ?? 0),
      message: rule.message ?? null,
      code: rule.code ?? null,
    };
    this.rules.push(stored);
    return stored;
  }

  // Takes the first rule that applies and counts it down.
  take(endpoint, operation) {
    const rule = this.rules.find(
      (r) => r.remaining > 0 && (r.endpoint === null || r.endpoint === endpoint) && (r.operation === null || r.operation === operation),
    );
    if (!rule) return null;
    if (rule.skip > 0) {
      rule.skip -= 1;
      return null;
    }
    rule.remaining -= 1;
    if (rule.remaining <= 0) this.rules = this.rules.filter((r) => r !== rule);
    return rule;
  }

  list() {
    return this.rules.map((r) => ({ ...r, remaining: r.remaining === Infinity ? 'always' : r.remaining }));
  }

  clear() {
    this.rules = [];
    this.release();
  }
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function htmlError(status) {
  const title = { 500: 'Internal Server Error', 502: 'Bad Gateway', 503: 'Service Unavailable', 504: 'Gateway Timeout' }[status] ?? 'Error';
  return `<!DOCTYPE html>\n<html><head><title>${status} ${title}</title></head>\n<body><center><h1>${status} ${title}</h1></center><hr><center>velto-edge</center></body></html>\n`;
}

// The answers a request without a usable session can get. The clients treat an
// error as "unauthorized" when its message contains "unauthorized", its code is
// UNAUTHENTICATED or it carries an http status of 401, or when the HTTP status is 401.
export const UNAUTHORIZED_FORMS = {
  // message and code together, HTTP 200
  standard: () => ({ status: 200, json: { errors: [{ message: 'Unauthorized', extensions: { code: 'UNAUTHENTICATED' } }], data: null } }),
  // message only
  message: () => ({ status: 200, json: { errors: [{ message: 'Unauthorized' }], data: null } }),
  // code only, with the token library's reason as the message ("jwt expired")
  code: (reason) => ({ status: 200, json: { errors: [{ message: reason, extensions: { code: 'UNAUTHENTICATED' } }], data: null } }),
  // an http status inside the error's extensions
  httpExtension: () => ({ status: 200, json: { errors: [{ message: 'Access denied', extensions: { http: { status: 401 } } }], data: null } }),
  // an HTTP 401 answer whose body is not a GraphQL response
  http401: () => ({ status: 401, json: { statusCode: 401, message: 'Unauthorized' } }),
  // only the word "unauthenticated" in the message: not recognised as unauthorized by the clients
  unauthenticatedMessage: () => ({ status: 200, json: { errors: [{ message: 'User is unauthenticated' }], data: null } }),
};

export function unauthorizedAnswer(form, reason = 'jwt expired') {
  const make = UNAUTHORIZED_FORMS[form];
  if (!make) throw new Error(`unknown unauthorized form ${form}`);
  return make(reason);
}
