// Statistics over the kept round history (newest first), as the table display shows them.
import * as wheel from './wheel.mjs';

// Whole percent of part in total; 0 when there is nothing to count.
function percent(part, total) {
  return total > 0 ? Math.round((part * 100) / total) : 0;
}

// Numbers of the history records that the wheel can show, newest first.
function wheelNumbers(history) {
  if (!Array.isArray(history)) return [];
  return history
    .map((record) => (record && typeof record === 'object' ? record.number : undefined))
    .filter(wheel.isWheelNumber);
}

// Hot: the most frequent numbers, ties going to the one seen most recently.
// Cold: the least frequent (never seen counts as 0), ties going to the one seen longest ago,
// never-seen numbers before any seen one and in ascending order among themselves
// (Infinity - Infinity is NaN, which falls through to the number order).
function rankNumbers(counts, lastSeen, size) {
  const all = counts.map((count, number) => ({ number, count }));
  const hot = all
    .filter((entry) => entry.count > 0)
    .sort((a, b) => b.count - a.count || lastSeen[a.number] - lastSeen[b.number])
    .slice(0, size);
  const cold = all
    .slice()
    .sort((a, b) => a.count - b.count || lastSeen[b.number] - lastSeen[a.number] || a.number - b.number)
    .slice(0, size);
  return { hot, cold };
}

// Answers counts for every grouping the display shows. Zero belongs to none of
// odd/even, low/high, dozens or columns, so those pairs sum to total minus zeros.
function computeStats(history, redNumbers = wheel.RED_NUMBERS, rankSize = 5) {
  const numbers = wheelNumbers(history);
  const counts = new Array(37).fill(0);
  const lastSeen = new Array(37).fill(Infinity);
  const stats = {
    total: numbers.length,
    red: 0, black: 0, zero: 0,
    odd: 0, even: 0,
    low: 0, high: 0,
    dozens: [0, 0, 0],
    columns: [0, 0, 0],
  };
  numbers.forEach((n, index) => {
    counts[n] += 1;
    if (lastSeen[n] === Infinity) lastSeen[n] = index;
    const colour = wheel.colourOf(n, redNumbers);
    if (colour === 'green') {
      stats.zero += 1;
      return;
    }
    stats[colour] += 1;
    stats[n % 2 === 1 ? 'odd' : 'even'] += 1;
    stats[n <= 18 ? 'low' : 'high'] += 1;
    stats.dozens[Math.floor((n - 1) / 12)] += 1;
    stats.columns[(n - 1) % 3] += 1;
  });
  const ranked = numbers.length > 0 ? rankNumbers(counts, lastSeen, rankSize) : { hot: [], cold: [] };
  return { ...stats, counts, hot: ranked.hot, cold: ranked.cold };
}

export { percent, computeStats };
