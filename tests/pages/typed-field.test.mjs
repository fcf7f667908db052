import test from 'node:test';
import assert from 'node:assert/strict';
import { fieldValue } from '../../site/js/typed-field.mjs';

test('a field follows the file until the operator types, and keeps what was typed', () => {
  const cases = [
    // [shown, drawn, incoming, expected, why]
    ['', undefined, 'Salon', 'Salon', 'first draw'],
    ['Salon', 'Salon', 'Salon B', 'Salon B', 'untouched: follows the file'],
    ['Salon C', 'Salon', 'Salon B', 'Salon C', 'typed and not sent: kept'],
    ['Typed', undefined, 'Salon', 'Typed', 'typed before the first draw: kept'],
    ['Salon B', 'Salon', 'Salon B', 'Salon B', 'typed what the file now holds'],
    ['', 'Hello', '', '', 'emptied by the operator: kept'],
  ];
  for (const [shown, drawn, incoming, expected, why] of cases) {
    assert.equal(fieldValue(shown, drawn, incoming), expected, why);
  }
});
