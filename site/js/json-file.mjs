// The pages' reading of the JSON files the host reads too (the table data file, the
// dictionaries), by the host's rules: UTF-8 text, one leading byte-order mark skipped, holding one
// JSON object no deeper than the host's nesting limit, with no text UTF-8 cannot carry (a lone
// surrogate) and no number out of range. Whatever the host would refuse reads as null.

// Levels of nesting the host accepts. A scalar and an empty array or object are one level; any
// other array or object is one more than its deepest member.
const MAX_JSON_LEVELS = 512;

const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

// The text of a file's bytes, or null when they are not UTF-8.
function decodeFileText(bytes) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

// Whether a parsed object nests deeper than MAX_JSON_LEVELS, walked without recursion, so that
// no depth exhausts the stack. A member inside `levels` arrays and objects that is a scalar or
// empty counts `levels + 1`; one that is not is walked in turn.
function nestsTooDeep(object) {
  const pending = [[object, 1]];
  while (pending.length > 0) {
    const [container, levels] = pending.pop();
    for (const member of Object.values(container)) {
      if (member !== null && typeof member === 'object' && Object.keys(member).length > 0) {
        pending.push([member, levels + 1]);
      } else if (levels + 1 > MAX_JSON_LEVELS) {
        return true;
      }
    }
  }
  return false;
}

// The object a file's text holds, or null.
function parseJsonObject(text) {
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
  if (!loads || value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  return nestsTooDeep(value) ? null : value;
}

// The object a file's bytes hold, or null.
function readJsonObject(bytes) {
  const text = decodeFileText(bytes);
  return text === null ? null : parseJsonObject(text);
}

export { decodeFileText, parseJsonObject, readJsonObject, MAX_JSON_LEVELS };
