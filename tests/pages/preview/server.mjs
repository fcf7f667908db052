#!/usr/bin/env node
// Development preview of the pages without the program: serves site/ on 127.0.0.1 and gives
// user.html and edittranslate.html a stand-in `window.host` whose operations run here, on a
// table data file and dictionary copies in a temporary folder (site/ is never written).
//
//   node tests/pages/preview/server.mjs [port]          (default port 8765)
//   chromium --headless --no-sandbox --window-size=1280,720 --virtual-time-budget=3000 \
//            --screenshot=/tmp/console.png http://127.0.0.1:8765/user.html
//   curl -d '{"op":"set_level","args":[1]}' http://127.0.0.1:8765/__preview/call
//
// The stand-in follows the host's replies closely enough to draw and exercise the pages; the
// real operations are tested with the program itself.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const SITE = fileURLToPath(new URL('../../../site', import.meta.url));
const STATE = fs.mkdtempSync(path.join(os.tmpdir(), 'rr-preview-'));
const TABLE_FILE = path.join(STATE, 'velmoran.json');
const LANGUAGES = path.join(STATE, 'languages');
fs.cpSync(path.join(SITE, 'languages'), LANGUAGES, { recursive: true });

// The tables the program is built from (site/data/), answered as the host answers them.
const siteData = (name) => JSON.parse(fs.readFileSync(path.join(SITE, 'data', name), 'utf8'));
const CONSOLE_LABELS = siteData('console-labels.json');
const RED_NUMBERS = siteData('red-numbers.json');
const catalogue = siteData('language-catalogue.json');
const languagesJson = (list) => Object.fromEntries(list.map(({ key, name, dir, lang }) => [key, { name, dir, lang }]));
const DISPLAY_LANGUAGES = languagesJson(catalogue.display);
const EDIT_LANGUAGES = languagesJson(catalogue.editable);
const UI_STRINGS = Object.fromEntries(siteData('editor-texts.json').map(({ language, ui }) => [language, ui]));
const languageInForce = (key) => (typeof key === 'string' && Object.hasOwn(DISPLAY_LANGUAGES, key) ? key : 'english');

const write = (file, value) => fs.writeFileSync(file, JSON.stringify(value, null, 2));
const readJson = (file, fallback) => {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch {
    return fallback;
  }
};

function loadTable() {
  const defaults = {
    UserMonitor: '', UserAdmin: '', UserName: 'Table 1', UserLanguage: 'english', Data: [], LevelWheel: 0, Message: '',
  };
  const data = { ...defaults, ...readJson(TABLE_FILE, {}) };
  if (!Array.isArray(data.Data)) data.Data = [];
  return data;
}

function change(update) {
  const data = loadTable();
  const reply = update(data) ?? {};
  write(TABLE_FILE, data);
  return { status: 'success', ...reply };
}

const dictFile = (key) => path.join(LANGUAGES, `${key}.json`);

const OPERATIONS = {
  get_initial_data() {
    const data = loadTable();
    const key = languageInForce(data.UserLanguage);
    const dict = key === 'english' ? {} : readJson(dictFile(key), {});
    const labels = Object.fromEntries(CONSOLE_LABELS.map(({ member, dictionary_key: dictKey, english }) =>
      [member, Object.hasOwn(dict, dictKey) ? dict[dictKey] : english]));
    return {
      status: 'success', user_name: data.UserName, user_language: key, message: data.Message,
      history: data.Data, level_wheel: data.LevelWheel, lang_code: DISPLAY_LANGUAGES[key].lang,
      lang_dir: DISPLAY_LANGUAGES[key].dir, languages: DISPLAY_LANGUAGES, lang_dict: labels,
      red_numbers: RED_NUMBERS,
    };
  },
  submit_spin(number, token = '0') {
    return change((data) => {
      data.Data = [{ number: Math.trunc(Number(number)), token: String(token).trim() || '0',
        timestamp: Math.floor(Date.now() / 1000) }, ...data.Data].slice(0, 100);
      data.LevelWheel = 3;
      return { history: data.Data };
    });
  },
  clear_history() {
    return change((data) => { data.Data = []; });
  },
  delete_spin(timestamp) {
    return change((data) => {
      data.Data = data.Data.filter((r) => Math.trunc(Number(r.timestamp ?? 0)) !== Math.trunc(Number(timestamp)));
      return { history: data.Data };
    });
  },
  set_level(level) {
    const value = Math.trunc(Number(level));
    if (value !== 1 && value !== 2) return { status: 'error', message: 'Invalid level.' };
    return change((data) => { data.LevelWheel = value; });
  },
  save_message(message) {
    return change((data) => { data.Message = message ?? ''; });
  },
  update_table_settings(userName, userLang) {
    const name = String(userName ?? '').trim();
    const lang = String(userLang ?? '').trim();
    if (name === '') return { status: 'error', message: 'Table name cannot be empty.' };
    if (!Object.hasOwn(DISPLAY_LANGUAGES, lang)) return { status: 'error', message: 'Invalid language.' };
    return change((data) => {
      data.UserName = name;
      data.UserLanguage = lang;
      return { user_name: name, user_lang: lang };
    });
  },
  // Preview only: replaces the table data file's members, to stage screenshots.
  preview_set_table(members) {
    return change((data) => { Object.assign(data, members); });
  },
  get_languages() {
    return { status: 'success', languages: EDIT_LANGUAGES };
  },
  get_editor_data(langKey) {
    const key = Object.hasOwn(EDIT_LANGUAGES, langKey ?? '') ? langKey : 'persian';
    const { dir, lang } = EDIT_LANGUAGES[key];
    return {
      status: 'success', lang_key: key, lang_code: lang, lang_dir: dir, ui: UI_STRINGS[key],
      translations: readJson(dictFile(key), {}), languages: EDIT_LANGUAGES,
    };
  },
  save_translations(langKey, translations) {
    if (!Object.hasOwn(EDIT_LANGUAGES, langKey)) return { status: 'error', message: 'Invalid language.' };
    if (!translations || typeof translations !== 'object' || Array.isArray(translations)) {
      return { status: 'error', message: 'Invalid data.' };
    }
    const clean = {};
    for (const [k, v] of Object.entries(translations)) {
      if (k.trim() !== '') clean[k.trim()] = v === null ? '' : typeof v === 'string' ? v : JSON.stringify(v);
    }
    write(dictFile(langKey), clean);
    return { status: 'success', message: UI_STRINGS[langKey].success, translations: clean };
  },
};

// Makes window.host a little after load, as the real bridge does once it is connected.
const HOST_SCRIPT = `(() => {
  const call = async (op, args) => {
    const response = await fetch('/__preview/call', { method: 'POST', body: JSON.stringify({ op, args }) });
    const body = await response.json();
    if (body.failure) throw new Error(body.failure);
    return body.reply;
  };
  setTimeout(() => {
    window.host = new Proxy({}, { get: (_, op) => (...args) => call(op, args) });
    window.dispatchEvent(new Event('hostready'));
  }, 50);
})();`;

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.ico': 'image/x-icon', '.png': 'image/png' };

function serveFile(response, file, inject) {
  fs.readFile(file, (error, content) => {
    if (error) {
      response.writeHead(404).end();
      return;
    }
    let body = content;
    if (inject) body = content.toString('utf8').replace('<head>', '<head>\n<script src="/__preview/host.js"></script>');
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-store' });
    response.end(body);
  });
}

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  if (request.method === 'POST' && url.pathname === '/__preview/call') {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      let answer;
      try {
        const { op, args } = JSON.parse(body);
        if (!Object.hasOwn(OPERATIONS, op)) throw new Error(`no operation ${op}`);
        answer = { reply: OPERATIONS[op](...(args ?? [])) };
      } catch (error) {
        answer = { failure: error.message };
      }
      response.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(answer));
    });
    return;
  }
  if (url.pathname === '/__preview/host.js') {
    response.writeHead(200, { 'Content-Type': 'text/javascript' }).end(HOST_SCRIPT);
    return;
  }
  const name = decodeURIComponent(url.pathname).replace(/^\/+/, '');
  if (name.split('/').includes('..')) {
    response.writeHead(403).end();
    return;
  }
  if (name === 'velmoran.json') return serveFile(response, TABLE_FILE, false);
  if (name.startsWith('languages/')) return serveFile(response, path.join(STATE, name), false);
  serveFile(response, path.join(SITE, name), name === 'user.html' || name === 'edittranslate.html');
});

if (!fs.existsSync(TABLE_FILE)) write(TABLE_FILE, loadTable());
const port = Number(process.argv[2] ?? 8765);
server.listen(port, '127.0.0.1', () => console.log(`preview on http://127.0.0.1:${port}/ (state in ${STATE})`));
