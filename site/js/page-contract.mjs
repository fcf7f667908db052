// The names the program and its pages share besides the host objects' operations: what the
// program sets, dispatches or calls on a page's `window`, and the marks it reads in a page's
// document. The program's src/page_calls/page_contract.h holds the same names, each described
// there; the test tests/pages/page-contract.test.mjs fails when the two differ or when a file of
// src/ or site/ spells one of them out anywhere else.

// The property of `window` that holds a page's host object, once the bridge is connected.
const HOST_OBJECT = 'host';
// Dispatched on `window` as the host object appears.
const HOST_READY_EVENT = 'hostready';
// True on `window` before any page script runs when the page is told of site changes.
const SITE_CHANGE_FLAG = 'rrSiteChangeEvents';
// Dispatched on `window` when files of the site changed; detail: their paths, or null.
const SITE_CHANGE_EVENT = 'rr-site-change';
// Dispatched on `window` when a file the page handed over is saved or refused; detail: { saved, path }.
const DOWNLOAD_SAVED_EVENT = 'hostdownload';
// The launcher page's function on `window` that darkens the key of a closed page window.
const RESET_KEY_HOOK = '__resetButton';
// The attribute of a page's start script that names the page's module.
const PAGE_MODULE_ATTRIBUTE = 'data-page-module';
// Set on the document element by the start script as it runs.
const PAGE_STARTED_ATTRIBUTE = 'data-page-started';

export {
  HOST_OBJECT,
  HOST_READY_EVENT,
  SITE_CHANGE_FLAG,
  SITE_CHANGE_EVENT,
  DOWNLOAD_SAVED_EVENT,
  RESET_KEY_HOOK,
  PAGE_MODULE_ATTRIBUTE,
  PAGE_STARTED_ATTRIBUTE,
};
