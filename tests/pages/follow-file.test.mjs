import test from 'node:test';
import assert from 'node:assert/strict';
import { followFile, changeConcerns } from '../../site/js/follow-file.mjs';
import { dictionaryPath } from '../../site/js/dictionary-file.mjs';
import { isJournalFile } from '../../site/js/journal-model.mjs';

// A page server that answers from a script (each answer `after` milliseconds of a fake clock),
// then holds the last question forever.
function scriptedServer(answers, minGapMs = 0, decode = null) {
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
      decode,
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
    'ask velmoran.json', 'text null', 'ask velmoran.json?wait=none', 'text {}', 'ask velmoran.json?wait=v1',
  ]);
});

test('a file the server cannot answer any more is handed over as null once, and its content again when it is back', async () => {
  const events = await scriptedServer([
    { body: 'a', version: 'v1' },
    { status: 404, version: 'none' },
    { status: 404, version: 'none' },
    { body: 'a', version: 'v1' }, // readable again, unchanged: the page must hear of it
  ]).follow('velmoran.json');
  assert.deepEqual(events, [
    'ask velmoran.json', 'text a',
    'ask velmoran.json?wait=v1', 'text null',
    'ask velmoran.json?wait=none',
    'ask velmoran.json?wait=none', 'text a',
    'ask velmoran.json?wait=v1',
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

test('a body that the decoder refuses is not handed over: the last text stands until the file changes', async () => {
  const utf8 = (bytes) => { try { return new TextDecoder('utf-8', { fatal: true }).decode(bytes); } catch { return null; } };
  const events = await scriptedServer([
    { body: 'a', version: 'v1' },
    { body: Uint8Array.from([0x62, 0xff]), version: 'v2' },
    { body: 'a', version: 'v3' }, // back to the text handed over last: nothing new
    { body: 'c', version: 'v4' },
  ], 0, utf8).follow('velmoran.json');
  assert.deepEqual(events, [
    'ask velmoran.json', 'text a',
    'ask velmoran.json?wait=v1',
    'ask velmoran.json?wait=v2',
    'ask velmoran.json?wait=v3', 'text c',
    'ask velmoran.json?wait=v4',
  ]);
});

test('following ends once stopped, with no text handed over after that', async () => {
  let stop = false;
  const asked = [];
  const texts = [];
  const fetchFile = async (url) => {
    asked.push(url);
    // The stop comes while the second answer is on its way.
    if (asked.length === 2) stop = true;
    return new Response(`body ${asked.length}`, { headers: { 'X-File-Version': `v${asked.length}` } });
  };
  await followFile('journal/2024-01-01.jsonl', async (text) => { texts.push(text); }, {
    fetchFile, sleep: async () => {}, now: () => 0, stopped: () => stop,
  });
  assert.deepEqual(asked, ['journal/2024-01-01.jsonl', 'journal/2024-01-01.jsonl?wait=v1']);
  assert.deepEqual(texts, ['body 1']);
});

test('told of changes, a file is read plainly and again only after each change, also one during a read', async () => {
  const events = [];
  let waiting = [];
  const tell = () => {
    events.push('told');
    const now = waiting;
    waiting = [];
    now.forEach((resolve) => resolve());
  };
  const answers = [
    new Error('server not up yet'),
    { body: 'a' },
    { body: 'b', during: tell }, // a save lands while this read is under way
    { body: 'b' },
  ];
  let stop = false;
  const settle = () => new Promise((resolve) => setTimeout(resolve, 20));
  const following = followFile('velmoran.json', async (text) => { events.push(`text ${text}`); }, {
    fetchFile: async (url) => {
      events.push(`ask ${url}`);
      const answer = answers.shift();
      if (answer instanceof Error) throw answer;
      answer.during?.();
      return new Response(answer.body, { headers: { 'X-File-Version': 'v' } });
    },
    sleep: async (ms) => { events.push(`sleep ${ms}`); },
    now: () => 0,
    whenTold: () => new Promise((resolve) => waiting.push(resolve)),
    retryMs: 250,
    stopped: () => stop,
  });
  await settle();
  assert.deepEqual(events, ['ask velmoran.json', 'sleep 250', 'ask velmoran.json', 'text a']);
  tell();
  await settle();
  assert.deepEqual(events.slice(4), ['told', 'ask velmoran.json', 'told', 'text b', 'ask velmoran.json']);
  stop = true;
  tell();
  await following;
  assert.equal(events.filter((event) => event.startsWith('ask')).length, 4);
});

// The program's change event carries the table file's new content: the page takes it without
// asking the server, and asks again for a change that carries none (a writer outside the
// program). Of changes told while the page draws, the newest content is taken.
test('a told change that carries the content is taken without asking, the newest of several', async () => {
  const events = [];
  let waiting = [];
  let latest;
  const tell = (text) => {
    events.push(`told ${text}`);
    latest = text;
    const now = waiting;
    waiting = [];
    now.forEach((resolve) => resolve());
  };
  let stop = false;
  let drawing = null;
  const settle = () => new Promise((resolve) => setTimeout(resolve, 20));
  const following = followFile('velmoran.json', async (text) => {
    events.push(`text ${text}`);
    await drawing;
  }, {
    fetchFile: async (url) => {
      events.push(`ask ${url}`);
      return new Response('fetched', { headers: { 'X-File-Version': 'v' } });
    },
    sleep: async () => {},
    now: () => 0,
    whenTold: () => new Promise((resolve) => waiting.push(resolve)),
    toldText: () => latest,
    stopped: () => stop,
  });
  await settle();
  tell('a');
  await settle();
  let drawn;
  drawing = new Promise((resolve) => { drawn = resolve; });
  tell('b');
  await settle();
  tell('c');
  tell('d');
  drawn();
  drawing = null;
  await settle();
  tell(undefined);
  await settle();
  stop = true;
  tell(undefined);
  await following;
  assert.deepEqual(events, [
    'ask velmoran.json', 'text fetched',
    'told a', 'text a',
    'told b', 'text b', 'told c', 'told d', 'text d',
    'told undefined', 'ask velmoran.json', 'text fetched',
    'told undefined',
  ]);
});

// What each page reads again for a change told with the files listed: the display its table file
// and its dictionary (Persian here), the console the journal's health.
test('a told change is read again only by the pages whose files it names', () => {
  const wants = {
    table: 'velmoran.json',
    persian: dictionaryPath('persian'),
    health: isJournalFile,
  };
  const cases = [
    [['velmoran.json'], ['table']],
    [['journal/2026-12-17.jsonl'], ['health']],
    [['velmoran.json', 'journal/2026-12-17.jsonl'], ['table', 'health']],
    [['journal'], ['health']], // an entry waits to be written
    [['journal-pending.jsonl'], ['health']],
    [['languages/persian.json'], ['persian']],
    [['languages/arabic.json'], []],
    [['journal-notes.txt', 'journalx/a.jsonl', 'languages/persian.json.tmp'], []],
    [[], []],
    [null, ['table', 'persian', 'health']], // any file may have changed
  ];
  for (const [files, expected] of cases) {
    const read = Object.keys(wants).filter((name) => changeConcerns(files, wants[name]));
    assert.deepEqual(read, expected, JSON.stringify(files));
  }
});
