import test from 'node:test';
import assert from 'node:assert/strict';
import './site-files.mjs';
import { computeStats, percent } from '../../site/js/stats.mjs';

const rounds = (...numbers) => numbers.map((number, i) => ({ number, token: '0', timestamp: 1000 - i }));

test('groupings count each number once and leave zero out of the even-money pairs', () => {
  // newest first: 0, 1 (red, odd, low, dozen 1, column 1), 2 (black, even, low, dozen 1, column 2),
  // 36 (red, even, high, dozen 3, column 3), 13 (black, odd, low, dozen 2, column 1)
  const s = computeStats(rounds(0, 1, 2, 36, 13));
  assert.equal(s.total, 5);
  assert.deepEqual([s.red, s.black, s.zero], [2, 2, 1]);
  assert.deepEqual([s.odd, s.even], [2, 2]);
  assert.deepEqual([s.low, s.high], [3, 1]);
  assert.deepEqual(s.dozens, [2, 1, 1]);
  assert.deepEqual(s.columns, [2, 1, 1]);
});

test('records the wheel cannot show are not counted', () => {
  const history = [...rounds(5), { number: 37 }, { number: -1 }, { number: '5' }, { number: 2.5 }, null, 'x', {}];
  const s = computeStats(history);
  assert.equal(s.total, 1);
  assert.equal(s.counts[5], 1);
});

test('hot numbers: most frequent first, ties to the most recent', () => {
  const s = computeStats(rounds(7, 3, 7, 3, 9, 9, 22), undefined, 3);
  // 7, 3 and 9 appear twice; 7 was seen most recently, then 3, then 9.
  assert.deepEqual(s.hot.map((h) => [h.number, h.count]), [[7, 2], [3, 2], [9, 2]]);
});

test('cold numbers: never seen first in ascending order, then the longest unseen', () => {
  const all = Array.from({ length: 37 }, (_, n) => n);
  // every number once, newest first 36..0, so 0 is the longest unseen; 36 twice.
  const s = computeStats(rounds(36, ...all.slice().reverse()), undefined, 3);
  assert.deepEqual(s.cold.map((c) => c.number), [0, 1, 2]);
  const partial = computeStats(rounds(5, 0), undefined, 3);
  assert.deepEqual(partial.cold.map((c) => c.number), [1, 2, 3]);
});

test('an empty or malformed history gives zeros and no hot or cold numbers', () => {
  for (const history of [[], undefined, null, 'text', { number: 1 }]) {
    const s = computeStats(history);
    assert.equal(s.total, 0);
    assert.deepEqual([s.hot, s.cold], [[], []]);
  }
});

test('percent rounds to whole numbers and is 0 of nothing', () => {
  assert.deepEqual([percent(1, 3), percent(2, 3), percent(0, 0), percent(5, 5)], [33, 67, 0, 100]);
});
