// Starts a page: imports the module its document names, and when that fails loads the document
// again after a pause, so that a page never stays blank for good. A start fails when one of the
// page's modules or data files could not be had this time (the browser gives up a request
// whose connection the busy page server closed, or the server answers 503 under a flood): the
// browser never asks for a module again within one document. The pause doubles with each
// failed start in a row, up to 30 s, so that a file missing for good costs little. Meanwhile the
// page says that it could not start and will try again.
//
// The document names its module in the attribute PAGE_MODULE_ATTRIBUTE of the script element
// that loads this one, and fetches it alongside with <link rel="modulepreload">, so that the
// start costs no extra round trip.

import { PAGE_MODULE_ATTRIBUTE, PAGE_STARTED_ATTRIBUTE } from './page-contract.mjs';

const FIRST_PAUSE_MS = 1000;
const LONGEST_PAUSE_MS = 30000;
const ATTEMPTS_KEY = 'rr-failed-starts';

// What a page that could not start says. The dictionaries may be what could not be read, so the
// texts are here: in English, the pages' own language, and in Persian, the language of the
// program's start-up error and the translation editor's first one. Each line carries its own
// language and direction, so that it reads right on a left-to-right and a right-to-left page.
const START_FAILURE_LINES = Object.freeze([
  { lang: 'en', dir: 'ltr', text: 'This page could not start. It will try again in a moment.' },
  { lang: 'fa', dir: 'rtl', text: 'این صفحه راه\u200cاندازی نشد. به\u200cزودی دوباره تلاش می\u200cشود.' },
]);

// Runs `importPage()`; on failure calls `showFailure()`, waits and calls `reload()`. `attempts`
// keeps the count of failed starts in a row across reloads ({ get(), set(n) }); a start that
// succeeds sets it to 0.
async function startPage(importPage, { reload, wait, attempts, showFailure }) {
  try {
    await importPage();
    attempts.set(0);
  } catch (error) {
    const failed = attempts.get();
    attempts.set(failed + 1);
    console.error(`The page did not start (${failed + 1} in a row); it loads again.`, error);
    try {
      showFailure();
    } catch (noticeError) {
      console.error('The page could not say that it did not start.', noticeError); // it loads again all the same
    }
    await wait(Math.min(FIRST_PAUSE_MS * 2 ** failed, LONGEST_PAUSE_MS));
    reload();
  }
}

// Covers the page with the start failure's lines, the page's language first. The look is set
// here, in the colours of the pages' own stylesheet where it loaded: it may be what failed.
function showStartFailure(doc) {
  const notice = doc.createElement('div');
  notice.id = 'start-failure';
  notice.setAttribute('role', 'alert');
  notice.style.cssText = [
    'position: fixed', 'inset: 0', 'z-index: 2147483647', 'display: flex', 'flex-direction: column',
    'align-items: center', 'justify-content: center', 'gap: 0.8em', 'padding: 2em', 'margin: 0',
    'background: var(--felt-2, #06291d)', 'color: var(--cream, #f6efdc)',
    'font-family: var(--font, sans-serif)', 'font-size: clamp(18px, 3.2vmin, 64px)',
    'line-height: 1.5', 'text-align: center',
  ].join('; ');
  const pageLanguage = doc.documentElement.lang;
  const lines = [...START_FAILURE_LINES].sort((a, b) => (b.lang === pageLanguage) - (a.lang === pageLanguage));
  for (const { lang, dir, text } of lines) {
    const line = doc.createElement('p');
    line.lang = lang;
    line.dir = dir;
    line.style.margin = '0';
    line.textContent = text;
    notice.append(line);
  }
  (doc.body ?? doc.documentElement).append(notice);
}

// The count of failed starts, kept for the tab (sessionStorage), where storage is allowed.
const sessionAttempts = {
  get() {
    try {
      return Number(sessionStorage.getItem(ATTEMPTS_KEY)) || 0;
    } catch {
      return 0;
    }
  },
  set(count) {
    try {
      if (count === 0) sessionStorage.removeItem(ATTEMPTS_KEY);
      else sessionStorage.setItem(ATTEMPTS_KEY, String(count));
    } catch {
      // Without storage each failed start waits the first pause.
    }
  },
};

const entry = typeof document === 'undefined' ? null : document.querySelector(`script[${PAGE_MODULE_ATTRIBUTE}]`);
if (entry) {
  // Tells the window that this script arrived and runs: a page whose start script never came is
  // loaded again by the window (the program's web view).
  document.documentElement.setAttribute(PAGE_STARTED_ATTRIBUTE, '');
  const url = new URL(entry.getAttribute(PAGE_MODULE_ATTRIBUTE), entry.src);
  startPage(() => import(url.href), {
    reload: () => location.reload(),
    wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    attempts: sessionAttempts,
    showFailure: () => showStartFailure(document),
  });
}

export { startPage };
