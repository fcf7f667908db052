// The rounds the wheel statistics are taken over: every round the journal recorded, in the order
// written, without the rounds deleted later (a cleared history keeps its rounds: they were
// played), the range chosen of them, and their counts as CSV.
import { parseJournal, removals, writingOrder, csvField } from './journal-model.mjs';
import { isWheelNumber } from './wheel.mjs';

// The ranges offered: the last so many rounds, the rounds of one day, or all of them.
const RANGES = Object.freeze(['last100', 'last500', 'last1000', 'day', 'all']);
const LAST_ROUNDS = Object.freeze({ last100: 100, last500: 500, last1000: 1000 });

// The entries of a day file that tell which rounds were played: rounds, deletions and clears, in
// file order, each marked with its `day`. A view keeps them per day: a day file is only appended
// to, so a day is read again only when it changed.
function roundEntries(text, day) {
  const entries = [];
  for (const entry of parseJournal(text)) {
    if (['round', 'delete', 'clear', 'not_saved'].includes(entry.change)) {
      entry.day = day;
      entries.push(entry);
    }
  }
  return entries;
}

// The journal's rounds over `days`: { rounds: [{ number, day }] in the order written,
// unreadableDays }. `entriesOf(day)` answers the day's roundEntries, or null when its file cannot
// be read; such a day is named in unreadableDays and its rounds are missing. A delete is applied
// whichever day it was written on (it may come after midnight), so every day is taken.
function journalRounds(days, entriesOf) {
  const entries = [];
  const unreadableDays = [];
  for (const day of days) {
    const dayEntries = entriesOf(day);
    if (dayEntries === null) unreadableDays.push(day);
    else for (const entry of dayEntries) entries.push(entry);
  }
  entries.sort((a, b) => writingOrder(a) - writingOrder(b));
  // Only a round a deletion lists can have been deleted: removals looks at those alone (with every
  // deletion and clear, which decide between them), not at every round of the journal.
  // A round whose change was never saved (a later not_saved names it) was not played.
  const deletedTimestamps = new Set();
  const unsaved = new Set();
  for (const entry of entries) {
    if (entry.change === 'delete' && Array.isArray(entry.removed)) {
      for (const record of entry.removed) deletedTimestamps.add(record?.timestamp);
    } else if (entry.change === 'not_saved') {
      unsaved.add(entry.entry);
    }
  }
  const marks = removals(entries.filter((entry) => entry.change !== 'round' ||
    deletedTimestamps.has(entry.timestamp) || unsaved.has(entry.seq)));
  const rounds = [];
  for (const entry of entries) {
    const mark = marks.get(entry);
    if (entry.change !== 'round' || mark === 'delete' || mark === 'not_saved' || !isWheelNumber(entry.number)) continue;
    rounds.push({ number: entry.number, day: entry.day });
  }
  return { rounds, unreadableDays };
}

// The winning numbers of `range` (one of RANGES) among `rounds`, oldest first; `day` for 'day'.
function numbersInRange(rounds, range, day) {
  let chosen = rounds;
  if (range === 'day') chosen = rounds.filter((round) => round.day === day);
  else if (Object.hasOwn(LAST_ROUNDS, range)) chosen = rounds.slice(-LAST_ROUNDS[range]);
  return chosen.map((round) => round.number);
}

// A spreadsheet's CSV of the counts: a header row of `headers` (number, count, expected), then a
// row per number; fields as the journal export writes them (the same formula guard), UTF-8 with
// a byte-order mark, lines ended by CR LF.
function countsCsv(statistics, headers) {
  const rows = [headers.map(csvField).join(',')];
  statistics.counts.forEach((count, number) => {
    rows.push([number, count, statistics.expected].map(csvField).join(','));
  });
  return `\uFEFF${rows.join('\r\n')}\r\n`;
}

export { RANGES, roundEntries, journalRounds, numbersInRange, countsCsv };
