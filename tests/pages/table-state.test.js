'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { parseTableState, newestRoundKey, followFile } = require('../../site/js/table-state.js');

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

// A page server that answers from a script (each answer `after` milliseconds of a fake clock),
// then holds the last question forever.
function scriptedServer(answers, minGapMs = 0) {
  const events = [];
  let clock = 0;
  let finish;
  const finished = new Promise((resolve) => { finish = resolve; });
  const fetchFile = async (url) => {
    events.push(`ask ${url}`);
    const answer = answers.shift();
    if (answer === undefined) {
      finish();
      return new Promise(() => {});
    }
    clock += answer.after ?? 0;
    if (answer instanceof Error) throw answer;
    const headers = answer.version ? { 'X-File-Version': answer.version } : {};
    return new Response(answer.body ?? null, { status: answer.status ?? 200, headers });
  };
  const follow = (url) => {
    followFile(url, async (text) => { events.push(`text ${text}`); }, {
      fetchFile,
      sleep: async (ms) => {
        events.push(`sleep ${ms}`);
        clock += ms;
      },
      now: () => clock,
      retryMs: 250,
      minGapMs,
    });
    return finished.then(() => events);
  };
  return { follow };
}

test('following a file asks with the version of each answer and hands over each new content once', async () => {
  const events = await scriptedServer([
    { body: 'a', version: 'v1' },
    { body: 'a', version: 'v1' }, // the hold ran out: same content, not handed over again
    { body: 'b', version: 'v2' },
    { body: 'a', version: 'v3' },
  ]).follow('velmoran.json');
  assert.deepEqual(events, [
    'ask velmoran.json', 'text a',
    'ask velmoran.json?wait=v1',
    'ask velmoran.json?wait=v1', 'text b',
    'ask velmoran.json?wait=v2', 'text a',
    'ask velmoran.json?wait=v3',
  ]);
});

test('a file that is not there yet is waited for with the server, not polled', async () => {
  const events = await scriptedServer([
    { status: 404, version: 'none' },
    { body: '{}', version: 'v1' },
  ]).follow('velmoran.json');
  assert.deepEqual(events, [
    'ask velmoran.json', 'ask velmoran.json?wait=none', 'text {}', 'ask velmoran.json?wait=v1',
  ]);
});

test('after a failed request the follower pauses, then asks again with the version it had', async () => {
  const cases = [
    ['no answer', new TypeError('Failed to fetch')],
    ['a server error', { status: 503, version: 'v1' }],
    ['an answer without a version', { body: 'b' }],
  ];
  for (const [name, failure] of cases) {
    const events = await scriptedServer([{ body: 'a', version: 'v1' }, failure])
      .follow('velmoran.json');
    const expected = ['ask velmoran.json', 'text a', 'ask velmoran.json?wait=v1'];
    if (name === 'an answer without a version') expected.push('text b');
    expected.push('sleep 250', 'ask velmoran.json?wait=v1');
    assert.deepEqual(events, expected, name);
  }
});

test('a version is passed on encoded', async () => {
  const events = await scriptedServer([{ body: 'a', version: 'x y&z' }]).follow('languages/persian.json');
  assert.equal(events.at(-1), 'ask languages/persian.json?wait=x%20y%26z');
});

test('questions start at least the given gap apart, so a burst of changes is taken in more slowly', async () => {
  const events = await scriptedServer([
    { body: 'a', version: 'v1', after: 5 },
    { body: 'b', version: 'v2', after: 30 }, // changed soon after: the next question waits 70
    { body: 'c', version: 'v3', after: 400 }, // held long: asked again at once
    new TypeError('Failed to fetch'), // the retry pause covers the gap
  ], 100).follow('velmoran.json');
  assert.deepEqual(events, [
    'ask velmoran.json', 'text a',
    'sleep 95', 'ask velmoran.json?wait=v1', 'text b',
    'sleep 70', 'ask velmoran.json?wait=v2', 'text c',
    'ask velmoran.json?wait=v3', 'sleep 250',
    'ask velmoran.json?wait=v3',
  ]);
});
