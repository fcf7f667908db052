// A form field that shows a value of the table file while the file changes under it, without
// taking away what the operator is typing.

// The value a field shows when the file brings `incoming`: the file's value, unless the field
// holds something the operator typed (it differs from `drawn`, what was last put there from
// the file; a field never drawn held '') and has not sent yet.
function fieldValue(shown, drawn, incoming) {
  return shown !== (drawn ?? '') ? shown : incoming;
}

export { fieldValue };
