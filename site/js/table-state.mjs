// Reading the table data file as the display and the console fetch it. A read that is cut off,
// or that the host would not load (json-file.mjs), yields null so that the page keeps its last
// good state.
import * as texts from './texts.mjs';
import { parseJsonObject } from './json-file.mjs';

// The rounds the host keeps in the file, newest first; it cuts a longer history at its next load.
const MAX_HISTORY_RECORDS = 100;

// The message may be any JSON value; the display shows text as it is and others as JSON.
function messageText(value) {
  if (value === null || value === undefined) return '';
  return typeof value === 'string' ? value : JSON.stringify(value);
}

function parseTableState(text) {
  const data = parseJsonObject(text);
  if (data === null) return null;
  const level = data.LevelWheel;
  return {
    userName: typeof data.UserName === 'string' ? data.UserName : 'Table 1',
    language: texts.languageInForce(data.UserLanguage ?? 'english'),
    history: Array.isArray(data.Data) ? data.Data.slice(0, MAX_HISTORY_RECORDS) : [],
    level: Number.isInteger(level) && level >= 0 && level <= 3 ? level : 0,
    message: messageText(data.Message),
  };
}

// The state a page shows after a read of the table file (`body`, null when the server has no
// such file): the read's; a cut or unparseable read keeps `last`. A file that does not exist yet
// (a new installation, before a console has opened) shows what its defaults would until the
// first good read; a file gone after one keeps `last` until the host writes it again.
function stateAfterRead(body, last) {
  if (body === null) return last ?? parseTableState('{}');
  return parseTableState(body) ?? last;
}

// Identity of the newest round, so that a reveal plays once per recorded round.
function newestRoundKey(history) {
  const newest = history[0];
  if (!newest || typeof newest !== 'object') return '';
  return `${newest.timestamp}:${newest.number}:${newest.token}`;
}

export { parseTableState, stateAfterRead, newestRoundKey };
