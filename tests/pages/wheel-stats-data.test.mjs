import test from 'node:test';
import assert from 'node:assert/strict';
import './site-files.mjs';
import { RANGES, roundEntries, journalRounds, numbersInRange, countsCsv } from '../../site/js/wheel-stats-data.mjs';
import { wheelStatistics } from '../../site/js/wheel-stats.mjs';

const entry = (seq, change, members) => JSON.stringify({ seq, time: '2026-12-16T23:59:00.000+03:30', screen: 1, change, ...members });
const round = (seq, number, timestamp) => entry(seq, 'round', { number, token: '100', timestamp });
const record = (number, timestamp) => ({ number, token: '100', timestamp });

test('rounds of every day in the order written, without deleted or unsaved ones; unreadable days named', () => {
  const files = {
    '2026-12-15': null, // cannot be read
    '2026-12-16': [
      round(1, 7, 100), round(2, 8, 101), round(3, 9, 102),
      entry(4, 'clear', { removed: [record(7, 100), record(8, 101), record(9, 102)] }), // still played
      round(5, 40, 103), // not a wheel number
      round(9, 11, 107), // written after the next day's first entries (a clock set back)
      round(12, 21, 110),
      'cut {"seq":',
    ].join('\n'),
    '2026-12-17': [
      round(6, 36, 104), round(7, 0, 105),
      entry(8, 'delete', { timestamp: 104, removed: [record(36, 104)] }),
      round(10, 13, 108),
      entry(13, 'delete', { timestamp: 110, removed: [record(21, 110)] }), // a round of the day before
      round(14, 17, 111), // never saved: not played
      entry(15, 'not_saved', { entry: 14, reason: 'cannot rename' }),
      entry(16, 'delete', { timestamp: 108, removed: [record(13, 108)] }), // never saved: 13 stands
      entry(17, 'not_saved', { entry: 16, reason: 'cannot rename' }),
    ].join('\n'),
  };
  const entriesOf = (day) => (files[day] === null ? null : roundEntries(files[day], day));
  const { rounds, unreadableDays } = journalRounds(Object.keys(files), entriesOf);
  assert.deepEqual(unreadableDays, ['2026-12-15']);
  assert.deepEqual(rounds, [
    { number: 7, day: '2026-12-16' }, { number: 8, day: '2026-12-16' }, { number: 9, day: '2026-12-16' },
    { number: 0, day: '2026-12-17' }, { number: 11, day: '2026-12-16' }, { number: 13, day: '2026-12-17' },
  ]);
});

test('a range takes the last rounds, one day or all, oldest first', () => {
  const rounds = Array.from({ length: 1200 }, (_, i) => ({ number: i % 37, day: i < 700 ? 'a' : 'b' }));
  const sizes = Object.fromEntries(RANGES.map((range) => [range, numbersInRange(rounds, range, 'b').length]));
  assert.deepEqual(sizes, { last100: 100, last500: 500, last1000: 1000, day: 500, all: 1200 });
  assert.deepEqual(numbersInRange(rounds, 'last100', 'b').slice(0, 2), [1100 % 37, 1101 % 37]);
  assert.deepEqual(numbersInRange(rounds.slice(0, 3), 'last500', null), [0, 1, 2]);
});

test('the counts as CSV: the journal export\'s guard against formulas, a row per number', () => {
  const statistics = wheelStatistics([5, 5, 17]);
  const csv = countsCsv(statistics, ['Number', '=Count', 'Fair; -wheel']);
  assert.ok(csv.startsWith('\uFEFF'));
  const lines = csv.slice(1).split('\r\n');
  assert.equal(lines.at(-1), '');
  assert.equal(lines[0], "Number,'=Count,Fair; -wheel");
  assert.equal(lines.length, 1 + 37 + 1);
  assert.equal(lines[1 + 5], `5,2,${3 / 37}`);
  assert.equal(lines[1 + 17], `17,1,${3 / 37}`);
});
