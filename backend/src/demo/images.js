// Pictures of the demo catalogue: small SVG placeholders written into the upload folder on first
// use, so that their addresses answer like uploaded files.
import fs from 'node:fs';
import path from 'node:path';

const PALETTE = ['#e76f51', '#2a9d8f', '#e9c46a', '#264653', '#f4a261', '#8ab17d', '#b56576', '#6d597a'];

function escapeXml(text) {
  return String(text).replace(/[<>&"']/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;', "'": '&apos;' })[c]);
}

// The stored form of a picture is its file name; clients get an absolute address.
export function fileUrl(app, name, label) {
  if (!name) return null;
  if (/^https?:\/\//.test(name)) return name;
  const full = path.join(app.files.dir, name);
  if (name.startsWith('demo-') && !fs.existsSync(full)) {
    const colour = PALETTE[[...name].reduce((h, c) => (h * 31 + c.charCodeAt(0)) >>> 0, 7) % PALETTE.length];
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256"><rect width="256" height="256" fill="${colour}"/><text x="128" y="136" font-family="sans-serif" font-size="22" fill="#fff" text-anchor="middle">${escapeXml(label ?? name)}</text></svg>`;
    fs.mkdirSync(app.files.dir, { recursive: true });
    fs.writeFileSync(full, svg);
  }
  return `${app.files.baseUrl}/files/${name}`;
}
