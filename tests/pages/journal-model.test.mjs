import test from 'node:test';
import assert from 'node:assert/strict';
import './site-files.mjs';
import { parseJournal, removals, dayTotals, concernsNumber, toCsv, exportEntries, daysBetween, dayOfFile, CSV_COLUMNS }
  from '../../site/js/journal-model.mjs';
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
  assert.equal(lines[1], '1,2024-05-01T10:00:00.000+03:30,1,round,17,"1,500 ﷼",100,,,,,,');
  assert.equal(lines[2], '2,t,,message,,,,,"پیام ""سلام""\nline 2",,,,');
  assert.equal(lines[3], '3,t,2,clear,,,,,,,,,"[{""number"":17,""token"":""1,500 ﷼"",""timestamp"":100}]"');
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
    assert.equal(csv.slice(1).split('\r\n')[1], `1,t,,settings,,,,,,${cell},,,`, JSON.stringify(name));
  }
  const numbers = toCsv([{ seq: 2, time: 't', screen: -1, change: 'round', number: -5, token: '-5', timestamp: 100 }]);
  assert.equal(numbers.slice(1).split('\r\n')[1], "2,t,-1,round,-5,'-5,100,,,,,,");
  const message = toCsv([{ seq: 3, time: 't', screen: null, change: 'message', message: -7 }]);
  assert.equal(message.slice(1).split('\r\n')[1], '3,t,,message,,,,,-7,,,,');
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
    assert.equal(csv.slice(1).split('\r\n').slice(1, -1).join('\r\n'), `1,t,,message,,,,,${cell},,,,`,
      JSON.stringify(message));
  }
  // A text inside a value written as JSON: the removed rounds of a deletion.
  const removed = toCsv([{ seq: 2, time: 't', screen: 0, change: 'delete', removed: [{ number: 1, token: '1;@SUM(1)', timestamp: 5 }] }]);
  assert.equal(removed.slice(1).split('\r\n')[1],
    `2,t,0,delete,,,,,,,,,"[{""number"":1,""token"":""1;'@SUM(1)"",""timestamp"":5}]"`);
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
  const entries = await exportEntries(['2024-05-01', '2024-05-02'], readDay);
  assert.deepEqual(entries.map((entry) => entry.seq), [1, 2]);
  await assert.rejects(exportEntries(['2024-05-01', '2024-05-03', '2024-05-02'], readDay), /2024-05-03/);
});

test('an export across a clock set back over midnight keeps the order of writing', async () => {
  // Written 00:05 on the 2nd, then at 23:55 on the 1st after the clock went back, then 00:10.
  const files = {
    '2024-05-01': [round(1, 4, '5', 90), round(3, 7, '5', 95)].map((e) => JSON.stringify(e)).join('\n'),
    '2024-05-02': [round(2, 5, '5', 100), round(4, 9, '5', 110)].map((e) => JSON.stringify(e)).join('\n'),
  };
  const entries = await exportEntries(['2024-05-01', '2024-05-02'], async (day) => files[day]);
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
