import test from 'node:test';
import assert from 'node:assert/strict';
import './site-files.mjs';
import { parseTableState, stateAfterRead, newestRoundKey } from '../../site/js/table-state.mjs';

const file = (members) => JSON.stringify({
  UserMonitor: '', UserAdmin: '', UserName: 'Table 1', UserLanguage: 'english',
  Data: [], LevelWheel: 0, Message: '', ...members,
}, null, 2);

test('a whole file reads into the state the display draws', () => {
  const state = parseTableState(file({
    UserName: 'Salon A', UserLanguage: 'persian', LevelWheel: 3, Message: 'Hello',
    Data: [{ number: 17, token: '50,000', timestamp: 1700000000 }],
  }));
  assert.deepEqual(state, {
    userName: 'Salon A', language: 'persian', level: 3, message: 'Hello',
    history: [{ number: 17, token: '50,000', timestamp: 1700000000 }],
  });
});

test('a cut, empty or non-object read yields null so the last good state stays', () => {
  const whole = file({ Data: [{ number: 1, token: '0', timestamp: 1 }] });
  for (const text of ['', whole.slice(0, whole.length / 2), 'not json', '[]', 'null', '"text"', '42']) {
    assert.equal(parseTableState(text), null, JSON.stringify(text));
  }
});

test('odd member values fall back to what the host would answer', () => {
  const cases = [
    [{ UserLanguage: 'Persian' }, 'language', 'english'],
    [{ UserLanguage: 7 }, 'language', 'english'],
    [{ Data: 5 }, 'history', []],
    [{ LevelWheel: 9 }, 'level', 0],
    [{ LevelWheel: '2' }, 'level', 0],
    [{ Message: null }, 'message', ''],
    [{ Message: 12 }, 'message', '12'],
    [{ Message: { a: 1 } }, 'message', '{"a":1}'],
    [{ UserName: null }, 'userName', 'Table 1'],
  ];
  for (const [members, field, expected] of cases) {
    assert.deepEqual(parseTableState(file(members))[field], expected, JSON.stringify(members));
  }
  assert.deepEqual(parseTableState('{}'), {
    userName: 'Table 1', language: 'english', history: [], level: 0, message: '',
  });
});

test('the newest round key changes with each recorded round, even with the same number', () => {
  const a = newestRoundKey([{ number: 5, token: '0', timestamp: 10 }]);
  const b = newestRoundKey([{ number: 5, token: '0', timestamp: 11 }, { number: 5, token: '0', timestamp: 10 }]);
  assert.notEqual(a, b);
  assert.equal(newestRoundKey([]), '');
  assert.equal(newestRoundKey([null]), '');
});

test('before the table file exists a page shows the defaults, and then follows the file', () => {
  const defaults = parseTableState('{}');
  const salon = file({ UserName: 'Salon A', LevelWheel: 1 });
  const cases = [
    // [body, last, expected]
    [null, null, defaults],
    ['', null, null],
    [salon, defaults, parseTableState(salon)],
    [null, parseTableState(salon), parseTableState(salon)],
    ['{ cut', parseTableState(salon), parseTableState(salon)],
  ];
  for (const [body, last, expected] of cases) {
    assert.deepEqual(stateAfterRead(body, last), expected, `${body} after ${JSON.stringify(last)}`);
  }
  const last = parseTableState(salon);
  assert.equal(stateAfterRead(null, last), last, 'kept as it was, so nothing is redrawn');
});
