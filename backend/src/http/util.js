export const MAX_BODY = 25 * 1024 * 1024;

export function readBody(req, limit = MAX_BODY) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > limit) {
        reject(Object.assign(new Error('payload too large'), { status: 413 }));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

export function send(res, status, body, headers = {}) {
  if (res.headersSent || res.destroyed) return;
  let payload = body;
  const h = { ...headers };
  if (body !== undefined && typeof body !== 'string' && !Buffer.isBuffer(body)) {
    payload = JSON.stringify(body);
    h['content-type'] ??= 'application/json; charset=utf-8';
  }
  res.writeHead(status, h);
  res.end(payload);
}

export function headersOf(req) {
  return { ...req.headers };
}

export const isLoopback = (host) => ['127.0.0.1', '::1', 'localhost'].includes(host);
