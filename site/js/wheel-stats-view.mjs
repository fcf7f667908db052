// The console's wheel statistics, opened from the journal view: over a range of the journal's
// rounds (every day of it), the counts as a heat map on the wheel in its order and on the table
// layout, the verdict in plain words, the sectors and streaks beside a fair wheel's, the days
// whose journal could not be read, the counts as CSV and the section as a PDF to print.
// `user.mjs` starts it with the console's text lookup and redraws it after a change of language.
import { RANGES, roundEntries, journalRounds, numbersInRange, countsCsv } from './wheel-stats-data.mjs';
import { wheelStatistics, SECTORS, UNUSUAL_P, MIN_ROUNDS_FOR_NUMBERS } from './wheel-stats.mjs';
import { WHEEL_ORDER, colourOf } from './wheel.mjs';
import { fetchWithLimit, onSiteChange } from './follow-file.mjs';
import { dayFile, dayOfFile } from './journal-model.mjs';
import { hostCaller } from './host.mjs';
import { awaitDownload, onHostDownload, drawSaved } from './host-download.mjs';
import { $ } from './ui.mjs';

const SVG = 'http://www.w3.org/2000/svg';

let console_ = null; // { text(key), redNumbers() }
const view = {
  days: [],
  dayEntries: new Map(), // day -> its roundEntries, as last read; a day that changes is dropped
  dayChanges: new Map(), // day -> how often it was told changed; a read overtaken by one is dropped
  journal: null, // { rounds, unreadableDays } of every day, as last read
  statistics: null,
  reading: 0, // the number of the read in force; an older one's result is dropped
  exported: null, // the host's word on the last export or printout: { saved, path }
  pageTitle: null, // the page's own title while a printout, named after the title, is awaited
  toldOfChanges: false, // the page is told of changed files: kept days are read again only then
};

const text = (key) => console_.text(key);
// A sector's name: its dictionary key is written in the dictionaries' snake case.
const sectorText = (name) => text(`wheel_stats_sector_${name.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`)}`);
const askHost = hostCaller(() => {});

// Reads a day file into view.dayEntries unless it is there; a day that cannot be read stays out
// and is tried again at the next reading.
async function readDay(day) {
  if (view.dayEntries.has(day)) return;
  const changes = view.dayChanges.get(day);
  try {
    const response = await fetchWithLimit(dayFile(day));
    const body = response.ok ? await response.text() : null;
    if (body !== null && view.dayChanges.get(day) === changes) view.dayEntries.set(day, roundEntries(body, day));
  } catch {
    // Counted as unreadable below.
  }
}

function element(tag, className, content) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (content !== undefined) node.textContent = content;
  return node;
}

// The whole markup of the section, built once; texts are drawn by draw().
function build(section) {
  const head = element('div', 'wheel-stats-head');
  const title = element('h2');
  title.dataset.text = 'wheel_stats_title';
  const range = element('select', 'field');
  range.id = 'wheel-stats-range';
  range.append(...RANGES.map((name) => {
    const option = element('option');
    option.value = name;
    option.dataset.text = `wheel_stats_range_${name}`;
    return option;
  }));
  range.value = 'last1000';
  const day = element('select', 'field');
  day.id = 'wheel-stats-day';
  const labelled = (key, field, id) => {
    const label = element('label');
    if (id) label.id = id;
    const caption = element('span');
    caption.dataset.text = key;
    label.append(caption, field);
    return label;
  };
  const button = (id, key) => {
    const node = element('button', 'btn plain');
    node.id = id;
    node.type = 'button';
    node.dataset.text = key;
    return node;
  };
  head.append(title, labelled('wheel_stats_range_label', range), labelled('journal_day_label', day, 'wheel-stats-day-field'),
    button('wheel-stats-export', 'wheel_stats_export_button'), button('wheel-stats-print', 'wheel_stats_print_button'),
    button('close-wheel-stats', 'wheel_stats_back_button'));
  const unreadable = element('p', 'wheel-stats-unreadable');
  unreadable.id = 'wheel-stats-unreadable';
  unreadable.setAttribute('role', 'alert');
  const verdict = element('div', 'wheel-verdict');
  verdict.id = 'wheel-stats-verdict';
  verdict.setAttribute('role', 'status');
  const wheel = document.createElementNS(SVG, 'svg');
  wheel.id = 'wheel-stats-wheel';
  wheel.setAttribute('viewBox', '-104 -104 208 208');
  const layout = element('div', 'wheel-layout');
  layout.id = 'wheel-stats-layout';
  const maps = element('div', 'wheel-maps');
  maps.append(wheel, layout);
  const tables = element('div', 'wheel-tables');
  const sectors = element('table');
  sectors.id = 'wheel-stats-sectors';
  const streaks = element('table');
  streaks.id = 'wheel-stats-streaks';
  tables.append(sectors, streaks);
  const result = element('p', 'export-result');
  result.id = 'wheel-stats-export-result';
  result.setAttribute('role', 'status');
  section.append(head, unreadable, verdict, maps, tables, result);
}

// The heat of a count: how far it lies from a fair wheel's share, in standard deviations,
// from -1 (three or more below) to 1 (three or more above).
function heat(count, statistics) {
  const { rounds, expected } = statistics;
  if (rounds === 0) return 0;
  const deviation = (count - expected) / Math.sqrt(expected * (36 / 37));
  return Math.max(-1, Math.min(1, deviation / 3));
}

// Cold blue through the felt's dark green to hot orange.
function heatColour(value) {
  const cold = [46, 104, 196];
  const calm = [20, 52, 38];
  const hot = [232, 112, 24];
  const [from, to, t] = value < 0 ? [calm, cold, -value] : [calm, hot, value];
  const mix = from.map((c, i) => Math.round(c + (to[i] - c) * t));
  return `rgb(${mix.join(' ')})`;
}

function svgNode(tag, attributes) {
  const node = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, String(value));
  return node;
}

const point = (radius, angle) => [radius * Math.sin(angle), -radius * Math.cos(angle)].map((v) => v.toFixed(2));

// The wheel from above, zero at the top and the pockets clockwise in their order: an outer ring
// of heat with each pocket's count, an inner ring of the pockets' own colours and numbers.
function drawWheel(statistics) {
  const wheel = $('wheel-stats-wheel');
  const step = (2 * Math.PI) / WHEEL_ORDER.length;
  const wedge = (inner, outer, index) => {
    const [a, b] = [(index - 0.5) * step, (index + 0.5) * step];
    const [p1, p2, p3, p4] = [point(outer, a), point(outer, b), point(inner, b), point(inner, a)];
    return `M${p1} A${outer} ${outer} 0 0 1 ${p2} L${p3} A${inner} ${inner} 0 0 0 ${p4}Z`;
  };
  const parts = [];
  WHEEL_ORDER.forEach((number, index) => {
    const count = statistics.counts[number];
    const group = svgNode('g', { 'data-number': number, 'data-count': count });
    const title = svgNode('title', {});
    title.textContent = `${number}: ${count}`;
    const pocketColour = { red: '#c8102e', black: '#16181b', green: '#0f8a4a' }[colourOf(number, console_.redNumbers())];
    group.append(title,
      svgNode('path', { d: wedge(70, 100, index), fill: heatColour(heat(count, statistics)), class: 'heat' }),
      svgNode('path', { d: wedge(48, 70, index), fill: pocketColour, class: 'pocket' }));
    const label = (radius, content, className) => {
      const [x, y] = point(radius, index * step);
      const node = svgNode('text', { x, y, class: className, transform: `rotate(${((index * 360) / 37).toFixed(2)} ${x} ${y})` });
      node.textContent = content;
      return node;
    };
    group.append(label(59, String(number), 'pocket-number'), label(85, String(count), 'pocket-count'));
    parts.push(group);
  });
  parts.push(svgNode('circle', { r: 48, class: 'hub' }));
  wheel.replaceChildren(...parts);
}

// The table's number layout: zero, then twelve columns of three (3 on top, 1 below), each cell
// in its heat with the number and its count.
function drawLayout(statistics) {
  const cells = [];
  const cell = (number, column, line, span = 1) => {
    const node = element('div', `cell ${colourOf(number, console_.redNumbers())}`);
    node.dataset.number = String(number);
    node.style.gridColumn = String(column);
    node.style.gridRow = `${line} / span ${span}`;
    node.style.background = heatColour(heat(statistics.counts[number], statistics));
    node.append(element('b', '', String(number)), element('span', '', String(statistics.counts[number])));
    cells.push(node);
  };
  cell(0, 1, 1, 3);
  for (let number = 1; number <= 36; number += 1) {
    cell(number, 2 + Math.floor((number - 1) / 3), 3 - ((number - 1) % 3));
  }
  $('wheel-stats-layout').replaceChildren(...cells);
}

// A probability as the tables show it.
function pText(p) {
  return p < 0.001 ? '< 0.001' : p.toFixed(3);
}

function row(cells, className) {
  const tr = element('tr', className);
  for (const content of cells) tr.append(element('td', '', content));
  return tr;
}

function headRow(keys) {
  const tr = element('tr');
  for (const key of keys) tr.append(element('th', '', text(key)));
  const thead = element('thead');
  thead.append(tr);
  return thead;
}

function drawTables(statistics) {
  const sectorRows = Object.keys(SECTORS).map((name) => {
    const { observed, expected, pValue } = statistics.sectors[name];
    const tr = row([sectorText(name), String(observed), expected.toFixed(1), pText(pValue)],
      pValue < UNUSUAL_P ? 'unusual' : '');
    tr.dataset.sector = name;
    return tr;
  });
  const sectorBody = element('tbody');
  sectorBody.append(...sectorRows);
  $('wheel-stats-sectors').replaceChildren(
    headRow(['wheel_stats_sector', 'wheel_stats_seen', 'wheel_stats_fair', 'wheel_stats_p']), sectorBody);
  const streakRows = Object.entries(statistics.streaks).map(([name, { longest, expected, pValue }]) => {
    const tr = row([text(`wheel_stats_streak_${name}`), String(longest), expected.toFixed(1), pText(pValue)],
      pValue < UNUSUAL_P ? 'unusual' : '');
    tr.dataset.streak = name;
    return tr;
  });
  const streakBody = element('tbody');
  streakBody.append(...streakRows);
  $('wheel-stats-streaks').replaceChildren(
    headRow(['wheel_stats_streak', 'wheel_stats_longest', 'wheel_stats_fair', 'wheel_stats_p']), streakBody);
}

// The verdict: plain words, then what makes it so, then the counts' test and the hottest
// numbers beside the rounds counted.
function drawVerdict(statistics) {
  const { rounds, verdict } = statistics;
  const box = $('wheel-stats-verdict');
  box.dataset.verdict = rounds === 0 ? 'none' : verdict.unusual ? 'unusual' : 'fair';
  const lines = [];
  const line = (className, ...content) => {
    const p = element('p', className);
    p.append(...content);
    lines.push(p);
  };
  if (rounds === 0) {
    line('verdict', text('wheel_stats_no_rounds'));
  } else {
    line('verdict', text(verdict.unusual ? 'wheel_stats_unusual' : 'wheel_stats_no_bias'));
    if (verdict.numbers.length) line('named', `${text('wheel_stats_named_numbers')} `, verdict.numbers.join(', '));
    if (verdict.sectors.length) {
      line('named', `${text('wheel_stats_named_sectors')} `,
        verdict.sectors.map(sectorText).join(', '));
    }
    const chi = element('bdi', '', `χ² = ${statistics.chiSquare.toFixed(1)}, p = ${pText(statistics.pValue)}`);
    chi.dir = 'ltr';
    line('figures', `${text('monitor_rounds')}: ${rounds} · ${text('wheel_stats_chi_square')} `, chi);
    if (!verdict.numbersJudged) line('figures', text('wheel_stats_too_few').replace('{rounds}', String(MIN_ROUNDS_FOR_NUMBERS)));
    const hottest = statistics.hottest.map(({ number, count }) => `${number} (${count})`).join(' · ');
    if (hottest) line('figures', `${text('wheel_stats_hottest')} `, hottest);
  }
  box.replaceChildren(...lines);
}

function drawUnreadable() {
  const days = view.journal?.unreadableDays ?? [];
  const box = $('wheel-stats-unreadable');
  box.hidden = days.length === 0;
  const list = element('bdi', '', days.join(', '));
  list.dir = 'ltr';
  box.replaceChildren(`${text('wheel_stats_unreadable')} (${days.length}): `, list);
}

function drawExportResult() {
  drawSaved($('wheel-stats-export-result'), view.exported, text);
}

function drawDays() {
  const select = $('wheel-stats-day');
  const chosen = view.days.includes(select.value) ? select.value : view.days[0];
  select.replaceChildren(...view.days.map((day) => element('option', '', day)));
  if (chosen) select.value = chosen;
  $('wheel-stats-day-field').hidden = $('wheel-stats-range').value !== 'day';
}

function draw() {
  if (!console_ || $('wheel-stats').hidden) return;
  for (const node of $('wheel-stats').querySelectorAll('[data-text]')) node.textContent = text(node.dataset.text);
  drawDays();
  drawUnreadable();
  drawExportResult();
  if (!view.journal) return;
  const numbers = numbersInRange(view.journal.rounds, $('wheel-stats-range').value, $('wheel-stats-day').value);
  const statistics = wheelStatistics(numbers);
  view.statistics = statistics;
  drawVerdict(statistics);
  drawWheel(statistics);
  drawLayout(statistics);
  drawTables(statistics);
  $('wheel-stats').dataset.rounds = String(statistics.rounds);
}

// Reads every day of the journal again and draws; a read overtaken by a later one is dropped.
async function load() {
  const turn = ++view.reading;
  if (!view.toldOfChanges) view.dayEntries.clear();
  const reply = await askHost('journal_days');
  const days = Array.isArray(reply?.days) ? reply.days : [];
  await Promise.all(days.map(readDay));
  if (turn !== view.reading) return;
  const journal = journalRounds([...days].sort(), (day) => view.dayEntries.get(day) ?? null);
  view.days = days;
  view.journal = journal;
  draw();
}

// The range as the exported files name it: the day, or the range's own name.
function rangeName() {
  const range = $('wheel-stats-range').value;
  return range === 'day' ? $('wheel-stats-day').value : range;
}

async function exportCsv() {
  if (!view.statistics) return;
  const headers = ['console_history_number', 'wheel_stats_count', 'wheel_stats_fair'].map(text);
  const csv = countsCsv(view.statistics, headers);
  const name = `wheel-counts-${rangeName()}.csv`;
  const url = URL.createObjectURL(new Blob([csv], { type: 'text/csv;charset=utf-8' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  view.exported = null;
  drawExportResult();
  awaitDownload('wheel-stats');
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The host saves what the page prints as a PDF named after the page's title, which is the
// printout's name until the host answers.
function print() {
  if (!view.statistics) return;
  view.pageTitle ??= document.title;
  document.title = `wheel-stats-${rangeName()}`;
  view.exported = null;
  drawExportResult();
  awaitDownload('wheel-stats');
  window.print();
}

function open() {
  $('journal').hidden = true;
  $('wheel-stats').hidden = false;
  draw();
  load();
}

function close() {
  $('wheel-stats').hidden = true;
  $('journal').hidden = false;
  view.reading += 1;
}

function start(consoleTexts) {
  console_ = consoleTexts;
  build($('wheel-stats'));
  $('open-wheel-stats').addEventListener('click', open);
  $('close-wheel-stats').addEventListener('click', close);
  $('wheel-stats-range').addEventListener('change', draw);
  $('wheel-stats-day').addEventListener('change', draw);
  $('wheel-stats-export').addEventListener('click', exportCsv);
  $('wheel-stats-print').addEventListener('click', print);
  onHostDownload('wheel-stats', (answer) => {
    if (view.pageTitle !== null) document.title = view.pageTitle;
    view.pageTitle = null;
    view.exported = answer;
    drawExportResult();
  });
  // A day file that changed is read again; while the section is open, at once.
  view.toldOfChanges = onSiteChange((files) => {
    const days = files === null ? [...view.dayEntries.keys()] : files.map(dayOfFile).filter((day) => day !== null);
    for (const day of days) {
      view.dayEntries.delete(day);
      view.dayChanges.set(day, (view.dayChanges.get(day) ?? 0) + 1);
    }
    if (days.length > 0 && !$('wheel-stats').hidden) load();
  });
}

// After a change of the display language.
function redraw() {
  draw();
}

export { start, redraw };
