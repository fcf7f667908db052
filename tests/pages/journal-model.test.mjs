import test from 'node:test';
import assert from 'node:assert/strict';
import './site-files.mjs';
import { createHash } from 'node:crypto';
import {
  parseJournal, journalLines, lineHash, lineHashes, linkedLine, chainState, clockSetBack, removals, dayTotals,
  concernsNumber, toCsv, exportEntries, daysBetween, dayOfFile, CSV_COLUMNS,
} from '../../site/js/journal-model.mjs';
import { RED_NUMBERS } from '../../site/js/wheel.mjs';

const round = (seq, number, token, timestamp) =>
  ({ seq, time: '2024-05-01T10:00:00.000+03:30', screen: 1, change: 'round', number, token, timestamp });

test('a day file reads line by line; cut, foreign and byte for byte repeated lines are skipped', () => {
  const first = JSON.stringify(round(1, 5, '10', 100));
  const text = [
    first,
    '',
    '[1,2]',
    first, // written twice after a failed flush
    JSON.stringify(round(2, 0, '20', 101)),
    // Another entry under a number already given (a start at the end of the one before it).
    JSON.stringify(round(2, 7, '30', 102)),
    `${first} `,
    '{"seq":3,"time":"2024-05-01T1',
  ].join('\n');
  assert.deepEqual(parseJournal(text).map((e) => [e.seq, e.number]), [[1, 5], [2, 0], [2, 7], [1, 5]]);
  assert.deepEqual(parseJournal(null), []);
});

test('totals count rounds by colour, deletions and clears; removed rounds are marked', () => {
  const entries = [
    round(1, 5, '10', 100), // red, later deleted
    round(2, 0, '20', 101), // zero, later cleared
    round(3, 2, '30', 102), // black, later cleared
    { seq: 4, change: 'delete', timestamp: 100, removed: [{ number: 5, token: '10', timestamp: 100 }] },
    { seq: 5, change: 'clear', removed: [{ number: 2, token: '30', timestamp: 102 }, { number: 0, token: '20', timestamp: 101 }] },
    round(6, 5, '10', 100), // the same round again after its deletion: not marked
    { seq: 7, change: 'level', level: 1 },
    round(8, 40, 'x', 103), // not a wheel number: a round of no colour
  ];
  assert.deepEqual(dayTotals(entries, RED_NUMBERS), { rounds: 5, red: 2, black: 1, zero: 1, deletions: 1, clears: 1 });
  assert.deepEqual([...removals(entries)].map(([entry, how]) => [entry.seq, how]).reverse(),
    [[1, 'delete'], [2, 'clear'], [3, 'clear']]);
  // Marks belong to entries, not to sequence numbers another entry may carry too.
  const reused = [round(9, 5, '10', 100), round(9, 6, '10', 101),
    { seq: 10, change: 'delete', removed: [{ number: 6, token: '10', timestamp: 101 }] }];
  assert.deepEqual([...removals(reused)], [[reused[1], 'delete']]);
  assert.deepEqual(entries.filter((e) => concernsNumber(e, 5)).map((e) => e.seq), [1, 4, 6]);
  assert.deepEqual(entries.filter((e) => concernsNumber(e, 0)).map((e) => e.seq), [2, 5]);
});

test('a change written ahead and never saved is marked, counts for nothing and removes nothing', () => {
  const entries = [
    round(1, 5, '10', 100),
    round(2, 7, '10', 101), // its table file was never put in place
    { seq: 3, change: 'not_saved', entry: 2, reason: 'cannot rename' },
    { seq: 4, change: 'delete', removed: [{ number: 5, token: '10', timestamp: 100 }] },
    { seq: 5, change: 'not_saved', entry: 4, reason: 'cannot rename' }, // so round 1 stands
  ];
  assert.deepEqual(dayTotals(entries, RED_NUMBERS), { rounds: 1, red: 1, black: 0, zero: 0, deletions: 0, clears: 0 });
  assert.deepEqual([...removals(entries)].map(([entry, how]) => [entry.seq, how]).reverse(),
    [[2, 'not_saved'], [4, 'not_saved']]);
});

test('CSV: BOM, header, one CR LF row per entry, commas, quotes and Persian intact', () => {
  const entries = [
    round(1, 17, '1,500 ﷼', 100),
    { seq: 2, time: 't', screen: null, change: 'message', message: 'پیام "سلام"\nline 2' },
    { seq: 3, time: 't', screen: 2, change: 'clear', removed: [{ number: 17, token: '1,500 ﷼', timestamp: 100 }] },
  ];
  const csv = toCsv(entries);
  assert.ok(csv.startsWith('\uFEFFseq,time,screen,change,number,'));
  const lines = csv.slice(1).split('\r\n');
  assert.equal(lines[0], CSV_COLUMNS.join(','));
  assert.equal(lines[1], '1,2024-05-01T10:00:00.000+03:30,1,round,17,"1,500 ﷼",100,,,,,,,,,,');
  assert.equal(lines[2], '2,t,,message,,,,,"پیام ""سلام""\nline 2",,,,,,,,');
  assert.equal(lines[3], '3,t,2,clear,,,,,,,,,"[{""number"":17,""token"":""1,500 ﷼"",""timestamp"":100}]",,,,');
  assert.equal(lines[4], '');
});

test('CSV: a text a spreadsheet would run as a formula gets a leading apostrophe; numbers do not', () => {
  const cases = [
    ['=HYPERLINK("http://x","y")', `"'=HYPERLINK(""http://x"",""y"")"`],
    ['@SUM(1)', "'@SUM(1)"],
    ['-2+3', "'-2+3"],
    ['+1', "'+1"],
    ['\tTab', "'\tTab"],
    ['\rCR', `"'\rCR"`],
    ['＝１+１', "'＝１+１"],
    ['＋1', "'＋1"],
    ['－1', "'－1"],
    ['＠SUM(1)', "'＠SUM(1)"],
    ["'kept", "''kept"],
    ['a=b', 'a=b'],
    [' =x', '" =x"'],
    ['', ''],
  ];
  for (const [name, cell] of cases) {
    const csv = toCsv([{ seq: 1, time: 't', screen: null, change: 'settings', name }]);
    assert.equal(csv.slice(1).split('\r\n')[1], `1,t,,settings,,,,,,${cell},,,,,,,`, JSON.stringify(name));
  }
  const numbers = toCsv([{ seq: 2, time: 't', screen: -1, change: 'round', number: -5, token: '-5', timestamp: 100 }]);
  assert.equal(numbers.slice(1).split('\r\n')[1], "2,t,-1,round,-5,'-5,100,,,,,,,,,,");
  const message = toCsv([{ seq: 3, time: 't', screen: null, change: 'message', message: -7 }]);
  assert.equal(message.slice(1).split('\r\n')[1], '3,t,,message,,,,,-7,,,,,,,,');
});

test('CSV: a cell that a spreadsheet splitting on ";" starts inside a field gets the apostrophe too', () => {
  const cases = [
    ['ok;=HYPERLINK("http://x");', `"ok;'=HYPERLINK(""http://x"");"`],
    ['1;@SUM(1)', "1;'@SUM(1)"],
    ['a;-1;+1;\t;＝1', "a;'-1;'+1;'\t;'＝1"],
    ['a;"=1"', `"a;'""=1"""`],
    ["a;'b", "a;''b"],
    ['line\n=1\r+2', `"line\n'=1\r'+2"`],
    ['a; =1;b;7', 'a; =1;b;7'],
  ];
  for (const [message, cell] of cases) {
    const csv = toCsv([{ seq: 1, time: 't', screen: null, change: 'message', message }]);
    assert.equal(csv.slice(1).split('\r\n').slice(1, -1).join('\r\n'), `1,t,,message,,,,,${cell},,,,,,,,`,
      JSON.stringify(message));
  }
  // A text inside a value written as JSON: the removed rounds of a deletion.
  const removed = toCsv([{ seq: 2, time: 't', screen: 0, change: 'delete', removed: [{ number: 1, token: '1;@SUM(1)', timestamp: 5 }] }]);
  assert.equal(removed.slice(1).split('\r\n')[1],
    `2,t,0,delete,,,,,,,,,"[{""number"":1,""token"":""1;'@SUM(1)"",""timestamp"":5}]",,,,`);
});

// The fields of a CSV text split on `,` (quotes as RFC 4180 has them), row by row.
function parseCsv(text) {
  const rows = [[]];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        field += '"';
        i += 1;
      } else if (c === '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === ',') {
      rows.at(-1).push(field);
      field = '';
    } else if (c === '\r' && text[i + 1] === '\n') {
      rows.at(-1).push(field);
      field = '';
      rows.push([]);
      i += 1;
    } else {
      field += c;
    }
  }
  return rows.slice(0, -1);
}

// A field's text without the apostrophes the export put in.
const withoutApostrophes = (field) =>
  field.replace(/^'(?=[=+\-@\t\r＝＋－＠'])/, '').replace(/([;\r\n])'(?=[=+\-@\t\r＝＋－＠'"])/g, '$1');

test('CSV: every field split on "," reads back whole once the apostrophes are taken off', () => {
  const texts = [
    'ok;=HYPERLINK("http://x");', '1;@SUM(1)', '=1', "'=1", "''", "a;'=b", ";'", "'", 'a;"b";',
    '1,500 ﷼', 'پیام "سلام"\nline 2\r\n-3', ' x ', ';;==', '\r', '＝',
  ];
  const entries = texts.map((message, index) => ({ seq: index + 1, time: 't', screen: null, change: 'message', message }));
  const rows = parseCsv(toCsv(entries).slice(1));
  assert.deepEqual(rows[0], CSV_COLUMNS);
  assert.deepEqual(rows.slice(1).map((row) => row.length), texts.map(() => CSV_COLUMNS.length));
  assert.deepEqual(rows.slice(1).map((row) => withoutApostrophes(row[CSV_COLUMNS.indexOf('message')])), texts);
});

test('an export takes every day in order and fails whole when one day cannot be read', async () => {
  const files = {
    '2024-05-01': `${JSON.stringify(round(1, 17, '5', 100))}\n`,
    '2024-05-02': `${JSON.stringify(round(2, 3, '5', 200))}\n`,
  };
  const readDay = async (day) => files[day] ?? null;
  const { entries } = await exportEntries(['2024-05-01', '2024-05-02'], readDay);
  assert.deepEqual(entries.map((entry) => entry.seq), [1, 2]);
  await assert.rejects(exportEntries(['2024-05-01', '2024-05-03', '2024-05-02'], readDay), /2024-05-03/);
});

test('an export across a clock set back over midnight keeps the order of writing', async () => {
  // Written 00:05 on the 2nd, then at 23:55 on the 1st after the clock went back, then 00:10.
  const files = {
    '2024-05-01': [round(1, 4, '5', 90), round(3, 7, '5', 95)].map((e) => JSON.stringify(e)).join('\n'),
    '2024-05-02': [round(2, 5, '5', 100), round(4, 9, '5', 110)].map((e) => JSON.stringify(e)).join('\n'),
  };
  const { entries } = await exportEntries(['2024-05-01', '2024-05-02'], async (day) => files[day]);
  assert.deepEqual(entries.map((entry) => entry.seq), [1, 2, 3, 4]);
});

test('only the day files of the journal name a day', () => {
  const cases = [
    ['journal/2024-05-01.jsonl', '2024-05-01'],
    ['journal/2024-05-01.jsonl.tmp', null],
    ['journal-pending.jsonl', null],
    ['velmoran.json', null],
    ['journal/notes.jsonl', null],
    ['x/journal/2024-05-01.jsonl', null],
  ];
  for (const [path, day] of cases) assert.equal(dayOfFile(path), day, path);
});

test('a range of days is taken in either order, oldest first', () => {
  const days = ['2024-05-03', '2024-05-01', '2024-04-30', '2024-05-02'];
  assert.deepEqual(daysBetween(days, '2024-05-03', '2024-05-01'), ['2024-05-01', '2024-05-02', '2024-05-03']);
  assert.deepEqual(daysBetween(days, '2024-04-30', '2024-04-30'), ['2024-04-30']);
});

// The hash chain, built here with Node's own SHA-256 as the program writes it: every entry after
// the first ever carries `prev`, the hash of the line before it, that of a day's first entry the
// hash of the last line of the day before.
const sha = (line) => createHash('sha256').update(line, 'utf8').digest('hex');

function chained(entries, before = null) {
  const lines = [];
  for (const entry of entries) {
    const prev = lines.length ? sha(lines.at(-1)) : before === null ? undefined : sha(before);
    lines.push(JSON.stringify(prev === undefined ? entry : { ...entry, prev }));
  }
  return lines;
}

const file = (lines) => `${lines.join('\n')}\n`;
const edited = (line) => line.replace('"token":"', '"token":"9');

// How the chain of `day` stands among day files `files` (day -> lines): [state, seq where broken].
async function checkDay(files, day) {
  const records = journalLines(files[day] ? file(files[day]) : '');
  const earlier = Object.keys(files).filter((other) => other < day).sort().reverse();
  const readDay = async (other) => (files[other] ? file(files[other]) : null);
  const link = records.length ? await linkedLine(records[0].entry, earlier, readDay) : null;
  const chain = chainState(records, await lineHashes(records.map((record) => record.line)), link);
  return [chain.state, chain.state === 'broken' ? records[chain.at].entry.seq : null];
}

test('the chain shows the first entry that does not follow the one before it', async () => {
  const d1 = chained([round(1, 5, 'پنج', 100), round(2, 7, '20', 101), round(3, 9, '30', 102)]);
  const d2 = chained([round(4, 1, '10', 200), round(5, 2, '20', 201), round(6, 3, '30', 202)], d1[2]);
  const old = [round(1, 5, '10', 50), round(2, 6, '10', 51)].map((e) => JSON.stringify(e));
  const after = chained([round(3, 7, '10', 52), round(4, 8, '10', 53)], old[1]);
  const cases = [
    ['intact, the first entry ever without prev', { a: d1 }, 'a', ['intact', null]],
    ['intact across a day boundary', { a: d1, b: d2 }, 'b', ['intact', null]],
    ['an edited line breaks the next', { a: d1, b: [d2[0], edited(d2[1]), d2[2]] }, 'b', ['broken', 6]],
    ['an edited last line shows only in the seal', { a: d1, b: [d2[0], d2[1], edited(d2[2])] }, 'b', ['intact', null]],
    ['a removed line', { a: d1, b: [d2[0], d2[2]] }, 'b', ['broken', 6]],
    ['a removed first line', { a: d1, b: [d2[1], d2[2]] }, 'b', ['broken', 5]],
    ['an inserted line without prev', { a: d1, b: [d2[0], JSON.stringify(round(9, 0, '1', 1)), d2[1], d2[2]] }, 'b', ['broken', 9]],
    ['an inserted line chained to the one before', { a: d1, b: [d2[0], ...chained([round(9, 0, '1', 1)], d2[0]), d2[1], d2[2]] }, 'b', ['broken', 5]],
    ['prev taken off a line', { a: d1, b: [d2[0], JSON.stringify(round(5, 2, '20', 201)), d2[2]] }, 'b', ['broken', 5]],
    ['the day before edited at its end', { a: [d1[0], d1[1], edited(d1[2])], b: d2 }, 'b', ['broken', 4]],
    ['the day before cut short', { a: [d1[0], d1[1]], b: d2 }, 'b', ['broken', 4]],
    ['the day before removed', { b: d2 }, 'b', ['broken', 4]],
    ['a first entry ever that has prev', { a: chained([round(1, 5, '10', 100)], 'x') }, 'a', ['broken', 1]],
    ['a line written twice after a failed flush', { a: d1, b: [d2[0], d2[1], d2[1], d2[2]] }, 'b', ['intact', null]],
    ['a cut line', { a: d1, b: [d2[0], d2[1].slice(0, 20), d2[1], d2[2]] }, 'b', ['intact', null]],
    ['no chain: written before it', { a: old }, 'a', ['none', null]],
    ['no chain after a day without it', { a: old, b: old.map((line) => line.replace('"seq":', '"seq":1')) }, 'b', ['none', null]],
    ['a day without prev after a chained one', { a: d1, b: d2.map((line) => line.replace(/,"prev":"\w+"/, '')) }, 'b', ['broken', 4]],
    ['mixed: the chain begins within the day', { a: [...old, ...after] }, 'a', ['intact', null]],
    ['mixed: the line before the chain edited', { a: [old[0], edited(old[1]), ...after] }, 'a', ['broken', 3]],
    ['mixed: older lines before the chain are not covered', { a: [edited(old[0]), old[1], ...after] }, 'a', ['intact', null]],
    ['mixed: the chain begins at a day boundary', { a: old, b: chained([round(3, 7, '10', 52)], old[1]) }, 'b', ['intact', null]],
  ];
  for (const [name, files, day, expected] of cases) assert.deepEqual(await checkDay(files, day), expected, name);
});

test('a clock set back does not break the chain: later entries in an earlier day are passed over', async () => {
  // Day 3 begins after seq 2 of day 1; the clock then goes back: seq 4 joins day 1, seq 5 begins
  // day 2, its first entry following day 1's last line at that time.
  const day1 = chained([round(1, 5, '10', 100), round(2, 6, '10', 101)]);
  const day3 = chained([round(3, 7, '10', 102)], day1[1]);
  day1.push(...chained([round(4, 8, '10', 103)], day1[1]));
  const day2 = chained([round(5, 9, '10', 104)], day1[2]);
  const files = { '2024-05-01': day1, '2024-05-02': day2, '2024-05-03': day3 };
  for (const day of Object.keys(files)) assert.deepEqual(await checkDay(files, day), ['intact', null], day);
  // A first entry that follows no line of the day file it should: the days between are passed
  // over, and the one that holds earlier entries decides.
  files['2024-05-01'] = [day1[0], edited(day1[1]), day1[2]];
  assert.deepEqual(await checkDay(files, '2024-05-03'), ['broken', 3]);
});

test('a line hashes as its UTF-8 bytes, the same as any SHA-256', async () => {
  for (const line of ['', '{"token":"۱,۵۰۰ ﷼"}', '{"message":"日本語 😀"}', `${JSON.stringify(round(1, 5, '10', 100))} `]) {
    assert.equal(await lineHash(line), sha(line), line);
  }
});

test('the export carries each line\'s hash and ends with each day\'s seal, its last line\'s hash', async () => {
  const day1 = chained([round(1, 5, '10', 100), round(2, 6, '=1', 101)]);
  const day2 = chained([round(3, 7, '10', 102)], day1[1]);
  // A line written twice after a failed flush, and a cut one: neither an entry nor the seal.
  const files = { '2024-05-01': file([day1[0], day1[0], day1[1]]), '2024-05-02': `${file(day2)}{"seq":4,"ti` };
  const exported = await exportEntries(['2024-05-01', '2024-05-02'], async (day) => files[day]);
  assert.deepEqual(exported.seals, [{ day: '2024-05-01', hash: sha(day1[1]) }, { day: '2024-05-02', hash: sha(day2[0]) }]);
  const rows = parseCsv(toCsv(exported.entries, exported).slice(1));
  const column = (name) => rows.map((row) => row[CSV_COLUMNS.indexOf(name)]);
  assert.deepEqual(rows[0].slice(-2), ['prev', 'hash']);
  assert.deepEqual(column('hash').slice(1), [...day1, ...day2].map(sha).concat([sha(day1[1]), sha(day2[0])]));
  assert.deepEqual(column('prev').slice(1, 4), ['', sha(day1[0]), sha(day1[1])]);
  assert.deepEqual(rows.slice(-2).map((row) => [row[1], row[3]]), [['2024-05-01', 'seal'], ['2024-05-02', 'seal']]);
  assert.ok(rows.slice(-2).every((row) => row.filter((field) => field !== '').length === 3));
  assert.equal(column('token')[2], "'=1"); // the spreadsheet rule still holds
  // The day's chain check answers the same seal; an edit of the last line changes it.
  const records = journalLines(file(day2));
  assert.equal(chainState(records, await lineHashes(records.map((r) => r.line)), null).seal, sha(day2[0]));
  const changed = journalLines(file([edited(day2[0])]));
  assert.notEqual(chainState(changed, await lineHashes(changed.map((r) => r.line)), null).seal, sha(day2[0]));
});

test('an entry whose time is earlier than the entry before it is marked: the clock was set back', () => {
  const at = (seq, time) => ({ line: '', entry: { seq, time, change: 'level', level: 1 } });
  const cases = [
    ['a second back', ['2024-05-01T10:00:00.000+03:30', '2024-05-01T09:59:59.000+03:30'], null, [2]],
    ['same time, later', ['2024-05-01T10:00:00.000+03:30', '2024-05-01T10:00:00.000+03:30', '2024-05-01T10:00:01.000+03:30'], null, []],
    // Summer time ends: the wall clock goes back, the moment does not.
    ['an offset change', ['2024-10-27T02:50:00.000+02:00', '2024-10-27T02:10:00.000+01:00'], null, []],
    ['the first entry after the line it follows', ['2024-05-02T00:01:00.000+00:00'], '2024-05-02T00:05:00.000+00:00', [1]],
    ['a time that is no moment is not compared', ['2024-05-01T10:00:00Z', 'soon', '2024-05-01T09:00:00Z'], null, []],
  ];
  for (const [name, times, linkTime, expected] of cases) {
    const records = times.map((time, index) => at(index + 1, time));
    const link = linkTime === null ? null : at(0, linkTime);
    assert.deepEqual([...clockSetBack(records, link)].map((entry) => entry.seq), expected, name);
  }
});
