import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Store } from '../src/store.js';

function folder(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velto-store-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

function open(dir) {
  const store = new Store({ dataDir: dir });
  store.define('orders');
  store.define('items');
  store.define('otps', { transient: true });
  store.load();
  return store;
}

const rows = (store, name) => store.collection(name).all().sort((a, b) => a.id - b.id);

test('a change appends only the rows it touched; a restart without close finds every change', (t) => {
  const dir = folder(t);
  const first = open(dir);
  for (let i = 0; i < 50; i += 1) first.collection('items').insert({ name: `item ${i}` });
  first.saveNow();
  const snapshot = fs.readFileSync(path.join(dir, 'state.json'), 'utf8');

  const order = first.collection('orders').insert({ status: 'pending' });
  first.collection('orders').update(order.id, { status: 'confirmed' });
  first.collection('items').remove(3);
  first.collection('otps').insert({ code: 123456 });
  first.meta.appSettings = '{"a":1}';
  first.flush();

  assert.equal(fs.readFileSync(path.join(dir, 'state.json'), 'utf8'), snapshot, 'the snapshot is not rewritten');
  const journal = fs.readFileSync(path.join(dir, 'state.journal'), 'utf8').trim().split('\n');
  assert.equal(journal.length, 3, 'the settings, the order once and the removed item');
  assert.ok(!journal.some((line) => line.includes('123456')), 'transient rows stay in memory');

  // No close: the process is gone after the flush.
  const second = open(dir);
  assert.deepEqual(rows(second, 'orders'), [{ id: 1, status: 'confirmed' }]);
  assert.equal(second.collection('items').all().length, 49);
  assert.equal(second.collection('items').get(3), null);
  assert.equal(second.collection('otps').all().length, 0);
  assert.equal(second.meta.appSettings, '{"a":1}');
  assert.equal(second.collection('orders').insert({}).id, 2);
});

test('journal lines of an older snapshot and a line cut short are not replayed', (t) => {
  const dir = folder(t);
  const store = open(dir);
  store.collection('orders').insert({ status: 'pending' });
  store.saveNow();
  store.collection('orders').update(1, { status: 'confirmed' });
  store.flush();
  const older = fs.readFileSync(path.join(dir, 'state.journal'), 'utf8');
  store.collection('orders').update(1, { status: 'completed' });
  store.saveNow();
  // A crash between the new snapshot and the removal of the old journal leaves its lines behind.
  fs.writeFileSync(path.join(dir, 'state.journal'), `${older}{"g":`);
  assert.deepEqual(rows(open(dir), 'orders'), [{ id: 1, status: 'completed' }]);

  // A torn last line after good ones: the good ones count, and the next start begins a new snapshot.
  const again = open(dir);
  again.collection('orders').insert({ status: 'pending' });
  again.flush();
  fs.appendFileSync(path.join(dir, 'state.journal'), '{"g":');
  const reopened = open(dir);
  assert.equal(reopened.collection('orders').all().length, 2);
  assert.ok(!fs.existsSync(path.join(dir, 'state.journal')));
  reopened.collection('orders').insert({ status: 'pending' });
  reopened.flush();
  assert.equal(open(dir).collection('orders').all().length, 3);
});

test('the journal is folded into a new snapshot once it outgrows it', (t) => {
  const dir = folder(t);
  const store = open(dir);
  store.collection('orders').insert({ note: 'x'.repeat(1000) });
  store.saveNow();
  for (let i = 0; i < 600; i += 1) {
    store.collection('orders').update(1, { note: `${i}`.padEnd(2000, 'y') });
    store.flush();
  }
  const journal = path.join(dir, 'state.journal');
  assert.ok(!fs.existsSync(journal) || fs.statSync(journal).size <= (1 << 20) + 2000);
  assert.equal(open(dir).collection('orders').get(1).note, '599'.padEnd(2000, 'y'));
});
