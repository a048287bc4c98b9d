import test from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';

// The documents as the application sends them.
const PKG = 'id value stockId unitId packagingUnitId packagingUnit { id name abbreviation measurementType { id name } } unit { id name abbreviation isBase baseMultiplier measurementType { id name } } createdAt updatedAt';
const Q = {
  stocks: `query Stocks($branchId: Int!, $input: StockFilterInput!) { stocks(branchId: $branchId, input: $input) { items { id stockType name productId branchId balanceTotal balanceUnit measurementUnit { id abbreviation isBase baseMultiplier measurementTypeId } purchaseData { raw { quantity unit cost conversionId } conversion { id value unit packagingUnit baseMultiplier baseUnit } } balanceData { raw { quantity unit conversion { ${PKG} } } conversion { value unit baseValue baseUnit conversion { ${PKG} } } loose { quantity unit measurementUnit { id measurementTypeId name plural abbreviation isBase system baseMultiplier measurementType { id name } } value baseValue baseUnit } } createdAt updatedAt } total page perPage } }`,
  addStock: 'mutation AddStock($input: StockInput!) { addStock(input: $input) { message id } }',
  conversions: `query StockConversions($branchId: Int!, $stockId: Int!) { stockConversions(branchId: $branchId, stockId: $stockId) { id stockId unitId value brandName barCode packagingUnitId packagingUnit { id name abbreviation measurementType { id name } } unit { id name abbreviation isBase baseMultiplier measurementType { id name } } createdAt updatedAt } }`,
  stockIn: 'mutation CreateStockInBatch($branchId: Int!, $input: StockInBatchWithItemsInput!) { createStockInBatch(branchId: $branchId, input: $input) { message id } }',
  closing: 'mutation CreateStockClosingBatch($branchId: Int!, $input: StockClosingBatchWithItemsInput!) { createStockClosingBatch(branchId: $branchId, input: $input) { message id } }',
  ledger: `query StockLedger($branchId: Int!, $stockId: Int!) { stockLedger(branchId: $branchId, stockId: $stockId) { id type value unitAbbreviation cost reference batchId balanceAfter balanceBefore consumption conversion { ${PKG} } createdAt } }`,
  timeline: 'query StockTimeline($branchId: Int!, $input: StockFilterInput!) { stockTimeline(branchId: $branchId, input: $input) { items { id type date itemCount note supplierName } total page perPage lastAdded lastClosed } }',
  usage: 'query StockUsageItems($branchId: Int!, $input: StockUsageFilterInput!) { stockUsageItems(branchId: $branchId, input: $input) { items { id stockId measurementUnitId value closingDate createdAt updatedAt } total page perPage } }',
  units: 'query MeasurementUnits($measurementTypeId: Int) { measurementUnits(measurementTypeId: $measurementTypeId) { id measurementTypeId name plural abbreviation isBase system baseMultiplier } }',
  inBatches: 'query StockInBatches($branchId: Int!, $input: StockFilterInput!) { stockInBatches(branchId: $branchId, input: $input) { items { id supplierName items { id stockId stockType value cost } } total page perPage } }',
};

async function owner(t) {
  const api = await startServer(t);
  const { accessToken: token } = await api.login();
  const gql = async (query, variables) => {
    const r = await api.gql(query, variables, { token });
    return r.json;
  };
  return { api, gql };
}

async function stocksOf(gql, branchId) {
  const r = await gql(Q.stocks, { branchId, input: { perPage: 500 } });
  assert.equal(r.errors, undefined, JSON.stringify(r.errors));
  return r.data.stocks.items;
}

// Every stock's balance is the sum of what its packagings and loose units hold.
function assertConsistent(stock) {
  const held = [...stock.balanceData.conversion, ...stock.balanceData.loose].reduce((sum, row) => sum + row.baseValue, 0);
  assert.ok(Math.abs(held - stock.balanceTotal) < 1e-6, `${stock.name}: ${held} != ${stock.balanceTotal}`);
}

test('the demo stocks both branches over mass, volume and quantity units with a history', async (t) => {
  const { gql } = await owner(t);
  const units = (await gql(Q.units, {})).data.measurementUnits;
  const typeOf = new Map(units.map((u) => [u.id, u.measurementTypeId]));
  const restaurant = await stocksOf(gql, 1);
  const mart = await stocksOf(gql, 2);
  assert.ok(restaurant.length + mart.length >= 25);
  for (const stocks of [restaurant, mart]) {
    assert.deepEqual(new Set(stocks.map((s) => typeOf.get(s.measurementUnit.id))), new Set([1, 2, 3]));
    assert.ok(stocks.some((s) => s.purchaseData.conversion.length === 2));
    assert.ok(stocks.some((s) => s.balanceTotal > 0));
    stocks.forEach(assertConsistent);
  }
  for (const branchId of [1, 2]) {
    const timeline = (await gql(Q.timeline, { branchId, input: {} })).data.stockTimeline;
    assert.ok(timeline.items.some((e) => e.type === 'PURCHASE') && timeline.items.some((e) => e.type === 'CLOSING'));
    assert.ok(timeline.lastAdded && timeline.lastClosed);
  }
  // Flour: two 25 kg sacks bought, one left at the closing.
  const flour = restaurant.find((s) => s.name === 'Flour');
  assert.equal(flour.balanceTotal, 25000);
  assert.equal(flour.balanceUnit, 'g');
  const ledger = (await gql(Q.ledger, { branchId: 1, stockId: flour.id })).data.stockLedger;
  assert.deepEqual(ledger.map((r) => [r.type, r.balanceBefore, r.balanceAfter, r.consumption]), [
    ['PURCHASE', 0, 50000, 50000],
    ['CLOSING', 50000, 25000, 25000],
  ]);
});

test('a stock-in adds packages and loose amounts, a closing sets what remains', async (t) => {
  const { gql } = await owner(t);
  // Cola in pieces: a crate of 24 and a dozen of 12 pieces (one dozen = 12 pcs, so content 1 dozen).
  const made = await gql(Q.addStock, {
    input: { stockType: 'raw', branchId: 2, name: 'Test Cola', measurementUnitId: 5, packagings: [{ quantity: 24, unit: 10, brandName: 'Fizz' }] },
  });
  const stockId = made.data.addStock.id;
  const packs = (await gql(Q.conversions, { branchId: 2, stockId })).data.stockConversions;
  assert.equal(packs.length, 1);
  const crate = packs[0];
  const r1 = await gql(Q.stockIn, {
    branchId: 2,
    input: {
      batch: { supplierName: 'S', billNumber: 'B-1' },
      items: [
        { stockId, stockType: 'packaged', stockConversionId: crate.id, value: 2, cost: 1920 },
        { stockId, stockType: 'open', measurementUnitId: 12, value: 1.5, cost: 100 },
      ],
    },
  });
  assert.equal(r1.errors, undefined, JSON.stringify(r1.errors));
  // 2 crates × 24 + 1.5 dozen × 12 = 66 pcs
  let stock = (await stocksOf(gql, 2)).find((s) => s.id === stockId);
  assert.equal(stock.balanceTotal, 66);
  assertConsistent(stock);
  const r2 = await gql(Q.closing, {
    branchId: 2,
    input: {
      batch: { closingDatetime: '2026-02-01T18:00:00.000Z', closingType: 'remaining' },
      items: [
        { stockId, stockType: 'conversion', stockConversionId: crate.id, value: 1 },
        { stockId, stockType: 'direct', measurementUnitId: 12, value: 0.5 },
      ],
    },
  });
  assert.equal(r2.errors, undefined, JSON.stringify(r2.errors));
  stock = (await stocksOf(gql, 2)).find((s) => s.id === stockId);
  assert.equal(stock.balanceTotal, 30); // 24 + 6
  const ledger = (await gql(Q.ledger, { branchId: 2, stockId })).data.stockLedger;
  assert.deepEqual(ledger.map((r) => [r.type, r.balanceBefore, r.balanceAfter, r.consumption]), [
    ['PURCHASE', 0, 48, 48],
    ['PURCHASE', 48, 66, 18],
    ['CLOSING', 66, 42, 24],
    ['CLOSING', 42, 30, 12],
  ]);
  const usage = (await gql(Q.usage, { branchId: 2, input: { perPage: 500, stockId, fromDate: '2026-02-01', toDate: '2026-02-01' } }))
    .data.stockUsageItems;
  assert.deepEqual(usage.items.map((u) => [u.value, u.closingDate, u.measurementUnitId]), [[36, '2026-02-01', 5]]);
});

test('a refused batch leaves nothing behind', async (t) => {
  const { gql } = await owner(t);
  const flour = (await stocksOf(gql, 1)).find((s) => s.name === 'Flour');
  const sack = flour.balanceData.raw[0].conversion;
  const cases = [
    [{ stockId: flour.id, stockType: 'packaged', stockConversionId: sack.id, value: 1.5 }, 'Whole number only'],
    [{ stockId: flour.id, stockType: null, value: 1 }, 'Choose whether the line counts packages or an amount'],
    [{ stockId: flour.id, stockType: 'open', measurementUnitId: 4, value: 1 }, 'Unit must measure the same as the stock'],
    [{ stockId: 9999, stockType: 'open', value: 1 }, 'Stock not found'],
  ];
  for (const [bad, message] of cases) {
    const r = await gql(Q.stockIn, {
      branchId: 1,
      input: { batch: { supplierName: 'S' }, items: [{ stockId: flour.id, stockType: 'open', value: 1 }, bad] },
    });
    assert.equal(r.errors?.[0]?.message, message);
  }
  const after = (await stocksOf(gql, 1)).find((s) => s.name === 'Flour');
  assert.equal(after.balanceTotal, flour.balanceTotal);
});

test('a purchase sent again with its key after a dropped answer is received once', async (t) => {
  const { api, gql } = await owner(t);
  const before = (await gql(Q.inBatches, { branchId: 1, input: {} })).data.stockInBatches.total;
  const salt = (await stocksOf(gql, 1)).find((s) => s.name === 'Salt');
  const input = { batch: { supplierName: 'S', idempotencyKey: 'k-1' }, items: [{ stockId: salt.id, stockType: 'open', value: 100 }] };
  await api.control('POST', '/faults', { endpoint: 'main', operation: 'CreateStockInBatch', kind: 'commitThenDrop' });
  const { accessToken: token } = await api.login();
  await assert.rejects(api.gql(Q.stockIn, { branchId: 1, input }, { token }));
  const again = await gql(Q.stockIn, { branchId: 1, input });
  assert.equal(again.errors, undefined);
  assert.equal((await gql(Q.inBatches, { branchId: 1, input: {} })).data.stockInBatches.total, before + 1);
  assert.equal((await stocksOf(gql, 1)).find((s) => s.id === salt.id).balanceTotal, salt.balanceTotal + 100);
  const journal = await api.control('GET', '/journal?endpoint=main&operation=CreateStockInBatch');
  assert.equal(journal.json.entries.length, 2);
});

test('a unit whose multiplier is zero or negative counts as one base unit', async (t) => {
  const { api, gql } = await owner(t);
  await api.control('POST', '/records/measurementUnits', {
    records: [
      { id: 900, measurementTypeId: 3, name: 'Broken', abbreviation: 'brk', isBase: false, system: 'custom', baseMultiplier: 0 },
      { id: 901, measurementTypeId: 3, name: 'Negative', abbreviation: 'neg', isBase: false, system: 'custom', baseMultiplier: -5 },
    ],
  });
  for (const unitId of [900, 901]) {
    const stockId = (await gql(Q.addStock, { input: { stockType: 'raw', branchId: 2, name: `Odd ${unitId}`, measurementUnitId: unitId } }))
      .data.addStock.id;
    await gql(Q.stockIn, { branchId: 2, input: { batch: {}, items: [{ stockId, stockType: 'open', value: 5 }] } });
    const closing = await gql(Q.closing, {
      branchId: 2,
      input: { batch: { closingDatetime: '2026-02-02T18:00:00.000Z' }, items: [{ stockId, stockType: 'direct', value: 2 }] },
    });
    assert.equal(closing.errors, undefined, JSON.stringify(closing.errors));
    const stock = (await stocksOf(gql, 2)).find((s) => s.id === stockId);
    assert.equal(stock.balanceTotal, 2);
    const usage = await gql(Q.usage, { branchId: 2, input: { perPage: 500, stockId } });
    assert.equal(usage.errors, undefined, JSON.stringify(usage.errors));
    assert.deepEqual(usage.data.stockUsageItems.items.map((u) => u.value), [3]);
  }
});

test('numbers the books cannot hold are refused with the limit, and change nothing', async (t) => {
  const { gql } = await owner(t);
  const flour = (await stocksOf(gql, 1)).find((s) => s.name === 'Flour');
  const sack = flour.balanceData.raw[0].conversion;
  const open = (patch) => ({ stockId: flour.id, stockType: 'open', value: 1, ...patch });
  const cases = [
    [[open({ value: 1e20 })], 'Quantity cannot exceed 1,000,000,000'],
    [[open({ value: 1e300 })], 'Quantity cannot exceed 1,000,000,000'],
    [[{ stockId: flour.id, stockType: 'packaged', stockConversionId: sack.id, value: 1e10 }], 'Quantity cannot exceed 1,000,000,000'],
    [[open({ value: 6e8, measurementUnitId: 2 }), open({ value: 6e8, measurementUnitId: 2 })], "The stock's balance cannot exceed 1,000,000,000 of a packaging or unit"],
    [[open({ cost: -1 })], 'Cost must be a whole number from 0 to 2,147,483,647'],
  ];
  for (const [items, message] of cases) {
    const r = await gql(Q.stockIn, { branchId: 1, input: { batch: { supplierName: 'S' }, items } });
    assert.equal(r.errors?.[0]?.message, message, JSON.stringify(items));
  }
  // A cost over the 32-bit field does not reach the books either.
  const wide = await gql(Q.stockIn, { branchId: 1, input: { batch: { supplierName: 'S' }, items: [open({ cost: 2147483648 })] } });
  assert.ok(wide.errors?.length);
  const edge = await gql(Q.stockIn, { branchId: 1, input: { batch: { supplierName: 'S' }, items: [open({ value: 1e9 - 30000, measurementUnitId: 1, cost: 2147483647 })] } });
  assert.equal(edge.errors, undefined, JSON.stringify(edge.errors));

  const closing = await gql(Q.closing, { branchId: 1, input: { batch: { closingType: 'remaining' }, items: [{ stockId: flour.id, stockType: 'direct', value: 1e20 }] } });
  assert.equal(closing.errors?.[0]?.message, 'Quantity cannot exceed 1,000,000,000');
  const packaged = await gql(Q.addStock, { input: { stockType: 'raw', branchId: 1, name: 'Huge', measurementUnitId: 5, packagings: [{ quantity: 1e20, unit: 6 }] } });
  assert.equal(packaged.errors?.[0]?.message, 'Package content cannot exceed 1,000,000,000');
  const after = await stocksOf(gql, 1);
  assert.equal(after.find((s) => s.id === flour.id).balanceTotal, flour.balanceTotal + 1e9 - 30000);
  assert.equal(after.find((s) => s.name === 'Huge'), undefined);
});

test('a closing with no changed count is recorded and moves the last closing', async (t) => {
  const { gql } = await owner(t);
  const before = (await gql(Q.timeline, { branchId: 2, input: {} })).data.stockTimeline;
  const r = await gql(Q.closing, { branchId: 2, input: { batch: { closingDatetime: '2099-01-02', closingType: 'remaining' }, items: [] } });
  assert.equal(r.errors, undefined, JSON.stringify(r.errors));
  const after = (await gql(Q.timeline, { branchId: 2, input: {} })).data.stockTimeline;
  assert.equal(after.total, before.total + 1);
  assert.notEqual(after.lastClosed, before.lastClosed);
  assert.match(after.lastClosed, /^2099-01-02/);
});
