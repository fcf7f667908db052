// Reads the same files with the host's readers (the program read_site_files) and the pages'
// readers, and fails when they differ on any: one takes a file the other refuses, or both take it
// and the page would hold other values than the host's. The host's values are compared as a page
// holds them, passed as JSON text as the host's replies are: numbers as doubles, and the
// integer-like keys of an object in JavaScript's order.
//
//   node readers_agree.mjs <read_site_files> dictionary=<folder> table=<folder> ...
import '../pages/site-files.mjs';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { readDictionaryFile } from '../../site/js/dictionary-file.mjs';
import { decodeFileText } from '../../site/js/json-file.mjs';
import { parseTableState } from '../../site/js/table-state.mjs';

// How the pages read each kind of file, and what they hold of a value the host answers.
const kinds = {
  // A display language's dictionary, as fetchDictionary reads it.
  dictionary: {
    read: (bytes) => readDictionaryFile(bytes),
    held: (value) => value,
  },
  // The table data file, as the display and the console follow it: its text, then the state
  // they draw from it.
  table: {
    read: (bytes) => {
      const text = decodeFileText(bytes);
      return text === null ? null : parseTableState(text);
    },
    held: (value) => parseTableState(JSON.stringify(value)),
  },
};

const [tool, ...folders] = process.argv.slice(2);
const differences = [];
let compared = 0;
for (const argument of folders) {
  const [kind, folder] = argument.split('=');
  const files = readdirSync(folder).sort().map((name) => join(folder, name));
  if (files.length === 0) throw new Error(`no files in ${folder}`);
  const lines = execFileSync(tool, [kind, ...files], { encoding: 'utf8', maxBuffer: 1 << 28 })
    .trimEnd().split('\n').map((line) => JSON.parse(line));
  if (lines.length !== files.length) throw new Error(`${tool} answered ${lines.length} of ${files.length} files`);
  files.forEach((file, i) => {
    const host = lines[i];
    const page = kinds[kind].read(readFileSync(file));
    const pageReads = page !== null;
    const where = `${kind} ${file}`;
    compared += 1;
    if (pageReads !== host.reads) {
      differences.push(`${where}: the host ${host.reads ? 'reads' : 'refuses'} it, the page ${pageReads ? 'reads' : 'refuses'} it`);
    } else if (host.reads) {
      const hostHeld = JSON.stringify(kinds[kind].held(host.value));
      const pageHeld = JSON.stringify(page);
      if (hostHeld !== pageHeld) differences.push(`${where}: the host reads ${hostHeld.slice(0, 300)}, the page ${pageHeld.slice(0, 300)}`);
    }
  });
}
for (const difference of differences) console.log(difference);
console.log(`${compared} files, ${differences.length} read differently`);
process.exitCode = differences.length === 0 ? 0 : 1;
