// The browser build's offline copy, in one cache named after this build:
//  - On install, the game's page's files; the level editor's files once the
//    editor is first opened; never the icons, which the browser keeps
//    itself. Each response is checked against the size and SHA-256 the
//    build wrote here (and must be a plain 200 of this site, not an HTML
//    page for another file): one wrong file fails the whole install, and
//    the copy in use stays until a new one is complete.
//  - A file is taken from the copy in use when it is unchanged, else from
//    the browser's HTTP cache (what the page itself has just loaded), else
//    from the network: nothing is downloaded twice.
//  - Requests for those files are answered from the cache (from the network
//    should it lack one); every other request is left to the browser.
//  - A new build's worker waits until the page asks it to take over (its
//    line offering to reload, offline.js); then the old cache goes.
// Pages hear of a failed install by a message: {quorvel: 'install-failed', why}.
'use strict';

const BUILD = '@BUILD@';
const FILES = [@FILES@
];
const SCOPE = self.registration.scope;
const CACHE_PREFIX = `quorvel ${SCOPE} `;
const CACHE = CACHE_PREFIX + BUILD;
const BY_URL = new Map(FILES.map((file) => [new URL(file.name, SCOPE).href, file]));

function Hex(buffer) {
  return [...new Uint8Array(buffer)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

// Why a response is not the build's file, or '' when it is.
async function Wrong(file, response) {
  if (!response) return 'no answer';
  if (response.status !== 200) return `status ${response.status}`;
  if (response.type !== 'basic' && response.type !== 'default') return `a ${response.type} answer`;
  const type = response.headers.get('Content-Type') || '';
  if (!file.name.endsWith('.html') && /^text\/html/i.test(type)) return 'an HTML page';
  const body = await response.clone().arrayBuffer();
  if (body.byteLength !== file.size) return `${body.byteLength} bytes, not ${file.size}`;
  if (Hex(await crypto.subtle.digest('SHA-256', body)) !== file.hash) return 'other contents than this build\'s';
  return '';
}

// The file as this build has it: from an older copy, the HTTP cache or the
// network, the first that is right. Throws with the reason when none is.
async function Fetch(file) {
  const url = new URL(file.name, SCOPE).href;
  for (const name of await caches.keys()) {
    if (!name.startsWith(CACHE_PREFIX)) continue;
    const kept = await (await caches.open(name)).match(url);
    if (kept && await Wrong(file, kept) === '') return kept;
  }
  // What the page has just loaded is in the HTTP cache (the game's page
  // also by the folder's address); only then the network.
  const tries = [[url, { cache: 'only-if-cached', mode: 'same-origin' }]];
  if (file.name === 'index.html') tries.push([SCOPE, { cache: 'only-if-cached', mode: 'same-origin' }]);
  tries.push([url, { cache: 'reload' }]);
  let why = '';
  for (const [address, options] of tries) {
    let response = null;
    try {
      response = await fetch(address, options);
    } catch (error) {
      why = String(error);
      continue;
    }
    const wrong = await Wrong(file, response);
    // A host's redirect (index.html to the folder, say) is kept as a plain
    // answer: a page's load may not be answered with a redirected one.
    if (wrong === '') return response.redirected ? new Response(await response.blob(), response) : response;
    if (options.cache === 'reload' || response.status !== 504) why = wrong;  // 504: not in the HTTP cache
  }
  throw new Error(`${file.name}: ${why}`);
}

// Puts every file of the groups in the cache, or none: all are fetched and
// checked before the first goes in.
async function Keep(groups) {
  const files = FILES.filter((file) => groups.includes(file.group));
  const responses = await Promise.all(files.map(Fetch));
  const cache = await caches.open(CACHE);
  await Promise.all(files.map((file, n) => cache.put(new URL(file.name, SCOPE).href, responses[n])));
}

async function Tell(message) {
  for (const client of await self.clients.matchAll({ includeUncontrolled: true })) client.postMessage(message);
}

// True when an older copy holds the editor: the new one keeps it too.
async function EditorKept() {
  const url = new URL('editor.html', SCOPE).href;
  for (const name of await caches.keys()) {
    if (name.startsWith(CACHE_PREFIX) && name !== CACHE && await (await caches.open(name)).match(url)) return true;
  }
  return false;
}

self.addEventListener('install', (event) => {
  event.waitUntil(EditorKept().then((editor) => Keep(editor ? ['game', 'editor'] : ['game'])).catch(async (error) => {
    await caches.delete(CACHE);
    const why = error && error.name === 'QuotaExceededError' ? 'the browser has no room for it' : error.message;
    await Tell({ quorvel: 'install-failed', why });
    throw error;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

let keepingEditor = null;
self.addEventListener('message', (event) => {
  const what = event.data && event.data.quorvel;
  if (what === 'take-over') {
    self.skipWaiting();
  } else if (what === 'keep-editor') {
    // The editor is open: its files join the copy (once).
    keepingEditor = keepingEditor || caches.open(CACHE)
      .then((cache) => cache.match(new URL('editor.wasm', SCOPE).href))
      .then((found) => found || Keep(['editor']))
      .catch((error) => {
        keepingEditor = null;
        return Tell({ quorvel: 'install-failed', why: error.message });
      });
    event.waitUntil(keepingEditor);
  }
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(SCOPE)) return;
  // The folder's address is the game's page; a page's address may carry a
  // query (index.html?levels=session), its files never do.
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (url.href === SCOPE) url.href = new URL('index.html', SCOPE).href;
  if (!BY_URL.has(url.href)) return;  // not the pages' own: the browser fetches it as ever
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(url.href))
    .then((found) => found || fetch(request)));
});
