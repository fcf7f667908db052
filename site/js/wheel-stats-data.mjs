// The rounds the wheel statistics are taken over: every round the journal recorded, in the order
// written, without the rounds deleted later (a cleared history keeps its rounds: they were
// played), the range chosen of them, and their counts as CSV.
import { parseJournal, removals, writingOrder, csvField } from './journal-model.mjs';
import { isWheelNumber } from './wheel.mjs';

// The ranges offered: the last so many rounds, the rounds of one day, or all of them.
const RANGES = Object.freeze(['last100', 'last500', 'last1000', 'day', 'all']);
const LAST_ROUNDS = Object.freeze({ last100: 100, last500: 500, last1000: 1000 });

// The journal's rounds over `days` (oldest first): { rounds: [{ number, day }] in the order
// written, unreadableDays }. `readDay(day)` answers the day file's text, or null when it cannot
// be read; such a day is named in unreadableDays and its rounds are missing. A delete is applied
// whichever day it was written on (it may come after midnight), so every day is read.
async function journalRounds(days, readDay) {
  const texts = await Promise.all(days.map((day) => readDay(day)));
  const entries = [];
  const unreadableDays = [];
  texts.forEach((text, index) => {
    if (text === null) {
      unreadableDays.push(days[index]);
      return;
    }
    for (const entry of parseJournal(text)) {
      if (entry.change === 'round' || entry.change === 'delete' || entry.change === 'clear') {
        entry.day = days[index];
        entries.push(entry);
      }
    }
  });
  entries.sort((a, b) => writingOrder(a) - writingOrder(b));
  const marks = removals(entries);
  const rounds = [];
  for (const entry of entries) {
    if (entry.change !== 'round' || marks.get(entry) === 'delete' || !isWheelNumber(entry.number)) continue;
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

export { RANGES, journalRounds, numbersInRange, countsCsv };
