// Reading files of the page server as they change. `followFile` keeps one request open to the
// server and hands over each new content; `fetchWithLimit` gives up a request that hangs on a
// dead connection. The display and the console follow the table data file with these.

// At most 20 redraws a second while saves pour in.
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
async function followFile(url, onText, { fetchFile, sleep, now, retryMs = 500, minGapMs = 0, stopped = () => false }) {
  let version = null;
  let lastText;
  let askedAt = -Infinity;
  while (!stopped()) {
    const early = askedAt + minGapMs - now();
    if (early > 0) await sleep(early);
    askedAt = now();
    let answered = false;
    try {
      const response = await fetchFile(version === null ? url : `${url}?wait=${encodeURIComponent(version)}`);
      const next = response.headers.get('X-File-Version');
      const text = response.ok ? await response.text() : response.status === 404 ? null : lastText;
      if (stopped()) return;
      if (text !== lastText) {
        lastText = text;
        await onText(text);
      }
      if (next !== null && (response.ok || response.status === 404)) {
        version = next;
        answered = true;
      }
    } catch {
      // Server gone or stopping: ask again after the pause.
    }
    if (!answered) await sleep(retryMs);
  }
}

// Follows a site file with the browser's fetch and clock, until `stopped()` answers true.
function followSiteFile(url, onText, stopped = () => false) {
  return followFile(url, onText, {
    fetchFile: fetchWithLimit,
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    now: () => performance.now(),
    minGapMs: MIN_FOLLOW_GAP_MS,
    stopped,
  });
}

export { followFile, followSiteFile, fetchWithLimit };
