import test from 'node:test';
import assert from 'node:assert/strict';

globalThis.window = new EventTarget();
const { awaitDownload, onHostDownload } = await import('../../site/js/host-download.mjs');

const answer = (detail) => globalThis.window.dispatchEvent(new CustomEvent('hostdownload', { detail }));

test('each answer reaches only the view whose request is awaited, once', () => {
  const heard = { journal: [], stats: [] };
  onHostDownload('journal', (reply) => heard.journal.push(reply));
  onHostDownload('stats', (reply) => heard.stats.push(reply));

  answer({ saved: true, path: '/home/a/Documents/unasked.csv' }); // no request awaited
  awaitDownload('stats');
  answer({ saved: true, path: '/home/a/Documents/wheel-counts-all.csv' });
  answer({ saved: true, path: '/home/a/Documents/late.csv' }); // already answered
  awaitDownload('journal');
  answer({ saved: false, path: '' });
  awaitDownload('journal');
  awaitDownload('stats'); // the later request is the one awaited
  answer({ saved: 'yes', path: 7 });

  assert.deepEqual(heard.journal, [{ saved: false, path: '' }]);
  assert.deepEqual(heard.stats, [
    { saved: true, path: '/home/a/Documents/wheel-counts-all.csv' },
    { saved: false, path: '7' },
  ]);
  awaitDownload('journal');
  answer(undefined);
  assert.deepEqual(heard.journal.at(-1), { saved: false, path: '' });
});
