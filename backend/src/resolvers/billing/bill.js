// Tax bills. One bill per order, found by the order's uuid; invoice numbers count per branch and
// fiscal year. The terminal's billing device signs every new bill with its secret, which is checked
// against the stored digest and never kept or echoed.
import crypto from 'node:crypto';
import { userError, requireUser, requireMember, forbidden, notFound } from '../../graphql/errors.js';
import { hasPermission } from '../main/rbac.js';
import { profileOf, NO_PROFILE } from './profile.js';

export const collections = ['bills', 'billLines'];

export const BILL_EXISTS = 'ErrBillAlreadyExists: this order already has a bill';
export const TEXTS = {
  notFound: 'Bill not found',
  noLines: 'A bill needs at least one line',
  badFormat: 'Invoice format must be abbreviated, retail or standard',
  badDate: 'Issue date must be a date in the form yyyy-MM-dd',
  sellerPan: 'Seller PAN does not match the branch billing profile',
  vatRate: 'A VAT seller bills at a tax rate of 13',
  panRate: 'A PAN seller cannot charge VAT',
  totals: 'Bill amounts do not add up',
  abbreviatedLimit: 'An abbreviated tax invoice cannot exceed a taxable amount of Rs. 10,000',
  buyerName: 'Buyer name is required for a standard invoice above Rs. 10,000',
  orderNotFound: 'Order not found',
  orderMismatch: 'Order does not belong to this branch',
  deviceNotFound: 'Device not found',
  deviceSecret: 'Invalid device secret',
  deviceSuspended: 'Device is suspended',
  deviceNotActive: 'Device is not active',
  alreadyCancelled: 'Bill is already cancelled',
  hasCreditNote: 'A bill with a credit note cannot be cancelled',
  cancelledPrint: 'A cancelled bill cannot be printed',
  originalPrinted: 'The original of this bill has already been printed',
  originalNotPrinted: 'The original of this bill has not been printed yet',
  keyReused: 'Idempotency key was already used for another order',
};

const THRESHOLD = 10000;
const VAT_RATE = 13;
const round2 = (x) => Math.sign(x) * Math.round(Math.abs(x) * 100) / 100;
const digest = (text) => crypto.createHash('sha256').update(String(text)).digest('hex');
const iso = () => new Date().toISOString();

// ---- dates -------------------------------------------------------------------------------------

function parseDay(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(text ?? ''));
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const date = new Date(Date.UTC(y, mo - 1, d));
  if (date.getUTCFullYear() !== y || date.getUTCMonth() !== mo - 1 || date.getUTCDate() !== d) return null;
  return { y, mo, d, date };
}

// The Nepali fiscal year of a local date: it turns over on 16 July.
export function fiscalYearOf({ y, mo, d }) {
  const first = mo > 7 || (mo === 7 && d >= 16) ? y + 57 : y + 56;
  return `${first}-${String((first + 1) % 100).padStart(2, '0')}`;
}

// Bikram Sambat dates from the Gregorian new-year days of the Nepali years; the months of a year take
// the usual lengths, the third month absorbing a 366th day. Good enough for a stand-in's invoices.
const BS_NEW_YEAR = {
  2078: '2021-04-14', 2079: '2022-04-14', 2080: '2023-04-14', 2081: '2024-04-13', 2082: '2025-04-14',
  2083: '2026-04-14', 2084: '2027-04-14', 2085: '2028-04-13', 2086: '2029-04-14', 2087: '2030-04-14',
};
const BS_MONTHS = [31, 31, 32, 32, 31, 30, 30, 29, 30, 29, 30, 30];
const DAY = 86400000;
const newYearOf = (bsYear) => parseDay(BS_NEW_YEAR[bsYear]).date.getTime();

export function bsDateOf(day) {
  const t = day.date.getTime();
  let year = day.y + 57;
  if (!(year - 1 in BS_NEW_YEAR) || !(year + 1 in BS_NEW_YEAR)) {
    // Outside the table: count whole years of 365.25 days from the nearest known new year.
    const known = t < newYearOf(2078) ? 2078 : 2086;
    const offsetYears = Math.floor((t - newYearOf(known)) / (365.25 * DAY));
    year = known + offsetYears;
    const dayOfYear = Math.floor((t - newYearOf(known)) / DAY - offsetYears * 365.25);
    return formatBs(year, dayOfYear, 365);
  }
  if (t < newYearOf(year)) year -= 1;
  const dayOfYear = Math.round((t - newYearOf(year)) / DAY);
  const length = Math.round((newYearOf(year + 1) - newYearOf(year)) / DAY);
  return formatBs(year, dayOfYear, length);
}

function formatBs(year, dayOfYear, length) {
  const months = [...BS_MONTHS];
  if (length === 366) months[2] += 1;
  let month = 0;
  let rest = Math.max(0, dayOfYear);
  while (month < 11 && rest >= months[month]) {
    rest -= months[month];
    month += 1;
  }
  return `${year}-${String(month + 1).padStart(2, '0')}-${String(rest + 1).padStart(2, '0')}`;
}

// ---- shapes ------------------------------------------------------------------------------------

export function billAnswer(store, bill) {
  const lines = store.collection('billLines').filter((l) => l.billId === bill.id).sort((a, b) => a.id - b.id);
  const { idempotencyKey, deviceId, wasOffline, syncStatus, invoiceFormat, ...rest } = bill;
  return { ...rest, lines };
}

function summaryAnswer(bill) {
  const keys = ['id', 'orderId', 'orderUuid', 'branchId', 'billType', 'category', 'subtotal', 'discountAmount', 'taxableAmount', 'vatRate', 'vatAmount', 'grandTotal', 'vatRebateAmount', 'status', 'fiscalYear', 'invoiceDateBs', 'invoiceDateAd', 'customerName', 'customerPan', 'isCreditNote', 'wasOffline', 'syncStatus', 'deviceId', 'invoiceFormat', 'createdBy', 'createdAt', 'updatedAt'];
  return Object.fromEntries(keys.map((k) => [k, bill[k] ?? null]));
}

// ---- checks ------------------------------------------------------------------------------------

function memberWith(ctx, branchId, permission, message) {
  const user = requireUser(ctx);
  const { member } = requireMember(ctx, user, branchId);
  if (!hasPermission(member, permission)) throw forbidden(message);
  return user;
}

function billForMember(ctx, billId, permission, message) {
  const bill = ctx.app.store.collection('bills').get(billId);
  const user = requireUser(ctx);
  if (!bill) throw notFound(TEXTS.notFound);
  const { member } = requireMember(ctx, user, bill.branchId);
  if (!hasPermission(member, permission)) throw forbidden(message);
  return bill;
}

function checkDevice(store, input) {
  const device = input.deviceId
    ? store.collection('billingDevices').find((d) => d.deviceId === input.deviceId && d.branchId === input.branchId)
    : null;
  if (!device) throw userError(TEXTS.deviceNotFound, 'NOT_FOUND');
  if (!input.deviceSecret || digest(input.deviceSecret) !== device.secretHash) throw userError(TEXTS.deviceSecret, 'FORBIDDEN');
  const status = String(device.status).toUpperCase();
  if (status === 'SUSPENDED') throw userError(TEXTS.deviceSuspended, 'FORBIDDEN');
  if (status !== 'ACTIVE' && status !== 'READY') throw userError(TEXTS.deviceNotActive, 'FORBIDDEN');
  return device;
}

const near = (a, b) => Math.abs(a - b) <= 0.011;
const blank = (s) => s == null || String(s).trim() === '';

// ---- resolvers ---------------------------------------------------------------------------------

export const resolvers = {
  Query: {
    getBills(_, { branchId, input }, ctx) {
      memberWith(ctx, branchId, 'view_bills', 'You do not have permission to view bills');
      const f = input ?? {};
      const returns = f.adjustmentType === 'sales_return';
      let rows = ctx.app.store.collection('bills').filter((b) => b.branchId === branchId && Boolean(b.isCreditNote) === returns);
      if (f.fromDate) rows = rows.filter((b) => b.invoiceDateAd >= f.fromDate);
      if (f.toDate) rows = rows.filter((b) => b.invoiceDateAd <= f.toDate);
      if (f.status) rows = rows.filter((b) => b.status === f.status.toLowerCase());
      if (f.invoiceFormat) rows = rows.filter((b) => b.invoiceFormat === f.invoiceFormat.toLowerCase());
      const key = f.sortBy === 'grandTotal' ? 'grandTotal' : 'id';
      const dir = (f.sortDirection ?? 'desc').toLowerCase() === 'asc' ? 1 : -1;
      rows.sort((a, b) => (a[key] < b[key] ? -dir : a[key] > b[key] ? dir : 0));
      // Without perPage every matching bill is answered (the registers list a whole range at once).
      if (f.perPage == null) return rows.map(summaryAnswer);
      const perPage = Math.max(1, Math.min(100, f.perPage));
      const page = Math.max(1, f.page ?? 1);
      return rows.slice((page - 1) * perPage, page * perPage).map(summaryAnswer);
    },
    getBill(_, { id }, ctx) {
      const user = requireUser(ctx);
      const bill = ctx.app.store.collection('bills').get(id);
      if (!bill) return null;
      requireMember(ctx, user, bill.branchId);
      return billAnswer(ctx.app.store, bill);
    },
    getBillByOrderUuid(_, { orderUuid, branchId }, ctx) {
      memberWith(ctx, branchId, 'view_bills', 'You do not have permission to view bills');
      const bill = ctx.app.store.collection('bills').find((b) => b.branchId === branchId && b.orderUuid === orderUuid && !b.isCreditNote);
      return bill ? billAnswer(ctx.app.store, bill) : null;
    },
  },

  Mutation: {
    createBill(_, { input }, ctx) {
      const user = memberWith(ctx, input.branchId, 'create_bill', 'You do not have permission to create bills');
      const { store } = ctx.app;
      const profile = profileOf(store, input.branchId);
      if (!profile) throw userError(NO_PROFILE, 'NOT_FOUND');
      const device = checkDevice(store, input);

      const bills = store.collection('bills');
      const existing = bills.find((b) => b.branchId === input.branchId && b.orderUuid === input.orderUuid && !b.isCreditNote);
      if (existing) {
        // A resent request of the same checkout answers the bill it made.
        if (existing.idempotencyKey === input.idempotencyKey) return billAnswer(store, existing);
        throw userError(BILL_EXISTS, 'BAD_USER_INPUT');
      }
      if (bills.find((b) => b.branchId === input.branchId && b.idempotencyKey === input.idempotencyKey)) throw userError(TEXTS.keyReused);

      const order = store.collections.has('orders') ? store.collection('orders').get(input.orderId) : null;
      if (!order || order.uuid !== input.orderUuid) throw userError(TEXTS.orderNotFound, 'NOT_FOUND');
      if (order.branchId !== input.branchId) throw userError(TEXTS.orderMismatch);

      const format = String(input.invoiceFormat).toLowerCase();
      if (!['abbreviated', 'retail', 'standard'].includes(format)) throw userError(TEXTS.badFormat);
      if (!input.lineItems.length) throw userError(TEXTS.noLines);
      const day = parseDay(input.issueDate);
      if (!day) throw userError(TEXTS.badDate);
      if (input.sellerPan !== profile.panNumber) throw userError(TEXTS.sellerPan);
      const vat = String(profile.billType).toLowerCase() === 'vat';
      if (vat && input.taxRate !== VAT_RATE) throw userError(TEXTS.vatRate);
      if (!vat && input.taxRate !== 0) throw userError(TEXTS.panRate);

      const subtotal = round2(input.subtotal);
      const discountAmount = round2(Math.max(0, input.discountAmount));
      const taxableAmount = round2(input.taxableAmount);
      const vatAmount = round2(input.vatAmount);
      const grandTotal = round2(input.grandTotal);
      if (
        !near(taxableAmount + vatAmount, grandTotal) ||
        !near(vatAmount, round2((taxableAmount * input.taxRate) / 100)) ||
        discountAmount > subtotal + 0.001
      ) {
        throw userError(TEXTS.totals);
      }
      const buyerHasPan = !blank(input.buyerPan);
      if (vat && format === 'abbreviated' && taxableAmount > THRESHOLD) throw userError(TEXTS.abbreviatedLimit);
      if (format === 'standard' && taxableAmount > THRESHOLD && blank(input.buyerName)) throw userError(TEXTS.buyerName);
      // PAN bills travel as "abbreviated"; the seller's rule makes them standard for a buyer with a
      // PAN or above the threshold.
      const category = vat ? format : buyerHasPan || taxableAmount > THRESHOLD ? 'standard' : 'abbreviated';

      const fiscalYear = fiscalYearOf(day);
      const serialInFy = bills.filter((b) => b.branchId === input.branchId && b.fiscalYear === fiscalYear && !b.isCreditNote).length + 1;
      const code = profile.branch?.branchCode ?? `B${input.branchId}`;
      const invoiceNumber = `${code}-${fiscalYear}-${String(serialInFy).padStart(5, '0')}`;
      const digital = input.isDigitalPayment === true;
      const rebateRate = input.ePaymentRefundRate ?? 0;
      const now = iso();
      const bill = bills.insert({
        invoiceNumber,
        orderId: input.orderId,
        orderUuid: input.orderUuid,
        branchId: input.branchId,
        billType: vat ? 'vat' : 'pan',
        category,
        invoiceFormat: format,
        subtotal,
        discountAmount,
        taxableAmount,
        vatRate: input.taxRate,
        vatAmount,
        grandTotal,
        vatRebateAmount: digital ? round2((vatAmount * rebateRate) / 100) : 0,
        customerName: blank(input.buyerName) ? null : input.buyerName,
        customerPan: buyerHasPan ? String(input.buyerPan).trim() : null,
        customerPhone: blank(input.buyerPhone) ? null : input.buyerPhone,
        customerAddress: blank(input.buyerAddress) ? null : input.buyerAddress,
        paymentMethod: input.paymentMethod ?? null,
        isDigitalPayment: digital,
        fiscalYear,
        invoiceDateBs: bsDateOf(day),
        invoiceDateAd: input.issueDate,
        transactionDateAd: input.transactionDate ?? null,
        sellerPan: profile.panNumber,
        sellerName: profile.businessNameEn,
        sellerAddress: profile.businessAddress,
        sellerPhone: input.sellerPhone ?? null,
        sellerFax: input.sellerFax ?? null,
        sellerEmail: input.sellerEmail ?? null,
        sellerWebsite: input.sellerWebsite ?? null,
        status: 'issued',
        cancellationReason: null,
        reprintCount: 0,
        isOriginalPrinted: false,
        serialInFy,
        issuedByName: [user.firstName, user.lastName].filter(Boolean).join(' ').trim() || null,
        qrImageBase64: null,
        isCreditNote: false,
        referenceInvoiceNumber: null,
        cbmsSynced: Boolean(profile.cbmsEnabled),
        cbmsSyncedAt: profile.cbmsEnabled ? now : null,
        cbmsRef: profile.cbmsEnabled ? `CBMS-${invoiceNumber}` : null,
        cbmsErrorMessage: null,
        createdBy: String(user.id),
        createdAt: now,
        updatedAt: now,
        qrPayload: {
          offlineText: [profile.panNumber, invoiceNumber, input.issueDate, grandTotal.toFixed(2), vatAmount.toFixed(2)].join('|'),
          verifyUrl: null,
        },
        idempotencyKey: input.idempotencyKey,
        deviceId: device.deviceId,
        wasOffline: false,
        syncStatus: profile.cbmsEnabled ? 'synced' : null,
      });
      const lines = store.collection('billLines');
      for (const item of input.lineItems) {
        const unitPrice = round2(item.unitPrice ?? item.finalConsumerUnitPrice ?? 0);
        lines.insert({
          billId: bill.id,
          productName: item.description,
          variantName: item.variantName ?? null,
          hsCode: item.hsCode ?? null,
          quantity: item.quantity,
          unitPrice,
          lineTotal: round2(item.lineTotal ?? item.quantity * unitPrice),
          productVariantPriceId: null,
          createdAt: now,
        });
      }
      return billAnswer(store, bill);
    },

    cancelBill(_, { billId, reason }, ctx) {
      const bill = billForMember(ctx, billId, 'cancel_bill', 'You do not have permission to cancel bills');
      if (bill.status === 'cancelled') throw userError(TEXTS.alreadyCancelled);
      const { store } = ctx.app;
      // Goods returned against the bill stay counted against it: it is no longer cancelled whole.
      if (store.collection('bills').find((b) => b.isCreditNote && b.referenceBillId === bill.id && b.status !== 'cancelled')) {
        throw userError(TEXTS.hasCreditNote);
      }
      const updated = store.collection('bills').update(bill.id, { status: 'cancelled', cancellationReason: reason.trim() || null, updatedAt: iso() });
      return billAnswer(store, updated);
    },

    recordBillPrint(_, { billId }, ctx) {
      const bill = billForMember(ctx, billId, 'print_bill', 'You do not have permission to print bills');
      if (bill.status === 'cancelled') throw userError(TEXTS.cancelledPrint);
      if (bill.isOriginalPrinted) throw userError(TEXTS.originalPrinted);
      const { store } = ctx.app;
      return billAnswer(store, store.collection('bills').update(bill.id, { isOriginalPrinted: true, updatedAt: iso() }));
    },

    reprintBill(_, { billId }, ctx) {
      const bill = billForMember(ctx, billId, 'reprint_bill', 'You do not have permission to reprint bills');
      if (bill.status === 'cancelled') throw userError(TEXTS.cancelledPrint);
      if (!bill.isOriginalPrinted) throw userError(TEXTS.originalNotPrinted);
      const { store } = ctx.app;
      return billAnswer(store, store.collection('bills').update(bill.id, { reprintCount: (bill.reprintCount ?? 0) + 1, updatedAt: iso() }));
    },
  },
};

// ---- test control ------------------------------------------------------------------------------

const PLACED_BILL_DEFAULTS = {
  orderUuid: null, discountAmount: 0, vatRebateAmount: 0, customerName: null, customerPan: null,
  customerPhone: null, customerAddress: null, paymentMethod: null, isDigitalPayment: false, transactionDateAd: null,
  sellerPhone: null, sellerFax: null, sellerEmail: null, sellerWebsite: null, status: 'issued', cancellationReason: null,
  reprintCount: 0, isOriginalPrinted: false, serialInFy: null, issuedByName: null, qrImageBase64: null,
  isCreditNote: false, referenceInvoiceNumber: null, cbmsSynced: false, cbmsSyncedAt: null, cbmsRef: null,
  cbmsErrorMessage: null, createdBy: null, qrPayload: null,
};

const PLACED_BILL_REQUIRED = ['invoiceNumber', 'orderId', 'branchId', 'billType', 'category', 'subtotal', 'taxableAmount',
  'vatRate', 'vatAmount', 'grandTotal', 'fiscalYear', 'invoiceDateBs', 'invoiceDateAd', 'sellerPan', 'sellerName',
  'sellerAddress'];

// A bill placed by a test (POST /bills on the control port): the given fields over the defaults, its
// lines stored beside it as the bills this module issues keep theirs.
export function insertBill(store, fields) {
  const missing = PLACED_BILL_REQUIRED.filter((k) => fields[k] === undefined || fields[k] === null);
  if (missing.length) throw new Error(`missing ${missing.join(', ')}`);
  const now = new Date().toISOString();
  const { lines = [], ...rest } = fields;
  // A placed bill lists like an issued one: its format is its category unless given, and it was made online.
  const listed = { invoiceFormat: rest.category, wasOffline: false };
  const bill = store.collection('bills').insert({ ...PLACED_BILL_DEFAULTS, ...listed, createdAt: now, updatedAt: now, ...rest });
  for (const line of lines) {
    store.collection('billLines').insert({
      variantName: null, hsCode: null, productVariantPriceId: null, createdAt: now, ...line, billId: bill.id,
    });
  }
  return billAnswer(store, bill);
}
