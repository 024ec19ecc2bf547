// Writes beside each of a browser build folder's text, WebAssembly and data
// files its brotli (.br, the best quality) and gzip (.gz) forms, for a server
// to send as they are (web/serve.mjs does; so can a static host's own
// server). Each is written to a temporary name and renamed.
// Usage: node web/precompress.mjs <web build folder>
import { readdir, readFile, rename, writeFile } from 'node:fs/promises';
import { extname, join } from 'node:path';
import { promisify } from 'node:util';
import { brotliCompress, constants, gzip } from 'node:zlib';

// The files worth compressing, as web/serve.mjs has them.
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.css', '.webmanifest', '.json', '.svg', '.txt']);

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node web/precompress.mjs <web build folder>');
  process.exit(2);
}

async function Write(path, bytes) {
  const temporary = `${path}.${process.pid}.tmp`;
  await writeFile(temporary, bytes);
  await rename(temporary, path);
}

const files = (await readdir(folder, { withFileTypes: true }))
  .filter((entry) => entry.isFile() && COMPRESSED.has(extname(entry.name))).map((entry) => join(folder, entry.name));
await Promise.all(files.map(async (file) => {
  const body = await readFile(file);
  const [br, gz] = await Promise.all([
    promisify(brotliCompress)(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body.length } }),
    promisify(gzip)(body, { level: 9 }),
  ]);
  await Write(`${file}.br`, br);
  await Write(`${file}.gz`, gz);
}));
console.log(`web: ${files.length} files compressed beside themselves (.br, .gz)`);
