import test from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { extname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

import * as contract from '../../site/js/page-contract.mjs';

// The names the program and its pages share live in one C++ header and one JS module: the two
// hold the same names with the same values, and no other file of the program or its pages
// spells one of them out.

const root = fileURLToPath(new URL('../../', import.meta.url));
const HEADER = 'src/page_calls/page_contract.h';
const MODULE = 'site/js/page-contract.mjs';

// The header's constants under the module's names: kHostReadyEvent is HOST_READY_EVENT.
function headerNames(text) {
  const names = {};
  for (const [, name, value] of text.matchAll(/inline constexpr char (k\w+)\[\] = "([^"]*)";/g)) {
    names[name.slice(1).replace(/(?<=[a-z0-9])(?=[A-Z])/g, '_').toUpperCase()] = value;
  }
  return names;
}

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// The ways a name can be spelled out in code: as a word of its own (a data attribute also in its
// `dataset` form). The host object's name is a common word, so it is looked for as a property of
// the page's global object and as a quoted string only.
function spellings(value) {
  if (value === contract.HOST_OBJECT) {
    return [
      new RegExp(`\\b(?:window|self|globalThis)\\s*\\.\\s*${escape(value)}\\b`),
      new RegExp(`(['"\`])${escape(value)}\\1`),
    ];
  }
  const words = [value];
  if (value.startsWith('data-')) {
    words.push(value.slice(5).replace(/-([a-z])/g, (_, letter) => letter.toUpperCase()));
  }
  return words.map((word) => new RegExp(`(?<![\\w$-])${escape(word)}(?![\\w$-])`));
}

// A page document names its module in the one place markup can: its start script's attribute.
const startScript = new RegExp(
  `<script type="module" src="js/page-start\\.mjs" ${escape(contract.PAGE_MODULE_ATTRIBUTE)}="[\\w-]+\\.mjs"></script>`,
  'g');

const CODE = new Set(['.cpp', '.h', '.in', '.mjs', '.js', '.html', '.css']);

function codeFiles() {
  return ['src', 'site']
    .flatMap((folder) => readdirSync(join(root, folder), { recursive: true, withFileTypes: true })
      .filter((entry) => entry.isFile() && CODE.has(extname(entry.name)))
      .map((entry) => relative(root, join(entry.parentPath ?? entry.path, entry.name))))
    .filter((file) => file !== HEADER && file !== MODULE);
}

// "file:line: NAME" for every name spelled out in `text` of `file`.
function spelledOut(file, text) {
  const found = [];
  text.split('\n').forEach((line, index) => {
    for (const [name, value] of Object.entries(contract)) {
      if (spellings(value).some((pattern) => pattern.test(line))) found.push(`${file}:${index + 1}: ${name}`);
    }
  });
  return found;
}

test('the C++ header and the JS module hold the same names with the same values', () => {
  const header = headerNames(readFileSync(join(root, HEADER), 'utf8'));
  assert.ok(Object.keys(header).length > 0, `no constants read from ${HEADER}`);
  assert.deepEqual(header, { ...contract });
});

test('no file of the program or its pages spells out a name of the contract', () => {
  const found = codeFiles().flatMap((file) => {
    let text = readFileSync(join(root, file), 'utf8');
    if (file.endsWith('.html')) text = text.replace(startScript, '');
    return spelledOut(file, text);
  });
  assert.deepEqual(found, []);
});

test('every page document that starts through page-start.mjs names its module by the contract', () => {
  const documents = codeFiles().filter((file) => file.endsWith('.html'));
  for (const file of documents) {
    const text = readFileSync(join(root, file), 'utf8');
    if (!text.includes('js/page-start.mjs')) continue;
    assert.equal([...text.matchAll(startScript)].length, 1, file);
  }
});

// The scan finds each way of spelling a name out and passes over what merely resembles one.
test('the scan finds names spelled out and only those', () => {
  const cases = [
    ["window.addEventListener('hostready', init);", ['HOST_READY_EVENT']],
    ['inline constexpr char kEvent[] = "rr-site-change";', ['SITE_CHANGE_EVENT']],
    ['if (!self.rrSiteChangeEvents) return;', ['SITE_CHANGE_FLAG']],
    ['const url = entry.dataset.pageModule;', ['PAGE_MODULE_ATTRIBUTE']],
    ["document.querySelector('script[data-page-module]')", ['PAGE_MODULE_ATTRIBUTE']],
    ['// the mark data-page-started', ['PAGE_STARTED_ATTRIBUTE']],
    ['window.__resetButton(kind, 1);', ['RESET_KEY_HOOK']],
    ['window.host.get_screen_count()', ['HOST_OBJECT']],
    ["Object.defineProperty(window, 'host', {});", ['HOST_OBJECT']],
    ['// hears hostdownload', ['DOWNLOAD_SAVED_EVENT']],
    ['const host = hostCaller(report);', []],
    ['http://127.0.0.1/host-download.mjs and localhost', []],
    ["window.addEventListener(HOST_READY_EVENT, init);", []],
    ['"rr-site-changes" and hostreadyness', []],
  ];
  for (const [line, names] of cases) {
    assert.deepEqual(spelledOut('f', line).map((entry) => entry.split(': ')[1]), names, line);
  }
});
