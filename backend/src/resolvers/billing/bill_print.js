// The recording of bill prints: the original once, then every copy counted.
// Bills are kept in the collection "bills"; the stand-in's test-control
// interface can place bills there (POST /bills).
import { userError, requireUser, requireMember, forbidden, notFound } from '../../graphql/errors.js';
import { hasPermission } from '../main/rbac.js';

export const collections = ['bills'];

export const BILL_NOT_FOUND = 'Bill not found';
export const CANCELLED_PRINT = 'A cancelled bill cannot be printed';
export const ALREADY_PRINTED = 'The original of this bill has already been printed';
export const NOT_PRINTED = 'The original of this bill has not been printed yet';

function billFor(ctx, billId, permission, deniedMessage) {
  const user = requireUser(ctx);
  const bill = ctx.app.store.collection('bills').get(billId);
  if (!bill) throw notFound(BILL_NOT_FOUND);
  const { member } = requireMember(ctx, user, bill.branchId);
  if (!hasPermission(member, permission)) throw forbidden(deniedMessage);
  if (String(bill.status).toLowerCase() === 'cancelled') throw userError(CANCELLED_PRINT);
  return bill;
}

function record(ctx, bill, patch) {
  return ctx.app.store.collection('bills').update(bill.id, { ...patch, updatedAt: new Date().toISOString() });
}

export const resolvers = {
  Mutation: {
    recordBillPrint(_, { billId }, ctx) {
      const bill = billFor(ctx, billId, 'print_bill', 'You do not have permission to print bills');
      if (bill.isOriginalPrinted) throw userError(ALREADY_PRINTED);
      return record(ctx, bill, { isOriginalPrinted: true });
    },
    reprintBill(_, { billId }, ctx) {
      const bill = billFor(ctx, billId, 'reprint_bill', 'You do not have permission to reprint bills');
      if (!bill.isOriginalPrinted) throw userError(NOT_PRINTED);
      return record(ctx, bill, { reprintCount: (bill.reprintCount ?? 0) + 1 });
    },
  },
};

const BILL_DEFAULTS = {
  orderUuid: null, discountAmount: 0, vatRebateAmount: 0, customerName: null, customerPan: null,
  customerPhone: null, customerAddress: null, paymentMethod: null, isDigitalPayment: false, transactionDateAd: null,
  sellerPhone: null, sellerFax: null, sellerEmail: null, sellerWebsite: null, status: 'issued', cancellationReason: null,
  reprintCount: 0, isOriginalPrinted: false, serialInFy: null, issuedByName: null, qrImageBase64: null,
  isCreditNote: false, referenceInvoiceNumber: null, cbmsSynced: false, cbmsSyncedAt: null, cbmsRef: null,
  cbmsErrorMessage: null, createdBy: null, qrPayload: null, lines: [],
};

const REQUIRED = ['invoiceNumber', 'orderId', 'branchId', 'billType', 'category', 'subtotal', 'taxableAmount', 'vatRate', 'vatAmount',
  'grandTotal', 'fiscalYear', 'invoiceDateBs', 'invoiceDateAd', 'sellerPan', 'sellerName', 'sellerAddress'];

// A bill placed by a test: the given fields over the defaults; its lines get ids.
export function insertBill(store, fields) {
  const missing = REQUIRED.filter((k) => fields[k] === undefined || fields[k] === null);
  if (missing.length) throw new Error(`missing ${missing.join(', ')}`);
  const now = new Date().toISOString();
  const bills = store.collection('bills');
  const bill = bills.insert({ ...BILL_DEFAULTS, createdAt: now, updatedAt: now, ...fields, lines: [] });
  const lines = (fields.lines ?? []).map((line, i) => ({
    variantName: null, hsCode: null, productVariantPriceId: null, createdAt: now, ...line, id: bill.id * 1000 + i + 1, billId: bill.id,
  }));
  return bills.update(bill.id, { lines });
}
