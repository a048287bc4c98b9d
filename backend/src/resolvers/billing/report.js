// The billing endpoint's reports: billed sales grouped by GroupBy, the turnover of a fiscal year
// against the tax authority's thresholds, the activity log made from the branch's bills (and the
// entries placed beside them), and the e-mailed exports.
import { requireUser, requireMember, userError } from '../../graphql/errors.js';
import { profileOf } from './profile.js';
import { rangeTime, BILLING_GROUPING, groupRecords, fiscalYearOfTime } from '../../report_series.js';
import { logEntry, placedLogEntries, sortLog } from '../main/report.js';

const money = (value) => Math.round(Number(value ?? 0) * 100) / 100;

// Turnover limits in rupees: VAT registration, electronic billing, CBMS reporting.
export const THRESHOLDS = { vat: 5000000, ebilling: 100000000, cbms: 250000000 };

const ACTIONS = {
  high: [
    'Your turnover is close to a registration limit: talk to your tax adviser now.',
    'Prepare the documents for the registration that the next limit requires.',
  ],
  medium: ['Keep an eye on your turnover: a registration limit is within reach this fiscal year.'],
  low: [],
};

function member(ctx, branchId) {
  const user = requireUser(ctx);
  requireMember(ctx, user, branchId);
  return user;
}

const sold = (b) => b.status !== 'cancelled' && !b.isCreditNote;

function billingInterval(label, bills) {
  const byType = new Map();
  for (const b of bills) {
    const billType = b.billType == null ? '' : String(b.billType).toUpperCase();
    const category = String(b.category ?? '');
    const key = `${billType}\u0000${category}`;
    const entry = byType.get(key) ?? { billType, category, revenue: 0, billCount: 0 };
    entry.revenue = money(entry.revenue + Number(b.grandTotal ?? 0));
    entry.billCount += 1;
    byType.set(key, entry);
  }
  return { date: label, totalRevenue: money(bills.reduce((sum, b) => sum + Number(b.grandTotal ?? 0), 0)), salesByType: [...byType.values()] };
}

function percent(amount, limit) {
  return Math.round((amount / limit) * 100 * 1000) / 1000;
}

export function turnoverOf(bills, fiscalYear) {
  const billed = bills.filter(sold);
  const credits = bills.filter((b) => b.isCreditNote && b.status !== 'cancelled');
  const grossRevenue = money(billed.reduce((sum, b) => sum + Number(b.grandTotal ?? 0), 0));
  const adjustments = money(credits.reduce((sum, b) => sum + Math.abs(Number(b.grandTotal ?? 0)), 0));
  const totalRevenue = money(grossRevenue - adjustments);
  const vatThresholdPercent = percent(totalRevenue, THRESHOLDS.vat);
  const ebillingThresholdPercent = percent(totalRevenue, THRESHOLDS.ebilling);
  const cbmsThresholdPercent = percent(totalRevenue, THRESHOLDS.cbms);
  const top = Math.max(vatThresholdPercent, ebillingThresholdPercent, cbmsThresholdPercent);
  const warningLevel = top >= 90 ? 'high' : top >= 60 ? 'medium' : 'low';
  return {
    fiscalYear,
    totalRevenue,
    grossRevenue,
    adjustments,
    billCount: billed.length,
    adjustmentCount: credits.length,
    vatThreshold: THRESHOLDS.vat,
    ebillingThreshold: THRESHOLDS.ebilling,
    cbmsThreshold: THRESHOLDS.cbms,
    vatThresholdPercent,
    ebillingThresholdPercent,
    cbmsThresholdPercent,
    warningLevel,
    recommendedActions: ACTIONS[warningLevel],
  };
}

function billLog(store, bill) {
  const base = {
    billId: bill.id,
    branchId: bill.branchId,
    userId: bill.createdBy != null && /^\d+$/.test(String(bill.createdBy)) ? Number(bill.createdBy) : null,
    userDisplayName: bill.issuedByName ?? null,
    deviceId: bill.deviceId ?? null,
    invoiceNumber: bill.invoiceNumber ?? null,
    invoiceFormat: bill.invoiceFormat ?? null,
    grandTotal: bill.grandTotal ?? null,
    entityId: bill.id,
    entityType: 'bill',
  };
  const entries = [logEntry({ ...base, id: `bill-${bill.id}-created`, action: bill.isCreditNote ? 'CREDIT_NOTE_CREATED' : 'BILL_CREATED', createdAt: bill.createdAt })];
  if (bill.isOriginalPrinted) entries.push(logEntry({ ...base, id: `bill-${bill.id}-printed`, action: 'BILL_PRINT_REQUESTED', grandTotal: null, createdAt: bill.updatedAt ?? bill.createdAt }));
  if ((bill.reprintCount ?? 0) > 0) entries.push(logEntry({ ...base, id: `bill-${bill.id}-reprinted`, action: 'REPRINTED', grandTotal: null, createdAt: bill.updatedAt ?? bill.createdAt }));
  if (bill.status === 'cancelled') entries.push(logEntry({ ...base, id: `bill-${bill.id}-cancelled`, action: 'CANCELLED_BILL', reason: bill.cancellationReason ?? null, createdAt: bill.updatedAt ?? bill.createdAt }));
  return entries;
}

export const resolvers = {
  Query: {
    getBillingOverview(_, { branchId, fromDate, toDate, groupBy }, ctx) {
      member(ctx, branchId);
      const from = rangeTime(fromDate, false);
      const to = rangeTime(toDate, true);
      if (from === null || to === null) throw userError(`Invalid date ${from === null ? fromDate : toDate}`);
      const bills = ctx.app.store
        .collection('bills')
        .filter((b) => b.branchId === branchId && sold(b) && Date.parse(b.createdAt) >= from && Date.parse(b.createdAt) <= to);
      return groupRecords(bills, (b) => Date.parse(b.createdAt), BILLING_GROUPING[groupBy]).map(({ label, records }) => billingInterval(label, records));
    },

    getTurnoverInsight(_, { branchId, fiscalYear }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      if (!profileOf(store, branchId)) return null;
      const year = fiscalYear ?? fiscalYearOfTime(Date.now());
      return turnoverOf(store.collection('bills').filter((b) => b.branchId === branchId && b.fiscalYear === year), year);
    },

    getBranchActivityLog(_, { branchId, fiscalYear }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      const entries = store
        .collection('bills')
        .filter((b) => b.branchId === branchId && b.fiscalYear === fiscalYear)
        .flatMap((b) => billLog(store, b));
      return sortLog([...entries, ...placedLogEntries(store, branchId, fiscalYear)]);
    },
  },

  Mutation: {
    exportReport(_, { input }, ctx) {
      const user = member(ctx, input.branchId);
      const email = String(input.email ?? '').trim();
      if (!/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(email)) throw userError('Enter a valid email');
      if (!String(input.fiscalYear ?? '').trim()) throw userError('Fiscal year is required');
      const { store } = ctx.app;
      if (input.reportType !== 'ACTIVITY_LOG' && !profileOf(store, input.branchId)) return false;
      const key = String(input.idempotencyKey ?? '').trim();
      // A repeat (a retry after a lost answer) is the export already queued: one e-mail.
      if (key && store.collection('reportExports').find((e) => e.branchId === input.branchId && e.idempotencyKey === key)) return true;
      store.collection('reportExports').insert({
        branchId: input.branchId,
        reportType: input.reportType,
        fiscalYear: input.fiscalYear,
        email,
        adjustmentType: input.adjustmentType ?? null,
        dateFrom: input.dateFrom ?? null,
        dateTo: input.dateTo ?? null,
        requestedBy: user.id,
        idempotencyKey: key || null,
        createdAt: new Date().toISOString(),
      });
      return true;
    },
  },
};
