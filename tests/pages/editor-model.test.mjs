import test from 'node:test';
import assert from 'node:assert/strict';
import { EditorModel, cleanKey, valueText } from '../../site/js/editor-model.mjs';

const KNOWN = [{ key: 'yes_label', english: 'Yes' }, { key: 'no_label', english: 'No' }];

test('rows keep file order and missing known keys are offered after them with their English hint', () => {
  const model = new EditorModel({ zeta: 'z', no_label: 'Non', alpha: 'a' }, KNOWN);
  assert.deepEqual(model.rows.map((r) => [r.key, r.value, r.hint, r.suggested]), [
    ['zeta', 'z', '', false],
    ['no_label', 'Non', 'No', false],
    ['alpha', 'a', '', false],
    ['yes_label', '', 'Yes', true],
  ]);
  assert.equal(model.isDirty(), false);
  assert.equal(model.isEmpty(), false);
  assert.equal(new EditorModel({}, KNOWN).isEmpty(), true);
});

test('a suggestion joins the dictionary only once it has a translation', () => {
  const model = new EditorModel({ no_label: 'Non' }, KNOWN);
  const suggestion = model.rows.find((r) => r.suggested);
  assert.deepEqual(model.toDictionary(), { no_label: 'Non' });
  model.setValue(suggestion.id, 'Oui');
  assert.deepEqual(model.toDictionary(), { no_label: 'Non', yes_label: 'Oui' });
  assert.equal(model.isDirty(), true);
  model.setValue(suggestion.id, '');
  assert.equal(model.isDirty(), false);
});

test('edits, additions and removals mark the model changed until undone', () => {
  const model = new EditorModel({ a: '1', b: '2' }, []);
  const [a, b] = model.rows;
  model.setValue(a.id, '9');
  assert.equal(model.isDirty(), true);
  model.setValue(a.id, '1');
  assert.equal(model.isDirty(), false);
  model.setKey(b.id, 'c');
  assert.equal(model.isDirty(), true);
  model.setKey(b.id, 'b');
  const added = model.addRow();
  assert.equal(model.isDirty(), true);
  model.removeRow(added.id);
  assert.equal(model.isDirty(), false);
  model.removeRow(a.id);
  assert.deepEqual(model.toDictionary(), { b: '2' });
});

test('a reload keeps the rows the translator changed on top of what another editor saved', () => {
  const mine = new EditorModel({ a: '1', b: '2', c: '3', d: '4' }, KNOWN);
  const row = (key) => mine.rows.find((r) => r.key === key);
  mine.setValue(row('a').id, 'mine');            // edited
  mine.removeRow(row('b').id);                   // removed
  mine.setKey(row('c').id, 'c2');                // renamed
  mine.setValue(row('yes_label').id, 'Oui');     // suggestion filled in
  Object.assign(mine.addRow(), { key: 'new', value: 'n' });
  Object.assign(mine.addRow(), { key: '', value: 'no key yet' });
  // Meanwhile the file got: a and d changed, b changed, a key of its own, c gone.
  const theirs = { a: 'theirs', b: 'theirs', d: 'theirs', e: 'added' };
  const merged = EditorModel.reloaded(theirs, KNOWN, mine);
  assert.deepEqual(merged.toDictionary(),
    { a: 'mine', d: 'theirs', e: 'added', c2: '3', new: 'n', yes_label: 'Oui' });
  assert.ok(merged.rows.some((r) => r.key === '' && r.value === 'no key yet'));
  assert.equal(merged.isDirty(), true);
  // What the translator changes next is judged against the reloaded file.
  const again = EditorModel.reloaded(theirs, KNOWN, new EditorModel(theirs, KNOWN));
  assert.deepEqual(again.toDictionary(), theirs);
  assert.equal(again.isDirty(), false);
});

test('a new row goes after the dictionary rows and before the suggestions', () => {
  const model = new EditorModel({ no_label: 'Non' }, KNOWN);
  const added = model.addRow();
  assert.deepEqual(model.rows.map((r) => r.key === '' ? added.id === r.id : r.key), ['no_label', true, 'yes_label']);
});

test('the saved dictionary is what the host stores: keys trimmed, blanks dropped, repeats merged', () => {
  const model = new EditorModel({}, []);
  const rows = [[' a ', '1'], ['\u2003', 'x'], ['b', ' 2 '], ['a', '3'], ['\u200bz', '']];
  for (const [key, value] of rows) {
    const row = model.addRow();
    model.setKey(row.id, key);
    model.setValue(row.id, value);
  }
  assert.deepEqual(Object.entries(model.toDictionary()), [['a', '3'], ['b', ' 2 '], ['\u200bz', '']]);
  assert.deepEqual([...model.duplicateKeys()], ['a']);
});

test('key cleaning trims white space only, not zero-width characters', () => {
  const cases = [[' k ', 'k'], ['\u001ck\u001f', 'k'], ['\u0085k\u3000', 'k'], ['\ufeffk', '\ufeffk'], ['\u200ck', '\u200ck'], ['a b', 'a b']];
  for (const [raw, clean] of cases) assert.equal(cleanKey(raw), clean, JSON.stringify(raw));
});

test('values of any JSON kind are edited as text', () => {
  assert.deepEqual([null, 'x', 5, true, [1]].map(valueText), ['', 'x', '5', 'true', '[1]']);
});

test('filter matches key, translation or English hint regardless of case', () => {
  const model = new EditorModel({ start_button: 'DÉMARRER' }, [{ key: 'start_button', english: 'START' }]);
  const [row] = model.rows;
  for (const filter of ['', 'start', 'démarrer', 'Star', '  button ']) assert.ok(EditorModel.matches(row, filter), filter);
  assert.equal(EditorModel.matches(row, 'stop'), false);
});

test('5,000 keys load, change and serialise whole, in order', () => {
  const dict = Object.fromEntries(Array.from({ length: 5000 }, (_, i) => [`key_${i}`, `text ${i}`]));
  const model = new EditorModel(dict, KNOWN);
  model.setValue(model.rows[4999].id, 'changed');
  assert.equal(model.isDirty(), true);
  assert.deepEqual(Object.entries(model.toDictionary()),
    Object.entries({ ...dict, key_4999: 'changed' }));
});
