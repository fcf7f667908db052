import test from 'node:test';
import assert from 'node:assert/strict';
import './site-files.mjs';
import { wheelStatistics, SECTORS } from '../../site/js/wheel-stats.mjs';
import { WHEEL_ORDER } from '../../site/js/wheel.mjs';

// Reference values from mpmath at 40 digits (chi-square tail, exact binomial sums).

function assertClose(actual, expected, relative, what) {
  assert.ok(Math.abs(actual - expected) <= relative * Math.abs(expected), `${what}: ${actual} vs ${expected}`);
}

// A sequence with these counts (index = number), the numbers taken in turn so that no streak
// stands out.
function sequenceOf(counts) {
  const left = [...counts];
  const numbers = [];
  while (left.some((count) => count > 0)) {
    left.forEach((count, number) => {
      if (count > 0) {
        numbers.push(number);
        left[number] -= 1;
      }
    });
  }
  return numbers;
}

// Around the wheel, 20 ± 6 for the first `wider` pockets and 20 ± 5 for the rest, alternately
// above and below: the counts scatter while every sector keeps close to its share.
function alternating(wider) {
  const counts = new Array(37).fill(0);
  WHEEL_ORDER.forEach((number, index) => {
    const step = index < wider ? 6 : 5;
    counts[number] = 20 + (index % 2 === 0 ? step : -step);
  });
  return counts;
}

test('the sectors share out the wheel as the classic bets do', () => {
  const sorted = (list) => [...list].sort((a, b) => a - b);
  assert.deepEqual(Object.fromEntries(Object.entries(SECTORS).map(([name, members]) => [name, members.length])),
    { voisins: 17, tiers: 12, orphelins: 8, zero: 7, zeroHalf: 19, farHalf: 18 });
  const all = Array.from({ length: 37 }, (_, n) => n);
  assert.deepEqual(sorted([...SECTORS.voisins, ...SECTORS.tiers, ...SECTORS.orphelins]), all);
  assert.deepEqual(sorted([...SECTORS.zeroHalf, ...SECTORS.farHalf]), all);
  assert.deepEqual(sorted(SECTORS.orphelins), [1, 6, 9, 14, 17, 20, 31, 34]);
  assert.deepEqual(sorted(SECTORS.zero), [0, 3, 12, 15, 26, 32, 35]);
  assert.deepEqual(sorted(SECTORS.tiers), [5, 8, 10, 11, 13, 16, 23, 24, 27, 30, 33, 36]);
  assert.ok(SECTORS.voisins.includes(0) && SECTORS.zeroHalf.includes(0) && SECTORS.farHalf.includes(10));
});

test('counts against a fair wheel: chi-square, p-value and verdict around 0.05 and 0.01', () => {
  for (const [wider, chiSquare, pValue, unusual] of [
    [10, 51.3691275167785, 0.046530537068396, false],
    [23, 58.3780160857909, 0.0105642466576488, false],
    [24, 59.0174496644295, 0.00912879121655356, true],
  ]) {
    const statistics = wheelStatistics(sequenceOf(alternating(wider)));
    assertClose(statistics.chiSquare, chiSquare, 1e-12, `χ² with ${wider}`);
    assertClose(statistics.pValue, pValue, 1e-9, `p with ${wider}`);
    assert.equal(statistics.verdict.unusual, unusual, `verdict with ${wider}`);
    assert.deepEqual(statistics.verdict.sectors, []);
  }
  // Past 0.01: the numbers furthest from their share (here the low counts, 14 against 20.1, the
  // smallest numbers first among equals) are named.
  const statistics = wheelStatistics(sequenceOf(alternating(24)));
  assert.deepEqual(statistics.verdict.numbers, [1, 5, 16]);
  assert.deepEqual(statistics.hottest.map((entry) => entry.number).slice(0, 3), [1, 5, 16]);
  assert.equal(statistics.hottest[0].count, 14);
  assert.equal(statistics.rounds, 745);
  assertClose(statistics.expected, 745 / 37, 1e-15, 'expected');
});

test('sectors by the exact binomial test; few rounds judge the sectors only', () => {
  // 100 rounds: every number once, and each number of jeu zéro nine times more.
  const counts = new Array(37).fill(1);
  for (const n of SECTORS.zero) counts[n] += 9;
  const statistics = wheelStatistics(sequenceOf(counts));
  assert.deepEqual(statistics.counts, counts);
  assertClose(statistics.chiSquare, 170.1, 1e-12, 'χ²');
  assertClose(statistics.pValue, 2.58201633370653e-19, 1e-8, 'p');
  for (const [name, observed, pValue] of [
    ['voisins', 80, 4.91246760046592e-12], ['zero', 70, 1.45581253019701e-28],
    ['orphelins', 8, 0.000377627748460367], ['tiers', 12, 3.06006609166581e-06],
  ]) {
    assert.equal(statistics.sectors[name].observed, observed, name);
    assertClose(statistics.sectors[name].expected, (100 * SECTORS[name].length) / 37, 1e-12, name);
    assertClose(statistics.sectors[name].pValue, pValue, 1e-8, name);
  }
  // 100 rounds are too few to judge single numbers (about five a number are needed).
  assert.equal(statistics.verdict.numbersJudged, false);
  assert.equal(statistics.verdict.unusual, true);
  assert.deepEqual(statistics.verdict.numbers, []);
  assert.deepEqual(statistics.verdict.sectors, ['voisins', 'tiers', 'orphelins', 'zero', 'zeroHalf', 'farHalf']);
});

test('streaks: longest runs of a colour, parity, dozen and number beside a fair wheel', () => {
  // Zero ends a colour, parity and dozen run; 9 and 12 are both red, first dozen, not one parity.
  const numbers = [1, 3, 5, 7, 9, 0, 12, 12, 12, 2, 4, 6];
  const { streaks } = wheelStatistics(numbers);
  assert.deepEqual(Object.fromEntries(Object.entries(streaks).map(([name, s]) => [name, s.longest])),
    { colour: 5, parity: 6, dozen: 6, repeat: 3 });
  // 12 rounds: the colour's mean longest run by enumeration with exact fractions.
  assertClose(streaks.colour.expected, 3.7958871343086, 1e-9, 'colour mean');
});

test('no rounds, and numbers the wheel cannot show, are left out', () => {
  const empty = wheelStatistics([]);
  assert.equal(empty.rounds, 0);
  assert.equal(empty.pValue, 1);
  assert.equal(empty.verdict.unusual, false);
  assert.deepEqual(empty.hottest, []);
  assert.equal(empty.streaks.colour.longest, 0);
  const odd = wheelStatistics([37, -1, 2.5, '5', null, 5]);
  assert.equal(odd.rounds, 1);
  assert.equal(odd.counts[5], 1);
});
