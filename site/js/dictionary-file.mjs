// A dictionary file's bytes as the host loads them: UTF-8 text (a leading byte-order mark
// skipped) holding one JSON object. Whatever the host would not load (not UTF-8, not JSON, a
// text that UTF-8 cannot carry, a number out of range, not an object) reads as null here, where
// the host would read an empty dictionary.

const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

function readDictionaryFile(bytes) {
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
  let loads = true;
  let value;
  try {
    value = JSON.parse(text, (key, member) => {
      if (LONE_SURROGATE.test(key) || (typeof member === 'string' && LONE_SURROGATE.test(member))
        || (typeof member === 'number' && !Number.isFinite(member))) {
        loads = false;
      }
      return member;
    });
  } catch {
    return null;
  }
  return loads && value !== null && typeof value === 'object' && !Array.isArray(value) ? value : null;
}

// Whether two dictionaries hold the same keys, in the same order, with the same values.
function sameDictionary(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

export { readDictionaryFile, sameDictionary };
