// Accounts and sessions.
import { userError, requireUser } from '../../graphql/errors.js';
import { hashPassword, verifyPassword } from '../../auth/passwords.js';

export const collections = ['users', { name: 'otps', transient: true }];

export const MESSAGES = {
  loginFailed: 'Invalid email or password',
  fieldsRequired: 'All fields are required',
  invalidEmail: 'Please enter a valid email address',
  shortPassword: 'Password must be at least 6 characters long',
  mismatch: 'Passwords do not match',
  emailTaken: 'An account with this email already exists',
  noAccount: 'No account found with this email',
  codeWrong: 'Invalid verification code',
  codeExpired: 'Verification code has expired',
  codeUnknown: 'Verification request not found',
  codeAttempts: 'Too many attempts. Please request a new code',
  resendTooSoon: 'Please wait before requesting a new code',
  verified: 'Email verified successfully',
  passwordReset: 'Password reset successfully',
  loggedOut: 'Logged out successfully',
};

const EMAIL_RE = /^[\w.+-]+@([\w-]+\.)+[a-zA-Z]{2,}$/;
export const normalizeEmail = (email) => String(email ?? '').trim().toLowerCase();

export function publicUser(user) {
  return {
    id: user.id,
    firstName: user.firstName,
    lastName: user.lastName,
    email: user.email,
    phoneNumber: user.phoneNumber ?? null,
    imageUrl: user.imageUrl ?? null,
  };
}

export function checkNewPassword(password, confirmPassword) {
  if (String(password ?? '').length < 6) throw userError(MESSAGES.shortPassword);
  if (password !== confirmPassword) throw userError(MESSAGES.mismatch);
}

const otpAnswer = (otp) => ({
  id: otp.id,
  expiresAt: new Date(otp.expiresAt).toISOString(),
  resendAvailableAt: new Date(otp.resendAvailableAt).toISOString(),
});

// Checks a code against a pending request and consumes it when it matches.
function checkCode(app, id, code, purpose) {
  const otps = app.store.collection('otps');
  const otp = otps.get(id);
  if (!otp || otp.purpose !== purpose || otp.used) throw userError(MESSAGES.codeUnknown);
  if (otp.expiresAt <= Date.now()) throw userError(MESSAGES.codeExpired);
  if (otp.attempts >= app.settings.otpMaxAttempts) throw userError(MESSAGES.codeAttempts);
  if (Number(code) !== otp.code) {
    otps.update(otp.id, { attempts: otp.attempts + 1 });
    throw userError(MESSAGES.codeWrong);
  }
  otps.update(otp.id, { used: true });
  return otp;
}

// Replaces a pending code by a new one for the same address and purpose.
function resend(app, previousId, purpose) {
  const otps = app.store.collection('otps');
  const prev = otps.get(previousId);
  if (!prev || prev.purpose !== purpose || prev.used) throw userError(MESSAGES.codeUnknown);
  if (prev.resendAvailableAt > Date.now()) throw userError(MESSAGES.resendTooSoon);
  otps.update(prev.id, { used: true });
  return otpAnswer(app.otp.issue(purpose, prev.email, prev.pending));
}

export const resolvers = {
  Query: {
    me: (_, __, ctx) => publicUser(requireUser(ctx)),
  },
  Mutation: {
    async login(_, { input }, { app }) {
      const user = app.store.collection('users').find((u) => u.email === normalizeEmail(input.email));
      // The hash is checked even for an unknown address so both cases take the same time.
      const ok = await verifyPassword(input.password, user?.passwordHash ?? app.dummyHash);
      if (!user || !ok || user.disabled) throw userError(MESSAGES.loginFailed, 'UNAUTHORIZED_LOGIN');
      const pair = app.tokens.createSession(user.id);
      return { ...pair, user: publicUser(user) };
    },

    logout(_, __, ctx) {
      const user = requireUser(ctx);
      ctx.app.tokens.revokeSession(ctx.auth.sid);
      return { id: user.id, message: MESSAGES.loggedOut };
    },

    refreshAccessToken(_, { input }, ctx) {
      const result = ctx.app.tokens.rotate(input?.refreshToken);
      if (result.error) {
        ctx.meta.refreshFailure = result.error;
        throw userError(result.error, 'UNAUTHENTICATED');
      }
      return { accessToken: result.accessToken, refreshToken: result.refreshToken };
    },

    async signup(_, { input }, { app }) {
      const firstName = input.firstName.trim();
      const lastName = input.lastName.trim();
      const email = normalizeEmail(input.email);
      if (!firstName || !lastName || !email || !input.password) throw userError(MESSAGES.fieldsRequired);
      if (!EMAIL_RE.test(email)) throw userError(MESSAGES.invalidEmail);
      checkNewPassword(input.password, input.confirmPassword);
      if (app.store.collection('users').find((u) => u.email === email)) throw userError(MESSAGES.emailTaken);
      // A new sign-up for the same address replaces any pending one.
      for (const o of app.store.collection('otps').filter((x) => x.email === email && x.purpose === 'signup' && !x.used)) {
        app.store.collection('otps').update(o.id, { used: true });
      }
      const passwordHash = await hashPassword(input.password);
      return otpAnswer(app.otp.issue('signup', email, { firstName, lastName, passwordHash }));
    },

    verifyEmailAndAutoLogin(_, { id, otp }, { app }) {
      const pending = checkCode(app, id, otp, 'signup');
      const users = app.store.collection('users');
      if (users.find((u) => u.email === pending.email)) throw userError(MESSAGES.emailTaken);
      const now = new Date().toISOString();
      const user = users.insert({
        email: pending.email,
        firstName: pending.pending.firstName,
        lastName: pending.pending.lastName,
        passwordHash: pending.pending.passwordHash,
        phoneNumber: null,
        imageUrl: null,
        emailVerified: true,
        createdAt: now,
        updatedAt: now,
      });
      const pair = app.tokens.createSession(user.id);
      return {
        accessToken: pair.accessToken,
        refreshToken: pair.refreshToken,
        expiresAt: new Date(Date.now() + pair.expiresIn * 1000).toISOString(),
        message: MESSAGES.verified,
        userId: user.id,
      };
    },

    resendVerificationEmail: (_, { id }, { app }) => resend(app, id, 'signup'),

    forgotCredentials(_, { input }, { app }) {
      const email = normalizeEmail(input.email);
      const user = app.store.collection('users').find((u) => u.email === email);
      if (!user) throw userError(MESSAGES.noAccount, 'NOT_FOUND');
      return otpAnswer(app.otp.issue('reset', email, { userId: user.id }));
    },

    validateOTP(_, { id, otp }, { app }) {
      const pending = checkCode(app, id, otp, 'reset');
      // The token is good for the password change only, not for a session.
      return { accessToken: app.tokens.issueAccessToken(pending.pending.userId, null, 'password_reset') };
    },

    resendOTP: (_, { previousId }, { app }) => resend(app, previousId, 'reset'),

    async resetForgotPassword(_, { input }, ctx) {
      const user = requireUser(ctx, { scope: 'password_reset' });
      checkNewPassword(input.newPassword, input.confirmPassword);
      const { app } = ctx;
      // One reset per validated code.
      app.tokens.expireToken(ctx.token);
      app.store.collection('users').update(user.id, { passwordHash: await hashPassword(input.newPassword), updatedAt: new Date().toISOString() });
      app.tokens.revokeUserSessions(user.id);
      return { id: user.id, message: MESSAGES.passwordReset };
    },
  },
};

export const DEMO_PASSWORD = 'Velto@123';

export function seed(store, { kind, demoHash }) {
  if (kind !== 'demo') return;
  const at = '2025-01-01T00:00:00.000Z';
  const users = store.collection('users');
  const people = [
    [1, 'owner@velto.test', 'Demo', 'Owner', '9800000001'],
    [2, 'manager@velto.test', 'Demo', 'Manager', '9800000002'],
    [3, 'staff@velto.test', 'Demo', 'Staff', null],
    // Counter staff for POS mode: two of the restaurant, one who works only at the mart.
    [4, 'cashier@velto.test', 'Demo', 'Cashier', '9800000004'],
    [5, 'waiter@velto.test', 'Demo', 'Waiter', null],
    [6, 'martstaff@velto.test', 'Demo', 'Mart Staff', null],
  ];
  for (const [id, email, firstName, lastName, phoneNumber] of people) {
    users.insert({ id, email, firstName, lastName, phoneNumber, imageUrl: null, passwordHash: demoHash, emailVerified: true, createdAt: at, updatedAt: at });
  }
}
