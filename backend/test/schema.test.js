// The documents the desktop client sends must validate against the schema as
// written; documents with a wrong field or variable type must not.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse, validate } from 'graphql';
import { buildSchema } from '../src/graphql/schema.js';
import { startServer, GET_ME } from './helpers.js';

const DEVICE_FIELDS = 'id deviceId deviceName deviceType devicePrefix branchId isOfflineBillingEnabled status lastSyncAt lastSerialSynced createdAt';

const ORDER_PAYMENT_FIELDS = 'id orderId amount method sourceProvider transactionId status dueDate note createdAt updatedAt createdBy refundedAmount refundedAt refundReason';
const ORDER_PAYMENT_ANSWER = `payment { ${ORDER_PAYMENT_FIELDS} } orderId paymentStatus totalPaid remainingBalance payments { ${ORDER_PAYMENT_FIELDS} }`;

const MAIN_DOCUMENTS = {
  GetMe: GET_ME,
  Logout: 'mutation Logout($fcmToken: String) { logout(fcmToken: $fcmToken) { message id } }',
  Signup: 'mutation Signup($input: SignupInput!) { signup(input: $input) { id expiresAt resendAvailableAt } }',
  VerifyEmailAndAutoLogin:
    'mutation VerifyEmailAndAutoLogin($verifyEmailId: Int!, $otp: Int!) { verifyEmailAndAutoLogin(id: $verifyEmailId, otp: $otp) { accessToken expiresAt message refreshToken userId } }',
  ResendVerificationEmail:
    'mutation ResendVerificationEmail($resendVerificationEmailId: Int!) { resendVerificationEmail(id: $resendVerificationEmailId) { id expiresAt resendAvailableAt } }',
  ForgotCredentials: 'mutation ForgotCredentials($input: ForgotCredentialsInput!) { forgotCredentials(input: $input) { expiresAt id resendAvailableAt } }',
  ValidateOTP: 'mutation ValidateOTP($validateOtpId: Int!, $otp: Int!) { validateOTP(id: $validateOtpId, otp: $otp) { accessToken } }',
  ResendOTP: 'mutation ResendOTP($previousId: Int!) { resendOTP(previousId: $previousId) { expiresAt id resendAvailableAt } }',
  ResetForgotPassword: 'mutation ResetForgotPassword($input: ResetForgotPassword!) { resetForgotPassword(input: $input) { message id } }',
  RefreshAccessToken: 'mutation RefreshAccessToken($input: RefreshAccessTokenInput) { refreshAccessToken(input: $input) { accessToken refreshToken } }',
  Me: 'query Me { me { id firstName lastName email phoneNumber imageUrl } }',
  EditUser: 'mutation EditUser($editUserId: Int!, $input: UserEditInput!) { editUser(id: $editUserId, input: $input) { id message } }',
  ResetPassword: 'mutation ResetPassword($input: ResetPassword!) { resetPassword(input: $input) { message id } }',
  InsertUserImage: 'mutation InsertUserImage($input: UserImageInput!) { insertUserImage(input: $input) { id message } }',
  RemoveUserImage: 'mutation RemoveUserImage { removeUserImage { message id } }',
  GetBranches:
    'query GetBranches($input: getBranchInput!) { getBranches(input: $input) { id name userId branchTypeId address description phone latitude longitude logo createdAt updatedAt } }',
  GetBranchTypes: 'query GetBranchTypes { branch { types { id shortName name shortDescription description className } } }',
  Settings: 'query Settings { settings { settings { id name isoCode currencies { id name isoCode symbol } countryCallingCodes { id callingCode } } } }',
  CreateBranch: 'mutation CreateBranch($input: CreateBranchInput!) { createBranch(input: $input) { id message } }',
  EditBranch: 'mutation EditBranch($editBranchId: Int!, $input: EditBranchInput!) { editBranch(id: $editBranchId, input: $input) { message id } }',
  DeleteBranch: 'mutation DeleteBranch($deleteBranchId: Int!) { deleteBranch(id: $deleteBranchId) { id message } }',
  UploadFile: 'mutation UploadFile($file: Upload!) { uploadFile(file: $file) { url } }',
  MyPermissions: 'query MyPermissions($branchId: Int!) { myPermissions(branchId: $branchId) { billingPermissions permissions role platformMessage } }',
  HeartBeat: 'mutation HeartBeat($fcmToken: String!) { heartBeat(fcmToken: $fcmToken) }',
  UserUpdate:
    'subscription UserUpdate { UserUpdate { notification { alert branchId createdAt id message notificationCategory notificationSentType notificationStatus notificationType referenceId title updatedAt userId } } }',
  OnBranchUpdate:
    'subscription OnBranchUpdate($branchId: Int!) { BranchUpdate(branchId: $branchId) { id uuid trackId description address phoneNumber status totalPrice duration isArchived customerName bookingId completedAt createdAt updatedAt branchId orderTypeId integrationKeyId remaningTime paymentStatus orderType { id name } bookingDetails { bookedProperties { id name } } items { id quantity productVariantPriceId productDetails { pricing { name currency price id variantId } variant { id name } } } } }',
  GetOrdersByBranch:
    'query GetOrdersByBranch($branchId: Int!, $input: GetOrdersInput!) { getOrdersByBranch(branchId: $branchId, input: $input) { id uuid trackId description address phoneNumber status totalPrice duration isArchived customerName bookingId completedAt createdAt updatedAt branchId orderTypeId integrationKeyId remaningTime paymentStatus orderType { id name } branch { name } bookingDetails { bookedProperties { id name } } items { id quantity productVariantPriceId productDetails { pricing { name currency price id variantId } variant { id name } } } } }',
  GetOrderById:
    'query GetOrderById($getOrderByIdId: Int!) { getOrderById(id: $getOrderByIdId) { id uuid bookingId branchId createdAt orderTypeId customerName address phoneNumber trackId description duration paymentStatus settlementNote remarks discount orderedProducts { id name description orderedVariants { id name orderedItems { id quantity productVariantPriceId orderedProductPricing { id name price currency } } } departmentType { branchTypeId id name shortName updatedAt } } status bookingDetails { bookedProperties { capacity id name } } totalPrice orderType { id name } } }',
  InternalCreateOrder: 'mutation InternalCreateOrder($input: InternalCreateOrderInput!) { internalCreateOrder(input: $input) { id uuid } }',
  EditOrder: 'mutation EditOrder($editOrderId: Int!, $input: UpdateOrderInput!) { editOrder(id: $editOrderId, input: $input) { message id } }',
  CreateItem: 'mutation CreateItem($input: CreateItemInput!) { createItem(input: $input) { id message } }',
  DeleteItem: 'mutation DeleteItem($deleteItemId: Int!) { deleteItem(id: $deleteItemId) { message id trackId } }',
  CancelOrder: 'mutation CancelOrder($id: Int!, $remarks: String) { cancelOrder(id: $id, remarks: $remarks) { id message remarks trackId } }',
  GetOrderPayments: `query GetOrderPayments($orderId: Int!) { getOrderPayments(orderId: $orderId) { ${ORDER_PAYMENT_FIELDS} } }`,
  AddPayment: `mutation AddPayment($orderId: Int!, $input: AddPaymentInput!) { addPayment(orderId: $orderId, input: $input) { ${ORDER_PAYMENT_ANSWER} } }`,
  DeletePayment: `mutation DeletePayment($deletePaymentId: Int!) { deletePayment(id: $deletePaymentId) { ${ORDER_PAYMENT_ANSWER} } }`,
  RefundPayment: `mutation RefundPayment($id: Int!, $input: RefundPaymentInput!) { refundPayment(id: $id, input: $input) { ${ORDER_PAYMENT_ANSWER} } }`,
  GetSalesOverview:
    'query GetSalesOverview($branchId: Int!, $input: ReportInput!) { getSalesOverview(branchId: $branchId, input: $input) { date totalRevenue salesByType { orderTypeId orderTypeName revenue orderCount } } }',
  GetBranchActivityLog:
    'query GetBranchActivityLog($branchId: Int!, $fiscalYear: String!) { getBranchActivityLog(branchId: $branchId, fiscalYear: $fiscalYear) { id action billId branchId userId userDisplayName\n# description\n# entityId\n# entityType\nreason deviceId invoiceNumber invoiceFormat grandTotal createdAt } }',
  GetOrdersOverview:
    'query GetOrdersOverview($input: ReportInput!, $branchId: Int!) { getOrdersOverview(input: $input, branchId: $branchId) { date totalOrders avgDuration deliveryCount dineInCount statusBreakdown { count status } } }',
};

const BILLING_DOCUMENTS = {
  GetBillingOverview:
    'query GetBillingOverview($branchId: Int!, $fromDate: String!, $toDate: String!, $groupBy: GroupBy!) { getBillingOverview(branchId: $branchId, fromDate: $fromDate, toDate: $toDate, groupBy: $groupBy) { date totalRevenue salesByType { billType category revenue billCount } } }',
  GetTurnoverInsight:
    'query GetTurnoverInsight($branchId: Int!, $fiscalYear: String, $fromDate: String, $toDate: String) { getTurnoverInsight(branchId: $branchId, fiscalYear: $fiscalYear, fromDate: $fromDate, toDate: $toDate) { fiscalYear totalRevenue grossRevenue adjustments billCount adjustmentCount vatThreshold ebillingThreshold cbmsThreshold vatThresholdPercent ebillingThresholdPercent cbmsThresholdPercent warningLevel recommendedActions } }',
  ExportReport: 'mutation ExportReport($input: ExportReportInput!) { exportReport(input: $input) }',
  GetBranchActivityLog:
    'query GetBranchActivityLog($branchId: Int!, $fiscalYear: String!) { getBranchActivityLog(branchId: $branchId, fiscalYear: $fiscalYear) { id action billId branchId userId userDisplayName\n# description\n# entityId\n# entityType\nreason deviceId invoiceNumber invoiceFormat grandTotal createdAt } }',
  RegisterDevice:
    'mutation RegisterDevice($input: RegisterDeviceInput!) { registerDevice(input: $input) { id deviceId secret name branchId isOfflineBillingEnabled } }',
  Devices: `query Devices($branchId: Int!) { devices(branchId: $branchId) { ${DEVICE_FIELDS} } }`,
  MarkDeviceReady: `mutation MarkDeviceReady($input: MarkDeviceReadyInput!) { markDeviceReady(input: $input) { ${DEVICE_FIELDS} } }`,
  GetDeviceDetail: `query GetDeviceDetail($deviceId: String!, $branchId: Int!) { device(deviceId: $deviceId, branchId: $branchId) { ${DEVICE_FIELDS} } }`,
  SuspendDevice: `mutation SuspendDevice($deviceId: String!, $branchId: Int!) { suspendDevice(deviceId: $deviceId, branchId: $branchId) { ${DEVICE_FIELDS} } }`,
  GetBranchBillingProfile:
    'query GetBranchBillingProfile($branchId: Int!) { getBranchBillingProfile(branchId: $branchId) { id branchId branch { id externalBranchId businessId name branchCode irdBranchRegRef attestedVatCopyDisplayed } panNumber vatNumber businessNameEn businessNameNp businessAddress createdBy setupStatus billType isVatInclusive cbmsEnabled offlineSyncEnabled } }',
};

test('every document of the client validates against its endpoint schema', async () => {
  const main = (await buildSchema('main')).schema;
  const billing = (await buildSchema('billing')).schema;
  for (const [schema, docs] of [[main, MAIN_DOCUMENTS], [billing, BILLING_DOCUMENTS]]) {
    for (const [name, doc] of Object.entries(docs)) {
      assert.deepEqual(validate(schema, parse(doc)).map((e) => e.message), [], name);
    }
  }
  // The billing operations are not on the main endpoint and the reverse.
  assert.notDeepEqual(validate(main, parse(BILLING_DOCUMENTS.Devices)), []);
  assert.notDeepEqual(validate(billing, parse(MAIN_DOCUMENTS.GetBranchTypes)), []);
});

test('the server rejects documents with unknown fields or mistyped variables', async (t) => {
  const s = await startServer(t);
  const { accessToken } = await s.login();
  const cases = [
    ['unknown field', 'query GetMe { me { id nickname } }', {}, /Cannot query field "nickname" on type "User"/],
    ['wrong variable type', 'query MyPermissions($branchId: String!) { myPermissions(branchId: $branchId) { role } }', { branchId: '1' }, /type "String!" used in position expecting type "Int!"/],
    ['misspelled input type', 'mutation Login($input: LogInInput!) { login(input: $input) { accessToken } }', {}, /Unknown type "LogInInput"/],
    ['code as text', 'mutation ValidateOTP($validateOtpId: Int!, $otp: Int!) { validateOTP(id: $validateOtpId, otp: $otp) { accessToken } }', { validateOtpId: 1, otp: '012345' }, /Int cannot represent non-integer value/],
  ];
  for (const [label, query, variables, pattern] of cases) {
    const r = await s.gql(query, variables, { token: accessToken });
    assert.equal(r.json.data, undefined, label);
    assert.match(r.json.errors[0].message, pattern, label);
  }
  const r = await s.gql(BILLING_DOCUMENTS.Devices, { branchId: 1 }, { token: accessToken });
  assert.match(r.json.errors[0].message, /Cannot query field "devices" on type "Query"/, 'billing operation sent to the main endpoint');
});
