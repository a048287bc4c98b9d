// Access tokens are HS256 JSON Web Tokens signed with a secret kept in the
// store's metadata; refresh tokens are opaque random strings of which only a
// SHA-256 digest is kept, one per session, replaced at every refresh.
import crypto from 'node:crypto';

const b64url = (buf) => Buffer.from(buf).toString('base64url');
const sha256 = (text) => crypto.createHash('sha256').update(text).digest('hex');

export class TokenService {
  constructor(store, settings) {
    this.store = store;
    this.settings = settings;
    this.sessions = store.define('sessions');
    // jti → true: tokens expired on purpose through the test-control interface.
    this.forcedExpired = new Set();
    // userId → epoch ms: every access token issued before is treated as expired.
    this.expiredBefore = new Map();
  }

  secret() {
    if (!this.store.meta.jwtSecret) this.store.meta.jwtSecret = crypto.randomBytes(32).toString('hex');
    return this.store.meta.jwtSecret;
  }

  sign(payload) {
    const header = b64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
    const body = b64url(JSON.stringify(payload));
    const sig = crypto.createHmac('sha256', this.secret()).update(`${header}.${body}`).digest('base64url');
    return `${header}.${body}.${sig}`;
  }

  decode(token) {
    const parts = String(token).split('.');
    if (parts.length !== 3) return { error: 'jwt malformed' };
    const expected = crypto.createHmac('sha256', this.secret()).update(`${parts[0]}.${parts[1]}`).digest();
    const given = Buffer.from(parts[2], 'base64url');
    if (given.length !== expected.length || !crypto.timingSafeEqual(given, expected)) return { error: 'invalid signature' };
    try {
      return { payload: JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8')) };
    } catch {
      return { error: 'jwt malformed' };
    }
  }

  issueAccessToken(userId, sessionId, scope = 'session') {
    const now = Date.now();
    const ttl = scope === 'session' ? this.settings.accessTokenTtlSeconds : this.settings.resetTokenTtlSeconds;
    return this.sign({
      sub: userId,
      sid: sessionId,
      scope,
      jti: crypto.randomUUID(),
      iat: Math.floor(now / 1000),
      iatMs: now,
      exp: Math.floor(now / 1000) + ttl,
    });
  }

  // Opens a session and returns its token pair.
  createSession(userId) {
    const refreshToken = crypto.randomBytes(32).toString('base64url');
    const session = this.sessions.insert({
      userId,
      refreshHash: sha256(refreshToken),
      refreshExpiresAt: Date.now() + this.settings.refreshTokenTtlSeconds * 1000,
      revoked: false,
      createdAt: new Date().toISOString(),
    });
    return {
      accessToken: this.issueAccessToken(userId, session.id),
      refreshToken,
      expiresIn: this.settings.accessTokenTtlSeconds,
      tokenType: 'Bearer',
      userId,
    };
  }

  // Exchanges a refresh token for a new pair; the presented refresh token stops working.
  rotate(refreshToken) {
    if (!refreshToken) return { error: 'Refresh token is required' };
    const hash = sha256(String(refreshToken));
    const session = this.sessions.find((s) => s.refreshHash === hash);
    if (!session || session.revoked) return { error: 'Invalid refresh token' };
    if (session.refreshExpiresAt < Date.now()) return { error: 'Refresh token expired' };
    const next = crypto.randomBytes(32).toString('base64url');
    this.sessions.update(session.id, {
      refreshHash: sha256(next),
      refreshExpiresAt: Date.now() + this.settings.refreshTokenTtlSeconds * 1000,
    });
    return {
      accessToken: this.issueAccessToken(session.userId, session.id),
      refreshToken: next,
      expiresIn: this.settings.accessTokenTtlSeconds,
      tokenType: 'Bearer',
      userId: session.userId,
    };
  }

  revokeSession(sessionId) {
    if (sessionId != null) this.sessions.update(sessionId, { revoked: true });
  }

  revokeUserSessions(userId) {
    for (const s of this.sessions.filter((x) => x.userId === userId)) this.sessions.update(s.id, { revoked: true });
  }

  // Returns { payload } for a usable token or { reason } telling why it is not.
  verify(token) {
    if (!token) return { reason: 'No auth token' };
    const { payload, error } = this.decode(token);
    if (error) return { reason: error };
    if (this.forcedExpired.has(payload.jti)) return { reason: 'jwt expired' };
    const before = this.expiredBefore.get(payload.sub);
    if (before !== undefined && payload.iatMs <= before) return { reason: 'jwt expired' };
    if (typeof payload.exp !== 'number' || payload.exp * 1000 <= Date.now()) return { reason: 'jwt expired' };
    if (payload.scope === 'session') {
      const session = this.sessions.get(payload.sid);
      if (!session || session.revoked) return { reason: 'session revoked' };
    }
    return { payload };
  }

  expireToken(token) {
    const { payload } = this.decode(token);
    if (!payload) return false;
    this.forcedExpired.add(payload.jti);
    return true;
  }

  expireUserTokens(userId) {
    this.expiredBefore.set(userId, Date.now());
  }

  reset() {
    this.forcedExpired.clear();
    this.expiredBefore.clear();
  }
}

export function bearerToken(value) {
  if (typeof value !== 'string') return null;
  const m = /^Bearer\s+(.+)$/i.exec(value.trim());
  return m ? m[1].trim() : null;
}
