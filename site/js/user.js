// Operator console: draws the table state from the host's start-up data and records rounds,
// levels, messages and settings through the host object.
(function () {
  'use strict';

  const { colourOf, RED_NUMBERS } = rrWheel;
  const { CONSOLE_LABELS, textOf, levelTextKey } = rrTexts;
  const { parseWinningNumber, parseToken } = rrEntry;

  const ENGLISH_LABELS = Object.fromEntries(CONSOLE_LABELS.map(([member, , english]) => [member, english]));

  const $ = (id) => document.getElementById(id);
  const view = {
    data: null, // the last get_initial_data reply
    pageDict: {}, // the display language's dictionary, for the page's own texts
    history: [],
    level: 0,
  };

  // A label as the host answers it, English until the first answer.
  function label(member) {
    const labels = view.data?.lang_dict;
    return labels && typeof labels[member] === 'string' ? labels[member] : ENGLISH_LABELS[member];
  }

  const text = (key) => textOf(view.pageDict, key);

  async function showError(message) {
    await rrUi.alert(label('errorPrefix') + message, label('okLabel'));
  }

  // Calls a host operation; answers the success reply, or null after showing the error
  // reply or the rejected call.
  async function call(operation, ...args) {
    let reply;
    try {
      reply = await window.host[operation](...args);
    } catch (error) {
      await showError(error?.message ?? String(error));
      return null;
    }
    if (reply?.status !== 'success') {
      await showError(typeof reply?.message === 'string' ? reply.message : JSON.stringify(reply));
      return null;
    }
    return reply;
  }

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

  // The page's own texts come from the dictionary file of the display language.
  async function loadPageDict(languageKey) {
    if (languageKey === 'english') return {};
    try {
      const response = await fetch(`languages/${encodeURIComponent(languageKey)}.json`, { cache: 'no-store' });
      const dict = response.ok ? await response.json() : {};
      return dict && typeof dict === 'object' && !Array.isArray(dict) ? dict : {};
    } catch {
      return {};
    }
  }

  function drawTexts() {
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
    $('state-text').textContent = text(levelTextKey(view.level));
    $('state-text').dataset.level = String(view.level);
    for (const button of document.querySelectorAll('[data-level]')) {
      button.setAttribute('aria-pressed', String(Number(button.dataset.level) === view.level));
    }
  }

  function timeText(timestamp) {
    if (!Number.isFinite(timestamp)) return '';
    const when = new Date(timestamp * 1000);
    const locale = view.data?.lang_code ?? 'en';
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
    remove.addEventListener('click', () => busy(remove, () => deleteRound(record?.timestamp ?? 0)));
    row.append(number, token, time, remove);
    return row;
  }

  function drawHistory() {
    const rows = view.history.map(historyRow);
    $('history-list').replaceChildren(...rows);
    $('history-empty').hidden = rows.length > 0;
    $('clear-all').disabled = rows.length === 0;
  }

  function drawSettings() {
    $('user-name').value = view.data.user_name ?? '';
    const options = Object.entries(view.data.languages ?? {}).map(([key, meta]) => {
      const option = document.createElement('option');
      option.value = key;
      option.textContent = meta?.name ?? key;
      option.lang = 'fa'; // the catalogue names the languages in Persian
      return option;
    });
    $('user-lang').replaceChildren(...options);
    $('user-lang').value = view.data.user_language;
  }

  function drawAll() {
    const data = view.data;
    document.documentElement.lang = data.lang_code ?? 'en';
    document.documentElement.dir = data.lang_dir === 'rtl' ? 'rtl' : 'ltr';
    $('table-name').textContent = data.user_name ?? '';
    const message = data.message;
    $('message').value = typeof message === 'string' ? message : message == null ? '' : JSON.stringify(message);
    drawTexts();
    drawSettings();
    drawLevel();
    drawHistory();
  }

  async function load() {
    const data = await call('get_initial_data');
    if (!data) return;
    view.pageDict = await loadPageDict(data.user_language);
    view.data = data;
    view.history = Array.isArray(data.history) ? data.history : [];
    view.level = data.level_wheel;
    drawAll();
  }

  function showRoundError(message, field) {
    $('round-error').textContent = message;
    field.focus();
    field.select();
  }

  async function recordRound() {
    const numberField = $('number');
    const tokenField = $('token');
    const number = parseWinningNumber(numberField.value);
    if (!number.ok) return showRoundError(text('console_invalid_number'), numberField);
    const token = parseToken(tokenField.value);
    if (!token.ok) return showRoundError(text('console_invalid_token'), tokenField);
    $('round-error').textContent = '';
    const reply = await call('submit_spin', number.value, token.text);
    if (reply) {
      view.history = reply.history;
      view.level = 3;
      tokenField.value = token.text;
      numberField.value = '';
      drawHistory();
      drawLevel();
    }
    numberField.focus();
  }

  async function deleteRound(timestamp) {
    if (!(await rrUi.confirm(label('confirmDeleteRound'), label('yesLabel'), label('noLabel')))) return;
    const reply = await call('delete_spin', timestamp);
    if (reply) {
      view.history = reply.history;
      drawHistory();
    }
  }

  async function clearAll() {
    if (!(await rrUi.confirm(label('confirmClear'), label('yesLabel'), label('noLabel')))) return;
    if (await call('clear_history')) {
      view.history = [];
      drawHistory();
    }
  }

  async function setLevel(level) {
    if (await call('set_level', level)) {
      view.level = level;
      drawLevel();
    }
  }

  async function sendMessage() {
    if (await call('save_message', $('message').value)) rrUi.notify(label('messageSentSuccess'));
  }

  async function saveSettings() {
    const reply = await call('update_table_settings', $('user-name').value, $('user-lang').value);
    if (!reply) return;
    await load(); // the language may have changed: labels, direction and texts
    rrUi.notify(label('settingsSavedSuccess'));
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
  drawLevel();
  bind();
  rrUi.whenHostReady(async () => {
    await load();
    $('number').focus();
  });
})();
