// The pages' one reader of the dictionary files (languages/<language>.json), which reads a file
// as the host loads it (json-file.mjs). Whatever the host would not load reads as null here,
// where the host would read an empty dictionary.
import { fetchWithLimit } from './follow-file.mjs';
import { readJsonObject } from './json-file.mjs';

const readDictionaryFile = readJsonObject;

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
