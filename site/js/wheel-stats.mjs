// Is the wheel fair? Statistics of winning numbers (0-36, in the order recorded) against a fair
// single-zero wheel: the chi-square test of the counts, exact binomial tests of the wheel's
// sectors, and the longest streaks beside what a fair wheel gives for as many rounds.
import { WHEEL_ORDER, RED_NUMBERS } from './wheel.mjs';
import { chiSquareUpperTail, binomialTwoSided, longestRun } from './probability.mjs';

const POCKETS = 37;

// Below this p-value a test counts as unusual.
const UNUSUAL_P = 0.01;

// The chi-square test of the counts needs about five expected rounds per number to hold.
const MIN_ROUNDS_FOR_NUMBERS = 5 * POCKETS;

// How many numbers `hottest` lists, and how many of them the verdict names.
const HOTTEST_SIZE = 5;
const NAMED_NUMBERS = 3;

// The pockets from `from` to `to` along the wheel, both included.
function arc(from, to) {
  const start = WHEEL_ORDER.indexOf(from);
  const length = ((WHEEL_ORDER.indexOf(to) - start + POCKETS) % POCKETS) + 1;
  return Array.from({ length }, (_, i) => WHEEL_ORDER[(start + i) % POCKETS]);
}

// The wheel's sectors: the three classic bets that share it out (voisins du zéro 17 numbers,
// tiers du cylindre 12, orphelins 8), jeu zéro (7, within voisins), and its two halves: the 19
// pockets centred on zero and the 18 across from them.
const SECTORS = Object.freeze({
  voisins: Object.freeze(arc(22, 25)),
  tiers: Object.freeze(arc(27, 33)),
  orphelins: Object.freeze([...arc(17, 6), ...arc(1, 9)]),
  zero: Object.freeze(arc(12, 15)),
  zeroHalf: Object.freeze(arc(WHEEL_ORDER.at(-9), WHEEL_ORDER[9])),
  farHalf: Object.freeze(arc(WHEEL_ORDER[10], WHEEL_ORDER.at(-10))),
});

// Each streak's kinds of round: a run is rounds of one kind in a row; zero is of no colour,
// parity or dozen and ends such a run.
const STREAKS = Object.freeze({
  colour: { kinds: 2, kindOf: (n) => (n === 0 ? null : RED_NUMBERS.includes(n)) },
  parity: { kinds: 2, kindOf: (n) => (n === 0 ? null : n % 2) },
  dozen: { kinds: 3, kindOf: (n) => (n === 0 ? null : Math.ceil(n / 12)) },
  repeat: { kinds: POCKETS, kindOf: (n) => n },
});

// The fair wheel's longest runs depend only on the number of rounds and the streak's kinds.
const fairRuns = new Map();
function fairLongestRun(rounds, kinds) {
  const key = `${rounds}/${kinds}`;
  if (!fairRuns.has(key)) {
    if (fairRuns.size > 64) fairRuns.clear();
    fairRuns.set(key, longestRun(rounds, kinds, kinds === POCKETS ? 1 / POCKETS : (POCKETS - 1) / POCKETS / kinds));
  }
  return fairRuns.get(key);
}

function longestOf(numbers, kindOf) {
  let longest = 0;
  let run = 0;
  let last = null;
  for (const n of numbers) {
    const kind = kindOf(n);
    run = kind !== null && kind === last ? run + 1 : kind === null ? 0 : 1;
    last = kind;
    if (run > longest) longest = run;
  }
  return longest;
}

// { longest, expected, pValue }: the longest run seen, the mean longest run of a fair wheel in
// as many rounds, and the chance that a fair wheel's longest run is at least as long.
function streak(numbers, { kinds, kindOf }) {
  const longest = longestOf(numbers, kindOf);
  const fair = fairLongestRun(numbers.length, kinds);
  return { longest, expected: fair.expected, pValue: longest > 0 ? fair.atLeast(longest) : 1 };
}

function sectorTest(counts, members, rounds) {
  const observed = members.reduce((sum, n) => sum + counts[n], 0);
  const share = members.length / POCKETS;
  return { observed, expected: rounds * share, pValue: binomialTwoSided(observed, rounds, share) };
}

// Statistics of `numbers` (winning numbers 0-36, oldest first; anything else is left out):
// - rounds, counts (index = number), expected (rounds per number on a fair wheel);
// - chiSquare and pValue: the counts' chi-square statistic against a fair wheel and its upper
//   tail with 36 degrees of freedom;
// - sectors: for each of SECTORS { observed, expected, pValue } by the exact two-sided binomial
//   test;
// - streaks: the longest run of one colour, parity and dozen, and of one number (repeat), each
//   { longest, expected, pValue };
// - hottest: the numbers that add most to the chi-square, { number, count, contribution };
// - verdict: { unusual, numbers, sectors, numbersJudged }: unusual when the counts' test (judged
//   only from MIN_ROUNDS_FOR_NUMBERS rounds on) or a sector's is below UNUSUAL_P; numbers names
//   the hottest numbers then, sectors the sectors below it.
function wheelStatistics(numbers) {
  const wheelNumbers = numbers.filter((n) => Number.isInteger(n) && n >= 0 && n < POCKETS);
  const rounds = wheelNumbers.length;
  const counts = new Array(POCKETS).fill(0);
  for (const n of wheelNumbers) counts[n] += 1;
  const expected = rounds / POCKETS;
  const contributions = counts.map((count) => (rounds > 0 ? (count - expected) ** 2 / expected : 0));
  const chiSquare = contributions.reduce((sum, c) => sum + c, 0);
  const pValue = rounds > 0 ? chiSquareUpperTail(chiSquare, POCKETS - 1) : 1;
  const sectors = Object.fromEntries(
    Object.entries(SECTORS).map(([name, members]) => [name, sectorTest(counts, members, rounds)]));
  const streaks = Object.fromEntries(
    Object.entries(STREAKS).map(([name, kind]) => [name, streak(wheelNumbers, kind)]));
  const hottest = contributions
    .map((contribution, number) => ({ number, count: counts[number], contribution }))
    .filter((entry) => entry.contribution > 0)
    .sort((a, b) => b.contribution - a.contribution || a.number - b.number)
    .slice(0, HOTTEST_SIZE);
  const numbersJudged = rounds >= MIN_ROUNDS_FOR_NUMBERS;
  const numbersUnusual = numbersJudged && pValue < UNUSUAL_P;
  const unusualSectors = Object.keys(SECTORS).filter((name) => sectors[name].pValue < UNUSUAL_P);
  const verdict = {
    unusual: numbersUnusual || unusualSectors.length > 0,
    numbers: numbersUnusual ? hottest.slice(0, NAMED_NUMBERS).map((entry) => entry.number) : [],
    sectors: unusualSectors,
    numbersJudged,
  };
  return { rounds, counts, expected, chiSquare, pValue, sectors, streaks, hottest, verdict };
}

export { SECTORS, UNUSUAL_P, MIN_ROUNDS_FOR_NUMBERS, wheelStatistics };
