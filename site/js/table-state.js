// Reading the table data file as the display page fetches it. A read that is cut off,
// unparseable or not an object yields null so that the page keeps its last good state.
// `followFile` keeps one request open to the page server and hands over each new content.
// Loaded as a classic script (global `rrTableState`, needs `rrTexts`) and by Node.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./texts.js'));
  else root.rrTableState = factory(root.rrTexts);
})(typeof self !== 'undefined' ? self : this, function (texts) {
  'use strict';

  // The message may be any JSON value; the display shows text as it is and others as JSON.
  function messageText(value) {
    if (value === null || value === undefined) return '';
    return typeof value === 'string' ? value : JSON.stringify(value);
  }

  function parseTableState(text) {
    let data;
    try {
      data = JSON.parse(text);
    } catch {
      return null;
    }
    if (data === null || typeof data !== 'object' || Array.isArray(data)) return null;
    const level = data.LevelWheel;
    return {
      userName: typeof data.UserName === 'string' ? data.UserName : 'Table 1',
      language: texts.languageInForce(data.UserLanguage ?? 'english'),
      history: Array.isArray(data.Data) ? data.Data : [],
      level: Number.isInteger(level) && level >= 0 && level <= 3 ? level : 0,
      message: messageText(data.Message),
    };
  }

  // Identity of the newest round, so that a reveal plays once per recorded round.
  function newestRoundKey(history) {
    const newest = history[0];
    if (!newest || typeof newest !== 'object') return '';
    return `${newest.timestamp}:${newest.number}:${newest.token}`;
  }

  // Follows a file of the page server: asks for it once, then again and again with the version
  // the last answer carried (`X-File-Version`), which the server holds until the file changes.
  // `onText(text)` gets each body that differs from the one before and is awaited before the
  // next question. A file that is not there yet is waited for the same way; after a failed
  // request or an answer without a version it waits `retryMs` before asking again. Questions
  // start at least `minGapMs` apart, so a burst of saves costs a bounded number of redraws.
  async function followFile(url, onText, { fetchFile, sleep, now, retryMs = 500, minGapMs = 0 }) {
    let version = null;
    let lastText = null;
    let askedAt = -Infinity;
    for (;;) {
      const early = askedAt + minGapMs - now();
      if (early > 0) await sleep(early);
      askedAt = now();
      let answered = false;
      try {
        const response = await fetchFile(version === null ? url : `${url}?wait=${encodeURIComponent(version)}`);
        const next = response.headers.get('X-File-Version');
        if (response.ok) {
          const text = await response.text();
          if (text !== lastText) {
            lastText = text;
            await onText(text);
          }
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

  return { parseTableState, newestRoundKey, followFile };
});
