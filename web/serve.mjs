// Serves a folder of the browser build to this machine only (127.0.0.1), on
// the given port or a free one, and prints the address on standard output.
// Text, WebAssembly and data go compressed, with brotli or gzip as the
// browser accepts: the .br or .gz that make web wrote beside the file
// (web/precompress.mjs) while it is newer than the file, else compressed here
// once, while the file stays the same.
// Usage: node web/serve.mjs <folder> [port]
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { extname, join, normalize, resolve, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// What is worth compressing: everything but the pictures, which are already.
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.css', '.webmanifest', '.json', '.svg', '.txt']);

// The file's bytes in each encoding, kept while its size and time stay the same.
const packed = new Map();
async function Packed(file, info, body, encoding) {
  const key = `${encoding} ${file}`;
  const kept = packed.get(key);
  if (kept && kept.size === info.size && kept.time === info.mtimeMs) return kept.bytes;
  try {
    const beside = `${file}.${encoding === 'br' ? 'br' : 'gz'}`;
    if ((await stat(beside)).mtimeMs >= info.mtimeMs) return await readFile(beside);
  } catch {
    // None beside it: compressed here.
  }
  const bytes = encoding === 'br'
    ? brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 9, [constants.BROTLI_PARAM_SIZE_HINT]: body.length } })
    : gzipSync(body, { level: 9 });
  packed.set(key, { size: info.size, time: info.mtimeMs, bytes });
  return bytes;
}

// The encoding to answer with: brotli, else gzip, if the browser takes it.
function Encoding(request) {
  const accepted = (request.headers['accept-encoding'] || '').split(',').map((part) => part.trim().split(';'))
    .filter(([, q]) => !q || Number(q.split('=')[1]) > 0).map(([name]) => name.trim());
  if (accepted.includes('br')) return 'br';
  if (accepted.includes('gzip')) return 'gzip';
  return '';
}

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node web/serve.mjs <folder> [port]');
  process.exit(2);
}
const root = resolve(folder);
const port = Number(process.argv[3] || 0);

const server = createServer(async (request, response) => {
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
  } catch {
    response.writeHead(400).end();
    return;
  }
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) {
    response.writeHead(403).end();
    return;
  }
  let info;
  let body;
  try {
    info = await stat(file);
    body = await readFile(file);
  } catch {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  const headers = { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
  const compressible = COMPRESSED.has(extname(file));
  const encoding = compressible ? Encoding(request) : '';
  if (compressible) headers.Vary = 'Accept-Encoding';
  if (encoding) {
    body = await Packed(file, info, body, encoding);
    headers['Content-Encoding'] = encoding;
  }
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
});

server.listen(port, '127.0.0.1', () => {
  console.log(`Quorvel! 3D is served at http://127.0.0.1:${server.address().port}/ (Ctrl+C ends it)`);
});
