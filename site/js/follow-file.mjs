// Reading files of the page server as they change. `followFile` hands over each new content,
// told of changes by the program or else keeping one request open to the server;
// `fetchWithLimit` gives up a request that hangs on a dead connection. The display and the
// console follow the table data file with these, and the console the journal's day files.

import { SITE_CHANGE_EVENT, SITE_CHANGE_FLAG } from './page-contract.mjs';

// At most 20 redraws a second while saves pour in, where held requests follow a file. Told of
// changes, a page asks at once: changes told while it reads are taken together by its next read.
const MIN_FOLLOW_GAP_MS = 50;

// A request the server holds is answered within 25 s; any other at once. One that takes far
// longer hangs on a dead connection: it is given up so that a page never freezes.
const HELD_REQUEST_LIMIT_MS = 35000;
const PLAIN_REQUEST_LIMIT_MS = 5000;

// Fetches a file without any cache; answers { ok, status, headers, text(), bytes() } with the
// body already read under the same time limit.
async function fetchWithLimit(url) {
  const abort = new AbortController();
  const limit = url.includes('?wait=') ? HELD_REQUEST_LIMIT_MS : PLAIN_REQUEST_LIMIT_MS;
  const timer = setTimeout(() => abort.abort(), limit);
  try {
    const response = await fetch(url, { cache: 'no-store', signal: abort.signal });
    const body = new Uint8Array(await response.arrayBuffer());
    return {
      ok: response.ok,
      status: response.status,
      headers: response.headers,
      text: async () => new TextDecoder().decode(body),
      bytes: async () => body,
    };
  } finally {
    clearTimeout(timer);
  }
}

// Follows a file of the page server: asks for it once, then again and again with the version
// the last answer carried (`X-File-Version`), which the server holds until the file changes.
// `onText(text)` gets each body that differs from the one before and is awaited before the
// next question; while the server answers that there is no such file to read (404), it gets
// null, once. Such a file is waited for the same way; after a failed request or an answer
// without a version it waits `retryMs` before asking again. Questions start at least
// `minGapMs` apart, so a burst of saves costs a bounded number of redraws. Following ends,
// without another call of `onText`, once `stopped()` answers true.
// Given `whenTold` (answers a Promise of the next change after the moment it is called), it
// holds no request: it asks plainly, and again only once told of a change. Given `toldText` as
// well (answers the content the latest change told carried, or undefined when it carried none),
// a change that carried the content is taken as it is, without asking. Given `decode` (a body's
// bytes to its text, or null for a body that is no text), a body it refuses is not handed over:
// the last one stands until the file changes.
async function followFile(url, onText, { fetchFile, sleep, now, whenTold = null, toldText = () => undefined, retryMs = 500, minGapMs = 0, stopped = () => false, decode = null }) {
  let version = null;
  let lastText;
  let askedAt = -Infinity;
  let given;
  while (!stopped()) {
    const early = askedAt + minGapMs - now();
    if (early > 0) await sleep(early);
    const told = whenTold && whenTold();
    askedAt = now();
    let answered = false;
    try {
      if (typeof given === 'string') {
        if (given !== lastText) {
          lastText = given;
          await onText(given);
        }
        answered = true;
      } else {
        const held = !told && version !== null;
        const response = await fetchFile(held ? `${url}?wait=${encodeURIComponent(version)}` : url);
        const next = response.headers.get('X-File-Version');
        let text = lastText;
        if (response.ok) text = decode ? decode(await response.bytes()) ?? lastText : await response.text();
        else if (response.status === 404) text = null;
        if (stopped()) return;
        if (text !== lastText) {
          lastText = text;
          await onText(text);
        }
        if (next !== null && (response.ok || response.status === 404)) {
          version = next;
          answered = true;
        }
      }
    } catch {
      // Server gone or stopping: ask again after the pause.
    }
    given = undefined;
    if (!answered) await sleep(retryMs);
    else if (told) {
      await told;
      given = toldText();
    }
  }
}

// Inside the program every page is told when files of the site change (the event
// SITE_CHANGE_EVENT, promised by the flag SITE_CHANGE_FLAG, whose detail lists the changed files'
// paths in the site, or is null when any may have changed, and whose `contents` holds the new
// content of some of them by path), so that no page keeps a request open. Calls
// `listener(files, contents)` at each change and answers true, or answers false where no page is
// told (a browser, the tests): then a page follows its files through held requests.
function onSiteChange(listener) {
  if (typeof self === 'undefined' || !self[SITE_CHANGE_FLAG]) return false;
  self.addEventListener(SITE_CHANGE_EVENT, (event) => listener(event.detail ?? null, event.contents ?? {}));
  return true;
}

// Whether a change told with `files` (null: any file may have changed) concerns what `wanted`
// names: a file's path in the site, or a test of such a path. A page reads a file again only
// for a change that concerns it.
function changeConcerns(files, wanted) {
  if (files === null) return true;
  return files.some(typeof wanted === 'function' ? wanted : (file) => file === wanted);
}

// `whenTold` and `toldText` for followFile of the site file `url` from the site's change events,
// or null where there are none. The text is that of the latest change of the file, so that
// changes told while the page was busy leave it the newest content.
function siteChangeWaiter(url) {
  let waiting = [];
  let latest;
  const told = onSiteChange((files, contents) => {
    if (!changeConcerns(files, url)) return;
    latest = typeof contents[url] === 'string' ? contents[url] : undefined;
    const now = waiting;
    waiting = [];
    now.forEach((resolve) => resolve());
  });
  if (!told) return null;
  return { whenTold: () => new Promise((resolve) => waiting.push(resolve)), toldText: () => latest };
}

// Follows a site file with the browser's fetch and clock, until `stopped()` answers true;
// `decode` as for followFile.
function followSiteFile(url, onText, { stopped = () => false, decode = null } = {}) {
  const waiter = siteChangeWaiter(url);
  return followFile(url, onText, {
    fetchFile: fetchWithLimit,
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    now: () => performance.now(),
    minGapMs: waiter ? 0 : MIN_FOLLOW_GAP_MS,
    ...waiter,
    stopped,
    decode,
  });
}

export { followFile, followSiteFile, fetchWithLimit, onSiteChange, changeConcerns };
