// Sales returns: credit notes raised against an issued bill of the branch. A credit note is a bill
// with isCreditNote set, the returned bill's invoice number as its reference, its own number series
// per branch and fiscal year ("CN-<branch code>-<fiscal year>-<serial>") and negative amounts. A
// creation sent again with the same idempotency key answers the credit note it made.
import { userError, requireUser, requireMember, forbidden, notFound } from '../../graphql/errors.js';
import { hasPermission } from '../main/rbac.js';
import { profileOf, NO_PROFILE } from './profile.js';
import { billAnswer, bsDateOf, fiscalYearOf } from './bill.js';

export const RETURN_TEXTS = {
  billNotFound: 'Bill not found',
  permission: 'You do not have permission to create sales returns',
  creditNote: 'A credit note cannot be returned',
  cancelled: 'A cancelled bill cannot be returned',
  reason: 'A reason for the return is required',
  noLines: 'A sales return needs at least one line',
  quantity: 'Return quantity must be a whole number of 1 or more',
  price: 'Unit price must be 0 or more with at most two decimals',
  name: 'Product name is required',
  discount: 'Discount must be 0 or more with at most two decimals',
  discountRate: 'Discount rate must be between 0 and 100',
  discountTooLarge: 'Discount cannot exceed the returned amount',
  exceeds: "The returns exceed the bill's amount",
  keyReused: 'Idempotency key was already used for another bill',
  notOnBill: 'A returned item is not on the bill',
  overQuantity: 'The return quantity exceeds what remains unreturned on the bill',
  otherBranch: 'This bill belongs to another branch',
};

const round2 = (x) => Math.sign(x) * Math.round(Math.abs(x) * 100) / 100;
const blank = (s) => s == null || String(s).trim() === '';
const cents = (x) => Number.isFinite(x) && Math.abs(x * 100 - Math.round(x * 100)) < 1e-6;

// The server's local calendar day, as the terminal would send it.
function localDay(now = new Date()) {
  const y = now.getFullYear();
  const mo = now.getMonth() + 1;
  const d = now.getDate();
  return { y, mo, d, date: new Date(Date.UTC(y, mo - 1, d)), text: `${y}-${String(mo).padStart(2, '0')}-${String(d).padStart(2, '0')}` };
}

const nameKey = (s) => String(s ?? '').trim().toLowerCase();

// The live credit notes of a bill.
function creditNotesOf(store, bill) {
  return store.collection('bills').filter((b) => b.isCreditNote && b.referenceBillId === bill.id && b.status !== 'cancelled');
}

// Checks the returned goods against what the bill sold and what earlier credit notes took back: every
// line names an item of the bill (by its line id, else by its name), and no item comes back more
// often than it was sold.
function checkAgainstBill(store, bill, lines) {
  const sold = store.collection('billLines').filter((l) => l.billId === bill.id);
  const notes = new Set(creditNotesOf(store, bill).map((b) => b.id));
  const returned = store.collection('billLines').filter((l) => notes.has(l.billId));
  const remaining = new Map();
  for (const line of sold) remaining.set(nameKey(line.productName), (remaining.get(nameKey(line.productName)) ?? 0) + line.quantity);
  for (const line of returned) remaining.set(nameKey(line.productName), (remaining.get(nameKey(line.productName)) ?? 0) - line.quantity);
  for (const line of lines) {
    const byId = line.lineId == null ? null : sold.find((l) => l.id === line.lineId);
    if (line.lineId != null && !byId) throw userError(RETURN_TEXTS.notOnBill);
    const key = byId ? nameKey(byId.productName) : nameKey(line.productName);
    if (!remaining.has(key)) throw userError(RETURN_TEXTS.notOnBill);
    const left = remaining.get(key) - line.returnQty;
    if (left < 0) throw userError(RETURN_TEXTS.overQuantity);
    remaining.set(key, left);
  }
  // Nothing of the bill is left once this return is made: it takes exactly what remains.
  return [...remaining.values()].every((left) => left === 0);
}

// The checks of the input that need no bill.
function checkLines(input) {
  if (blank(input.reason)) throw userError(RETURN_TEXTS.reason);
  if (!input.lines.length) throw userError(RETURN_TEXTS.noLines);
  for (const line of input.lines) {
    if (!Number.isInteger(line.returnQty) || line.returnQty < 1) throw userError(RETURN_TEXTS.quantity);
    if (!(line.unitPrice >= 0) || !cents(line.unitPrice)) throw userError(RETURN_TEXTS.price);
    if (blank(line.productName)) throw userError(RETURN_TEXTS.name);
  }
}

// Gives the credit note's amounts (positive) and lines. `before` holds what the
// bill's earlier credit notes took back (positive); the last return of a bill takes the rest of its
// VAT, so that the returns add up to the bill to the paisa.
function returnAmounts(input, bill, before, last) {
  const lines = input.lines.map((line) => ({ productName: String(line.productName).trim(), quantity: line.returnQty, unitPrice: round2(line.unitPrice), lineTotal: round2(line.returnQty * line.unitPrice) }));
  const subtotal = round2(lines.reduce((sum, l) => sum + l.lineTotal, 0));
  let discountAmount = 0;
  if (input.discountAmount != null) {
    if (!(input.discountAmount >= 0) || !cents(input.discountAmount)) throw userError(RETURN_TEXTS.discount);
    discountAmount = round2(input.discountAmount);
  } else if (input.discountRate != null) {
    if (!(input.discountRate >= 0 && input.discountRate <= 100)) throw userError(RETURN_TEXTS.discountRate);
    discountAmount = round2((subtotal * input.discountRate) / 100);
  }
  if (discountAmount > subtotal + 0.001) throw userError(RETURN_TEXTS.discountTooLarge);
  const taxableAmount = round2(subtotal - discountAmount);
  const billTaxable = Math.abs(bill.taxableAmount ?? 0);
  const billVat = Math.abs(bill.vatAmount ?? 0);
  if (before.taxableAmount + taxableAmount > billTaxable + 0.001) throw userError(RETURN_TEXTS.exceeds);
  const vatLeft = round2(Math.max(0, billVat - before.vatAmount));
  const takesRest = last && Math.abs(before.taxableAmount + taxableAmount - billTaxable) < 0.001;
  const vatAmount = takesRest ? vatLeft : Math.min(round2((taxableAmount * (bill.vatRate ?? 0)) / 100), vatLeft);
  return { lines, subtotal, discountAmount, taxableAmount, vatAmount, grandTotal: round2(taxableAmount + vatAmount) };
}

// Stores one credit note against `bill` (no checks of who asks); gives the stored record.
export function insertCreditNote(store, bill, input, { userId = null, day = localDay(), now = new Date().toISOString() } = {}) {
  checkLines(input);
  const last = checkAgainstBill(store, bill, input.lines);
  const notes = creditNotesOf(store, bill);
  const before = {
    taxableAmount: round2(notes.reduce((sum, b) => sum + Math.abs(b.taxableAmount), 0)),
    vatAmount: round2(notes.reduce((sum, b) => sum + Math.abs(b.vatAmount), 0)),
    grandTotal: round2(notes.reduce((sum, b) => sum + Math.abs(b.grandTotal), 0)),
  };
  const amounts = returnAmounts(input, bill, before, last);
  if (before.grandTotal + amounts.grandTotal > Math.abs(bill.grandTotal) + 0.001) throw userError(RETURN_TEXTS.exceeds);
  const bills = store.collection('bills');

  const profile = profileOf(store, bill.branchId);
  const code = profile?.branch?.branchCode ?? `B${bill.branchId}`;
  const fiscalYear = fiscalYearOf(day);
  const serialInFy = bills.filter((b) => b.branchId === bill.branchId && b.fiscalYear === fiscalYear && b.isCreditNote).length + 1;
  const invoiceNumber = `CN-${code}-${fiscalYear}-${String(serialInFy).padStart(5, '0')}`;
  const negative = (x) => (x === 0 ? 0 : -x);
  const note = bills.insert({
    invoiceNumber,
    orderId: bill.orderId,
    orderUuid: null,
    branchId: bill.branchId,
    billType: bill.billType,
    category: bill.category,
    invoiceFormat: bill.invoiceFormat ?? bill.category,
    subtotal: negative(amounts.subtotal),
    discountAmount: negative(amounts.discountAmount),
    taxableAmount: negative(amounts.taxableAmount),
    vatRate: bill.vatRate,
    vatAmount: negative(amounts.vatAmount),
    grandTotal: negative(amounts.grandTotal),
    vatRebateAmount: 0,
    customerName: bill.customerName ?? null,
    customerPan: bill.customerPan ?? null,
    customerPhone: bill.customerPhone ?? null,
    customerAddress: bill.customerAddress ?? null,
    paymentMethod: bill.paymentMethod ?? null,
    isDigitalPayment: Boolean(bill.isDigitalPayment),
    fiscalYear,
    invoiceDateBs: bsDateOf(day),
    invoiceDateAd: day.text,
    transactionDateAd: day.text,
    sellerPan: bill.sellerPan,
    sellerName: bill.sellerName,
    sellerAddress: bill.sellerAddress,
    sellerPhone: bill.sellerPhone ?? null,
    sellerFax: bill.sellerFax ?? null,
    sellerEmail: bill.sellerEmail ?? null,
    sellerWebsite: bill.sellerWebsite ?? null,
    status: 'issued',
    cancellationReason: null,
    reprintCount: 0,
    isOriginalPrinted: false,
    serialInFy,
    issuedByName: null,
    qrImageBase64: null,
    isCreditNote: true,
    referenceInvoiceNumber: bill.invoiceNumber,
    referenceBillId: bill.id,
    returnReason: String(input.reason).trim(),
    remarks: input.remarks ?? null,
    cbmsSynced: false,
    cbmsSyncedAt: null,
    cbmsRef: null,
    cbmsErrorMessage: null,
    createdBy: userId == null ? null : String(userId),
    createdAt: now,
    updatedAt: now,
    qrPayload: null,
    idempotencyKey: input.idempotencyKey ?? null,
    deviceId: null,
    wasOffline: false,
    syncStatus: bill.syncStatus ?? null,
  });
  const lines = store.collection('billLines');
  for (const line of amounts.lines) {
    lines.insert({ billId: note.id, variantName: null, hsCode: null, productVariantPriceId: null, createdAt: now, ...line });
  }
  return note;
}

export const resolvers = {
  Mutation: {
    createSalesReturn(_, { input }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const bill = store.collection('bills').get(input.billId);
      if (!bill) throw notFound(RETURN_TEXTS.billNotFound);
      const { member } = requireMember(ctx, user, bill.branchId);
      if (!hasPermission(member, 'create_sales_return')) throw forbidden(RETURN_TEXTS.permission);

      if (!blank(input.idempotencyKey)) {
        const made = store.collection('bills').find((b) => b.isCreditNote && b.branchId === bill.branchId && b.idempotencyKey === input.idempotencyKey);
        if (made) {
          // A resent request answers the credit note it made.
          if (made.referenceBillId === bill.id) return billAnswer(store, made);
          throw userError(RETURN_TEXTS.keyReused);
        }
      }
      // The form names its own branch: a bill of another branch is not returned there.
      if (input.branchId != null && input.branchId !== bill.branchId) throw userError(RETURN_TEXTS.otherBranch);
      if (!profileOf(store, bill.branchId)) throw userError(NO_PROFILE, 'NOT_FOUND');
      if (bill.isCreditNote) throw userError(RETURN_TEXTS.creditNote);
      if (bill.status === 'cancelled') throw userError(RETURN_TEXTS.cancelled);
      return billAnswer(store, insertCreditNote(store, bill, input, { userId: user.id }));
    },
  },
};

// ---- demo seed ---------------------------------------------------------------------------------
// A few credit notes of the demo restaurant, raised against the demo's bill history (after the other
// seeds, when it is seeded): a tenth of each of the first two bills of every fiscal year, the second
// with a discount.
export function seedAfter(store, { kind, demoBills }) {
  if (kind !== 'demo' || !demoBills || !store.collections.has('bills')) return;
  const sales = store.collection('bills').filter((b) => b.branchId === 1 && !b.isCreditNote && b.status !== 'cancelled');
  const byYear = new Map();
  for (const bill of sales) {
    if (!byYear.has(bill.fiscalYear)) byYear.set(bill.fiscalYear, []);
    byYear.get(bill.fiscalYear).push(bill);
  }
  const reasons = ['Item returned unopened', 'Wrong item served'];
  for (const bills of byYear.values()) {
    bills.sort((a, b) => a.id - b.id);
    for (const [i, bill] of bills.slice(0, 2).entries()) {
      const day = parseDemoDay(bill.invoiceDateAd);
      if (!day) continue;
      const line = store.collection('billLines').find((l) => l.billId === bill.id);
      const name = line?.productName ?? 'Returned item';
      // A tenth of the bill's taxable amount back, in whole paisa, never more than the bill.
      const rate = Math.max(0, Math.floor((Math.abs(bill.taxableAmount) * 10)) / 100);
      const input = { reason: reasons[i % reasons.length], discountAmount: i === 1 ? round2(rate / 10) : null, remarks: null, lines: [{ returnQty: 1, productName: name, unitPrice: rate }], idempotencyKey: `demo-return-${bill.id}` };
      insertCreditNote(store, bill, input, { day, now: `${day.text}T06:30:00.000Z` });
    }
  }
}

function parseDemoDay(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(text ?? ''));
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  return { y, mo, d, date: new Date(Date.UTC(y, mo - 1, d)), text: m[0] };
}
