// Table display: follows the table data file served beside the page and redraws only what
// changed. No host object: the file and the display language's dictionary come from the page
// server, read again when the program tells the page of a change (in a browser: the file through
// a request the server holds until it changes, the dictionary every few seconds).
import { colourOf } from './wheel.mjs';
import { LANGUAGES, levelTextKey, textOf } from './texts.mjs';
import { computeStats, percent } from './stats.mjs';
import { stateAfterRead, newestRoundKey } from './table-state.mjs';
import { decodeFileText } from './json-file.mjs';
import { followSiteFile, onSiteChange, changeConcerns } from './follow-file.mjs';
import { fetchDictionary, sameDictionary, dictionaryPath } from './dictionary-file.mjs';
import { fitLine, shrinkToFit } from './fit-text.mjs';
import { $ } from './ui.mjs';
import { TICKER_PX_PER_SECOND, tickerSteps } from './ticker-steps.mjs';

const DICT_REFRESH_MS = 5000; // where no change is told: the dictionary changes rarely
const STRIP_SIZE = 30; // a tall screen shows them all, a wide one what its line holds

let state = null; // last good table state
let dict = {};
let dictLanguage = '';
let revealedRound = null;
const drawn = {}; // what each part was last drawn from, to skip unchanged redraws

const text = (key) => textOf(dict, key);

// Redraws a part only when its input (compared as JSON) changed.
function drawPart(name, input, drawIt) {
  const key = JSON.stringify(input);
  if (drawn[name] === key) return;
  drawn[name] = key;
  drawIt();
}

function numberChip(value, className = '') {
  const chip = document.createElement('span');
  chip.className = `num ${colourOf(value)} ${className}`;
  chip.textContent = value === undefined || value === null ? '?' : String(value);
  return chip;
}

function drawTexts() {
  const { lang, dir } = LANGUAGES[state.language];
  document.documentElement.lang = lang;
  document.documentElement.dir = dir;
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = text(element.dataset.text);
}

// The winning number's colour and even-money groups, e.g. "Red · Odd · 19 to 36".
function resultFacts(value) {
  const colour = colourOf(value);
  if (colour === 'none') return '';
  if (colour === 'green') return text('monitor_zero');
  return [
    text(colour === 'red' ? 'monitor_red' : 'monitor_black'),
    text(value % 2 === 1 ? 'monitor_odd' : 'monitor_even'),
    text(value <= 18 ? 'monitor_low' : 'monitor_high'),
  ].join(' · ');
}

function drawState() {
  const newest = state.history[0];
  const showResult = state.level === 3 && newest && typeof newest === 'object';
  $('state').dataset.level = String(showResult ? 3 : state.level === 3 ? 0 : state.level);
  $('state-text').textContent = text(levelTextKey(showResult ? 3 : state.level === 3 ? 0 : state.level));
  if (!showResult) {
    $('result').replaceChildren();
    $('result-facts').textContent = '';
    return;
  }
  const roundKey = newestRoundKey(state.history);
  const chip = numberChip(newest.number, 'big');
  // The reveal plays once per recorded round, not on every redraw.
  if (roundKey !== revealedRound) {
    chip.classList.add('reveal');
    revealedRound = roundKey;
  }
  $('result').replaceChildren(chip);
  $('result-facts').textContent = resultFacts(newest.number);
}

function drawStrip() {
  const chips = state.history.slice(0, STRIP_SIZE).map((record, index) =>
    numberChip(record && typeof record === 'object' ? record.number : undefined, index === 0 ? 'latest' : ''));
  if (chips.length === 0) {
    const none = document.createElement('p');
    none.className = 'none';
    none.textContent = text('monitor_no_results');
    chips.push(none);
  }
  $('strip').replaceChildren(...chips);
}

// A whole percent in the display language's own form ("45%", "۴۵٪", "%45", "45 %").
function percentText(value) {
  return new Intl.NumberFormat(LANGUAGES[state.language].lang, { style: 'percent' }).format(value / 100);
}

// A stacked bar: segments [{ label, count, className }] over the total of counted rounds;
// what the segments leave over (zeros) shows as a green remainder.
function bar(segments, total) {
  const track = document.createElement('div');
  track.className = 'bar';
  let used = 0;
  for (const segment of segments) {
    const part = document.createElement('div');
    part.className = `segment ${segment.className}`;
    part.style.flexGrow = String(segment.count);
    part.textContent = `${segment.label} ${percentText(percent(segment.count, total))}`;
    track.append(part);
    used += segment.count;
  }
  if (total > used) {
    const rest = document.createElement('div');
    rest.className = 'segment remainder';
    rest.style.flexGrow = String(total - used);
    track.append(rest);
  }
  return track;
}

function drawStats() {
  const s = computeStats(state.history);
  $('rounds').textContent = String(s.total);
  const chips = (ranked) => ranked.map(({ number, count }) => {
    const item = document.createElement('span');
    item.className = 'rank-item';
    const times = document.createElement('small');
    times.textContent = `×${count}`;
    item.append(numberChip(number), times);
    return item;
  });
  $('hot').replaceChildren(...chips(s.hot));
  $('cold').replaceChildren(...chips(s.cold));
  const triple = (counts, keyPrefix) => counts.map((count, i) => (
    { label: text(`${keyPrefix}${i + 1}`), count, className: ['a', 'b', 'c'][i] }));
  const groups = s.total === 0 ? [] : [
    bar([
      { label: text('monitor_red'), count: s.red, className: 'red' },
      { label: text('monitor_zero'), count: s.zero, className: 'green' },
      { label: text('monitor_black'), count: s.black, className: 'black' },
    ], s.total),
    bar([
      { label: text('monitor_odd'), count: s.odd, className: 'a' },
      { label: text('monitor_even'), count: s.even, className: 'b' },
    ], s.total),
    bar([
      { label: text('monitor_low'), count: s.low, className: 'a' },
      { label: text('monitor_high'), count: s.high, className: 'b' },
    ], s.total),
    bar(triple(s.dozens, 'monitor_dozen_'), s.total),
    bar(triple(s.columns, 'monitor_column_'), s.total),
  ];
  $('bars').replaceChildren(...groups);
}

// A message that fits the screen, shrunk at most to its floor, stands still; a longer one
// scrolls at full size, from its own start (the ticker takes the message's direction).
function drawMessage(pageDir) {
  const ticker = $('ticker');
  const line = $('ticker-text');
  line.classList.remove('scrolling');
  line.textContent = state.message;
  ticker.hidden = state.message.trim() === '';
  if (ticker.hidden) return;
  const fits = shrinkToFit(line, state.message, pageDir);
  ticker.dir = line.dir;
  if (fits) return;
  line.style.fontSize = '';
  const seconds = Math.max(10, Math.round(line.scrollWidth / TICKER_PX_PER_SECOND));
  line.classList.add('scrolling');
  const { steps, stepPx } = tickerSteps(line.getBoundingClientRect().width, seconds);
  line.style.setProperty('--scroll-seconds', String(seconds));
  line.style.setProperty('--scroll-steps', String(steps));
  line.style.setProperty('--scroll-to', `${(line.dir === 'rtl' ? 1 : -1) * steps * stepPx}px`);
}

// The newest round's maximum token, or '' when there is none.
function newestToken() {
  const newest = state.history[0];
  return newest && typeof newest === 'object' ? newest.token ?? '' : '';
}

// The texts kept to one line: the newest round's maximum token, the table name and the message.
// The name takes the room the token leaves, so they are fitted together, token first.
function drawLines() {
  const pageDir = document.documentElement.dir;
  const token = newestToken();
  $('token-box').hidden = token === '';
  if (token !== '') fitLine($('token'), String(token), 'ltr');
  fitLine($('table-name'), state.userName, pageDir);
  drawMessage(pageDir);
}

function draw() {
  drawPart('texts', [state.language, dict], drawTexts);
  // A round with the same token leaves the lines as they are: nothing is measured again, and a
  // scrolling message goes on where it is.
  drawPart('lines', [state.userName, newestToken(), state.message, state.language, dict], drawLines);
  drawPart('state', [state.level, state.history[0], dict], drawState);
  drawPart('strip', [state.history.slice(0, STRIP_SIZE), dict], drawStrip);
  drawPart('stats', [state.history, dict], drawStats);
}

// A new screen size (or shape) gives the one-line texts other room.
addEventListener('resize', () => {
  if (state) drawLines();
});

// The one-line texts are fitted by measuring them: again once the faces they are drawn in have
// loaded (a page loads a face when its text first needs it).
document.fonts.addEventListener('loadingdone', () => {
  if (state) drawLines();
});

// Reads the display language's dictionary; answers whether it changed. A failed read, or a
// file the host would not load, keeps the last one (or none, after a language change).
async function refreshDict() {
  const switched = state.language !== dictLanguage;
  dictLanguage = state.language;
  const file = await fetchDictionary(dictLanguage);
  const next = file?.loads ? file.dictionary : switched ? {} : dict;
  if (!switched && sameDictionary(next, dict)) return false;
  dict = next;
  return true;
}

// Table file reads and dictionary re-reads take turns, so a redraw never sees half of either.
let turn = Promise.resolve();
function inTurn(work) {
  turn = turn.then(work).catch(() => {
    // Keep what is on screen; the next change or re-read tries again.
  });
  return turn;
}

function showTableFile(body) {
  return inTurn(async () => {
    const next = stateAfterRead(body, state);
    if (!next || next === state) return; // a cut or unparseable read keeps the last good state
    state = next;
    if (state.language !== dictLanguage) await refreshDict();
    draw();
  });
}

const refreshDictInTurn = () => inTurn(async () => {
  if (state && (await refreshDict())) draw();
});
// Told of changes, the dictionary is read again only when its own file changed.
const toldOfChanges = onSiteChange((files) => {
  if (changeConcerns(files, dictionaryPath(dictLanguage))) refreshDictInTurn();
});
if (!toldOfChanges) setInterval(refreshDictInTurn, DICT_REFRESH_MS);

followSiteFile('velmoran.json', showTableFile, { decode: decodeFileText });
