// The calls of the console and the translation editor to their host object, which the program
// gives those pages on `window` (the display has none): waiting for it, and calling its
// operations.

import { HOST_OBJECT, HOST_READY_EVENT } from './page-contract.mjs';

// Runs init once the page's host object is there.
function whenHostReady(init) {
  if (window[HOST_OBJECT]) init();
  else window.addEventListener(HOST_READY_EVENT, init, { once: true });
}

// A function that calls a host operation, `call(operation, ...args)`, and answers its success
// reply; or null once `report(failure)` has been awaited, where `failure` is { message, rejected }:
// the text of the rejected call's error (rejected true), or the error reply's message (the
// whole reply as JSON when it carries no text).
function hostCaller(report) {
  return async (operation, ...args) => {
    let reply;
    try {
      reply = await window[HOST_OBJECT][operation](...args);
    } catch (error) {
      await report({ message: String(error?.message ?? error), rejected: true });
      return null;
    }
    if (reply?.status === 'success') return reply;
    await report({ message: typeof reply?.message === 'string' ? reply.message : JSON.stringify(reply), rejected: false });
    return null;
  };
}

export { whenHostReady, hostCaller };
