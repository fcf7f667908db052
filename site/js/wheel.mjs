// Roulette wheel facts: which numbers are red, and the colour a result is drawn in.

import { readSiteData } from './site-data.mjs';

// The European wheel's red numbers; the console receives the same list from its host.
const RED_NUMBERS = Object.freeze(await readSiteData('red-numbers.json'));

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

export { RED_NUMBERS, isWheelNumber, colourOf };
