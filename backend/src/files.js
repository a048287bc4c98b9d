// Files uploaded through the multipart paths, kept on disk and served back over HTTP.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import crypto from 'node:crypto';

const TYPES = { jpg: 'image/jpeg', jpeg: 'image/jpeg', png: 'image/png', gif: 'image/gif', webp: 'image/webp', svg: 'image/svg+xml' };

export class FileStore {
  constructor({ dir }) {
    this.owned = !dir;
    this.dir = dir ?? fs.mkdtempSync(path.join(os.tmpdir(), 'velto-uploads-'));
    fs.mkdirSync(this.dir, { recursive: true });
    this.baseUrl = null; // set once the main port is known
  }

  // Saves a File of the multipart request and answers { name, url, size, contentType }.
  async save(file, prefix = 'file') {
    const original = String(file.name || 'upload').replace(/[^A-Za-z0-9._-]/g, '_').slice(-80);
    const name = `${prefix}-${Date.now()}-${crypto.randomBytes(4).toString('hex')}-${original}`;
    const bytes = Buffer.from(await file.arrayBuffer());
    fs.writeFileSync(path.join(this.dir, name), bytes);
    return { name, url: `${this.baseUrl}/files/${name}`, size: bytes.length, contentType: this.typeOf(name) };
  }

  typeOf(name) {
    return TYPES[path.extname(name).slice(1).toLowerCase()] ?? 'application/octet-stream';
  }

  // Answers the path of a stored file, or null for names outside the folder.
  resolve(name) {
    if (!/^[A-Za-z0-9._-]+$/.test(name)) return null;
    const full = path.join(this.dir, name);
    return fs.existsSync(full) ? full : null;
  }

  dispose() {
    if (this.owned) fs.rmSync(this.dir, { recursive: true, force: true });
  }
}
