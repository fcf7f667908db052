import test from 'node:test';
import assert from 'node:assert/strict';
import { readDictionaryFile, fetchDictionary, sameDictionary } from '../../site/js/dictionary-file.mjs';

const bytes = (text) => new TextEncoder().encode(text);

test('a dictionary file reads as the host loads it, a leading byte-order mark skipped', () => {
  assert.deepEqual(readDictionaryFile(bytes('{"title": "عنوان", "n": 1}')), { title: 'عنوان', n: 1 });
  assert.deepEqual(readDictionaryFile(bytes('\ufeff{"a": "b"}')), { a: 'b' });
  assert.deepEqual(readDictionaryFile(bytes('{"pair": "\\ud83c\\udfb2"}')), { pair: '🎲' });
  assert.deepEqual(readDictionaryFile(bytes('{}')), {});
  // The host's deepest: 512 levels, an empty array counting as one.
  assert.ok(readDictionaryFile(bytes(`{"a": ${'['.repeat(510)}1${']'.repeat(510)}}`)));
  assert.ok(readDictionaryFile(bytes(`{"a": ${'['.repeat(511)}${']'.repeat(511)}}`)));
});

test('what the host would not load reads as null', () => {
  const cases = [
    ['malformed', bytes('{"title": ')],
    ['empty', bytes('')],
    ['not UTF-8', Uint8Array.from([0x7b, 0x22, 0x61, 0x22, 0x3a, 0x22, 0xff, 0x22, 0x7d])],
    ['array', bytes('["a"]')],
    ['text', bytes('"a"')],
    ['null', bytes('null')],
    ['lone surrogate in a value', bytes('{"a": "\\ud800"}')],
    ['lone surrogate in a key', bytes('{"\\udc00": "a"}')],
    ['nested lone surrogate', bytes('{"a": ["x", {"b": "\\udbff"}]}')],
    ['number out of range', bytes('{"a": 1e400}')],
    ['513 levels', bytes(`{"a": ${'['.repeat(511)}1${']'.repeat(511)}}`)],
    ['513 levels in an object', bytes(`${'{"a": '.repeat(512)}1${'}'.repeat(512)}`)],
    ['600 levels', bytes(`{"a": ${'['.repeat(600)}${']'.repeat(600)}}`)],
  ];
  for (const [name, content] of cases) assert.equal(readDictionaryFile(content), null, name);
});

test('dictionaries are the same only with the same keys in the same order and the same values', () => {
  assert.ok(sameDictionary({ a: '1', b: '2' }, { a: '1', b: '2' }));
  assert.ok(!sameDictionary({ a: '1', b: '2' }, { b: '2', a: '1' }));
  assert.ok(!sameDictionary({ a: '1' }, { a: '1', c: '3' }));
  assert.ok(!sameDictionary({ a: '1' }, { a: '2' }));
});

test('a page reads a language\'s dictionary file from the page server as the host loads it', async (t) => {
  const served = {
    'languages/persian.json': new Response('\ufeff{"monitor_red": "قرمز"}'),
    'languages/arabic.json': new Response('{"monitor_red": '),
    'languages/french.json': new Response('Not Found', { status: 404 }),
    'languages/spanish.json': new Response('Busy', { status: 503 }),
  };
  const asked = [];
  t.mock.method(globalThis, 'fetch', async (url) => {
    asked.push(url);
    if (!served[url]) throw new TypeError('Failed to fetch');
    return served[url];
  });
  const cases = [
    ['persian', { dictionary: { monitor_red: 'قرمز' }, loads: true }],
    ['arabic', { dictionary: {}, loads: false }],
    ['french', { dictionary: {}, loads: true }],
    ['spanish', null],
    ['turkish', null],
    ['english', { dictionary: {}, loads: true }],
  ];
  for (const [language, file] of cases) assert.deepEqual(await fetchDictionary(language), file, language);
  assert.ok(!asked.includes('languages/english.json'), 'English has no dictionary file');
});
