'use strict';
// The launcher page's script, run from site/launcher.html against a small stand-in for its
// document and for the host.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const html = fs.readFileSync(path.join(__dirname, '../../site/launcher.html'), 'utf8');
// The page's module script, its import of the names it shares with the program turned into a
// look-up in `contract`, the module itself (loaded before the tests).
const script = html.match(/<script type="module">([\s\S]*?)<\/script>/)[1]
  .replace(/^import (\{[^}]*\}) from '\.\/js\/page-contract\.mjs';$/m, 'const $1 = contract;');
let contract;
test.before(async () => {
  contract = await import('../../site/js/page-contract.mjs');
});

class Element {
  constructor(attributes) {
    this.attributes = attributes;
    this.classes = new Set();
    this.disabled = false;
    this.listeners = [];
    this.classList = {
      add: (name) => this.classes.add(name),
      remove: (name) => this.classes.delete(name),
      toggle: (name, on) => (on ? this.classes.add(name) : this.classes.delete(name)),
    };
  }

  getAttribute(name) {
    return this.attributes[name];
  }

  addEventListener(type, listener) {
    this.listeners.push(listener);
  }

  click() {
    this.listeners.forEach((listener) => listener());
  }
}

// The page's keys in document order, each with the channel (screen panel) it sits in.
function pageKeys() {
  const keys = [];
  let channel = null;
  const pattern = /id="channel-(\d)"|<button class="key app-btn" data-file="(\w+)" data-screen="(\d)"/g;
  for (const match of html.matchAll(pattern)) {
    if (match[1] !== undefined) {
      channel = match[1];
    } else {
      keys.push(Object.assign(new Element({ 'data-file': match[2], 'data-screen': match[3] }),
                              { channel }));
    }
  }
  return keys;
}

// Runs the page's script; `host` is what window.host holds at load (undefined: not yet).
function loadPage(host) {
  const keys = pageKeys();
  const leds = { 'led-0': new Element({}), 'led-1': new Element({}) };
  const windowListeners = {};
  const document = {
    querySelectorAll(selector) {
      if (selector === '.app-btn') return keys;
      const channel = selector.match(/^#channel-(\d) \.app-btn$/);
      assert.ok(channel, `unexpected selector ${selector}`);
      return keys.filter((key) => key.channel === channel[1]);
    },
    getElementById: (id) => leds[id],
  };
  const window = {
    host,
    addEventListener(type, listener) {
      windowListeners[type] = listener;
    },
  };
  window.window = window;
  vm.runInNewContext(script, { window, document, contract });
  return { keys, leds, window, fire: (type) => windowListeners[type]() };
}

function fakeHost(screenCount, answers = []) {
  return {
    calls: [],
    get_screen_count: () => Promise.resolve(screenCount),
    toggle_window(file, screen) {
      this.calls.push([file, screen]);
      return Promise.resolve(answers.shift());
    },
  };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));
const key = (keys, file, screen) =>
  keys.find((k) => k.getAttribute('data-file') === file && k.channel === String(screen));

test('every key sits in the channel of its own screen', () => {
  const keys = pageKeys();
  assert.equal(keys.length, 6);
  for (const k of keys) assert.equal(k.getAttribute('data-screen'), k.channel);
});

test('lamps and keys follow the number of screens', async () => {
  for (const [count, lit] of [[1, [true, false]], [2, [true, true]], [0, [false, false]]]) {
    const page = loadPage(fakeHost(count));
    await settle();
    for (const screen of [0, 1]) {
      assert.equal(page.leds[`led-${screen}`].classes.has('on'), lit[screen], `${count} screens`);
      for (const button of page.keys.filter((k) => k.channel === String(screen))) {
        assert.equal(button.disabled, !lit[screen], `${count} screens`);
      }
    }
  }
});

test('a key toggles its window and lights only while the host says it is open', async () => {
  const host = fakeHost(2, ['opened', 'unavailable', 'closed']);
  const page = loadPage(host);
  const console1 = key(page.keys, 'user', 1);
  const lit = [];
  for (let i = 0; i < 3; ++i) {
    console1.click();
    await settle();
    lit.push(console1.classes.has('active'));
  }
  assert.deepEqual(host.calls, [['user', 1], ['user', 1], ['user', 1]]);
  assert.deepEqual(lit, [true, true, false]);
  assert.ok(page.keys.every((k) => k === console1 || !k.classes.has('active')));
});

test('the host darkens the key of a window that closed by itself', async () => {
  const page = loadPage(fakeHost(2, ['opened', 'opened']));
  key(page.keys, 'monitor', 0).click();
  key(page.keys, 'monitor', 1).click();
  await settle();
  page.window.__resetButton('monitor', 1);
  assert.equal(key(page.keys, 'monitor', 0).classes.has('active'), true);
  assert.equal(key(page.keys, 'monitor', 1).classes.has('active'), false);
});

test('a page loaded before the host waits for it', async () => {
  const page = loadPage(undefined);
  const host = fakeHost(1, ['opened']);
  page.window.host = host;
  page.fire('hostready');
  key(page.keys, 'edittranslate', 0).click();
  await settle();
  assert.deepEqual(host.calls, [['edittranslate', 0]]);
  assert.equal(page.leds['led-0'].classes.has('on'), true);
});
