// Roulette wheel facts: which numbers are red, and the colour a result is drawn in.

import { readSiteData } from './site-data.mjs';

// The European wheel's red numbers; the console receives the same list from its host.
const RED_NUMBERS = Object.freeze(await readSiteData('red-numbers.json'));

// The pockets of the single-zero wheel in their order around it, clockwise from zero.
const WHEEL_ORDER = Object.freeze([
  0, 32, 15, 19, 4, 21, 2, 25, 17, 34, 6, 27, 13, 36, 11, 30, 8, 23, 10, 5, 24, 16, 33, 1, 20, 14,
  31, 9, 22, 18, 29, 7, 28, 12, 35, 3, 26,
]);

function isWheelNumber(value) {
  return Number.isInteger(value) && value >= 0 && value <= 36;
}

// 'green' for zero, 'red' or 'black' for 1 to 36, 'none' for anything the wheel cannot show
// (the history may hold such numbers: the host stores what it is given).
function colourOf(value, redNumbers = RED_NUMBERS) {
  if (!isWheelNumber(value)) return 'none';
  if (value === 0) return 'green';
  return redNumbers.includes(value) ? 'red' : 'black';
}

export { RED_NUMBERS, WHEEL_ORDER, isWheelNumber, colourOf };
