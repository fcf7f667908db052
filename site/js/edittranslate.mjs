// Translation editor: loads one language's dictionary through the host, lets the manager
// edit, add, remove and filter keys, offers the known keys the language lacks, and saves. It
// reads the dictionary file itself too: to tell when the file did not load, and to find before
// a save whether another window saved the language since it was loaded here. The host makes the
// same check under the file's lock as it saves, against the file as this page last loaded or
// saved it, and answers a save over a newer file with the question asked here.
import { EditorModel, cleanKey } from './editor-model.mjs';
import { KNOWN_TEXTS } from './texts.mjs';
import { fetchDictionary, sameDictionary } from './dictionary-file.mjs';
import EDITOR_TEXTS from './editor-texts.mjs';
import { $, choose, confirm, notify } from './ui.mjs';
import { hostCaller, whenHostReady } from './host.mjs';

// Only the rows in and near the scrolled view exist in the page, so thousands of keys load,
// filter and scroll at once. Every row has the same height.
const ROW_HEIGHT = 64;
const OVERSCAN = 10;

const view = {
  data: null, // the last get_editor_data reply
  loaded: null, // the dictionary as the host loaded or saved it last
  model: null,
  visible: [], // rows that pass the filter, in order
  positions: new Map(), // row id -> index in visible
  rendered: new Map(), // row id -> element in the page
  duplicates: new Set(),
};

const ui = (member) => view.data?.ui?.[member] ?? '';
const extra = (member) => EDITOR_TEXTS[view.data?.lang_key ?? 'persian'][member];

function showFailure({ message, rejected }) {
  notify(rejected ? `${ui('error') || '❌'} ${message}` : message, true);
}

// Calls a host operation; answers the success reply, or null after showing the error reply's
// message or the rejected call's error.
const call = hostCaller(showFailure);

function makeRow(row) {
  const element = document.createElement('div');
  element.className = row.suggested ? 'row suggested' : 'row';
  element.dataset.id = String(row.id);

  const key = document.createElement('input');
  key.className = 'field key';
  key.dir = 'ltr';
  key.value = row.key;
  key.readOnly = row.suggested;
  key.dataset.field = 'key';
  key.setAttribute('aria-label', ui('key'));

  const cell = document.createElement('div');
  cell.className = 'value-cell';
  const value = document.createElement('input');
  value.className = 'field value';
  value.dir = 'auto';
  value.value = row.value;
  value.placeholder = row.hint;
  value.dataset.field = 'value';
  value.setAttribute('aria-label', ui('translation'));
  cell.append(value);
  if (row.hint) {
    const hint = document.createElement('small');
    hint.className = 'hint';
    hint.dir = 'ltr';
    hint.textContent = row.hint;
    const label = document.createElement('span');
    label.textContent = `${row.suggested ? `${extra('missing')} · ` : ''}${extra('english')} `;
    const line = document.createElement('div');
    line.className = 'hint-line';
    line.append(label, hint);
    cell.append(line);
  }

  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'btn plain remove';
  remove.textContent = extra('remove');
  remove.dataset.action = 'remove';

  element.append(key, cell, remove);
  markDuplicate(element, row);
  return element;
}

function placeRows() {
  const scroller = $('table');
  const first = Math.max(0, Math.floor(scroller.scrollTop / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(view.visible.length,
    Math.ceil((scroller.scrollTop + scroller.clientHeight) / ROW_HEIGHT) + OVERSCAN);
  const wanted = new Set();
  for (let index = first; index < last; index++) {
    const row = view.visible[index];
    wanted.add(row.id);
    let element = view.rendered.get(row.id);
    if (!element) {
      element = makeRow(row);
      view.rendered.set(row.id, element);
      $('rows').append(element);
    }
    element.style.transform = `translateY(${index * ROW_HEIGHT}px)`;
  }
  for (const [id, element] of view.rendered) {
    if (wanted.has(id)) continue;
    // A row being edited stays while it is scrolled away, at its place.
    const index = view.positions.get(id);
    if (index !== undefined && element.contains(document.activeElement)) {
      element.style.transform = `translateY(${index * ROW_HEIGHT}px)`;
      continue;
    }
    element.remove();
    view.rendered.delete(id);
  }
}

function applyFilter() {
  const filter = $('filter').value;
  view.visible = view.model.rows.filter((row) => EditorModel.matches(row, filter));
  view.positions = new Map(view.visible.map((row, index) => [row.id, index]));
  $('rows').style.height = `${view.visible.length * ROW_HEIGHT}px`;
  placeRows();
}

function markDuplicate(element, row) {
  const duplicate = view.duplicates.has(cleanKey(row.key));
  element.classList.toggle('duplicate', duplicate);
  element.querySelector('.key').title = duplicate ? extra('duplicate') : '';
}

function markDuplicates() {
  view.duplicates = view.model.duplicateKeys();
  for (const [id, element] of view.rendered) markDuplicate(element, view.model.row(id));
}

function markDirty() {
  const dirty = view.model.isDirty();
  $('unsaved').hidden = !dirty;
  $('save').classList.toggle('pending', dirty);
  $('empty').hidden = !view.model.isEmpty();
}

function drawRows() {
  view.rendered.clear();
  $('rows').replaceChildren();
  $('table').scrollTop = 0;
  view.duplicates = view.model.duplicateKeys();
  applyFilter();
  markDirty();
}

function drawTexts() {
  const data = view.data;
  document.documentElement.lang = data.lang_code;
  document.documentElement.dir = data.lang_dir === 'rtl' ? 'rtl' : 'ltr';
  document.title = ui('title');
  $('title').textContent = ui('title');
  $('subtitle').textContent = ui('subtitle');
  $('head-key').textContent = ui('key');
  $('head-translation').textContent = ui('translation');
  $('save').textContent = ui('save');
  $('empty').textContent = ui('empty');
  $('filter').placeholder = extra('filter');
  $('add').textContent = extra('add');
  $('unsaved').textContent = extra('unsaved');
  $('close-page').title = extra('close');
  $('close-page').setAttribute('aria-label', extra('close'));
  const options = Object.entries(data.languages ?? {}).map(([key, meta]) => {
    const option = document.createElement('option');
    option.value = key;
    option.textContent = meta?.name ?? key;
    option.lang = meta?.lang ?? '';
    return option;
  });
  $('language').replaceChildren(...options);
  $('language').value = data.lang_key;
  $('unloadable').textContent = extra('unloadable');
}

function show(data, translations, model = new EditorModel(translations, KNOWN_TEXTS)) {
  view.data = data;
  view.loaded = translations;
  view.model = model;
  drawTexts();
  drawRows();
}

// Tells the translator when the language shows empty because its file did not load.
async function markUnloadable(langKey) {
  const file = await fetchDictionary(langKey);
  $('unloadable').hidden = !file || file.loads;
}

function getEditorData(langKey) {
  return langKey === undefined ? call('get_editor_data') : call('get_editor_data', langKey);
}

async function load(langKey) {
  const data = await getEditorData(langKey);
  if (!data) return;
  show(data, data.translations);
  await markUnloadable(data.lang_key);
}

// Shows the language as it is now with the translator's changes on top; they are saved with
// the next save.
async function reloadKeepingChanges() {
  const data = await getEditorData(view.data.lang_key);
  if (!data) return;
  const filter = $('filter').value;
  show(data, data.translations, EditorModel.reloaded(data.translations, KNOWN_TEXTS, view.model));
  $('filter').value = filter;
  applyFilter();
  await markUnloadable(data.lang_key);
}

// The file changed since it was loaded here (another editor saved it): asks whether to reload,
// keeping the translator's changes, or to overwrite. Answers whether to save now.
async function askOverwrite() {
  const buttons = [{ text: extra('reload'), className: '' }, { text: extra('overwrite'), className: 'danger' }];
  if ((await choose(extra('conflict'), buttons, 0)) === 1) return takeNewerFile();
  await reloadKeepingChanges();
  return false;
}

// The host saves only over the file as this page last loaded it: to overwrite, the page loads
// the file as it is now, keeping the translator's rows. Answers whether that load answered.
async function takeNewerFile() {
  const data = await getEditorData(view.data.lang_key);
  if (!data) return false;
  view.loaded = data.translations;
  return true;
}

// Before a save: asks when the file changed since it was loaded here. Answers whether to save.
async function maySave() {
  const file = await fetchDictionary(view.data.lang_key);
  return !file || sameDictionary(file.dictionary, view.loaded) || askOverwrite();
}

// Saves the rows; answers the success reply, STALE when the host found the file saved elsewhere
// since this page loaded it (its error reply is the question asked here), or null after showing
// any other failure.
const STALE = Symbol('stale');
async function saveRows() {
  let stale = false;
  const reply = await hostCaller((failure) => {
    if (!failure.rejected && failure.message === extra('conflict')) stale = true;
    else showFailure(failure);
  })('save_translations', view.data.lang_key, view.model.toDictionary());
  return stale ? STALE : reply;
}

// Unsaved changes are given up only after a question.
async function mayDiscard() {
  return !view.model?.isDirty() || confirm(extra('discard'), extra('yes'), extra('no'));
}

let saving = false;
async function save() {
  if (saving || !view.data) return;
  saving = true;
  try {
    if (!(await maySave())) return;
    let reply = await saveRows();
    while (reply === STALE) {
      if (!(await askOverwrite())) return;
      reply = await saveRows();
    }
    if (reply) {
      const filter = $('filter').value;
      show(view.data, reply.translations);
      $('filter').value = filter;
      applyFilter();
      $('unloadable').hidden = true; // the file the host could not load is kept aside
      notify(reply.message ?? ui('success'));
    }
  } finally {
    saving = false;
  }
}

function rowIdOf(target) {
  return Number(target.closest('.row')?.dataset.id);
}

function bind() {
  const rows = $('rows');
  rows.addEventListener('input', (event) => {
    const id = rowIdOf(event.target);
    if (event.target.dataset.field === 'key') view.model.setKey(id, event.target.value);
    else if (event.target.dataset.field === 'value') view.model.setValue(id, event.target.value);
    markDirty();
  });
  rows.addEventListener('change', (event) => {
    if (event.target.dataset.field === 'key') markDuplicates();
  });
  rows.addEventListener('click', (event) => {
    const button = event.target.closest('[data-action="remove"]');
    if (!button) return;
    view.model.removeRow(rowIdOf(button));
    applyFilter();
    markDuplicates();
    markDirty();
  });
  $('add').addEventListener('click', () => {
    const row = view.model.addRow();
    $('filter').value = '';
    applyFilter();
    const scroller = $('table');
    scroller.scrollTop = view.positions.get(row.id) * ROW_HEIGHT - scroller.clientHeight / 2;
    placeRows();
    markDirty();
    view.rendered.get(row.id).querySelector('.key').focus();
  });
  let filterTimer = 0;
  $('filter').addEventListener('input', () => {
    clearTimeout(filterTimer);
    filterTimer = setTimeout(applyFilter, 120);
  });
  $('table').addEventListener('scroll', () => requestAnimationFrame(placeRows), { passive: true });
  addEventListener('resize', placeRows);
  $('save').addEventListener('click', save);
  document.addEventListener('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 's') {
      event.preventDefault();
      save();
    }
  });
  $('language').addEventListener('change', async (event) => {
    const wanted = event.target.value;
    if (await mayDiscard()) await load(wanted);
    else event.target.value = view.data.lang_key;
  });
  $('close-page').addEventListener('click', async () => {
    if (await mayDiscard()) window.close();
  });
}

bind();
whenHostReady(() => load());
