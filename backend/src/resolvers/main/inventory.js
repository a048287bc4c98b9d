// A branch's stock. Every unit belongs to a measurement type with one base unit; a unit makes
// `baseMultiplier` base units. A stock item is measured in one unit and holds its stock as packages
// of its packagings (`packs`, by packaging id) and as loose amounts (`loose`, by unit id, in that
// unit). Its balance, and every converted amount, is in base units and derived from those holdings,
// so the balance, the balance rows, the ledger and the batches always agree.
import { userError, requireUser, requireMember, notFound } from '../../graphql/errors.js';

export const collections = [
  'measurementTypes',
  'measurementUnits',
  'stocks',
  'stockConversions',
  'stockInBatches',
  'stockInItems',
  'stockClosingBatches',
  'stockClosingItems',
  'stockLedger',
  'stockUsageItems',
];

const now = () => new Date().toISOString();

// Quantities are kept to six decimals, the precision the client sends.
export const roundQuantity = (x) => Math.round(x * 1e6) / 1e6;

// The largest quantity a line, a package's content or a holding may reach: at six decimals a
// quantity up to a thousand million (and its base amount, up to a thousand times more) is still
// kept exactly. Costs are the server's 32-bit integers.
export const MAX_QUANTITY = 1e9;
export const MAX_COST = 2147483647;
export const LIMIT_TEXTS = {
  quantity: 'Quantity cannot exceed 1,000,000,000',
  content: 'Package content cannot exceed 1,000,000,000',
  holding: "The stock's balance cannot exceed 1,000,000,000 of a packaging or unit",
  cost: 'Cost must be a whole number from 0 to 2,147,483,647',
};

// A multiplier that cannot be a unit's size (absent, not a number, zero or negative) counts as 1.
export function effectiveMultiplier(m) {
  return typeof m === 'number' && Number.isFinite(m) && m > 0 ? m : 1;
}

const col = (store, name) => store.collection(name);

function unitOf(store, id) {
  return id == null ? null : col(store, 'measurementUnits').get(id);
}

function baseUnitOfType(store, typeId) {
  return col(store, 'measurementUnits').find((u) => u.measurementTypeId === typeId && u.isBase) ?? null;
}

function baseUnitOfStock(store, stock) {
  const unit = unitOf(store, stock.measurementUnitId);
  return unit ? baseUnitOfType(store, unit.measurementTypeId) : null;
}

function abbreviationOf(unit) {
  return unit?.abbreviation ?? unit?.name ?? null;
}

// Base units in one package of a packaging.
function packageBaseContent(store, packaging) {
  const unit = unitOf(store, packaging.unitId);
  return (packaging.value ?? 1) * effectiveMultiplier(unit?.baseMultiplier);
}

function unitAnswer(store, unit) {
  if (!unit) return null;
  return { ...unit, measurementType: col(store, 'measurementTypes').get(unit.measurementTypeId) };
}

function conversionAnswer(store, packaging) {
  return {
    ...packaging,
    unit: unitAnswer(store, unitOf(store, packaging.unitId)),
    packagingUnit: unitAnswer(store, unitOf(store, packaging.packagingUnitId)),
  };
}

export function balanceOf(store, stock) {
  let total = 0;
  for (const [id, packages] of Object.entries(stock.packs ?? {})) {
    const packaging = col(store, 'stockConversions').get(Number(id));
    if (packaging) total += packages * packageBaseContent(store, packaging);
  }
  for (const [id, amount] of Object.entries(stock.loose ?? {})) {
    total += amount * effectiveMultiplier(unitOf(store, Number(id))?.baseMultiplier);
  }
  return roundQuantity(total);
}

function stockAnswer(store, stock) {
  const base = baseUnitOfStock(store, stock);
  const baseUnit = abbreviationOf(base);
  const packagings = col(store, 'stockConversions').filter((c) => c.stockId === stock.id).sort((a, b) => a.id - b.id);
  const raw = [];
  const conversion = [];
  for (const packaging of packagings) {
    const packages = stock.packs?.[packaging.id] ?? 0;
    if (!packages) continue;
    const content = packageBaseContent(store, packaging);
    const answer = conversionAnswer(store, packaging);
    const contentUnit = unitOf(store, packaging.unitId);
    raw.push({ quantity: packages, unit: unitOf(store, packaging.packagingUnitId)?.name ?? null, conversion: answer });
    conversion.push({
      value: roundQuantity(packages * (packaging.value ?? 1)),
      unit: abbreviationOf(contentUnit),
      baseValue: roundQuantity(packages * content),
      baseUnit,
      conversion: answer,
    });
  }
  const loose = [];
  for (const [id, amount] of Object.entries(stock.loose ?? {})) {
    if (!amount) continue;
    const unit = unitOf(store, Number(id));
    loose.push({
      quantity: amount,
      unit: abbreviationOf(unit),
      measurementUnit: unitAnswer(store, unit),
      value: amount,
      baseValue: roundQuantity(amount * effectiveMultiplier(unit?.baseMultiplier)),
      baseUnit,
    });
  }
  const purchases = col(store, 'stockInItems').filter((i) => i.stockId === stock.id && i.stockType === 'packaged');
  const purchaseRaw = purchases.map((i) => ({
    quantity: i.value,
    unit: unitOf(store, col(store, 'stockConversions').get(i.stockConversionId)?.packagingUnitId)?.name ?? null,
    cost: i.cost ?? 0,
    conversionId: i.stockConversionId,
  }));
  const purchaseConversion = packagings.map((p) => {
    const unit = unitOf(store, p.unitId);
    return {
      id: p.id,
      value: p.value,
      unit: abbreviationOf(unit),
      packagingUnit: unitOf(store, p.packagingUnitId)?.name ?? null,
      baseMultiplier: unit?.baseMultiplier ?? null,
      baseUnit,
    };
  });
  return {
    ...stock,
    balanceTotal: balanceOf(store, stock),
    balanceUnit: baseUnit,
    measurementUnit: unitAnswer(store, unitOf(store, stock.measurementUnitId)),
    purchaseData: { raw: purchaseRaw, conversion: purchaseConversion },
    balanceData: { raw, conversion, loose },
  };
}

function requireStock(store, branchId, stockId) {
  const stock = col(store, 'stocks').get(stockId);
  if (!stock || stock.branchId !== branchId || stock.deleted) throw notFound('Stock not found');
  return stock;
}

function page(list, input, defaultPerPage) {
  const perPage = Math.max(1, input?.perPage ?? defaultPerPage);
  const number = Math.max(1, input?.page ?? 1);
  return { items: list.slice((number - 1) * perPage, number * perPage), total: list.length, page: number, perPage };
}

function checkPositive(value, message) {
  if (typeof value !== 'number' || !Number.isFinite(value) || value <= 0) throw userError(message);
}

function checkAtMost(value, limit, message) {
  if (value > limit) throw userError(message);
}

function checkCost(cost) {
  if (cost == null) return;
  if (!Number.isInteger(cost) || cost < 0 || cost > MAX_COST) throw userError(LIMIT_TEXTS.cost);
}

// A unit of the same measurement type as the stock item's own unit; absent or 0 means the item's unit.
function amountUnit(store, stock, unitId) {
  const own = unitOf(store, stock.measurementUnitId);
  if (!unitId) return own;
  const unit = unitOf(store, unitId);
  if (!unit || unit.measurementTypeId !== own?.measurementTypeId) throw userError('Unit must measure the same as the stock');
  return unit;
}

function insertPackaging(store, stock, { unitId, value, brandName, packagingUnitId, barCode }) {
  const own = unitOf(store, stock.measurementUnitId);
  const unit = unitOf(store, unitId);
  if (!unit || unit.measurementTypeId !== own?.measurementTypeId) throw userError('Unit must measure the same as the stock');
  if (packagingUnitId != null && !unitOf(store, packagingUnitId)) throw userError('Packaging unit not found');
  checkPositive(value, 'Package content must be greater than zero');
  checkAtMost(value, MAX_QUANTITY, LIMIT_TEXTS.content);
  const at = now();
  return col(store, 'stockConversions').insert({
    stockId: stock.id, unitId, packagingUnitId: packagingUnitId ?? null, value: roundQuantity(value),
    brandName: brandName ?? null, barCode: barCode || null, createdAt: at, updatedAt: at,
  });
}

// The answer a creating mutation gave for an idempotency key, or null.
function replayed(store, kind, branchId, key) {
  if (!key) return null;
  const keys = (store.meta.inventoryKeys ??= {});
  return keys[`${kind}:${branchId}:${key}`] ?? null;
}

function remember(store, kind, branchId, key, answer) {
  if (!key) return;
  const keys = (store.meta.inventoryKeys ??= {});
  keys[`${kind}:${branchId}:${key}`] = answer;
  store.scheduleSave();
}

function ledgerRow(store, stock, row) {
  const base = baseUnitOfStock(store, stock);
  col(store, 'stockLedger').insert({
    stockId: stock.id,
    branchId: stock.branchId,
    unitAbbreviation: abbreviationOf(base),
    cost: null,
    reference: null,
    conversionId: null,
    ...row,
  });
}

// Receives one purchase: every line adds packages of a packaging or an amount in a unit.
export function receiveStock(store, branchId, batchInput, lines, { userId = null, at = now() } = {}) {
  if (!Array.isArray(lines) || lines.length === 0) throw userError('Add at least one item');
  // Every line is checked before anything changes, so a refused batch leaves no trace.
  const planned = lines.map((line) => {
    const stock = requireStock(store, branchId, line.stockId);
    if (typeof line.value !== 'number' || !Number.isFinite(line.value) || line.value <= 0) {
      throw userError('Quantity must be greater than zero');
    }
    checkAtMost(line.value, MAX_QUANTITY, LIMIT_TEXTS.quantity);
    checkCost(line.cost);
    if (line.stockType === 'packaged') {
      const packaging = col(store, 'stockConversions').get(line.stockConversionId);
      if (!packaging || packaging.stockId !== stock.id) throw userError('Packaging not found for this stock');
      if (!Number.isInteger(line.value)) throw userError('Whole number only');
      return { line, stock, packaging };
    }
    if (line.stockType === 'open') return { line, stock, unit: amountUnit(store, stock, line.measurementUnitId) };
    throw userError('Choose whether the line counts packages or an amount');
  });
  // What each packaging and loose unit would hold after the batch (lines of one item add up).
  const holdings = new Map();
  for (const { line, stock, packaging, unit } of planned) {
    const key = packaging ? `p${packaging.id}` : `l${stock.id}:${unit.id}`;
    const held = holdings.get(key) ?? (packaging ? stock.packs?.[packaging.id] : stock.loose?.[unit.id]) ?? 0;
    holdings.set(key, held + line.value);
    checkAtMost(held + line.value, MAX_QUANTITY, LIMIT_TEXTS.holding);
  }
  const batch = col(store, 'stockInBatches').insert({
    branchId,
    purchasedDate: batchInput.purchasedDate ?? null,
    purchaseOrderNumber: batchInput.purchaseOrderNumber || null,
    billNumber: batchInput.billNumber || null,
    supplierName: batchInput.supplierName ?? null,
    enteredById: userId,
    photo: batchInput.photo ?? null,
    createdAt: at,
    updatedAt: at,
  });
  for (const { line, stock, packaging, unit } of planned) {
    const before = balanceOf(store, stock);
    let baseValue;
    if (packaging) {
      stock.packs = { ...(stock.packs ?? {}), [packaging.id]: roundQuantity((stock.packs?.[packaging.id] ?? 0) + line.value) };
      baseValue = roundQuantity(line.value * packageBaseContent(store, packaging));
    } else {
      stock.loose = { ...(stock.loose ?? {}), [unit.id]: roundQuantity((stock.loose?.[unit.id] ?? 0) + line.value) };
      baseValue = roundQuantity(line.value * effectiveMultiplier(unit.baseMultiplier));
    }
    col(store, 'stocks').update(stock.id, { packs: stock.packs, loose: stock.loose, updatedAt: at });
    const after = balanceOf(store, stock);
    const baseUnit = abbreviationOf(baseUnitOfStock(store, stock));
    col(store, 'stockInItems').insert({
      stockInBatchId: batch.id, stockId: stock.id, stockConversionId: packaging?.id ?? null, stockType: line.stockType,
      measurementUnitId: packaging ? null : unit.id, value: line.value, baseValue, baseUnit, balanceBefore: before,
      balanceAfter: after, cost: line.cost ?? 0, note: line.note ?? null, createdAt: at, updatedAt: at,
    });
    ledgerRow(store, stock, {
      type: 'PURCHASE', value: line.value, cost: line.cost ?? 0,
      reference: batch.billNumber ? `Purchase #${batch.id} (bill ${batch.billNumber})` : `Purchase #${batch.id}`,
      batchId: batch.id, balanceBefore: before, balanceAfter: after, consumption: baseValue,
      conversionId: packaging?.id ?? null, createdAt: at,
    });
  }
  return batch;
}

// Records a closing count: every line sets what remains of one packaging (packages) or one loose
// unit; the difference is the consumption, booked in the ledger and as the day's usage.
// A count without lines (nothing differed from the books) is recorded as a closing all the same.
export function closeStock(store, branchId, batchInput, lines, { userId = null, at = now() } = {}) {
  if (!Array.isArray(lines)) throw userError('Add at least one item');
  const planned = lines.map((line) => {
    const stock = requireStock(store, branchId, line.stockId);
    if (typeof line.value !== 'number' || !Number.isFinite(line.value) || line.value < 0) {
      throw userError('Remaining quantity cannot be negative');
    }
    checkAtMost(line.value, MAX_QUANTITY, LIMIT_TEXTS.quantity);
    if (line.stockType === 'conversion') {
      const packaging = col(store, 'stockConversions').get(line.stockConversionId);
      if (!packaging || packaging.stockId !== stock.id) throw userError('Packaging not found for this stock');
      return { line, stock, packaging };
    }
    return { line, stock, unit: amountUnit(store, stock, line.measurementUnitId) };
  });
  const closingDatetime = batchInput.closingDatetime ?? at;
  const batch = col(store, 'stockClosingBatches').insert({
    branchId, closingDatetime, closingType: batchInput.closingType ?? 'remaining', closedById: userId,
    note: batchInput.note || null, createdAt: at, updatedAt: at,
  });
  const usedPerStock = new Map();
  for (const { line, stock, packaging, unit } of planned) {
    const before = balanceOf(store, stock);
    let oldBase;
    let newBase;
    if (packaging) {
      const content = packageBaseContent(store, packaging);
      oldBase = (stock.packs?.[packaging.id] ?? 0) * content;
      newBase = line.value * content;
      stock.packs = { ...(stock.packs ?? {}), [packaging.id]: roundQuantity(line.value) };
    } else {
      const multiplier = effectiveMultiplier(unit.baseMultiplier);
      oldBase = (stock.loose?.[unit.id] ?? 0) * multiplier;
      newBase = line.value * multiplier;
      stock.loose = { ...(stock.loose ?? {}), [unit.id]: roundQuantity(line.value) };
    }
    col(store, 'stocks').update(stock.id, { packs: stock.packs, loose: stock.loose, updatedAt: at });
    const after = balanceOf(store, stock);
    const consumption = roundQuantity(oldBase - newBase);
    usedPerStock.set(stock, roundQuantity((usedPerStock.get(stock) ?? 0) + consumption));
    col(store, 'stockClosingItems').insert({
      stockClosingBatchId: batch.id, stockId: stock.id, stockConversionId: packaging?.id ?? null,
      stockType: line.stockType, measurementUnitId: packaging ? null : unit.id, value: line.value,
      baseValue: roundQuantity(newBase), baseUnit: abbreviationOf(baseUnitOfStock(store, stock)), balanceBefore: before,
      balanceAfter: after, consumption, remark: line.remark ?? null, createdAt: at, updatedAt: at,
    });
    ledgerRow(store, stock, {
      type: 'CLOSING', value: line.value, reference: `Closing #${batch.id}`, batchId: batch.id, balanceBefore: before,
      balanceAfter: after, consumption, conversionId: packaging?.id ?? null, createdAt: at,
    });
  }
  // One usage row per stock item, in the item's own unit.
  for (const [stock, used] of usedPerStock) {
    const own = unitOf(store, stock.measurementUnitId);
    col(store, 'stockUsageItems').insert({
      stockId: stock.id, branchId, closingBatchId: batch.id, measurementUnitId: own?.id ?? null,
      value: roundQuantity(used / effectiveMultiplier(own?.baseMultiplier)), closingDate: String(closingDatetime).slice(0, 10),
      createdAt: at, updatedAt: at,
    });
  }
  return batch;
}

function inBatchAnswer(store, batch) {
  const items = col(store, 'stockInItems')
    .filter((i) => i.stockInBatchId === batch.id)
    .sort((a, b) => a.id - b.id)
    .map((i) => ({ ...i, stock: { id: i.stockId, name: col(store, 'stocks').get(i.stockId)?.name ?? null } }));
  return { ...batch, __kind: 'StockInBatch', items };
}

function closingBatchAnswer(store, batch) {
  const items = col(store, 'stockClosingItems')
    .filter((i) => i.stockClosingBatchId === batch.id)
    .sort((a, b) => a.id - b.id)
    .map((i) => ({ ...i, stock: { id: i.stockId, name: col(store, 'stocks').get(i.stockId)?.name ?? null } }));
  return { ...batch, __kind: 'StockClosingBatch', items };
}

function timeline(store, branchId) {
  const purchases = col(store, 'stockInBatches')
    .filter((b) => b.branchId === branchId)
    .map((b) => ({
      id: b.id, type: 'PURCHASE', date: b.createdAt, note: null, supplierName: b.supplierName,
      itemCount: col(store, 'stockInItems').filter((i) => i.stockInBatchId === b.id).length,
    }));
  const closings = col(store, 'stockClosingBatches')
    .filter((b) => b.branchId === branchId)
    .map((b) => ({
      id: b.id, type: 'CLOSING', date: b.closingDatetime ?? b.createdAt, note: b.note, supplierName: null,
      itemCount: col(store, 'stockClosingItems').filter((i) => i.stockClosingBatchId === b.id).length,
    }));
  const newestFirst = (a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : b.id - a.id);
  return { purchases: purchases.sort(newestFirst), closings: closings.sort(newestFirst) };
}

function member(ctx, branchId) {
  const user = requireUser(ctx);
  requireMember(ctx, user, branchId);
  return user;
}

export const resolvers = {
  StockActivity: {
    __resolveType: (value) => value.__kind,
  },
  Query: {
    stocks(_, { branchId, input }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      const query = String(input?.query ?? '').trim().toLowerCase();
      const list = col(store, 'stocks')
        .filter((s) => s.branchId === branchId && !s.deleted)
        .filter((s) => !input?.stockType || s.stockType === input.stockType)
        .filter((s) => !query || String(s.name ?? '').toLowerCase().includes(query))
        .sort((a, b) => a.id - b.id);
      const result = page(list, input, 50);
      return { ...result, items: result.items.map((s) => stockAnswer(store, s)) };
    },
    measurementUnits(_, { measurementTypeId }, ctx) {
      requireUser(ctx);
      return col(ctx.app.store, 'measurementUnits')
        .filter((u) => measurementTypeId == null || u.measurementTypeId === measurementTypeId)
        .sort((a, b) => a.id - b.id)
        .map((u) => unitAnswer(ctx.app.store, u));
    },
    measurementTypes(_, __, ctx) {
      requireUser(ctx);
      return col(ctx.app.store, 'measurementTypes').all().sort((a, b) => a.id - b.id);
    },
    stockConversions(_, { branchId, stockId }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      requireStock(store, branchId, stockId);
      return col(store, 'stockConversions')
        .filter((c) => c.stockId === stockId)
        .sort((a, b) => a.id - b.id)
        .map((c) => conversionAnswer(store, c));
    },
    stockUsageItems(_, { branchId, input }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      const list = col(store, 'stockUsageItems')
        .filter((u) => u.branchId === branchId && u.stockId === input.stockId)
        .filter((u) => (!input.fromDate || u.closingDate >= input.fromDate) && (!input.toDate || u.closingDate <= input.toDate))
        .sort((a, b) => a.id - b.id);
      return page(list, input, 50);
    },
    stockTimeline(_, { branchId, input }, ctx) {
      member(ctx, branchId);
      const { purchases, closings } = timeline(ctx.app.store, branchId);
      const all = [...purchases, ...closings].sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
      return { ...page(all, input, 20), lastAdded: purchases[0]?.date ?? null, lastClosed: closings[0]?.date ?? null };
    },
    stockActivity(_, { branchId, type, id }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      if (type === 'PURCHASE') {
        const batch = col(store, 'stockInBatches').get(id);
        return batch && batch.branchId === branchId ? inBatchAnswer(store, batch) : null;
      }
      const batch = col(store, 'stockClosingBatches').get(id);
      return batch && batch.branchId === branchId ? closingBatchAnswer(store, batch) : null;
    },
    stockInBatches(_, { branchId, input }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      const list = col(store, 'stockInBatches').filter((b) => b.branchId === branchId).sort((a, b) => b.id - a.id);
      const result = page(list, input, 50);
      return { ...result, items: result.items.map((b) => inBatchAnswer(store, b)) };
    },
    stockClosingBatches(_, { branchId, input }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      const list = col(store, 'stockClosingBatches').filter((b) => b.branchId === branchId).sort((a, b) => b.id - a.id);
      const result = page(list, input, 50);
      return { ...result, items: result.items.map((b) => closingBatchAnswer(store, b)) };
    },
    stockLedger(_, { branchId, stockId }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      requireStock(store, branchId, stockId);
      return col(store, 'stockLedger')
        .filter((r) => r.stockId === stockId)
        .sort((a, b) => a.id - b.id)
        .map((r) => {
          const packaging = r.conversionId == null ? null : col(store, 'stockConversions').get(r.conversionId);
          return { ...r, conversion: packaging ? conversionAnswer(store, packaging) : null };
        });
    },
  },
  Mutation: {
    addStock(_, { input }, ctx) {
      const user = member(ctx, input.branchId);
      const { store } = ctx.app;
      const again = replayed(store, 'stock', input.branchId, input.idempotencyKey);
      if (again) return again;
      const name = String(input.name ?? '').trim();
      if (input.stockType === 'raw' && !name) throw userError('Stock name is required');
      if (input.stockType === 'stock' && input.productId == null) throw userError('A product stock needs its product');
      const unit = unitOf(store, input.measurementUnitId);
      if (!unit) throw userError('Measurement unit not found');
      for (const p of input.packagings ?? []) {
        if (!unitOf(store, p.unit)) throw userError('Packaging unit not found');
        checkPositive(p.quantity, 'Package content must be greater than zero');
        checkAtMost(p.quantity, MAX_QUANTITY, LIMIT_TEXTS.content);
      }
      const at = now();
      const stock = col(store, 'stocks').insert({
        branchId: input.branchId, stockType: input.stockType, name: name || null, productId: input.productId ?? null,
        measurementUnitId: unit.id, packs: {}, loose: {}, createdById: user.id, createdAt: at, updatedAt: at,
      });
      for (const p of input.packagings ?? []) {
        insertPackaging(store, stock, { unitId: unit.id, value: p.quantity, brandName: p.brandName, packagingUnitId: p.unit });
      }
      const answer = { id: stock.id, message: 'Stock added successfully' };
      remember(store, 'stock', input.branchId, input.idempotencyKey, answer);
      return answer;
    },
    deleteStock(_, { branchId, id }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      requireStock(store, branchId, id);
      col(store, 'stocks').update(id, { deleted: true, updatedAt: now() });
      return { id, message: 'Stock deleted successfully' };
    },
    addStockConversion(_, { branchId, input }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      const again = replayed(store, 'conversion', branchId, input.idempotencyKey);
      if (again) return again;
      const stock = requireStock(store, branchId, input.stockId);
      const packaging = insertPackaging(store, stock, input);
      const answer = { id: packaging.id, message: 'Conversion added successfully' };
      remember(store, 'conversion', branchId, input.idempotencyKey, answer);
      return answer;
    },
    updateStockConversion(_, { branchId, id, input }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      const packaging = col(store, 'stockConversions').get(id);
      if (!packaging) throw notFound('Conversion not found');
      const stock = requireStock(store, branchId, packaging.stockId);
      if (input.stockId != null && input.stockId !== stock.id) throw userError('A packaging cannot move to another stock');
      const held = stock.packs?.[packaging.id] ?? 0;
      const changesContent =
        (input.value != null && roundQuantity(input.value) !== packaging.value) || (input.unitId != null && input.unitId !== packaging.unitId);
      // Packages on hand were counted with the old content; changing it would change the balance unseen.
      if (held && changesContent) throw userError('This packaging still holds stock; its content cannot change');
      const patch = { updatedAt: now() };
      if (input.unitId != null) {
        const unit = unitOf(store, input.unitId);
        if (!unit || unit.measurementTypeId !== unitOf(store, stock.measurementUnitId)?.measurementTypeId) {
          throw userError('Unit must measure the same as the stock');
        }
        patch.unitId = unit.id;
      }
      if (input.value != null) {
        checkPositive(input.value, 'Package content must be greater than zero');
        checkAtMost(input.value, MAX_QUANTITY, LIMIT_TEXTS.content);
        patch.value = roundQuantity(input.value);
      }
      if (input.packagingUnitId != null) {
        if (!unitOf(store, input.packagingUnitId)) throw userError('Packaging unit not found');
        patch.packagingUnitId = input.packagingUnitId;
      }
      if (input.brandName !== undefined) patch.brandName = input.brandName;
      if (input.barCode !== undefined) patch.barCode = input.barCode || null;
      col(store, 'stockConversions').update(id, patch);
      return { id, message: 'Conversion updated successfully' };
    },
    deleteStockConversion(_, { branchId, id }, ctx) {
      member(ctx, branchId);
      const { store } = ctx.app;
      const packaging = col(store, 'stockConversions').get(id);
      if (!packaging) throw notFound('Conversion not found');
      const stock = requireStock(store, branchId, packaging.stockId);
      if (stock.packs?.[packaging.id]) throw userError('This packaging still holds stock');
      col(store, 'stockConversions').remove(id);
      return { id, message: 'Conversion deleted' };
    },
    createStockInBatch(_, { branchId, input }, ctx) {
      const user = member(ctx, branchId);
      const { store } = ctx.app;
      const again = replayed(store, 'stockIn', branchId, input.batch.idempotencyKey);
      if (again) return again;
      const batch = receiveStock(store, branchId, input.batch, input.items, { userId: user.id });
      const answer = { id: batch.id, message: 'Purchase batch created successfully' };
      remember(store, 'stockIn', branchId, input.batch.idempotencyKey, answer);
      return answer;
    },
    createStockClosingBatch(_, { branchId, input }, ctx) {
      const user = member(ctx, branchId);
      const { store } = ctx.app;
      const again = replayed(store, 'closing', branchId, input.batch.idempotencyKey);
      if (again) return again;
      const batch = closeStock(store, branchId, input.batch, input.items, { userId: user.id });
      const answer = { id: batch.id, message: 'Closing batch created successfully' };
      remember(store, 'closing', branchId, input.batch.idempotencyKey, answer);
      return answer;
    },
  },
};

// Measurement types and units of every seed; the demo stocks both branches and keeps a short history.
export function seed(store, { kind }) {
  const at0 = '2026-01-01T05:00:00.000Z';
  const types = [
    [1, 'mass'],
    [2, 'volume'],
    [3, 'quantity'],
  ];
  for (const [id, name] of types) col(store, 'measurementTypes').insert({ id, name, createdAt: at0, updatedAt: at0 });
  const units = [
    // id, type, name, plural, abbreviation, base, multiplier
    [1, 1, 'Gram', 'Grams', 'g', true, 1],
    [2, 1, 'Kilogram', 'Kilograms', 'kg', false, 1000],
    [3, 2, 'Millilitre', 'Millilitres', 'ml', true, 1],
    [4, 2, 'Litre', 'Litres', 'l', false, 1000],
    [5, 3, 'Piece', 'Pieces', 'pcs', true, 1],
    [6, 3, 'Box', 'Boxes', 'box', false, 1],
    [7, 3, 'Packet', 'Packets', 'packet', false, 1],
    [8, 3, 'Bottle', 'Bottles', 'bottle', false, 1],
    [9, 3, 'Tin', 'Tins', 'tin', false, 1],
    [10, 3, 'Crate', 'Crates', 'crate', false, 1],
    [11, 3, 'Sack', 'Sacks', 'sack', false, 1],
    [12, 3, 'Dozen', 'Dozens', 'dz', false, 12],
  ];
  for (const [id, typeId, name, plural, abbreviation, isBase, baseMultiplier] of units) {
    col(store, 'measurementUnits').insert({
      id, measurementTypeId: typeId, name, plural, abbreviation, isBase, system: 'standard', baseMultiplier,
      createdAt: at0, updatedAt: at0,
    });
  }
  if (kind !== 'demo') return;

  // name, unit, packagings [packaging unit, content in the item's unit, content unit (default: item's), brand]
  const items = {
    1: [
      ['Flour', 2, [[11, 25], [7, 1]]],
      ['Rice', 2, [[11, 25]]],
      ['Sugar', 2, [[7, 1]]],
      ['Salt', 1, [[7, 500]]],
      ['Chicken', 2, []],
      ['Paneer', 1, [[7, 200]]],
      ['Butter', 1, [[7, 500], [6, 5000]]],
      ['Cooking Oil', 4, [[9, 15], [8, 1]]],
      ['Milk', 4, [[7, 1]]],
      ['Soy Sauce', 3, [[8, 750]]],
      ['Cola', 5, [[10, 24], [8, 1]]],
      ['Mineral Water', 5, [[6, 12]]],
      ['Eggs', 5, [[10, 30], [12, 1, 12]]],
      ['Momo Wrappers', 5, [[7, 50]]],
      ['Tea Leaves', 1, [[7, 250]]],
      ['Napkins', 5, [[7, 100]]],
    ],
    2: [
      ['Basmati Rice', 2, [[11, 20], [7, 5]]],
      ['Lentils', 2, [[7, 1]]],
      ['Sunflower Oil', 4, [[8, 1], [9, 5]]],
      ['Instant Noodles', 5, [[6, 30], [7, 1]]],
      ['Biscuits', 5, [[6, 24]]],
      ['Juice', 3, [[8, 1000], [6, 12000]]],
      ['Detergent', 1, [[7, 1000]]],
      ['Soap', 5, [[6, 4]]],
      ['Toothpaste', 5, [[6, 12]]],
      ['Sugar', 2, [[7, 1]]],
      ['Tomato Ketchup', 3, [[8, 500]]],
      ['Chocolate', 5, [[6, 20]]],
    ],
  };
  const made = {};
  let minute = 0;
  const at = () => new Date(Date.parse(at0) + ++minute * 60000).toISOString();
  for (const [branch, list] of Object.entries(items)) {
    const branchId = Number(branch);
    made[branchId] = [];
    for (const [name, unitId, packagings] of list) {
      const when = at();
      const stock = col(store, 'stocks').insert({
        branchId, stockType: 'raw', name, productId: null, measurementUnitId: unitId, packs: {}, loose: {},
        createdById: 1, createdAt: when, updatedAt: when,
      });
      const packs = packagings.map(([packagingUnitId, value, contentUnit]) =>
        insertPackaging(store, stock, { unitId: contentUnit ?? unitId, value, packagingUnitId, brandName: null }),
      );
      made[branchId].push({ stock, packs });
    }
  }
  const day = (d, h) => `2026-01-${String(d).padStart(2, '0')}T${String(h).padStart(2, '0')}:15:00.000Z`;
  const packaged = (entry, index, value, cost) => ({
    stockId: entry.stock.id, stockType: 'packaged', stockConversionId: entry.packs[index].id, value, cost,
  });
  const open = (entry, value, cost, unitId) => ({ stockId: entry.stock.id, stockType: 'open', measurementUnitId: unitId, value, cost });
  // Velto Restaurant: two purchases and a closing.
  const r = made[1];
  receiveStock(store, 1, { supplierName: 'Kathmandu Wholesale', billNumber: 'KW-1021', purchasedDate: '2026-01-03' },
    [packaged(r[0], 0, 2, 4200), packaged(r[1], 0, 1, 2600), open(r[4], 12.5, 7500), packaged(r[7], 0, 1, 3100),
      packaged(r[10], 0, 3, 4320), packaged(r[12], 0, 2, 900), packaged(r[6], 1, 1, 1100)],
    { userId: 1, at: day(3, 5) });
  receiveStock(store, 1, { supplierName: 'Valley Dairy', purchasedDate: '2026-01-04' },
    [packaged(r[8], 0, 20, 1800), packaged(r[5], 0, 10, 1500), open(r[2], 5, 600)], { userId: 1, at: day(4, 4) });
  closeStock(store, 1, { closingDatetime: day(4, 16), closingType: 'remaining', note: 'Evening count' },
    [
      { stockId: r[0].stock.id, stockType: 'conversion', stockConversionId: r[0].packs[0].id, value: 1 },
      { stockId: r[4].stock.id, stockType: 'direct', measurementUnitId: 2, value: 8 },
      { stockId: r[8].stock.id, stockType: 'conversion', stockConversionId: r[8].packs[0].id, value: 14 },
      { stockId: r[10].stock.id, stockType: 'conversion', stockConversionId: r[10].packs[0].id, value: 2 },
      { stockId: r[10].stock.id, stockType: 'direct', measurementUnitId: 5, value: 9 },
    ],
    { userId: 1, at: day(4, 16) });
  // Velto Mart: one purchase and a closing.
  const m = made[2];
  receiveStock(store, 2, { supplierName: 'Lalitpur Traders', billNumber: 'LT-88', purchasedDate: '2026-01-05' },
    [packaged(m[0], 0, 3, 7500), packaged(m[2], 1, 4, 3400), packaged(m[3], 0, 5, 3000), packaged(m[4], 0, 2, 1900),
      packaged(m[5], 1, 2, 2400), packaged(m[7], 0, 10, 1600), open(m[1], 10, 1400)],
    { userId: 1, at: day(5, 5) });
  closeStock(store, 2, { closingDatetime: day(5, 17), closingType: 'remaining' },
    [
      { stockId: m[3].stock.id, stockType: 'conversion', stockConversionId: m[3].packs[0].id, value: 4 },
      { stockId: m[1].stock.id, stockType: 'direct', measurementUnitId: 2, value: 7.5 },
    ],
    { userId: 1, at: day(5, 17) });
}
