import test from 'node:test';
import assert from 'node:assert/strict';
import './site-files.mjs';
import { colourOf, RED_NUMBERS } from '../../site/js/wheel.mjs';

test('wheel colours: zero green, 18 red, 18 black, anything else none', () => {
  assert.equal(colourOf(0), 'green');
  const colours = Array.from({ length: 36 }, (_, i) => colourOf(i + 1));
  assert.equal(colours.filter((c) => c === 'red').length, 18);
  assert.equal(colours.filter((c) => c === 'black').length, 18);
  for (const [n, colour] of [[1, 'red'], [2, 'black'], [10, 'black'], [11, 'black'], [19, 'red'], [36, 'red']]) {
    assert.equal(colourOf(n), colour, String(n));
  }
  for (const n of [-1, 37, 2.5, '5', null]) assert.equal(colourOf(n), 'none', String(n));
});

test('the red list the host sends is the one used', () => {
  assert.equal(colourOf(2, [2]), 'red');
  assert.equal(colourOf(1, [2]), 'black');
  assert.equal(RED_NUMBERS.length, 18);
});
