// In-memory state with optional persistence to a JSON file.
//
// Every domain keeps its records in named collections. A collection hands out
// integer ids (auto-increment) and can be marked transient, in which case it is
// never written to disk (one-time codes, for example).
import fs from 'node:fs';
import path from 'node:path';

export class Collection {
  constructor(name, { transient = false } = {}) {
    this.name = name;
    this.transient = transient;
    this.rows = new Map();
    this.nextId = 1;
    this.onChange = () => {};
  }

  insert(record) {
    const id = record.id ?? this.nextId;
    if (this.rows.has(id)) throw new Error(`${this.name}: duplicate id ${id}`);
    const row = { ...record, id };
    this.rows.set(id, row);
    if (typeof id === 'number' && id >= this.nextId) this.nextId = id + 1;
    this.onChange();
    return row;
  }

  get(id) {
    return this.rows.get(Number(id)) ?? null;
  }

  all() {
    return [...this.rows.values()];
  }

  find(pred) {
    for (const row of this.rows.values()) if (pred(row)) return row;
    return null;
  }

  filter(pred) {
    return this.all().filter(pred);
  }

  update(id, patch) {
    const row = this.get(id);
    if (!row) return null;
    Object.assign(row, patch, { id: row.id });
    this.onChange();
    return row;
  }

  remove(id) {
    const existed = this.rows.delete(Number(id));
    if (existed) this.onChange();
    return existed;
  }

  clear() {
    this.rows.clear();
    this.nextId = 1;
  }

  toJSON() {
    return { nextId: this.nextId, rows: this.all() };
  }

  load(data) {
    this.clear();
    for (const row of data?.rows ?? []) this.rows.set(row.id, row);
    this.nextId = Math.max(data?.nextId ?? 1, ...this.all().map((r) => (typeof r.id === 'number' ? r.id + 1 : 1)));
  }
}

export class Store {
  constructor({ dataDir = null } = {}) {
    this.dataDir = dataDir;
    this.collections = new Map();
    this.meta = {};
    this.saveTimer = null;
    this.file = dataDir ? path.join(dataDir, 'state.json') : null;
  }

  define(name, options = {}) {
    if (!this.collections.has(name)) {
      const col = new Collection(name, options);
      col.onChange = () => this.scheduleSave();
      this.collections.set(name, col);
    }
    return this.collections.get(name);
  }

  collection(name) {
    const col = this.collections.get(name);
    if (!col) throw new Error(`unknown collection ${name}`);
    return col;
  }

  clearAll() {
    for (const col of this.collections.values()) col.clear();
    this.meta = {};
  }

  // Loads the persisted file; returns false when there is none.
  load() {
    if (!this.file || !fs.existsSync(this.file)) return false;
    const data = JSON.parse(fs.readFileSync(this.file, 'utf8'));
    this.meta = data.meta ?? {};
    for (const [name, col] of this.collections) {
      if (!col.transient) col.load(data.collections?.[name]);
    }
    return true;
  }

  snapshot() {
    const collections = {};
    for (const [name, col] of this.collections) if (!col.transient) collections[name] = col.toJSON();
    return { version: 1, meta: this.meta, collections };
  }

  scheduleSave() {
    if (!this.file || this.saveTimer) return;
    this.saveTimer = setTimeout(() => {
      this.saveTimer = null;
      this.saveNow();
    }, 25);
  }

  // Atomic write: a temporary file in the same folder, then rename over the old one.
  saveNow() {
    if (!this.file) return;
    if (this.saveTimer) {
      clearTimeout(this.saveTimer);
      this.saveTimer = null;
    }
    fs.mkdirSync(this.dataDir, { recursive: true });
    const tmp = `${this.file}.${process.pid}.tmp`;
    fs.writeFileSync(tmp, JSON.stringify(this.snapshot(), null, 1));
    fs.renameSync(tmp, this.file);
  }
}
