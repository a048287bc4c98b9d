// Password hashing with scrypt. Stored form: "scrypt$<N>$<salt b64>$<hash b64>".
import crypto from 'node:crypto';

const N = 16384;
const KEYLEN = 32;

function scrypt(password, salt, n) {
  return new Promise((resolve, reject) => {
    crypto.scrypt(password, salt, KEYLEN, { N: n, r: 8, p: 1 }, (err, key) => (err ? reject(err) : resolve(key)));
  });
}

export async function hashPassword(password) {
  const salt = crypto.randomBytes(16);
  const key = await scrypt(String(password), salt, N);
  return `scrypt$${N}$${salt.toString('base64')}$${key.toString('base64')}`;
}

export async function verifyPassword(password, stored) {
  if (typeof stored !== 'string') return false;
  const [kind, n, saltB64, hashB64] = stored.split('$');
  if (kind !== 'scrypt' || !saltB64 || !hashB64) return false;
  const expected = Buffer.from(hashB64, 'base64');
  const key = await scrypt(String(password ?? ''), Buffer.from(saltB64, 'base64'), Number(n));
  return key.length === expected.length && crypto.timingSafeEqual(key, expected);
}
