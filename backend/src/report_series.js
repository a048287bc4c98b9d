// Intervals of the report queries. A report's range arrives either as plain local days (yyyy-MM-dd,
// both included: the order board's figures of the day) or as the local wall-clock date-times the
// report screen writes ("2024-05-13T00:00:00.000Z": the "Z" is appended to a local time, so the
// time is read as the stand-in's own local time, not as UTC).
//
// Every grouping labels its intervals the way the real servers do:
//   hour    2024-05-13T14:00:00      day     2024-05-13
//   week    2024-05 13-19 (Monday to Sunday, cut at the month's end, so a week never spans two months)
//   month   2024-05                  quarter 2024-Q2                year 2024
// Only intervals that hold at least one record are answered, oldest first.

const pad = (n, w = 2) => String(n).padStart(w, '0');

const DAY_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;
const WALL_CLOCK = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,6}))?)?(?:Z)?$/;

// The local time (ms) a range end stands for, or null when the text is neither form.
export function rangeTime(text, end) {
  const s = String(text ?? '');
  let m = DAY_ONLY.exec(s);
  if (m) {
    return end ? new Date(+m[1], +m[2] - 1, +m[3], 23, 59, 59, 999).getTime() : new Date(+m[1], +m[2] - 1, +m[3]).getTime();
  }
  m = WALL_CLOCK.exec(s);
  if (!m) return null;
  const ms = m[7] ? Math.floor(Number(`0.${m[7]}`) * 1000) : 0;
  return new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +(m[6] ?? 0), ms).getTime();
}

export const isPlainDay = (text) => DAY_ONLY.test(String(text ?? ''));

// The grouping of the main endpoint's report presets.
export const PRESET_GROUPING = { today: 'hour', lastWeek: 'day', lastMonth: 'day', lastQuarter: 'week', lastYear: 'month' };
// The grouping of the billing endpoint's GroupBy values.
export const BILLING_GROUPING = { DAY: 'day', WEEK: 'week', MONTH: 'month', QUARTER: 'quarter', YEAR: 'year' };

function lastDayOfMonth(y, mo) {
  return new Date(y, mo + 1, 0).getDate();
}

// { key, label } of the interval that holds the local time t.
export function intervalOf(t, grouping) {
  const d = new Date(t);
  const y = d.getFullYear();
  const mo = d.getMonth();
  const day = d.getDate();
  const ymd = `${y}-${pad(mo + 1)}-${pad(day)}`;
  switch (grouping) {
    case 'hour':
      return { key: `${ymd}T${pad(d.getHours())}`, label: `${ymd}T${pad(d.getHours())}:00:00` };
    case 'day':
      return { key: ymd, label: ymd };
    case 'week': {
      const weekday = (d.getDay() + 6) % 7; // Monday 0
      const first = Math.max(1, day - weekday);
      const last = Math.min(lastDayOfMonth(y, mo), day + (6 - weekday));
      return { key: `${y}-${pad(mo + 1)}-${pad(first)}`, label: `${y}-${pad(mo + 1)} ${first}-${last}` };
    }
    case 'month':
      return { key: `${y}-${pad(mo + 1)}`, label: `${y}-${pad(mo + 1)}` };
    case 'quarter':
      return { key: `${y}-Q${Math.floor(mo / 3) + 1}`, label: `${y}-Q${Math.floor(mo / 3) + 1}` };
    case 'year':
      return { key: `${y}`, label: `${y}` };
    default:
      throw new Error(`unknown grouping ${grouping}`);
  }
}

// Groups the records (each with a local time from timeOf) into intervals, oldest first:
// [{ label, records }].
export function groupRecords(records, timeOf, grouping) {
  const byKey = new Map();
  for (const r of records) {
    const { key, label } = intervalOf(timeOf(r), grouping);
    const entry = byKey.get(key) ?? { key, label, records: [] };
    entry.records.push(r);
    byKey.set(key, entry);
  }
  return [...byKey.values()].sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
}

// The Nepali fiscal year label of a local time: it turns over on 16 July.
export function fiscalYearOfTime(t) {
  const d = new Date(t);
  const y = d.getFullYear();
  const mo = d.getMonth() + 1;
  const first = mo > 7 || (mo === 7 && d.getDate() >= 16) ? y + 57 : y + 56;
  return `${first}-${pad((first + 1) % 100)}`;
}
