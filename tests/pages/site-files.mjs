// The page modules read their tables from site/data/ with fetch as they load. Node's fetch
// cannot read file: URLs, so here such a request is answered from the file itself. Imported
// before the page modules by every test whose modules read a table.
import { readFile } from 'node:fs/promises';

const networkFetch = globalThis.fetch;
globalThis.fetch = async (resource, options) => {
  const url = new URL(resource);
  if (url.protocol !== 'file:') return networkFetch(resource, options);
  return new Response(await readFile(url), { headers: { 'Content-Type': 'application/json' } });
};
