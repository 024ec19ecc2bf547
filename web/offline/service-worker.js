// The browser build's offline copy: on install, every file of the game's and
// the editor's pages goes into one cache named after this build; requests
// for those files are answered from it (from the network should it lack
// one), and every other request is left to the browser. The build's key is
// the hash of those files, so a new build brings a new worker, whose cache
// replaces the old one when it takes over.
'use strict';

const BUILD = '@BUILD@';
const FILES = [@FILES@];
const SCOPE = self.registration.scope;
const CACHE_PREFIX = `quorvel ${SCOPE} `;
const CACHE = CACHE_PREFIX + BUILD;
const KEPT = new Set(FILES.map((file) => new URL(file, SCOPE).href));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(new URL(file, SCOPE), { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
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
  if (!KEPT.has(url.href)) return;  // not the pages' own: the browser fetches it as ever
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(url.href))
    .then((found) => found || fetch(request)));
});
