// The demo restaurant's book: the orders of the last fourteen months with the bills made from them
// (issued, printed, reprinted, one cancelled with its order), so that bill history, the registers,
// the reports and the tax schedule have rows in two fiscal years and agree with one another; and two
// orders of today on the board, one in the kitchen and one paid, that the demo's notifications name.
// Every line is a price line of the demo catalogue. Dates are counted back from the day the seed is
// made, in the stand-in's local time.
import { insertBill, fiscalYearOf, bsDateOf } from '../resolvers/billing/bill.js';

const round2 = (x) => Math.round(x * 100) / 100;
const pad = (n) => String(n).padStart(2, '0');

const DINE_IN = 1;
const TAKEAWAY = 2;
// The price line of each order type (the demo catalogue's "Dine in", "Takeaway", "Delivery").
const PRICE_LINE = { [DINE_IN]: 'Dine in', [TAKEAWAY]: 'Takeaway' };
const PAYMENT_METHOD = { Cash: 'cash', Card: 'card', Fonepay: 'online_transfer' };

// [days back, local hour, order type, table id (properties: 1-8 tables, 9-12 booths), lines as
// [product, variant, quantity], buyer [name, PAN], payment, state]
const DEMO_BILLS = [
  [420, 13, DINE_IN, 2, [['Chicken Momo', 'Steamed', 2], ['Masala Tea', 'Cup', 2]], null, 'Cash', 'printed'],
  [390, 19, DINE_IN, 5, [['Dal Bhat Set', 'Chicken', 3]], ['Hari Traders', '301234567'], 'Card', 'printed'],
  [300, 12, TAKEAWAY, null, [['Chowmein', 'Veg', 1], ['Mango Lassi', 'Glass', 1]], null, 'Cash', 'cancelled'],
  [200, 20, DINE_IN, 9, [['Sekuwa Platter', 'Chicken', 2], ['Gorkha Beer', 'Bottle', 4]], ['Sita Sharma', null], 'Fonepay', 'reprinted'],
  [120, 14, TAKEAWAY, null, [['Chicken Momo', 'Fried', 4]], null, 'Cash', 'printed'],
  [60, 18, DINE_IN, 3, [['Dal Bhat Set', 'Veg', 2], ['Masala Tea', 'Cup', 2]], null, 'Card', 'issued'],
  [25, 13, DINE_IN, 10, [['Dal Bhat Set', 'Veg', 5]], ['Everest Tours', '600123456'], 'Cash', 'printed'],
  [10, 21, DINE_IN, 6, [['Gorkha Beer', 'Bottle', 6]], null, 'Fonepay', 'issued'],
  [3, 12, TAKEAWAY, null, [['Chowmein', 'Chicken', 2]], null, 'Cash', 'printed'],
  [1, 19, DINE_IN, 1, [['Sekuwa Platter', 'Buff', 1], ['Mango Lassi', 'Glass', 2]], null, 'Cash', 'issued'],
];

// Today's orders on the board: [uuid, minutes ago, order type, table id, lines, status, cash paid minutes ago]
const DEMO_TODAY = [
  ['demo-order-today-kitchen', 40, DINE_IN, 4, [['Chicken Momo', 'Jhol', 2], ['Milk Tea', 'Cup', 2]], 'in_progress', null],
  ['demo-order-today-paid', 20, TAKEAWAY, null, [['Veg Momo', 'Steamed', 2], ['Fresh Lime Soda', 'Sweet', 1]], 'confirmed', 12],
];

// The catalogue price line of a product's variant for an order type.
function pricingOf(store, [productName, variantName], orderTypeId) {
  const product = store.collection('products').find((p) => p.branchId === 1 && p.name === productName);
  const variant = product && store.collection('variants').find((v) => v.productId === product.id && v.name === variantName);
  const pricing = variant && store.collection('pricings').find((p) => p.variantId === variant.id && p.name === PRICE_LINE[orderTypeId]);
  if (!pricing) throw new Error(`the demo catalogue has no ${PRICE_LINE[orderTypeId]} price of ${productName} (${variantName})`);
  return { productName, variantName, pricing };
}

// An order of the restaurant as the order board makes one; answers it with its priced lines.
function insertOrder(store, { uuid, orderTypeId, tableId, lines, status, customerName, createdAt, completedAt, remarks }) {
  const priced = lines.map((line) => ({ ...pricingOf(store, line, orderTypeId), quantity: line[2] }));
  const totalPrice = round2(priced.reduce((sum, l) => sum + l.pricing.price * l.quantity, 0));
  const orders = store.collection('orders');
  const order = orders.insert({
    uuid, branchId: 1, orderTypeId, customerName: customerName ?? 'Customer', status, totalPrice, phoneNumber: null,
    tableIds: tableId ? [tableId] : [], description: null, duration: null, address: null, userEmail: null, discount: null,
    settlementNote: null, remarks: remarks ?? null, createdBy: 1, deleted: false, createdAt,
    updatedAt: completedAt ?? createdAt, completedAt: completedAt ?? null,
  });
  orders.update(order.id, { trackId: `ORD-${String(order.id).padStart(6, '0')}` });
  for (const line of priced) {
    store.collection('orderItems').insert({ orderId: order.id, productVariantPriceId: line.pricing.id, quantity: line.quantity });
  }
  return { order: orders.get(order.id), priced };
}

function insertPayment(store, order, { amount, method, at }) {
  return store.collection('orderPayments').insert({
    orderId: order.id, amount: round2(amount), method: PAYMENT_METHOD[method],
    sourceProvider: method === 'Fonepay' ? 'Fonepay' : null, transactionId: null, status: 'completed', dueDate: null,
    note: null, createdAt: at, updatedAt: at, createdBy: 1, refundedAmount: 0, refundedAt: null, refundReason: null,
    deleted: false,
  });
}

export function seedDemoBills(store) {
  const now = new Date();
  DEMO_BILLS.forEach(([daysBack, hour, orderTypeId, tableId, lines, buyer, payment, state], i) => {
    const local = new Date(now.getFullYear(), now.getMonth(), now.getDate() - daysBack, hour, 15);
    const day = { y: local.getFullYear(), mo: local.getMonth() + 1, d: local.getDate() };
    day.date = new Date(Date.UTC(day.y, day.mo - 1, day.d));
    const invoiceDateAd = `${day.y}-${pad(day.mo)}-${pad(day.d)}`;
    const fiscalYear = fiscalYearOf(day);
    const serialInFy = store.collection('bills').filter((b) => b.branchId === 1 && b.fiscalYear === fiscalYear && !b.isCreditNote).length + 1;
    const invoiceNumber = `VR-001-${fiscalYear}-${String(serialInFy).padStart(5, '0')}`;
    const cancelled = state === 'cancelled';
    // The order was taken 45 minutes before its bill and completed (or, for the cancelled bill,
    // cancelled) when the bill was made.
    const created = local.toISOString();
    const { order, priced } = insertOrder(store, {
      uuid: `demo-order-${i + 1}`, orderTypeId, tableId, lines, status: cancelled ? 'cancelled' : 'completed',
      customerName: buyer?.[0], createdAt: new Date(local.getTime() - 45 * 60000).toISOString(),
      completedAt: cancelled ? null : created, remarks: cancelled ? 'Customer left before serving' : null,
    });
    const subtotal = order.totalPrice;
    const vatAmount = round2(subtotal * 0.13);
    const grandTotal = round2(subtotal + vatAmount);
    if (!cancelled) insertPayment(store, order, { amount: grandTotal, method: payment, at: created });
    const printedAt = new Date(local.getTime() + 2 * 60000).toISOString();
    const printed = state !== 'issued';
    insertBill(store, {
      invoiceNumber,
      orderId: order.id,
      orderUuid: order.uuid,
      branchId: 1,
      billType: 'vat',
      category: buyer?.[1] ? 'standard' : 'abbreviated',
      invoiceFormat: buyer?.[1] ? 'standard' : 'abbreviated',
      subtotal,
      taxableAmount: subtotal,
      vatRate: 13,
      vatAmount,
      grandTotal,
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
      status: cancelled ? 'cancelled' : 'issued',
      cancellationReason: cancelled ? 'Customer left before serving' : null,
      isOriginalPrinted: printed,
      reprintCount: state === 'reprinted' ? 1 : 0,
      serialInFy,
      issuedByName: 'Demo Owner',
      createdBy: '1',
      deviceId: 'demo-terminal',
      wasOffline: false,
      createdAt: created,
      updatedAt: printed ? printedAt : created,
      qrPayload: { offlineText: ['609876543', invoiceNumber, invoiceDateAd, grandTotal.toFixed(2), vatAmount.toFixed(2)].join('|'), verifyUrl: null },
      lines: priced.map(({ productName, variantName, pricing, quantity }) => ({
        productName, variantName, productVariantPriceId: pricing.id, quantity, unitPrice: pricing.price,
        lineTotal: round2(quantity * pricing.price),
      })),
    });
  });
  for (const [uuid, minutesAgo, orderTypeId, tableId, lines, status, paidMinutesAgo] of DEMO_TODAY) {
    const { order } = insertOrder(store, {
      uuid, orderTypeId, tableId, lines, status, createdAt: new Date(now.getTime() - minutesAgo * 60000).toISOString(),
    });
    if (paidMinutesAgo !== null) {
      insertPayment(store, order, { amount: order.totalPrice, method: 'Cash', at: new Date(now.getTime() - paidMinutesAgo * 60000).toISOString() });
    }
  }
}
