// Operator console: follows the table data file as the display does (so it shows what any
// console or writer saved) and records rounds, levels, messages and settings through the host
// object. Labels come from the host, page texts from the display language's dictionary; both
// follow that dictionary when it is saved, as the display's texts do.
import { colourOf, RED_NUMBERS } from './wheel.mjs';
import { CONSOLE_LABELS, LANGUAGES, consoleLabels, textOf, levelTextKey } from './texts.mjs';
import { parseWinningNumber, parseToken } from './entry.mjs';
import { parseTableState } from './table-state.mjs';
import { decodeFileText } from './json-file.mjs';
import { followSiteFile, fetchWithLimit, onSiteChange, changeConcerns } from './follow-file.mjs';
import { fetchDictionary, sameDictionary, dictionaryPath } from './dictionary-file.mjs';
import { fieldValue } from './typed-field.mjs';
import { $, alert, confirm, notify } from './ui.mjs';
import { hostCaller, whenHostReady } from './host.mjs';
import * as journalView from './journal-view.mjs';
import * as wheelStatsView from './wheel-stats-view.mjs';

const DICT_REFRESH_MS = 5000; // where no change is told, as on the display

const ENGLISH_LABELS = Object.fromEntries(CONSOLE_LABELS.map(({ member, english }) => [member, english]));

const view = {
  data: null, // the first get_initial_data reply: the language catalogue and the red numbers
  language: 'english', // the language of the labels and page texts drawn
  labels: null, // the host's labels in that language
  pageDict: {}, // that language's dictionary, for the page's own texts
  state: null, // the table file as last read; null until it has been read once
  unreadable: false, // the table file is there but cannot be read
  drawn: {}, // what was last put into each followed field from the file, by id
  historyDrawn: null, // the history the list was last drawn from, as JSON
};

// A label as the host answers it, English until the first answer.
function label(member) {
  const labels = view.labels;
  return labels && typeof labels[member] === 'string' ? labels[member] : ENGLISH_LABELS[member];
}

const text = (key) => textOf(view.pageDict, key);

// Calls a host operation; answers the success reply, or null once the operator has
// acknowledged the error reply or the rejected call.
const call = hostCaller(({ message }) => alert(label('errorPrefix') + message, label('okLabel')));

// Runs a control's action unless it is still running, so a double tap cannot send it twice.
const running = new WeakSet();
async function busy(control, action) {
  if (running.has(control)) return;
  running.add(control);
  try {
    await action();
  } finally {
    running.delete(control);
  }
}

// The page's own texts come from the dictionary file of the display language, read as the
// host reads it for the labels; English when it cannot be read.
async function loadPageDict(languageKey) {
  return (await fetchDictionary(languageKey))?.dictionary ?? {};
}

function drawTexts() {
  const { lang, dir } = LANGUAGES[view.language];
  document.documentElement.lang = lang;
  document.documentElement.dir = dir;
  for (const element of document.querySelectorAll('[data-label]')) element.textContent = label(element.dataset.label);
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = text(element.dataset.text);
  for (const element of document.querySelectorAll('[data-placeholder-label]')) {
    element.placeholder = label(element.dataset.placeholderLabel);
  }
  for (const element of document.querySelectorAll('[data-title-text]')) {
    element.title = text(element.dataset.titleText);
    element.setAttribute('aria-label', element.title);
  }
}

function drawLevel() {
  const level = view.state.level;
  $('state-text').textContent = text(levelTextKey(level));
  $('state-text').dataset.level = String(level);
  for (const button of document.querySelectorAll('[data-level]')) {
    button.setAttribute('aria-pressed', String(Number(button.dataset.level) === level));
  }
}

function timeText(timestamp) {
  if (!Number.isFinite(timestamp)) return '';
  const when = new Date(timestamp * 1000);
  const locale = LANGUAGES[view.language].lang;
  const sameDay = when.toDateString() === new Date().toDateString();
  return sameDay
    ? when.toLocaleTimeString(locale)
    : when.toLocaleString(locale, { dateStyle: 'short', timeStyle: 'medium' });
}

function historyRow(record) {
  const row = document.createElement('li');
  const number = document.createElement('span');
  const value = record?.number;
  number.className = `num ${colourOf(value, view.data?.red_numbers ?? RED_NUMBERS)}`;
  number.textContent = value === undefined ? '?' : String(value);
  const token = document.createElement('span');
  token.className = 'token';
  token.textContent = record?.token ?? '';
  const time = document.createElement('span');
  time.className = 'time';
  time.textContent = timeText(record?.timestamp);
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'btn plain remove';
  remove.textContent = label('deleteRoundLabel');
  remove.disabled = view.unreadable;
  remove.addEventListener('click', () => busy(remove, () => deleteRound(record?.timestamp ?? 0)));
  row.append(number, token, time, remove);
  return row;
}

function drawHistory() {
  const history = view.state?.history ?? [];
  view.historyDrawn = JSON.stringify(history);
  $('history-list').replaceChildren(...history.map(historyRow));
  // Before the file has been read there is nothing to call empty.
  $('history-empty').hidden = !view.state || history.length > 0;
  $('clear-all').disabled = history.length === 0 || view.unreadable;
}

// The languages the table can be shown in, named as the host's catalogue names them.
function drawLanguageOptions() {
  const options = Object.entries(view.data.languages ?? {}).map(([key, meta]) => {
    const option = document.createElement('option');
    option.value = key;
    option.textContent = meta?.name ?? key;
    option.lang = 'fa'; // the catalogue names the languages in Persian
    return option;
  });
  $('user-lang').replaceChildren(...options);
  // A filled list selects its first entry itself; that is no choice of the operator's.
  markUntyped('user-lang', $('user-lang').value);
}

// Puts the file's value into a field unless the operator is typing there.
function followField(id, incoming) {
  const field = $(id);
  const value = fieldValue(field.value, view.drawn[id], incoming);
  if (field.value !== value) field.value = value;
  view.drawn[id] = incoming;
}

// Takes `value` in a field as not typed by the operator, so that the field follows the file.
function markUntyped(id, value) {
  view.drawn[id] = value;
}

function drawState() {
  const state = view.state;
  $('table-name').textContent = state.userName;
  followField('message', state.message);
  followField('user-name', state.userName);
  followField('user-lang', state.language);
  drawLevel();
  if (JSON.stringify(state.history) !== view.historyDrawn) drawHistory();
}

// While the table file cannot be read, the console says so and offers no change: the host
// would refuse every one. What the operator is typing stays.
function showUnreadable(unreadable) {
  if (view.unreadable === unreadable) return;
  view.unreadable = unreadable;
  $('unreadable').hidden = !unreadable;
  for (const control of document.querySelectorAll('[data-change], #history-list .remove')) {
    control.disabled = unreadable;
  }
  $('clear-all').disabled = unreadable || !view.state?.history.length;
}

// Labels and page texts follow the display language. The host answers the labels of the
// language the file holds when it is asked; they are taken only when that is `language`, and
// the next change of the file asks again.
let languageTurn = Promise.resolve();
function useLanguage(language) {
  languageTurn = languageTurn.then(async () => {
    if (language === view.language && view.labels) return;
    const [reply, pageDict] = await Promise.all([call('get_initial_data'), loadPageDict(language)]);
    if (reply?.user_language === language) takeLanguage(reply, pageDict);
  }).catch(() => {
    // Keep the texts drawn; the next change of the file tries again.
  });
  return languageTurn;
}

function takeLanguage(reply, pageDict) {
  view.language = reply.user_language;
  showTexts(reply.lang_dict, pageDict);
}

// Redraws every label and page text; the fields keep what the operator is typing.
function showTexts(labels, pageDict) {
  view.labels = labels;
  view.pageDict = pageDict;
  drawTexts();
  if (view.state) {
    drawLevel();
    drawHistory();
  }
  journalView.redraw();
  wheelStatsView.redraw();
}

// Reads the dictionary of the language shown again, and nothing else: the labels are made from
// it as the host makes them. A failed read, or a file the host would not load, keeps the texts
// drawn, as on the display. In turn with the changes of language, so that a reply for another
// language is never drawn.
function refreshDictionary() {
  languageTurn = languageTurn.then(async () => {
    const language = view.language;
    const file = await fetchDictionary(language);
    if (!file?.loads || language !== view.language) return;
    const labels = consoleLabels(file.dictionary);
    if (sameDictionary(labels, view.labels) && sameDictionary(file.dictionary, view.pageDict)) return;
    showTexts(labels, file.dictionary);
  }).catch(() => {
    // Keep the texts drawn; the next save of the dictionary tries again.
  });
  return languageTurn;
}

// Told of changes, the dictionary is read again only when its own file changed.
function followDictionary() {
  const told = onSiteChange((files) => {
    if (changeConcerns(files, dictionaryPath(view.language))) refreshDictionary();
  });
  if (!told) setInterval(refreshDictionary, DICT_REFRESH_MS);
}

// The page server has no table file to answer. The host's load makes a missing one again
// (with the defaults, as any operation would); one still not answered then is there but
// cannot be read.
async function checkUnreadable() {
  await call('get_initial_data');
  try {
    const response = await fetchWithLimit('velmoran.json');
    if (response.status === 404) showUnreadable(true);
  } catch {
    // The server is stopping: the page goes with it.
  }
}

async function onTableFile(body) {
  if (body === null) return checkUnreadable();
  const state = parseTableState(body);
  if (!state) return; // not a table: the host's next load repairs it
  view.state = state;
  showUnreadable(false);
  await useLanguage(state.language);
  drawState();
}

async function start() {
  // The first load also makes or repairs the file. Its table state is not drawn: while the
  // file cannot be read it holds the defaults, not the table's state.
  const data = await call('get_initial_data');
  if (!data) return;
  view.data = data;
  drawLanguageOptions();
  takeLanguage(data, await loadPageDict(data.user_language));
  followDictionary();
  followSiteFile('velmoran.json', onTableFile, { decode: decodeFileText });
  journalView.start({
    text,
    levelText: (level) => text(levelTextKey(level)),
    redNumbers: () => view.data?.red_numbers ?? RED_NUMBERS,
  });
  wheelStatsView.start({ text, redNumbers: () => view.data?.red_numbers ?? RED_NUMBERS });
}

function showRoundError(message, field) {
  $('round-error').textContent = message;
  field.focus();
  field.select();
}

// Every change goes through the host, which applies it to what the file holds at that moment;
// the file, followed, then shows it here and on every other page.
async function recordRound() {
  const numberField = $('number');
  const tokenField = $('token');
  const number = parseWinningNumber(numberField.value);
  if (!number.ok) return showRoundError(text('console_invalid_number'), numberField);
  const token = parseToken(tokenField.value);
  if (!token.ok) return showRoundError(text('console_invalid_token'), tokenField);
  $('round-error').textContent = '';
  if (await call('submit_spin', number.value, token.text)) {
    tokenField.value = token.text;
    numberField.value = '';
  }
  numberField.focus();
}

async function deleteRound(timestamp) {
  if (!(await confirm(label('confirmDeleteRound'), label('yesLabel'), label('noLabel')))) return;
  await call('delete_spin', timestamp);
}

async function clearAll() {
  if (!(await confirm(label('confirmClear'), label('yesLabel'), label('noLabel')))) return;
  await call('clear_history');
}

async function setLevel(level) {
  await call('set_level', level);
}

async function sendMessage() {
  const message = $('message').value;
  if (!(await call('save_message', message))) return;
  markUntyped('message', message);
  notify(label('messageSentSuccess'));
}

async function saveSettings() {
  const reply = await call('update_table_settings', $('user-name').value, $('user-lang').value);
  if (!reply) return;
  // The stored name is the typed one cleaned of blanks at its ends.
  $('user-name').value = reply.user_name;
  markUntyped('user-name', reply.user_name);
  markUntyped('user-lang', reply.user_lang);
  await useLanguage(reply.user_lang); // the notice speaks the new language
  notify(label('settingsSavedSuccess'));
}

function submitButton(form) {
  return form.querySelector('[type="submit"]');
}

function onSubmit(formId, action) {
  const form = $(formId);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    busy(submitButton(form), action);
  });
}

function bind() {
  onSubmit('round-form', recordRound);
  onSubmit('message-form', sendMessage);
  onSubmit('settings-form', saveSettings);
  for (const button of document.querySelectorAll('[data-level]')) {
    button.addEventListener('click', () => busy(button, () => setLevel(Number(button.dataset.level))));
  }
  $('clear-all').addEventListener('click', (event) => busy(event.currentTarget, clearAll));
  $('close-page').addEventListener('click', () => window.close());
  // A kept token is replaced by typing, not appended to.
  $('token').addEventListener('focus', (event) => event.target.select());
}

drawTexts();
bind();
whenHostReady(async () => {
  await start();
  $('number').focus();
});
