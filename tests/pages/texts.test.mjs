import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import './site-files.mjs';
import { CONSOLE_LABELS, KNOWN_TEXTS, consoleLabels, textOf, languageInForce, levelTextKey } from '../../site/js/texts.mjs';

const languagesDir = new URL('../../site/languages/', import.meta.url);
const SHIPPED = ['arabic', 'french', 'japanese', 'persian', 'spanish', 'turkish'];

test('the dictionary text wins when it is a text, English otherwise', () => {
  assert.equal(textOf({ yes_label: 'بله' }, 'yes_label'), 'بله');
  assert.equal(textOf({ yes_label: '' }, 'yes_label'), '');
  assert.equal(textOf({}, 'yes_label'), 'Yes');
  assert.equal(textOf({ yes_label: 5 }, 'yes_label'), 'Yes');
  assert.equal(textOf(null, 'monitor_red'), 'Red');
  assert.equal(textOf({}, 'constructor'), 'constructor');
});

test('the console makes its labels from a dictionary as its host answers them', () => {
  const english = Object.fromEntries(CONSOLE_LABELS.map(({ member, english: text }) => [member, text]));
  const cases = [
    ['no dictionary', {}, {}],
    ['a text of a label key, and keys of no label', { start_button: 'شروع', monitor_red: 'x', yesLabel: 'y' },
      { start_button: 'شروع' }],
    ['any kind of value, as the host hands it over', { yes_label: 5, no_label: null, ok_label: '' },
      { yesLabel: 5, noLabel: null, okLabel: '' }],
    ['no inherited member', JSON.parse('{"__proto__": "x"}'), {}],
  ];
  for (const [name, dictionary, translated] of cases) {
    assert.deepEqual(consoleLabels(dictionary), { ...english, ...translated }, name);
    assert.deepEqual(Object.keys(consoleLabels(dictionary)), Object.keys(english), `${name}: member order`);
  }
});

test('only an exact display language key is in force', () => {
  for (const key of ['english', 'persian', 'japanese']) assert.equal(languageInForce(key), key);
  for (const key of [' persian', 'Persian', 'german', '', null, 5, 'toString']) {
    assert.equal(languageInForce(key), 'english', String(key));
  }
});

test('levels map to their state texts, anything else to waiting', () => {
  assert.deepEqual([0, 1, 2, 3].map(levelTextKey),
    ['state_waiting', 'state_place_bets', 'state_no_more_bets', 'state_winning_number']);
  assert.equal(levelTextKey(7), 'state_waiting');
});

test('known keys are unique and include the 24 console labels', () => {
  const keys = KNOWN_TEXTS.map((t) => t.key);
  assert.equal(new Set(keys).size, keys.length);
  assert.equal(CONSOLE_LABELS.length, 24);
  for (const { dictionary_key: key } of CONSOLE_LABELS) assert.ok(keys.includes(key), key);
});

test('shipped dictionaries translate every known key, in the JSON text form', () => {
  for (const language of SHIPPED) {
    const text = fs.readFileSync(new URL(`${language}.json`, languagesDir), 'utf8');
    const dict = JSON.parse(text);
    assert.equal(text, JSON.stringify(dict, null, 2), `${language}: layout`);
    for (const { key, english } of KNOWN_TEXTS) {
      assert.equal(typeof dict[key], 'string', `${language}: ${key} missing`);
      assert.notEqual(dict[key].trim(), '', `${language}: ${key} empty`);
      // Digits-only and symbol-only texts may stay as they are; words must be translated.
      if (/\p{L}{3,}/u.test(english)) assert.notEqual(dict[key], english, `${language}: ${key} untranslated`);
    }
    assert.deepEqual(Object.keys(dict).filter((k) => !KNOWN_TEXTS.some((t) => t.key === k)), [],
      `${language}: unknown keys`);
  }
});
