// Roulette wheel facts: which numbers are red, and the colour a result is drawn in.
// Loaded by the pages as a classic script (global `rrWheel`) and by Node's test runner.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.rrWheel = factory();
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  // The European wheel's red numbers; the console receives the same list from its host.
  const RED_NUMBERS = Object.freeze([
    1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36,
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

  return { RED_NUMBERS, isWheelNumber, colourOf };
});
