// The round journal as the console's journal view reads it: the entries of a day file, their
// totals, which recorded rounds were later removed, the hash chain that shows later edits, and
// the CSV export.

// The CSV columns: every member an entry may have, in the order entries carry them, then the
// hash of the entry's line.
const CSV_COLUMNS = Object.freeze([
  'seq', 'time', 'screen', 'change', 'number', 'token', 'timestamp', 'level', 'message', 'name',
  'language', 'file', 'removed', 'entry', 'reason', 'prev', 'hash',
]);

// The entries of a day file in file order, each with its line as stored ({ line, entry }). A
// line that is not a whole JSON object (the last one, cut by a crash) is skipped, and so is a
// line repeated byte for byte (written again after a failed flush). Lines that differ are all
// kept, even under one sequence number.
function journalLines(text) {
  const records = [];
  const seen = new Set();
  for (const line of String(text ?? '').split('\n')) {
    if (seen.has(line)) continue;
    let entry;
    try {
      entry = JSON.parse(line);
    } catch {
      continue;
    }
    if (!entry || typeof entry !== 'object' || Array.isArray(entry)) continue;
    seen.add(line);
    records.push({ line, entry });
  }
  return records;
}

// The entries of a day file in file order (as journalLines keeps them).
function parseJournal(text) {
  return journalLines(text).map((record) => record.entry);
}

// The SHA-256 of a line's UTF-8 bytes, in lowercase hex: what the next entry's `prev` holds.
async function lineHash(line) {
  const digest = await globalThis.crypto.subtle.digest('SHA-256', new TextEncoder().encode(line));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The hashes of `lines`, in order; `known` (line -> hash) keeps them between calls. The digests
// run side by side: one at a time, waiting on each, takes several times as long.
async function lineHashes(lines, known = new Map()) {
  const missing = [...new Set(lines.filter((line) => !known.has(line)))];
  const found = await Promise.all(missing.map(lineHash));
  missing.forEach((line, index) => known.set(line, found[index]));
  return lines.map((line) => known.get(line));
}

const hasPrev = (entry) => Object.hasOwn(entry, 'prev');

// The entry line that a day's first entry `first` follows, { line, entry, hash }, or null when no
// earlier day has an entry. `earlierDays` are the days before it, newest first; `readDay(day)`
// answers a day file's text, or null when it cannot be read (then this throws). That line was the
// last of the newest earlier day file when `first` was written. A clock set back since may have
// appended to that file, or begun a file between the two: the entries written after `first`
// (a higher sequence number) are not looked at then.
async function linkedLine(first, earlierDays, readDay) {
  const seq = Number.isInteger(first.seq) ? first.seq : Infinity;
  for (const day of earlierDays) {
    const text = await readDay(day);
    if (text === null) throw new Error(`the journal of ${day} could not be read`);
    const records = journalLines(text);
    if (!records.length) continue;
    const last = records.at(-1);
    const lastHash = await lineHash(last.line);
    if (lastHash === first.prev) return { ...last, hash: lastHash };
    const before = records.filter(({ entry }) => !(Number.isInteger(entry.seq) && entry.seq > seq));
    if (before.length) return { ...before.at(-1), hash: await lineHash(before.at(-1).line) };
  }
  return null;
}

// How the chain of a day stands: { state, at, seal }. `records` are the day's (journalLines),
// `hashes` their lines' hashes, `link` the line its first entry follows (linkedLine). The chain
// begins at the first entry that has `prev`, or at the day's first entry when the line it follows
// has one; from there every entry's `prev` must be the hash of the line before it (for the first,
// of `link`). `state` is 'none' for a day written before the chain, 'intact', or 'broken' with
// `at` the index of the first entry that does not follow the one before it: one of the two was
// changed, or an entry between them removed or inserted. The seal is the hash of the day's last
// line, which holds every line before it.
function chainState(records, hashes, link) {
  const seal = hashes.at(-1) ?? null;
  const start = link && hasPrev(link.entry) ? 0 : records.findIndex(({ entry }) => hasPrev(entry));
  if (start < 0 || !records.length) return { state: 'none', at: -1, seal };
  for (let i = start; i < records.length; i += 1) {
    const before = i > 0 ? hashes[i - 1] : link?.hash;
    const { entry } = records[i];
    if (!hasPrev(entry) || before === undefined || entry.prev !== before) return { state: 'broken', at: i, seal };
  }
  return { state: 'intact', at: -1, seal };
}

// The entries whose time is earlier than that of the entry before them (the clock was set back);
// `link` is the line the day's first entry follows, or null. Times that do not read as a moment
// are not compared.
function clockSetBack(records, link) {
  const marked = new Set();
  let before = link ? Date.parse(link.entry.time) : NaN;
  for (const { entry } of records) {
    const at = typeof entry.time === 'string' ? Date.parse(entry.time) : NaN;
    if (at < before) marked.add(entry);
    before = at;
  }
  return marked;
}

export { journalLines, lineHash, lineHashes, linkedLine, chainState, clockSetBack };

const roundKey = (record) => `${record?.timestamp}|${record?.number}|${record?.token}`;

// The sequence numbers of entries whose change was written ahead but never saved: each is named
// by a later `not_saved` entry, and its change never reached the table.
function notSavedSeqs(entries) {
  const seqs = new Set();
  for (const entry of entries) {
    if (entry.change === 'not_saved' && Number.isInteger(entry.entry)) seqs.add(entry.entry);
  }
  return seqs;
}

// For each recorded round that a later entry (in file order) removed: 'delete' or 'clear', by
// the round's entry; 'not_saved' for an entry whose change was never saved (a removal never
// saved removed nothing).
function removals(entries) {
  const marks = new Map();
  const unsaved = notSavedSeqs(entries);
  // From the end: the nearest removal after a round is the one that removed it.
  const removedBy = new Map();
  for (const entry of [...entries].reverse()) {
    if (unsaved.has(entry.seq)) {
      marks.set(entry, 'not_saved');
    } else if ((entry.change === 'delete' || entry.change === 'clear') && Array.isArray(entry.removed)) {
      for (const record of entry.removed) removedBy.set(roundKey(record), entry.change);
    } else if (entry.change === 'round' && removedBy.has(roundKey(entry))) {
      marks.set(entry, removedBy.get(roundKey(entry)));
    }
  }
  return marks;
}

function colour(number, redNumbers) {
  if (number === 0) return 'zero';
  return redNumbers.includes(number) ? 'red' : 'black';
}

// Rounds recorded that day, by colour, and the deletions and clears made; changes never saved
// are not counted.
function dayTotals(entries, redNumbers) {
  const totals = { rounds: 0, red: 0, black: 0, zero: 0, deletions: 0, clears: 0 };
  const unsaved = notSavedSeqs(entries);
  for (const entry of entries) {
    if (unsaved.has(entry.seq)) continue;
    if (entry.change === 'round') {
      totals.rounds += 1;
      if (Number.isInteger(entry.number) && entry.number >= 0 && entry.number <= 36) {
        totals[colour(entry.number, redNumbers)] += 1;
      }
    } else if (entry.change === 'delete') {
      totals.deletions += 1;
    } else if (entry.change === 'clear') {
      totals.clears += 1;
    }
  }
  return totals;
}

// Whether an entry concerns the winning number `number`: a round recorded with it, or a
// deletion or clear that removed one.
function concernsNumber(entry, number) {
  if (entry.change === 'round') return entry.number === number;
  return Array.isArray(entry.removed) && entry.removed.some((record) => record?.number === number);
}

// A spreadsheet takes a cell that begins with one of these for a formula: `=`, `+`, `-`, `@`, a
// tab or a carriage return, or a full-width `＝＋－＠`. The apostrophe is among them, so that an
// apostrophe put before a start can be taken off again without doubt.
const FORMULA_START = /^[=+\-@\t\r＝＋－＠']/;
// Where a spreadsheet splitting on `;` starts a cell inside a field: after a `;`, and after a line
// break (a quoted field that does not start such a cell is not read as quoted, so its line
// breaks end the row). There a quote, too, would start a quoted cell that could end in a formula.
const SEGMENT_START = /([;\r\n])(?=[=+\-@\t\r＝＋－＠'"])/g;

function csvField(value) {
  if (value === undefined || value === null) return '';
  let text = typeof value === 'string' ? value : JSON.stringify(value);
  if (typeof value === 'string' && FORMULA_START.test(text)) text = `'${text}`;
  text = text.replace(SEGMENT_START, "$1'");
  return /[",\r\n]|^\s|\s$/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

// A spreadsheet's CSV of `entries`: UTF-8 with a byte-order mark, a header row, one row per
// entry, lines ended by CR LF, fields split by `,` and quoted where needed. Texts stay as they
// are, except that an apostrophe goes before every place where a spreadsheet could start a cell
// that it runs as a formula, whether it splits on `,` or on `;`: before a text that begins with a
// formula start (FORMULA_START), and after a `;` or a line break in any field that a formula
// start or a quote follows. Other values (numbers among them) are written as JSON. The column
// `hash` holds the hash of each entry's line (`hashes`: entry -> hash); a row for each of
// `seals` ({ day, hash }) ends the file: "seal" under `change`, the day under `time`, and the
// hash of the day's last line under `hash`.
function toCsv(entries, { hashes = new Map(), seals = [] } = {}) {
  const rows = [CSV_COLUMNS.join(',')];
  const row = (values) => CSV_COLUMNS.map((column) => csvField(values[column])).join(',');
  for (const entry of entries) rows.push(row({ ...entry, hash: hashes.get(entry) }));
  for (const { day, hash } of seals) rows.push(row({ time: day, change: 'seal', hash }));
  return `\uFEFF${rows.join('\r\n')}\r\n`;
}

// Where an entry stands in the order of writing: its sequence number (one without stays last).
const writingOrder = (entry) => (Number.isInteger(entry.seq) ? entry.seq : Number.MAX_SAFE_INTEGER);

// The entries of `days` for an export, in the order they were written (by sequence number: a
// clock set back over midnight puts later entries into the day before), with the hash of each
// one's line and each day's seal: { entries, hashes (entry -> hash), seals ([{ day, hash }], in
// the order of `days`) }. `readDay(day)` answers the day file's text, or null when it cannot be
// read. A day that cannot be read fails the whole export (the Error names it): a file without
// that day would look complete.
async function exportEntries(days, readDay) {
  const entries = [];
  const hashes = new Map();
  const seals = [];
  for (const day of days) {
    const text = await readDay(day);
    if (text === null) throw new Error(`the journal of ${day} could not be read`);
    const records = journalLines(text);
    const dayHashes = await lineHashes(records.map((record) => record.line));
    records.forEach(({ entry }, index) => {
      entries.push(entry);
      hashes.set(entry, dayHashes[index]);
    });
    if (dayHashes.length) seals.push({ day, hash: dayHashes.at(-1) });
  }
  entries.sort((a, b) => writingOrder(a) - writingOrder(b));
  return { entries, hashes, seals };
}

// The day of a site path that names a journal day file ("journal/YYYY-MM-DD.jsonl"), or null.
// The day file of `day`, as the page server serves it.
const dayFile = (day) => `journal/${encodeURIComponent(day)}.jsonl`;

function dayOfFile(path) {
  return /^journal\/(\d{4}-\d\d-\d\d)\.jsonl$/.exec(path)?.[1] ?? null;
}

// Whether a changed site path is the journal's: a day file, the journal folder (named when an
// entry waits to be written) or the entries kept for the next start (`journal-pending.jsonl`),
// so that the journal's health may have changed with it.
function isJournalFile(path) {
  return path === 'journal' || path.startsWith('journal/') || path === 'journal-pending.jsonl';
}

// The days from `from` to `to` (either order) among `days` ("YYYY-MM-DD"), oldest first.
function daysBetween(days, from, to) {
  const [low, high] = from <= to ? [from, to] : [to, from];
  return days.filter((day) => day >= low && day <= high).sort();
}

export { CSV_COLUMNS, parseJournal, removals, dayTotals, concernsNumber, toCsv, exportEntries, daysBetween, dayFile, dayOfFile, isJournalFile };
export { csvField, writingOrder };
