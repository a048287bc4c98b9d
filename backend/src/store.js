// In-memory state with optional persistence to a data folder.
//
// Every domain keeps its records in named collections. A collection hands out
// integer ids (auto-increment) and can be marked transient, in which case it is
// never written to disk (one-time codes, for example).
//
// On disk: state.json, a whole snapshot, and state.journal, one JSON line per
// row changed since (the row as it is now, or its removal). A change appends
// only the rows it touched; the snapshot is rewritten once the journal has
// grown past it, and on reset and close. Each snapshot has a generation and
// journal lines carry the generation they follow, so lines left over from an
// older snapshot are never replayed over a newer one.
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

  changed(id) {
    this.onChange(this, id);
  }

  insert(record) {
    const id = record.id ?? this.nextId;
    if (this.rows.has(id)) throw new Error(`${this.name}: duplicate id ${id}`);
    const row = { ...record, id };
    this.rows.set(id, row);
    if (typeof id === 'number' && id >= this.nextId) this.nextId = id + 1;
    this.changed(id);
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
    this.changed(row.id);
    return row;
  }

  remove(id) {
    const existed = this.rows.delete(Number(id));
    if (existed) this.changed(Number(id));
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

// The journal is folded into a new snapshot once it is larger than this and than the snapshot.
const JOURNAL_MIN_BYTES = 1 << 20;

export class Store {
  constructor({ dataDir = null } = {}) {
    this.dataDir = dataDir;
    this.collections = new Map();
    this.meta = {};
    this.saveTimer = null;
    this.file = dataDir ? path.join(dataDir, 'state.json') : null;
    this.journalFile = dataDir ? path.join(dataDir, 'state.journal') : null;
    this.generation = 0;
    this.snapshotBytes = 0;
    this.journalBytes = 0;
    this.savedMeta = null;
    // Collection name → ids of the rows changed since the last write.
    this.dirty = new Map();
  }

  define(name, options = {}) {
    if (!this.collections.has(name)) {
      const col = new Collection(name, options);
      col.onChange = (c, id) => this.noteChange(c, id);
      this.collections.set(name, col);
    }
    return this.collections.get(name);
  }

  noteChange(col, id) {
    if (!this.file || col.transient) return;
    let ids = this.dirty.get(col.name);
    if (!ids) this.dirty.set(col.name, (ids = new Set()));
    ids.add(id);
    this.scheduleSave();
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

  // Loads the persisted snapshot and the journal lines that follow it; returns false when there is none.
  load() {
    if (!this.file || !fs.existsSync(this.file)) return false;
    const text = fs.readFileSync(this.file, 'utf8');
    const data = JSON.parse(text);
    this.meta = data.meta ?? {};
    this.generation = Number(data.generation ?? 0);
    this.snapshotBytes = Buffer.byteLength(text);
    const loaded = {};
    for (const [name, col] of this.collections) {
      if (!col.transient) loaded[name] = data.collections?.[name];
    }
    const journal = this.readJournal();
    for (const entry of journal.entries) {
      if (entry.meta) {
        this.meta = entry.meta;
        continue;
      }
      const target = loaded[entry.c];
      if (!target && !this.collections.has(entry.c)) continue;
      const rows = new Map((target?.rows ?? []).map((row) => [row.id, row]));
      if (entry.row) rows.set(entry.row.id, entry.row);
      else rows.delete(entry.id);
      loaded[entry.c] = { nextId: Math.max(target?.nextId ?? 1, entry.n ?? 1), rows: [...rows.values()] };
    }
    for (const [name, col] of this.collections) {
      if (!col.transient) col.load(loaded[name]);
    }
    this.journalBytes = journal.bytes;
    this.savedMeta = JSON.stringify(this.meta);
    this.dirty.clear();
    // Start from a fresh snapshot, so that no line is ever appended behind one cut short.
    if (journal.bytes > 0) this.saveNow();
    return true;
  }

  // The journal lines of the current generation. A line cut short by a crash ends the journal.
  readJournal() {
    if (!this.journalFile || !fs.existsSync(this.journalFile)) return { entries: [], bytes: 0 };
    const text = fs.readFileSync(this.journalFile, 'utf8');
    const entries = [];
    for (const line of text.split('\n')) {
      if (!line) continue;
      let entry;
      try {
        entry = JSON.parse(line);
      } catch {
        break;
      }
      if (entry.g === this.generation) entries.push(entry);
    }
    return { entries, bytes: Buffer.byteLength(text) };
  }

  snapshot() {
    const collections = {};
    for (const [name, col] of this.collections) if (!col.transient) collections[name] = col.toJSON();
    return { version: 1, generation: this.generation, meta: this.meta, collections };
  }

  scheduleSave() {
    if (!this.file || this.saveTimer) return;
    this.saveTimer = setTimeout(() => {
      this.saveTimer = null;
      this.flush();
    }, 25);
  }

  // Appends the rows changed since the last write (and the settings when they changed) to the
  // journal, or folds everything into a new snapshot once the journal outgrows it.
  flush() {
    if (!this.file) return;
    if (this.saveTimer) {
      clearTimeout(this.saveTimer);
      this.saveTimer = null;
    }
    if (!fs.existsSync(this.file)) return this.saveNow();
    const lines = [];
    const g = this.generation;
    const meta = JSON.stringify(this.meta);
    if (meta !== this.savedMeta) lines.push(JSON.stringify({ g, meta: this.meta }));
    for (const [name, ids] of this.dirty) {
      const col = this.collections.get(name);
      for (const id of ids) {
        const row = col.rows.get(id);
        lines.push(JSON.stringify(row ? { g, c: name, n: col.nextId, row } : { g, c: name, n: col.nextId, id }));
      }
    }
    this.dirty.clear();
    this.savedMeta = meta;
    if (!lines.length) return;
    const text = `${lines.join('\n')}\n`;
    this.journalBytes += Buffer.byteLength(text);
    if (this.journalBytes > JOURNAL_MIN_BYTES && this.journalBytes > this.snapshotBytes) return this.saveNow();
    fs.appendFileSync(this.journalFile, text);
  }

  // The whole state as a new snapshot (atomic: a temporary file, then a rename over the old one);
  // the journal of the older generation is removed after it.
  saveNow() {
    if (!this.file) return;
    if (this.saveTimer) {
      clearTimeout(this.saveTimer);
      this.saveTimer = null;
    }
    fs.mkdirSync(this.dataDir, { recursive: true });
    this.generation += 1;
    const text = JSON.stringify(this.snapshot());
    const tmp = `${this.file}.${process.pid}.tmp`;
    fs.writeFileSync(tmp, text);
    fs.renameSync(tmp, this.file);
    fs.rmSync(this.journalFile, { force: true });
    this.snapshotBytes = Buffer.byteLength(text);
    this.journalBytes = 0;
    this.savedMeta = JSON.stringify(this.meta);
    this.dirty.clear();
  }
}
