// Probabilities the wheel statistics need: the chi-square upper tail (through the regularised
// incomplete gamma function), the exact two-sided binomial test and the distribution of the
// longest run in a sequence of independent rounds.

const EPSILON = 1e-15;
const TINY = 1e-300;
const MAX_TERMS = 10000;

// ln Γ(x) for x > 0, by the Lanczos approximation (g = 7, nine coefficients; about 15 digits).
const LANCZOS = [
  0.99999999999980993, 676.5203681218851, -1259.1392167224028, 771.32342877765313,
  -176.61502916214059, 12.507343278686905, -0.13857109526572012, 9.9843695780195716e-6,
  1.5056327351493116e-7,
];
function lnGamma(x) {
  if (x < 0.5) return Math.log(Math.PI / Math.abs(Math.sin(Math.PI * x))) - lnGamma(1 - x);
  const z = x - 1;
  let sum = LANCZOS[0];
  for (let i = 1; i < LANCZOS.length; i += 1) sum += LANCZOS[i] / (z + i);
  const t = z + 7.5;
  return 0.5 * Math.log(2 * Math.PI) + (z + 0.5) * Math.log(t) - t + Math.log(sum);
}

// P(a, x) by its power series; converges fast for x < a + 1.
function gammaSeries(a, x) {
  let term = 1 / a;
  let sum = term;
  for (let n = 1; n < MAX_TERMS; n += 1) {
    term *= x / (a + n);
    sum += term;
    if (Math.abs(term) < Math.abs(sum) * EPSILON) break;
  }
  return sum * Math.exp(-x + a * Math.log(x) - lnGamma(a));
}

// Q(a, x) by its continued fraction (modified Lentz); converges fast for x >= a + 1.
function gammaContinuedFraction(a, x) {
  let b = x + 1 - a;
  let c = 1 / TINY;
  let d = 1 / b;
  let h = d;
  for (let i = 1; i < MAX_TERMS; i += 1) {
    const an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (Math.abs(d) < TINY) d = TINY;
    c = b + an / c;
    if (Math.abs(c) < TINY) c = TINY;
    d = 1 / d;
    const step = d * c;
    h *= step;
    if (Math.abs(step - 1) < EPSILON) break;
  }
  return Math.exp(-x + a * Math.log(x) - lnGamma(a)) * h;
}

// The regularised upper incomplete gamma function Q(a, x) = Γ(a, x) / Γ(a), a > 0, x >= 0.
function gammaQ(a, x) {
  if (x <= 0) return 1;
  return x < a + 1 ? 1 - gammaSeries(a, x) : gammaContinuedFraction(a, x);
}

// P(X >= statistic) for X chi-square distributed with `degrees` degrees of freedom.
function chiSquareUpperTail(statistic, degrees) {
  return gammaQ(degrees / 2, statistic / 2);
}

function lnBinomialPmf(k, n, p) {
  return lnGamma(n + 1) - lnGamma(k + 1) - lnGamma(n - k + 1) + k * Math.log(p) + (n - k) * Math.log1p(-p);
}

// Sum of pmf(i) over i from `start` away from the mode (step -1 or +1) while terms count, as
// exp(ln pmf(start)) times the sum of the ratios, so that no term underflows on the way.
function tailFrom(start, step, n, p, lnStart) {
  const odds = p / (1 - p);
  let term = 1;
  let sum = 0;
  for (let i = start; i >= 0 && i <= n; i += step) {
    sum += term;
    // pmf(i + 1) / pmf(i) = (n - i) / (i + 1) · p / (1 - p)
    term *= step > 0 ? ((n - i) / (i + 1)) * odds : (i / (n - i + 1)) / odds;
    if (term < sum * 1e-17) break;
  }
  return Math.exp(lnStart + Math.log(sum));
}

// The exact two-sided binomial test of `k` successes in `n` trials of success probability p:
// the probability of every outcome no more likely than k (the "minimum likelihood" rule of R's
// binom.test and SciPy's binomtest, with the same relative tolerance of 1e-7 for ties).
function binomialTwoSided(k, n, p) {
  if (n === 0) return 1;
  const mode = Math.min(n, Math.floor((n + 1) * p));
  if (k === mode) return 1;
  const lnK = lnBinomialPmf(k, n, p);
  const limit = lnK + 1e-7;
  // The first outcome on the mode's other side that is no more likely than k (pmf falls
  // monotonically away from the mode, so a binary search finds it).
  let low = k < mode ? mode + 1 : 0;
  let high = k < mode ? n + 1 : mode; // an index past the side: none qualifies
  if (k < mode) {
    while (low < high) {
      const middle = Math.floor((low + high) / 2);
      if (lnBinomialPmf(middle, n, p) <= limit) high = middle;
      else low = middle + 1;
    }
  } else {
    high = mode - 1;
    low = -1;
    while (low < high) {
      const middle = Math.ceil((low + high) / 2);
      if (lnBinomialPmf(middle, n, p) <= limit) low = middle;
      else high = middle - 1;
    }
  }
  const other = k < mode ? low : high;
  const step = k < mode ? -1 : 1;
  let total = tailFrom(k, step, n, p, lnK);
  if (other >= 0 && other <= n) total += tailFrom(other, -step, n, p, lnBinomialPmf(other, n, p));
  return Math.min(1, total);
}

// P(no run of one kind reaches `length` >= 2 rounds) for longestRun. The state is the length j
// (1 to length - 1) of the run in progress, or none after a round of no kind. A round moves every
// run one up (times p) and starts a run of 1, so the states are kept in a ring, by length, as
// multiples of a common scale: the move is a step of the ring's start and a scale by p, and a
// round costs one step instead of one per state. Once the mass left shrinks by the same factor
// from round to round (the recursion's largest eigenvalue has taken over), the remaining rounds
// are that factor's power.
function noRunReaches(rounds, kinds, p, none, length) {
  const ring = new Float64Array(length - 1); // run of j: ring[(start + j - 1) % ring.length] * scale
  let start = 0;
  let scale = 1;
  let inRun = 0; // the mass of the states with a run in progress
  let noRun = 1; // the mass of the state after a round of no kind (and before the first)
  let factor = 0;
  let steady = 0; // rounds in a row with the same factor
  for (let r = 0; r < rounds; r += 1) {
    start = (start + ring.length - 1) % ring.length; // the slot of the longest run, now freed
    const ended = ring[start] * scale; // one more round of their kind makes them reach length
    const started = (kinds - 1) * p * inRun + kinds * p * noRun;
    const grown = p * (inRun - ended);
    scale *= p;
    if (scale < 1e-200) {
      for (let i = 0; i < ring.length; i += 1) ring[i] *= scale;
      scale = 1;
    }
    ring[start] = started / scale;
    const before = inRun + noRun;
    noRun = none * (inRun + noRun);
    inRun = started + grown;
    const left = inRun + noRun;
    if (left < 1e-300) return 0; // every later round only makes it smaller
    const next = left / before;
    steady = Math.abs(next - factor) <= 1e-15 * next ? steady + 1 : 0;
    factor = next;
    if (steady >= length) return left * Math.exp((rounds - r - 1) * Math.log(factor));
  }
  return inRun + noRun;
}

// The longest run in `rounds` independent rounds, where each round falls into one of `kinds`
// equally likely kinds of probability `p` each, or (probability 1 - kinds·p) into none, which
// ends a run and starts none. Answers { expected, atLeast(length) }: the mean longest run, and
// P(longest run >= length). Computed exactly by a recursion over the rounds: the state is the
// length of the run in progress; one pass per run length.
function longestRun(rounds, kinds, p) {
  const none = Math.max(0, 1 - kinds * p);
  const cache = new Map();
  // P(no run reaches `length`), one pass over the rounds each.
  const below = (length) => {
    if (cache.has(length)) return cache.get(length);
    let answer = 0;
    if (length === 1) answer = none ** rounds;
    else if (length > 1) answer = noRunReaches(rounds, kinds, p, none, length);
    cache.set(length, answer);
    return answer;
  };
  const atLeast = (length) => 1 - below(length);
  let expected = 0;
  for (let length = 1; ; length += 1) {
    const tail = atLeast(length);
    expected += tail;
    if (tail < 1e-12 || length > rounds) break;
  }
  return { expected, atLeast };
}

export { lnGamma, gammaQ, chiSquareUpperTail, binomialTwoSided, longestRun };
