// The console's journal view and the journal's health: a day's entries newest first, filtered by
// winning number, the day's totals, rounds later deleted or cleared marked as such, how the day's
// hash chain stands (and where it breaks), entries written after the clock was set back, and the
// export of a day or a range of days as CSV, which the host saves and names the place of. The
// day shown is followed as the table data file is. `user.mjs` starts it with the console's text
// lookup.
import {
  journalLines, lineHashes, linkedLine, chainState, clockSetBack, removals, dayTotals, concernsNumber, toCsv,
  exportEntries, daysBetween, dayFile, dayOfFile, isJournalFile,
} from './journal-model.mjs';
import { followSiteFile, fetchWithLimit, onSiteChange, changeConcerns } from './follow-file.mjs';
import { colourOf } from './wheel.mjs';
import { parseWinningNumber } from './entry.mjs';
import { $ } from './ui.mjs';
import { hostCaller } from './host.mjs';
import { awaitDownload, onHostDownload, drawSaved } from './host-download.mjs';

// How often the console asks whether the journal is being written.
const HEALTH_CHECK_MS = 3000;

let console_ = null; // { text(key), levelText(level), redNumbers() }
const view = {
  days: [],
  day: null,
  exported: null, // the host's word on the last export: { saved, path }
  records: [], // the day's entries with their lines as stored ({ line, entry })
  entries: [],
  following: 0, // the number of the day follow in force; an older follow stops
  chain: null, // how the day's chain stands (chainState), once checked
  clockBack: new Set(), // entries whose time is earlier than the entry before them
  hashes: new Map(), // line -> hash, for the day shown
  link: null, // { first, line }: the line the day's first entry follows, once read
};

// Asks the host; answers the success reply, or null without a word (the view asks again later).
const askHost = hostCaller(() => {});

// A journal that cannot be written is shown until writing works again. Told of a change to the
// journal, the view looks again then; while entries wait it looks every few seconds as well,
// since each look has the host try them again. A day file the open view does not list yet (the
// first entry after midnight, or after the clock was set back to a day without one) is offered
// as soon as it is written.
let healthTimer = null;
const toldOfChanges = onSiteChange((files) => {
  if (!changeConcerns(files, isJournalFile)) return;
  checkHealth();
  if ($('journal').hidden) return;
  const newDay = (file) => {
    const day = dayOfFile(file);
    return day !== null && !view.days.includes(day);
  };
  if (files === null || files.some(newDay)) loadDays(true);
});
async function checkHealth() {
  const health = await askHost('journal_health');
  if (health) {
    $('journal-unwritable').hidden = health.writing;
    $('journal-problem').textContent = health.writing ? '' : health.problem;
  }
  clearTimeout(healthTimer);
  if (!toldOfChanges || !health?.writing) healthTimer = setTimeout(checkHealth, HEALTH_CHECK_MS);
}

function dayOptions(select, chosen) {
  select.replaceChildren(...view.days.map((day) => {
    const option = document.createElement('option');
    option.value = day;
    option.textContent = day;
    return option;
  }));
  if (chosen) select.value = chosen;
}

// Lists the journal's days and shows the one chosen (the newest at first); `followed` when the
// view already follows the day shown, which then goes on as it is.
async function loadDays(followed = false) {
  const reply = await askHost('journal_days');
  view.days = Array.isArray(reply?.days) ? reply.days : [];
  const day = view.days.includes(view.day) ? view.day : view.days[0] ?? null;
  dayOptions($('journal-day'), day);
  dayOptions($('export-from'), $('export-from').value || view.days.at(-1));
  dayOptions($('export-to'), $('export-to').value || day);
  if (!followed || day !== view.day) showDay(day);
}

const readDay = async (day) => {
  const response = await fetchWithLimit(dayFile(day));
  return response.ok ? response.text() : null;
};

function showDay(day) {
  view.day = day;
  view.records = [];
  view.entries = [];
  view.chain = null;
  view.clockBack = new Set();
  view.hashes = new Map();
  view.link = null;
  const turn = ++view.following;
  draw();
  if (!day) return;
  const stopped = () => turn !== view.following;
  followSiteFile(dayFile(day), async (text) => {
    view.records = journalLines(text);
    view.entries = view.records.map((record) => record.entry);
    draw();
    await checkChain(stopped);
  }, { stopped });
}

// Hashes the day's lines and finds the line its first entry follows (in the newest earlier day
// file, read once for each first line), then draws how the chain stands. When an earlier day
// cannot be read the chain is not shown; the next change of the day checks again.
async function checkChain(stopped) {
  const { records, day } = view;
  try {
    const hashes = await lineHashes(records.map((record) => record.line), view.hashes);
    const first = records[0];
    let link = null;
    if (first && view.link?.first === first.line) {
      link = view.link.line;
    } else if (first) {
      const earlierDays = view.days.filter((other) => other < day).sort().reverse();
      link = await linkedLine(first.entry, earlierDays, readDay);
    }
    if (stopped()) return;
    if (first) view.link = { first: first.line, line: link };
    const chain = chainState(records, hashes, link);
    view.chain = { ...chain, entry: records[chain.at]?.entry ?? null };
    view.clockBack = clockSetBack(records, link);
  } catch {
    if (stopped()) return;
    view.chain = null;
    view.clockBack = new Set();
  }
  draw();
}

const text = (key) => console_.text(key);

function totalsDraw(entries) {
  const totals = dayTotals(entries, console_.redNumbers());
  const parts = [
    ['monitor_rounds', totals.rounds], ['monitor_red', totals.red], ['monitor_black', totals.black],
    ['monitor_zero', totals.zero], ['journal_deletions', totals.deletions], ['journal_clears', totals.clears],
  ].map(([key, count]) => {
    const part = document.createElement('span');
    part.dataset.total = key;
    const figure = document.createElement('b');
    figure.textContent = String(count);
    part.append(text(key), figure);
    return part;
  });
  $('journal-totals').replaceChildren(...parts);
}

function roundsText(records) {
  return (Array.isArray(records) ? records : [])
    .map((record) => `${record?.number} (${record?.token})`).join(' · ');
}

function details(entry) {
  switch (entry.change) {
    case 'delete':
    case 'clear': return roundsText(entry.removed);
    case 'level': return console_.levelText(entry.level);
    case 'message': return typeof entry.message === 'string' ? entry.message : JSON.stringify(entry.message);
    case 'settings': return `${entry.name} · ${entry.language}`;
    case 'kept_aside': return entry.file;
    case 'not_saved': return `${entry.entry} · ${entry.reason ?? ''}`;
    default: return '';
  }
}

// The chain's state, and the seal (the hash of the day's last line) a pit boss can write down.
function chainDraw() {
  const status = $('journal-chain');
  const chain = view.chain;
  status.hidden = !chain;
  if (!chain) return;
  status.dataset.state = chain.state;
  const words = document.createElement('span');
  words.className = 'chain-state';
  if (chain.state === 'broken') {
    const seq = document.createElement('b');
    seq.textContent = String(chain.entry?.seq);
    words.append(text('journal_chain_broken'), seq);
    words.title = text('journal_chain_break_hint');
    status.dataset.seq = seq.textContent;
  } else {
    words.textContent = text(chain.state === 'intact' ? 'journal_chain_intact' : 'journal_chain_none');
    words.title = text(chain.state === 'intact' ? 'journal_chain_intact_hint' : 'journal_chain_none_hint');
    delete status.dataset.seq;
  }
  const parts = [words];
  if (chain.seal) {
    const seal = document.createElement('bdi');
    seal.className = 'seal';
    seal.dir = 'ltr';
    seal.textContent = chain.seal;
    const sealPart = document.createElement('span');
    sealPart.className = 'seal-part';
    sealPart.append(text('journal_seal'), seal);
    parts.push(sealPart);
  }
  status.replaceChildren(...parts);
}

function markTag(className, key, hintKey) {
  const tag = document.createElement('span');
  tag.className = className;
  tag.textContent = text(key);
  tag.title = text(hintKey);
  return tag;
}

function cell(content, className) {
  const td = document.createElement('td');
  if (className) td.className = className;
  td.dir = 'auto';
  if (content instanceof Node) td.append(content);
  else td.textContent = content ?? '';
  return td;
}

const MARK_TEXTS = Object.freeze({
  delete: 'journal_marked_deleted',
  clear: 'journal_marked_cleared',
  not_saved: 'journal_marked_not_saved',
});

// `mark` is how a later entry removed the round, `broken` that the chain breaks at the entry.
function entryRow(entry, mark, broken) {
  const row = document.createElement('tr');
  row.dataset.seq = String(entry.seq);
  row.dataset.change = String(entry.change);
  const time = typeof entry.time === 'string' ? entry.time.slice(11, 19) : '';
  let number = '';
  if (entry.change === 'round') {
    number = document.createElement('span');
    number.className = `num ${colourOf(entry.number, console_.redNumbers())}`;
    number.textContent = String(entry.number);
  }
  const change = cell(text(`journal_change_${entry.change}`));
  if (mark) {
    row.classList.add('removed');
    row.dataset.mark = mark;
    const tag = document.createElement('span');
    tag.className = 'mark';
    tag.textContent = text(MARK_TEXTS[mark]);
    change.append(tag);
  }
  if (broken) {
    row.classList.add('chain-broken');
    change.append(markTag('mark', 'journal_chain_break_mark', 'journal_chain_break_hint'));
  }
  const when = cell(time);
  when.title = String(entry.time ?? ''); // with the date and the UTC offset
  if (view.clockBack.has(entry)) {
    row.dataset.clock = 'back';
    when.append(markTag('mark clock', 'journal_clock_back', 'journal_clock_back_hint'));
  }
  row.append(cell(String(entry.seq)), when, cell(entry.screen == null ? '' : String(entry.screen)),
    change, cell(number), cell(entry.change === 'round' ? entry.token : ''), cell(details(entry)));
  return row;
}

function draw() {
  if (!console_) return;
  const filter = parseWinningNumber($('journal-filter').value);
  const shown = view.entries
    .filter((entry) => !filter.ok || concernsNumber(entry, filter.value))
    .reverse();
  const marks = removals(view.entries);
  const broken = view.chain?.state === 'broken' ? view.chain.entry : null;
  totalsDraw(view.entries);
  chainDraw();
  $('journal-entries').replaceChildren(...shown.map((entry) => entryRow(entry, marks.get(entry), entry === broken)));
  $('journal-empty').hidden = shown.length > 0;
}

function drawExportResult() {
  drawSaved($('export-result'), view.exported, text);
}

// The page hands the file to the web-view layer as a download; the host saves it and answers
// as host-download.mjs hears.
async function exportCsv() {
  const days = daysBetween(view.days, $('export-from').value, $('export-to').value);
  if (!days.length) return;
  let exported;
  try {
    exported = await exportEntries(days, readDay);
  } catch {
    view.exported = { saved: false };
    drawExportResult();
    return;
  }
  const name = days.length === 1 ? `journal-${days[0]}.csv` : `journal-${days[0]}-to-${days.at(-1)}.csv`;
  const url = URL.createObjectURL(new Blob([toCsv(exported.entries, exported)], { type: 'text/csv;charset=utf-8' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  view.exported = null;
  drawExportResult();
  awaitDownload('journal');
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function open() {
  $('journal').hidden = false;
  loadDays();
}

function close() {
  $('journal').hidden = true;
  view.following += 1; // stops following the day shown
}

function start(consoleTexts) {
  console_ = consoleTexts;
  $('open-journal').addEventListener('click', open);
  $('close-journal').addEventListener('click', close);
  $('journal-day').addEventListener('change', (event) => showDay(event.target.value));
  $('journal-filter').addEventListener('input', draw);
  $('export-csv').addEventListener('click', exportCsv);
  onHostDownload('journal', (answer) => {
    view.exported = answer;
    drawExportResult();
  });
  checkHealth();
}

// After a change of the display language.
function redraw() {
  if ($('journal').hidden) return;
  draw();
  drawExportResult();
}

export { start, redraw };
