import test from 'node:test';
import assert from 'node:assert/strict';
import { parseWinningNumber, parseToken } from '../../site/js/entry.mjs';

test('winning number accepts 0 to 36 in any keyboard digits', () => {
  const cases = [
    ['0', 0], ['36', 36], [' 7 ', 7], ['07', 7], ['۱۷', 17], ['٣٢', 32], ['２６', 26], ['۲5', 25],
  ];
  for (const [text, value] of cases) assert.deepEqual(parseWinningNumber(text), { ok: true, value }, text);
});

test('winning number refuses what the wheel cannot show', () => {
  for (const text of ['', ' ', '37', '100', '-1', '+5', '3.5', '1e1', 'x', '1 2', '0x1', null, undefined]) {
    assert.equal(parseWinningNumber(text).ok, false, String(text));
  }
});

test('token accepts plain and grouped digits and answers the comma-grouped form', () => {
  const cases = [
    ['50000', 50000, '50,000'],
    ['50,000', 50000, '50,000'],
    [' 1,250,000 ', 1250000, '1,250,000'],
    ['50.000', 50000, '50,000'],
    ['50 000', 50000, '50,000'],
    ['50\u202f000', 50000, '50,000'],
    ["1'000", 1000, '1,000'],
    ['۵۰٬۰۰۰', 50000, '50,000'],
    ['٥٠٬٠٠٠', 50000, '50,000'],
    ['0', 0, '0'],
    ['007', 7, '7'],
    ['999', 999, '999'],
  ];
  for (const [text, value, form] of cases) {
    assert.deepEqual(parseToken(text), { ok: true, value, text: form }, text);
  }
});

test('an empty token is allowed and sent as empty', () => {
  for (const text of ['', '   ', null, undefined]) {
    assert.deepEqual(parseToken(text), { ok: true, value: null, text: '' });
  }
});

test('token refuses malformed grouping, fractions, signs and words', () => {
  const bad = ['50,00', '5,0000', ',500', '500,', '50,,000', '1,000.5', '-500', '+500', '12abc', 'fifty',
    '50k', '1,000 000x', '99999999999999999999'];
  for (const text of bad) assert.equal(parseToken(text).ok, false, text);
});
