// The pages' one reader of the dictionary files (languages/<language>.json), which reads a file
// as the host loads it: UTF-8 text (a leading byte-order mark skipped) holding one JSON object.
// Whatever the host would not load (not UTF-8, not JSON, a text that UTF-8 cannot carry, a
// number out of range, not an object) reads as null here, where the host would read an empty
// dictionary.
import { fetchWithLimit } from './follow-file.mjs';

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

// The site path of a language's dictionary file, as the site-change event names it.
function dictionaryPath(language) {
  return `languages/${encodeURIComponent(language)}.json`;
}

// A display language's dictionary as the host would load it now: { dictionary, loads }, where
// `loads` is false for a file the host would not load (read as the empty dictionary); or null
// when the page server does not answer. A missing file loads as empty, and English, which
// the pages' texts are written in, has none.
async function fetchDictionary(language) {
  if (language === 'english') return { dictionary: {}, loads: true };
  try {
    const response = await fetchWithLimit(dictionaryPath(language));
    if (response.status === 404) return { dictionary: {}, loads: true };
    if (!response.ok) return null;
    const dictionary = readDictionaryFile(await response.bytes());
    return { dictionary: dictionary ?? {}, loads: dictionary !== null };
  } catch {
    return null;
  }
}

// Whether two dictionaries hold the same keys, in the same order, with the same values.
function sameDictionary(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

export { readDictionaryFile, fetchDictionary, sameDictionary, dictionaryPath };
