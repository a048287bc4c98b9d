// The Annex 5 schedule: one row per bill and per credit note of a branch's fiscal year, read from the
// stored bills as the billing server's materialized view serves it. A credit note's row carries its
// negative amounts and the number of the bill it returns, so the column sums net the returns. The demo's bill history is seeded here.
import { requireUser, requireMember, notFound } from '../../graphql/errors.js';
import { profileOf } from './profile.js';
import { seedDemoBills } from '../../demo/bills.js';

export const NO_BILLING_BRANCH = 'Billing branch not found';

const numericId = (value) => (value != null && /^\d+$/.test(String(value)) ? Number(value) : null);

export function scheduleRowOf(bill, serialNo) {
  const printed = Boolean(bill.isOriginalPrinted);
  const cancelled = bill.status === 'cancelled';
  return {
    serialNo,
    fiscalYear: bill.fiscalYear,
    billNo: bill.invoiceNumber ?? null,
    invoiceNumber: bill.invoiceNumber ?? null,
    billDate: bill.invoiceDateAd ?? null,
    billDateBs: bill.invoiceDateBs ?? null,
    customerName: bill.customerName ?? null,
    customerPan: bill.customerPan ?? null,
    amount: bill.subtotal ?? null,
    discount: bill.discountAmount ?? 0,
    taxableAmount: bill.taxableAmount ?? null,
    taxAmount: bill.vatAmount ?? null,
    totalAmount: bill.grandTotal ?? null,
    grandTotal: bill.grandTotal ?? null,
    vatAmount: bill.vatAmount ?? null,
    vatRebateAmount: bill.vatRebateAmount ?? 0,
    syncWithIrd: Boolean(bill.cbmsSynced),
    isBillPrinted: printed,
    isBillActive: !cancelled,
    printedTime: printed ? bill.updatedAt ?? bill.createdAt : null,
    enteredBy: bill.issuedByName ?? null,
    enteredById: numericId(bill.createdBy),
    printedBy: printed ? bill.issuedByName ?? null : null,
    printedById: printed ? numericId(bill.createdBy) : null,
    paymentMethod: bill.paymentMethod ?? null,
    vatRefundAmount: bill.vatRebateAmount ?? 0,
    isRealtime: !bill.wasOffline,
    transactionId: bill.cbmsRef ?? bill.orderUuid ?? null,
    reprintCount: bill.reprintCount ?? 0,
    saleDate: bill.invoiceDateAd ?? null,
    billCount: null,
    totalRevenue: null,
    totalVat: null,
    referenceBillNo: bill.referenceInvoiceNumber ?? null,
    reason: cancelled ? bill.cancellationReason ?? null : bill.isCreditNote ? bill.returnReason ?? null : null,
    cancelledAt: cancelled ? bill.updatedAt ?? null : null,
  };
}

export const resolvers = {
  Query: {
    getScheduleMV(_, { branchId, fiscalYear }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, branchId);
      const { store } = ctx.app;
      if (!profileOf(store, branchId)) throw notFound(NO_BILLING_BRANCH);
      return store
        .collection('bills')
        .filter((b) => b.branchId === branchId && b.fiscalYear === fiscalYear)
        .sort((a, b) => String(a.invoiceDateAd).localeCompare(String(b.invoiceDateAd)) || a.id - b.id)
        .map((b, i) => scheduleRowOf(b, i + 1));
    },
  },
};

// ---- demo seed: bill history (sales returns are seeded beside it by their own module) -----------
export function seed(store, { kind, demoBills }) {
  if (kind !== 'demo' || !demoBills) return;
  seedDemoBills(store);
}
