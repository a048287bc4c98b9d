import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, LOGIN, GET_ME } from './helpers.js';

const SIGNUP = 'mutation Signup($input: SignupInput!) { signup(input: $input) { id expiresAt resendAvailableAt } }';
const VERIFY =
  'mutation VerifyEmailAndAutoLogin($verifyEmailId: Int!, $otp: Int!) { verifyEmailAndAutoLogin(id: $verifyEmailId, otp: $otp) { accessToken expiresAt message refreshToken userId } }';
const RESEND_VERIFICATION = 'mutation ResendVerificationEmail($resendVerificationEmailId: Int!) { resendVerificationEmail(id: $resendVerificationEmailId) { id expiresAt resendAvailableAt } }';
const FORGOT = 'mutation ForgotCredentials($input: ForgotCredentialsInput!) { forgotCredentials(input: $input) { expiresAt id resendAvailableAt } }';
const VALIDATE = 'mutation ValidateOTP($validateOtpId: Int!, $otp: Int!) { validateOTP(id: $validateOtpId, otp: $otp) { accessToken } }';
const RESEND_OTP = 'mutation ResendOTP($previousId: Int!) { resendOTP(previousId: $previousId) { expiresAt id resendAvailableAt } }';
const RESET = 'mutation ResetForgotPassword($input: ResetForgotPassword!) { resetForgotPassword(input: $input) { message id } }';

const firstError = (r) => r.json.errors?.[0]?.message ?? null;

test('log-in answers one text for a wrong password and an unknown address', async (t) => {
  const s = await startServer(t);
  for (const input of [
    { email: 'owner@velto.test', password: 'wrong-password' },
    { email: 'nobody@velto.test', password: 'Velto@123' },
  ]) {
    const r = await s.gql(LOGIN, { input });
    assert.equal(firstError(r), 'Invalid email or password');
    assert.equal(r.json.data.login, null);
  }
  // The address is matched regardless of case and surrounding blanks.
  const ok = await s.gql(LOGIN, { input: { email: ' Owner@Velto.test ', password: 'Velto@123' } });
  assert.equal(ok.json.data.login.userId, 1);
});

test('sign-up is refused with the exact texts', async (t) => {
  const s = await startServer(t);
  const base = { firstName: 'Sita', lastName: 'Rai', email: 'sita@example.com', password: 'secret12', confirmPassword: 'secret12' };
  const cases = [
    [{ firstName: '  ' }, 'All fields are required'],
    [{ email: 'sita@example' }, 'Please enter a valid email address'],
    [{ password: 'abc12', confirmPassword: 'abc12' }, 'Password must be at least 6 characters long'],
    [{ confirmPassword: 'secret13' }, 'Passwords do not match'],
    [{ email: 'owner@velto.test' }, 'An account with this email already exists'],
  ];
  for (const [change, message] of cases) {
    assert.equal(firstError(await s.gql(SIGNUP, { input: { ...base, ...change } })), message);
  }
});

test('sign-up, e-mail verification with the sent code, and the session it opens', async (t) => {
  const s = await startServer(t);
  await s.control('POST', '/settings', { otpResendDelaySeconds: 0 });
  const input = { firstName: 'Sita', lastName: 'Rai', email: 'Sita@Example.com', password: 'secret12', confirmPassword: 'secret12' };
  const sent = (await s.gql(SIGNUP, { input })).json.data.signup;
  assert.ok(Date.parse(sent.expiresAt) > Date.now() && Date.parse(sent.resendAvailableAt) <= Date.parse(sent.expiresAt));

  // A resend replaces the code: the first one no longer verifies.
  const firstCode = (await s.control('GET', '/otp?email=sita@example.com')).json;
  assert.equal(firstCode.id, sent.id);
  const resent = (await s.gql(RESEND_VERIFICATION, { resendVerificationEmailId: sent.id })).json.data.resendVerificationEmail;
  assert.notEqual(resent.id, sent.id);
  assert.equal(firstError(await s.gql(VERIFY, { verifyEmailId: sent.id, otp: firstCode.code })), 'Verification request not found');

  const { code } = (await s.control('GET', '/otp?email=sita@example.com')).json;
  assert.ok(code >= 100000 && code <= 999999, 'codes survive the trip as integers');
  assert.equal(firstError(await s.gql(VERIFY, { verifyEmailId: resent.id, otp: code === 999999 ? 100000 : code + 1 })), 'Invalid verification code');
  const verified = (await s.gql(VERIFY, { verifyEmailId: resent.id, otp: code })).json.data.verifyEmailAndAutoLogin;
  assert.equal(verified.message, 'Email verified successfully');
  const me = (await s.gql(GET_ME, {}, { token: verified.accessToken })).json.data.me;
  assert.deepEqual(me, { id: verified.userId, firstName: 'Sita', lastName: 'Rai', email: 'sita@example.com', phoneNumber: null, imageUrl: null });
  // A used code does not verify twice; the new account can log in.
  assert.equal(firstError(await s.gql(VERIFY, { verifyEmailId: resent.id, otp: code })), 'Verification request not found');
  assert.equal((await s.login('sita@example.com', 'secret12')).userId, verified.userId);
});

test('one-time codes: resend too early, expiry, and the attempt limit', async (t) => {
  const s = await startServer(t);
  const sent = (await s.gql(FORGOT, { input: { email: 'staff@velto.test' } })).json.data.forgotCredentials;
  assert.equal(firstError(await s.gql(RESEND_OTP, { previousId: sent.id })), 'Please wait before requesting a new code');

  const { code } = (await s.control('GET', '/otp?email=staff@velto.test')).json;
  const wrong = code === 999999 ? 100000 : code + 1;
  for (let i = 0; i < 5; i++) assert.equal(firstError(await s.gql(VALIDATE, { validateOtpId: sent.id, otp: wrong })), 'Invalid verification code');
  assert.equal(firstError(await s.gql(VALIDATE, { validateOtpId: sent.id, otp: code })), 'Too many attempts. Please request a new code');

  await s.control('POST', '/settings', { otpTtlSeconds: 0 });
  const again = (await s.gql(FORGOT, { input: { email: 'staff@velto.test' } })).json.data.forgotCredentials;
  const fresh = (await s.control('GET', '/otp?email=staff@velto.test')).json;
  assert.equal(firstError(await s.gql(VALIDATE, { validateOtpId: again.id, otp: fresh.code })), 'Verification code has expired');
  assert.equal(firstError(await s.gql(FORGOT, { input: { email: 'ghost@velto.test' } })), 'No account found with this email');
});

test('password reset by code: the reset token serves only the reset, once', async (t) => {
  const s = await startServer(t);
  const old = await s.login('manager@velto.test', 'Velto@123');
  const sent = (await s.gql(FORGOT, { input: { email: 'manager@velto.test' } })).json.data.forgotCredentials;
  const { code } = (await s.control('GET', '/otp?email=manager@velto.test&purpose=reset')).json;
  const { accessToken } = (await s.gql(VALIDATE, { validateOtpId: sent.id, otp: code })).json.data.validateOTP;

  assert.equal((await s.gql(GET_ME, {}, { token: accessToken })).json.errors[0].extensions.code, 'UNAUTHENTICATED', 'not a session token');
  assert.equal(firstError(await s.gql(RESET, { input: { newPassword: 'newpass99', confirmPassword: 'newpass98' } }, { token: accessToken })), 'Passwords do not match');
  const done = await s.gql(RESET, { input: { newPassword: 'newpass99', confirmPassword: 'newpass99' } }, { token: accessToken });
  assert.deepEqual(done.json.data.resetForgotPassword, { message: 'Password reset successfully', id: 2 });
  assert.equal(firstError(await s.gql(RESET, { input: { newPassword: 'other999', confirmPassword: 'other999' } }, { token: accessToken })), 'Unauthorized');

  assert.equal(firstError(await s.gql(LOGIN, { input: { email: 'manager@velto.test', password: 'Velto@123' } })), 'Invalid email or password');
  assert.equal((await s.login('manager@velto.test', 'newpass99')).userId, 2);
  // Sessions opened with the old password are closed.
  assert.equal((await s.gql(GET_ME, {}, { token: old.accessToken })).json.errors[0].message, 'Unauthorized');
});

test('profile: change of password needs the old one', async (t) => {
  const s = await startServer(t);
  const { accessToken } = await s.login();
  const CHANGE = 'mutation ResetPassword($input: ResetPassword!) { resetPassword(input: $input) { message id } }';
  assert.equal(firstError(await s.gql(CHANGE, { input: { oldPassword: 'nope', newPassword: 'abcdef1', confirmPassword: 'abcdef1' } }, { token: accessToken })), 'Old password is incorrect');
  const ok = await s.gql(CHANGE, { input: { oldPassword: 'Velto@123', newPassword: 'abcdef1', confirmPassword: 'abcdef1' } }, { token: accessToken });
  assert.equal(ok.json.data.resetPassword.message, 'Password changed successfully');
  assert.equal((await s.login('owner@velto.test', 'abcdef1')).userId, 1);
  // No password or hash is ever handed out, not even by the control interface.
  const users = JSON.stringify((await s.control('GET', '/records/users')).json);
  assert.ok(!users.includes('scrypt') && !users.includes('abcdef1'));
});
