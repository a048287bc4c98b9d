// The demo restaurant's bill history: issued, printed and cancelled bills of the last fourteen months,
// so that bill history, the registers and the tax schedule have rows in two fiscal years. Dates are
// counted back from the day the seed is made, in the stand-in's local time.
import { insertBill, fiscalYearOf, bsDateOf } from '../resolvers/billing/bill.js';

const round2 = (x) => Math.round(x * 100) / 100;
const pad = (n) => String(n).padStart(2, '0');

// [days back, local hour, lines as [name, quantity, unit price], buyer, payment, state]
const DEMO_BILLS = [
  [420, 13, [['Chicken Momo', 2, 250], ['Masala Tea', 2, 60]], null, 'Cash', 'printed'],
  [390, 19, [['Thakali Set', 3, 450]], ['Hari Traders', '301234567'], 'Card', 'printed'],
  [300, 12, [['Veg Chowmein', 1, 220], ['Lassi', 1, 120]], null, 'Cash', 'cancelled'],
  [200, 20, [['Mutton Sekuwa', 2, 650], ['Beer', 4, 550]], ['Sita Sharma', null], 'Fonepay', 'reprinted'],
  [120, 14, [['Chicken Momo', 4, 250]], null, 'Cash', 'printed'],
  [60, 18, [['Thakali Set', 2, 450], ['Masala Tea', 2, 60]], null, 'Card', 'issued'],
  [25, 13, [['Dal Bhat', 5, 300]], ['Everest Tours', '600123456'], 'Cash', 'printed'],
  [10, 21, [['Beer', 6, 550]], null, 'Fonepay', 'issued'],
  [3, 12, [['Veg Chowmein', 2, 220]], null, 'Cash', 'printed'],
  [1, 19, [['Mutton Sekuwa', 1, 650], ['Lassi', 2, 120]], null, 'Cash', 'issued'],
];

export function seedDemoBills(store) {
  const now = new Date();
  DEMO_BILLS.forEach(([daysBack, hour, lines, buyer, payment, state], i) => {
    const local = new Date(now.getFullYear(), now.getMonth(), now.getDate() - daysBack, hour, 15);
    const day = { y: local.getFullYear(), mo: local.getMonth() + 1, d: local.getDate() };
    day.date = new Date(Date.UTC(day.y, day.mo - 1, day.d));
    const invoiceDateAd = `${day.y}-${pad(day.mo)}-${pad(day.d)}`;
    const fiscalYear = fiscalYearOf(day);
    const serialInFy = store.collection('bills').filter((b) => b.branchId === 1 && b.fiscalYear === fiscalYear && !b.isCreditNote).length + 1;
    const invoiceNumber = `VR-001-${fiscalYear}-${String(serialInFy).padStart(5, '0')}`;
    const subtotal = round2(lines.reduce((sum, [, q, p]) => sum + q * p, 0));
    const vatAmount = round2(subtotal * 0.13);
    const created = local.toISOString();
    const printedAt = new Date(local.getTime() + 2 * 60000).toISOString();
    const printed = state !== 'issued';
    insertBill(store, {
      invoiceNumber,
      orderId: 700001 + i,
      orderUuid: `demo-bill-order-${i + 1}`,
      branchId: 1,
      billType: 'vat',
      category: buyer?.[1] ? 'standard' : 'abbreviated',
      invoiceFormat: buyer?.[1] ? 'standard' : 'abbreviated',
      subtotal,
      taxableAmount: subtotal,
      vatRate: 13,
      vatAmount,
      grandTotal: round2(subtotal + vatAmount),
      customerName: buyer?.[0] ?? null,
      customerPan: buyer?.[1] ?? null,
      paymentMethod: payment,
      isDigitalPayment: payment === 'Fonepay',
      fiscalYear,
      invoiceDateBs: bsDateOf(day),
      invoiceDateAd,
      transactionDateAd: invoiceDateAd,
      sellerPan: '609876543',
      sellerName: 'Velto Restaurant Pvt. Ltd.',
      sellerAddress: 'Thamel, Kathmandu',
      status: state === 'cancelled' ? 'cancelled' : 'issued',
      cancellationReason: state === 'cancelled' ? 'Customer left before serving' : null,
      isOriginalPrinted: printed,
      reprintCount: state === 'reprinted' ? 1 : 0,
      serialInFy,
      issuedByName: 'Demo Owner',
      createdBy: '1',
      deviceId: 'demo-terminal',
      wasOffline: false,
      createdAt: created,
      updatedAt: printed ? printedAt : created,
      qrPayload: { offlineText: ['609876543', invoiceNumber, invoiceDateAd, round2(subtotal + vatAmount).toFixed(2), vatAmount.toFixed(2)].join('|'), verifyUrl: null },
      lines: lines.map(([productName, quantity, unitPrice]) => ({ productName, quantity, unitPrice, lineTotal: round2(quantity * unitPrice) })),
    });
  });
}
