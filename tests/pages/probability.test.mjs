import test from 'node:test';
import assert from 'node:assert/strict';
import { lnGamma, chiSquareUpperTail, binomialTwoSided, longestRun } from '../../site/js/probability.mjs';

// Reference values from mpmath at 40 digits (gammainc, loggamma, exact binomial sums) and, for
// the longest runs, from enumerating every sequence's distribution with exact fractions.

function assertClose(actual, expected, relative, what) {
  assert.ok(Math.abs(actual - expected) <= relative * Math.abs(expected), `${what}: ${actual} vs ${expected}`);
}

test('ln Γ against reference values, small and large arguments', () => {
  for (const [x, expected] of [
    [0.001, 6.90717888538385], [0.5, 0.5723649429247], [3.7, 1.42807232666539],
    [10, 12.8018274800815], [100001, 1051299.22189912],
  ]) assertClose(lnGamma(x), expected, 1e-13, `lnGamma(${x})`);
});

test('chi-square upper tail with 36 degrees of freedom, by series and by continued fraction', () => {
  // The published critical values 50.998 (0.05), 58.619 (0.01) and 23.269 (0.95) among them.
  for (const [statistic, expected] of [
    [10, 0.99999458366173], [23.269, 0.949993618102267], [30, 0.748858752075369],
    [36, 0.468647669555336], [50.998, 0.0500044423996732], [58.619, 0.0100004892279588],
    [67, 0.00129271249449599], [200, 1.25708441058398e-24],
  ]) assertClose(chiSquareUpperTail(statistic, 36), expected, 1e-10, `χ² ${statistic}`);
  assert.equal(chiSquareUpperTail(0, 36), 1);
});

test('exact two-sided binomial test: both tails, ties, extremes', () => {
  for (const [k, n, p, expected] of [
    [30, 100, 17 / 37, 0.00126907781862384],
    [60, 100, 17 / 37, 0.00645461474792058],
    [48, 100, 17 / 37, 0.689366248983142],
    [56, 100, 17 / 37, 0.0451568628929947],
    [3, 100, 7 / 37, 4.25228675491451e-06],
    [33, 100, 7 / 37, 0.000777558921937346],
    [100, 1000, 8 / 37, 4.20716746287546e-22],
    [260, 1000, 12 / 37, 1.09224131845754e-05],
    [520, 1000, 19 / 37, 0.704253916838682],
    [0, 10, 0.5, 0.001953125],
  ]) assertClose(binomialTwoSided(k, n, p), expected, 1e-9, `${k} of ${n} at ${p}`);
  assert.equal(binomialTwoSided(5, 10, 0.5), 1);
  assert.equal(binomialTwoSided(0, 0, 0.5), 1);
});

test('the longest run of a fair wheel: its mean and tail', () => {
  // kinds, p: colour (red, black; zero ends a run), a dozen, a fair coin, one number.
  for (const [rounds, kinds, p, expected, atLeast3] of [
    [12, 2, 18 / 37, 3.7958871343086, 0.860376452848903],
    [9, 3, 12 / 37, 2.60803687145797, 0.461011429000872],
    [10, 2, 0.5, 3.662109375, 0.826171875],
  ]) {
    const run = longestRun(rounds, kinds, p);
    assertClose(run.expected, expected, 1e-9, `${rounds} rounds, ${kinds} kinds`);
    assertClose(run.atLeast(3), atLeast3, 1e-9, `${rounds} rounds, ${kinds} kinds, at least 3`);
  }
  // 1,000 rounds against a plain recursion over every run length (Python, floats).
  for (const [kinds, p, expected] of [[2, 18 / 37, 9.92504126383303], [3, 12 / 37, 6.77494019350545], [37, 1 / 37, 2.52814196995677]]) {
    assertClose(longestRun(1000, kinds, p).expected, expected, 1e-9, `1000 rounds, ${kinds} kinds`);
  }
  // 100,000 rounds against the same recursion run over every round, without ending early.
  for (const [kinds, p, expected] of [[2, 18 / 37, 16.3161498916766], [3, 12 / 37, 10.864799033063], [37, 1 / 37, 3.90555928985052]]) {
    assertClose(longestRun(100000, kinds, p).expected, expected, 1e-10, `100,000 rounds, ${kinds} kinds`);
  }
  assert.equal(longestRun(0, 2, 18 / 37).expected, 0);
});
