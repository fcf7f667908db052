// A form field that shows a value of the table file while the file changes under it, without
// taking away what the operator is typing. Loaded as a classic script (global `rrTypedField`)
// and by Node.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.rrTypedField = factory();
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  // The value a field shows when the file brings `incoming`: the file's value, unless the field
  // holds something the operator typed (it differs from `drawn`, what was last put there from
  // the file; a field never drawn held '') and has not sent yet.
  function fieldValue(shown, drawn, incoming) {
    return shown !== (drawn ?? '') ? shown : incoming;
  }

  return { fieldValue };
});
