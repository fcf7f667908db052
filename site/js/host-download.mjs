// The host answers every file a console view has it save (a CSV export, a printout) with the one
// event DOWNLOAD_SAVED_EVENT on `window`, whoever asked. A view names its request with
// `awaitDownload(tag)` just before handing the file over and hears with `onHostDownload(tag,
// listener)`: the answer reaches only the view whose request is awaited, once, and none when
// none is. `drawSaved` shows an answer as the views do.

import { DOWNLOAD_SAVED_EVENT } from './page-contract.mjs';

let awaited = null;

function awaitDownload(tag) {
  awaited = tag;
}

// `listener` gets { saved, path } (path: the file's full path, empty when nothing was saved).
function onHostDownload(tag, listener) {
  window.addEventListener(DOWNLOAD_SAVED_EVENT, (event) => {
    if (awaited !== tag) return;
    awaited = null;
    const { saved, path } = event.detail ?? {};
    listener({ saved: saved === true, path: String(path ?? '') });
  });
}

// "Saved to <path>", the failure's words, or nothing before an answer; a path reads left to
// right in every display language.
function drawSaved(node, answer, text) {
  if (!answer?.saved) {
    node.textContent = answer ? text('journal_export_failed') : '';
    return;
  }
  const path = document.createElement('bdi');
  path.dir = 'ltr';
  path.textContent = answer.path;
  node.replaceChildren(text('journal_exported'), path);
}

export { awaitDownload, onHostDownload, drawSaved };
