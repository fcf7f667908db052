// Translation editor: loads one language's dictionary through the host, lets the manager
// edit, add, remove and filter keys, offers the known keys the language lacks, and saves.
(function () {
  'use strict';

  const { EditorModel } = rrEditorModel;
  const { KNOWN_TEXTS } = rrTexts;

  const $ = (id) => document.getElementById(id);
  const view = {
    data: null, // the last get_editor_data reply
    model: null,
    rowElements: new Map(), // row id -> element
  };

  const ui = (member) => view.data?.ui?.[member] ?? '';
  const extra = (member) => rrEditorTexts[view.data?.lang_key ?? 'persian'][member];

  // Calls a host operation; answers the reply, or null after showing a rejected call.
  async function call(operation, ...args) {
    try {
      return await window.host[operation](...args);
    } catch (error) {
      rrUi.notify(`${ui('error') || '❌'} ${error?.message ?? error}`, true);
      return null;
    }
  }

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
    return element;
  }

  function applyFilter() {
    const filter = $('filter').value;
    for (const row of view.model.rows) {
      view.rowElements.get(row.id).hidden = !EditorModel.matches(row, filter);
    }
  }

  function markDuplicates() {
    const repeated = view.model.duplicateKeys();
    for (const row of view.model.rows) {
      const element = view.rowElements.get(row.id);
      const duplicate = repeated.has(rrEditorModel.cleanKey(row.key));
      element.classList.toggle('duplicate', duplicate);
      element.querySelector('.key').title = duplicate ? extra('duplicate') : '';
    }
  }

  function markDirty() {
    const dirty = view.model.isDirty();
    $('unsaved').hidden = !dirty;
    $('save').classList.toggle('pending', dirty);
    $('empty').hidden = !view.model.isEmpty();
  }

  function drawRows() {
    view.rowElements.clear();
    const fragment = document.createDocumentFragment();
    for (const row of view.model.rows) {
      const element = makeRow(row);
      view.rowElements.set(row.id, element);
      fragment.append(element);
    }
    $('rows').replaceChildren(fragment);
    applyFilter();
    markDuplicates();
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
  }

  function show(data, translations) {
    view.data = data;
    view.model = new EditorModel(translations, KNOWN_TEXTS);
    drawTexts();
    drawRows();
  }

  async function load(langKey) {
    const data = await (langKey === undefined ? call('get_editor_data') : call('get_editor_data', langKey));
    if (data?.status === 'success') show(data, data.translations);
    else if (data) rrUi.notify(String(data.message ?? ''), true);
  }

  // Unsaved changes are given up only after a question.
  async function mayDiscard() {
    return !view.model?.isDirty() || rrUi.confirm(extra('discard'), extra('yes'), extra('no'));
  }

  let saving = false;
  async function save() {
    if (saving || !view.data) return;
    saving = true;
    try {
      const reply = await call('save_translations', view.data.lang_key, view.model.toDictionary());
      if (reply?.status === 'success') {
        const filter = $('filter').value;
        show(view.data, reply.translations);
        $('filter').value = filter;
        applyFilter();
        rrUi.notify(reply.message ?? ui('success'));
      } else if (reply) {
        rrUi.notify(typeof reply.message === 'string' ? reply.message : ui('error'), true);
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
      const id = rowIdOf(button);
      view.model.removeRow(id);
      view.rowElements.get(id).remove();
      view.rowElements.delete(id);
      markDuplicates();
      markDirty();
    });
    $('add').addEventListener('click', () => {
      const row = view.model.addRow();
      const element = makeRow(row);
      view.rowElements.set(row.id, element);
      const next = view.model.rows[view.model.rows.indexOf(row) + 1];
      rows.insertBefore(element, next ? view.rowElements.get(next.id) : null);
      $('filter').value = '';
      applyFilter();
      markDirty();
      element.scrollIntoView({ block: 'center' });
      element.querySelector('.key').focus();
    });
    let filterTimer = 0;
    $('filter').addEventListener('input', () => {
      clearTimeout(filterTimer);
      filterTimer = setTimeout(applyFilter, 120);
    });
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
  rrUi.whenHostReady(() => load());
})();
