// Lets the browser keep the game's and the editor's pages, with every file
// they load, for use without a network (service-worker.js). A browser that
// refuses (an insecure address, a private window) plays online as before.
// The page calls QuorvelOffline.Started() once its module runs (the worker
// is registered only then, so that it finds in the HTTP cache what the page
// has just loaded), and QuorvelOffline.CannotStart(why) when the module
// cannot start: a page that came from the offline copy then drops the copy
// and loads afresh from the network, once.
'use strict';

window.QuorvelOffline = (() => {
  const FRESH_KEY = 'quorvel-fresh-start';
  const CACHE_PREFIX = 'quorvel ';
  const supported = 'serviceWorker' in navigator;
  const editorPage = /\/editor\.html$/.test(location.pathname);

  function Stored(value) {
    try {
      if (value === undefined) return sessionStorage.getItem(FRESH_KEY);
      if (value === null) sessionStorage.removeItem(FRESH_KEY);
      else sessionStorage.setItem(FRESH_KEY, value);
      return value;
    } catch {
      return 'no storage';  // never loops: no fresh start without a mark
    }
  }

  // One small line: a new version is ready, and a button that loads it.
  function OfferReload(waiting) {
    if (document.getElementById('quorvel-update')) return;
    const line = document.createElement('p');
    line.id = 'quorvel-update';
    line.setAttribute('role', 'status');
    line.style.cssText = 'position:fixed;right:0.5em;bottom:0.5em;margin:0;padding:0.2em 0.6em;z-index:3;' +
      'background:#123;color:#eee;font:14px/1.6 sans-serif;border-radius:4px';
    line.textContent = 'A new version is ready. ';
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'quorvel-reload';
    button.textContent = 'Reload';
    button.style.cssText = 'font:inherit;min-height:32px;padding:0 0.8em';
    button.addEventListener('click', () => {
      navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
      waiting.postMessage({ quorvel: 'take-over' });
    });
    line.append(button);
    document.body.append(line);
  }

  function WatchForUpdates(registration) {
    const Installed = (worker) => {
      if (worker && navigator.serviceWorker.controller) OfferReload(worker);
    };
    const Watch = (worker) => {
      if (!worker) return;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed') Installed(worker);
      });
    };
    Installed(registration.waiting);
    Watch(registration.installing);
    registration.addEventListener('updatefound', () => Watch(registration.installing));
  }

  function Started() {
    Stored(null);
    if (!supported) return;
    navigator.serviceWorker.addEventListener('message', (event) => {
      if (event.data && event.data.quorvel === 'install-failed') {
        console.warn(`This page could not be kept for offline play (${event.data.why}); the copy it had stays in use`);
      }
    });
    navigator.serviceWorker.register('service-worker.js').then((registration) => {
      WatchForUpdates(registration);
      if (editorPage) {
        navigator.serviceWorker.ready.then((ready) => ready.active.postMessage({ quorvel: 'keep-editor' }));
      }
    }).catch((error) => {
      console.warn(`This page cannot be kept for offline play here (${error})`);
    });
  }

  // True when the page is loaded afresh; false when it cannot be.
  function CannotStart(why) {
    const fromCopy = supported && navigator.serviceWorker.controller !== null;
    if (!fromCopy || Stored() !== null) {
      console.error(`The page could not start (${why})`);
      return false;
    }
    Stored('1');
    console.warn(`The page could not start from its offline copy (${why}); loading it afresh`);
    const scope = new URL('./', location.href).href;
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith(CACHE_PREFIX + scope))
        .map((name) => caches.delete(name))))
      .then(() => navigator.serviceWorker.getRegistration())
      .then((registration) => registration && registration.unregister())
      .catch(() => {})
      .then(() => location.reload());
    return true;
  }

  return { Started, CannotStart };
})();
