// The round journal as the console's journal view reads it: the entries of a day file, their
// totals, which recorded rounds were later removed, and the CSV export.

// The CSV columns: every member an entry may have, in the order entries carry them.
const CSV_COLUMNS = Object.freeze([
  'seq', 'time', 'screen', 'change', 'number', 'token', 'timestamp', 'level', 'message', 'name',
  'language', 'file', 'removed',
]);

// The entries of a day file in file order. A line that is not a whole JSON object (the last
// one, cut by a crash) is skipped, and so is a line repeated byte for byte (written again after a
// failed flush). Lines that differ are all kept, even under one sequence number.
function parseJournal(text) {
  const entries = [];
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
    entries.push(entry);
  }
  return entries;
}

const roundKey = (record) => `${record?.timestamp}|${record?.number}|${record?.token}`;

// For each recorded round that a later entry (in file order) removed: 'delete' or 'clear', by
// the round's entry.
function removals(entries) {
  const marks = new Map();
  // From the end: the nearest removal after a round is the one that removed it.
  const removedBy = new Map();
  for (const entry of [...entries].reverse()) {
    if ((entry.change === 'delete' || entry.change === 'clear') && Array.isArray(entry.removed)) {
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

// Rounds recorded that day, by colour, and the deletions and clears made.
function dayTotals(entries, redNumbers) {
  const totals = { rounds: 0, red: 0, black: 0, zero: 0, deletions: 0, clears: 0 };
  for (const entry of entries) {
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
// start or a quote follows. Other values (numbers among them) are written as JSON.
function toCsv(entries) {
  const rows = [CSV_COLUMNS.join(',')];
  for (const entry of entries) rows.push(CSV_COLUMNS.map((column) => csvField(entry[column])).join(','));
  return `\uFEFF${rows.join('\r\n')}\r\n`;
}

// Where an entry stands in the order of writing: its sequence number (one without stays last).
const writingOrder = (entry) => (Number.isInteger(entry.seq) ? entry.seq : Number.MAX_SAFE_INTEGER);

// The entries of `days` for an export, in the order they were written (by sequence number: a
// clock set back over midnight puts later entries into the day before); `readDay(day)` answers
// the day file's text, or null when it cannot be read. A day that cannot be read fails the whole
// export (the Error names it): a file without that day would look complete.
async function exportEntries(days, readDay) {
  const entries = [];
  for (const day of days) {
    const text = await readDay(day);
    if (text === null) throw new Error(`the journal of ${day} could not be read`);
    entries.push(...parseJournal(text));
  }
  return entries.sort((a, b) => writingOrder(a) - writingOrder(b));
}

// The day of a site path that names a journal day file ("journal/YYYY-MM-DD.jsonl"), or null.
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

export { CSV_COLUMNS, parseJournal, removals, dayTotals, concernsNumber, toCsv, exportEntries, daysBetween, dayOfFile, isJournalFile };
