// End-to-end test of the browser build installed and offline, in a new
// visitor's browser, served by a server of the test's own that counts what
// it sends, can go away (offline) and can answer a file with an error page:
//   - the game's page names its manifest: name, short name, display, colours
//     and the icons of 192 and 512 px, each fetched at its size;
//   - after one visit to the game's page its service worker is ready and in
//     control, with one cache, named after the build, holding the game's
//     files and none of the editor's, and no file was sent twice; the
//     editor's files join the cache when the editor is first opened, again
//     each sent once;
//   - offline, a reload starts the game and a key leaves the splash; the
//     editor's page opens and plays its level in the game;
//   - a new build served at the same address: one line offers to reload,
//     the old copy stays until then, and after it the new build's cache alone
//     remains and its files are what the pages get, offline too;
//   - a half-broken deploy (a new build whose index.wasm is answered by a 200
//     HTML page): the install fails whole and says so, the page keeps
//     starting from the copy it had, online and off; once the server is
//     mended, the new build comes as above;
//   - a copy that cannot start (its index.wasm spoiled in the cache): the
//     page loads afresh from the network, once, starts, and is kept anew;
//   - (Chromium) no room for the copy: the install fails saying so in one
//     line, and nothing is kept.
// Usage: node offline_test.mjs <web build folder>   (WEB_BROWSER: chromium or firefox)
import { spawnSync } from 'node:child_process';
import { appendFileSync, copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { AwaitFrame, BrowserName, Check, Open, RunPageTest, Sleep, START_LINE } from './browser.mjs';

const [webFolder] = process.argv.slice(2);
if (!webFolder) {
  console.error('usage: node offline_test.mjs <web build folder>');
  process.exit(2);
}
const offlineSource = join(dirname(fileURLToPath(import.meta.url)), '../../web/offline');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.css': 'text/css; charset=utf-8', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const ERROR_PAGE = '<!doctype html><title>Deploying</title><p>The site is being updated, try again soon.</p>\n';

// What the server serves: the folder, the files it answers with ERROR_PAGE,
// whether it is gone, and how often it has sent each file.
const served = { folder: webFolder, broken: new Set(), offline: false, sent: new Map() };
const server = createServer(async (request, response) => {
  if (served.offline) {
    request.socket.destroy();
    return;
  }
  let name = new URL(request.url, 'http://127.0.0.1').pathname.slice(1) || 'index.html';
  if (name.includes('..')) name = '';
  served.sent.set(name, (served.sent.get(name) || 0) + 1);
  if (served.broken.has(name)) {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-cache' }).end(ERROR_PAGE);
    return;
  }
  try {
    const body = await readFile(join(served.folder, name));
    response.writeHead(200, { 'Content-Type': TYPES[extname(name)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    response.end(body);
  } catch {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const address = `http://127.0.0.1:${server.address().port}/`;

function Worker(folder) {
  return readFileSync(join(folder, 'service-worker.js'), 'utf8');
}
const BuildKey = (folder) => Worker(folder).match(/const BUILD = '([0-9a-f]+)'/)?.[1];
const FileNames = (folder, group) => [...Worker(folder).matchAll(/name: '([^']+)'[^\n]*group: '([a-z]+)'/g)]
  .filter((match) => match[2] === group).map((match) => match[1]);

// The build's pages with mark appended to one file (and, with wasm, a
// section of the mark's own to index.wasm), and the worker written again:
// another build.
const made = [];
function NextBuild(folder, mark, wasm = false) {
  const next = mkdtempSync(join(tmpdir(), 'quorvel-next-build-'));
  made.push(next);
  for (const name of readdirSync(folder)) {
    if (statSync(join(folder, name)).isFile()) copyFileSync(join(folder, name), join(next, name));
  }
  appendFileSync(join(next, 'editor.css'), `${mark}\n`);
  if (wasm) {
    const name = Buffer.from('quorvel-test');
    const data = Buffer.from(mark);
    appendFileSync(join(next, 'index.wasm'), Buffer.concat([Buffer.from([0, 1 + name.length + data.length, name.length]), name, data]));
  }
  const run = spawnSync('cmake', [`-DFOLDER=${next}`, `-DTEMPLATE=${join(offlineSource, 'service-worker.js')}`,
    '-P', join(offlineSource, 'make_worker.cmake')], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`make_worker.cmake failed: ${run.stderr}`);
  return next;
}

// The caches' names, and the files (names) each holds.
const Caches = (page) => page.evaluate(async () => {
  const found = {};
  for (const name of await caches.keys()) {
    found[name] = (await (await caches.open(name)).keys()).map((request) => request.url.split('/').pop()).sort();
  }
  return found;
});

// Waits up to ms for the caches to pass test; returns them.
async function AwaitCaches(page, test, ms = 15000) {
  let found = {};
  for (const end = Date.now() + ms; Date.now() < end; await Sleep(100)) {
    found = await Caches(page).catch(() => ({}));
    if (test(found)) break;
  }
  return found;
}

// True when the caches are one, named after key, holding exactly files.
const OneCache = (found, key, files) => {
  const names = Object.keys(found);
  return names.length === 1 && names[0].endsWith(` ${key}`) &&
    JSON.stringify(found[names[0]]) === JSON.stringify([...files].sort());
};
const Shown = (found) => JSON.stringify(Object.fromEntries(Object.entries(found).map(([n, f]) => [n.split(' ').pop(), f.length])));

// Files sent more than once since counting began, but the worker itself
// (which the browser checks for updates) and the icons, which the browser
// fetches on its own (Chromium: once for the tab, once for the manifest).
const SentTwice = () => [...served.sent].filter(([name, n]) => n > 1 && name !== 'service-worker.js' &&
  !name.endsWith('.png'));

async function Manifest(page) {
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    return link ? (await fetch(link.href)).json() : null;
  });
  if (!Check('the game\'s page names its manifest', manifest !== null)) return;
  Check('the manifest names the game, short too, with its display and colours',
    manifest.name === 'Quorvel! 3D' && manifest.short_name === 'Quorvel!' &&
    ['fullscreen', 'standalone'].includes(manifest.display) &&
    /^#[0-9a-f]{6}$/i.test(manifest.background_color) && /^#[0-9a-f]{6}$/i.test(manifest.theme_color),
    JSON.stringify(manifest));
  for (const size of [192, 512]) {
    const icon = (manifest.icons || []).find((entry) => entry.sizes === `${size}x${size}`);
    const drawn = icon ? await page.evaluate((src) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
      image.onerror = () => resolve('not loaded');
      image.src = new URL(src, document.baseURI).href;
    }), icon.src) : 'not in the manifest';
    Check(`the ${size} px icon is fetched at its size`, drawn === `${size}x${size}`, drawn);
  }
}

// Loads the game's page anew and leaves its splash with a key.
async function StartGame(page, what) {
  await Open(page, address);
  const splash = await AwaitFrame(page, (f) => f.some((byte) => byte !== 0), 5000);
  await page.keyboard.press('b');
  const menu = await AwaitFrame(page, (f) => !f.equals(splash), 3000);
  Check(`${what}: the game starts and a key leaves the splash`, !menu.equals(splash));
}

async function OpenEditor(page, what) {
  await page.goto(`${address}editor.html`);
  const ready = await page.waitForSelector('body[data-ready=true]', { timeout: 15000 }).then(() => true, () => false);
  Check(`${what}: the editor's page opens`, ready);
  return ready;
}

// Resolves to true once the page prints the game's start-up line (within ms).
function StartLine(page, ms = 15000) {
  return Promise.race([new Promise((resolve) => {
    const listener = (message) => {
      if (message.text() === START_LINE) {
        page.off('console', listener);
        resolve(true);
      }
    };
    page.on('console', listener);
  }), Sleep(ms).then(() => false)]);
}

// The page's line offering a new version, within ms.
const UpdateLine = (page, ms) => page.waitForSelector('#quorvel-update', { timeout: ms }).then(() => true, () => false);

// Opens the game's page with a new build served: the line offers it while
// the old copy stays; Reload brings it, and its cache alone remains.
async function Update(page, key, nextKey, what) {
  await Open(page, address);
  const offered = await UpdateLine(page, 15000);
  const before = await Caches(page);
  Check(`${what}: one line offers to reload, the copy in use staying until then`,
    offered && Object.keys(before).some((name) => name.endsWith(` ${key}`)), Shown(before));
  if (!offered) return;
  const started = StartLine(page);
  await page.click('#quorvel-reload');
  const restarted = await started;
  const after = await AwaitCaches(page, (found) => Object.keys(found).length === 1 && Object.keys(found)[0].endsWith(` ${nextKey}`));
  Check(`${what}: Reload starts the new build, whose cache alone remains`,
    restarted && Object.keys(after).length === 1 && Object.keys(after)[0].endsWith(` ${nextKey}`), Shown(after));
}

await RunPageTest('offline', {
  address,
  steps: [async ({ browser }) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 980, height: 740 });
    const errors = [];
    const warnings = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'warn' || message.type() === 'warning') warnings.push(message.text());
    });

    const key = BuildKey(webFolder);
    const gameFiles = FileNames(webFolder, 'game');
    const editorFiles = FileNames(webFolder, 'editor');
    await StartGame(page, 'online');
    const controlled = await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 15000 })
      .then(() => true, () => false);
    const ready = await page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.active?.state));
    Check('after one visit the worker is ready and in control of the page', controlled && ready === 'activated',
      `controlled ${controlled}, state ${ready}`);
    let found = await AwaitCaches(page, (f) => OneCache(f, key, gameFiles));
    Check('the worker keeps one cache, named after the build, with the game\'s files and none of the editor\'s',
      OneCache(found, key, gameFiles), Shown(found));
    Check('on the first visit no file was sent twice', SentTwice().length === 0, JSON.stringify(SentTwice()));
    await Manifest(page);

    if (await OpenEditor(page, 'online')) {
      found = await AwaitCaches(page, (f) => OneCache(f, key, [...gameFiles, ...editorFiles]));
      Check('the editor\'s files join the cache once the editor is opened, each sent once',
        OneCache(found, key, [...gameFiles, ...editorFiles]) && editorFiles.every((name) => served.sent.get(name) === 1),
        `${Shown(found)}; ${JSON.stringify(SentTwice())}`);
    }

    served.offline = true;
    const refused = await fetch(address).then(() => false, () => true);
    Check('the server is gone', refused);
    await StartGame(page, 'offline');
    if (await OpenEditor(page, 'offline')) {
      const started = StartLine(page);
      await page.click('#play');
      Check('offline: Play this level starts the game on it', await started);
    }

    // The next build at the same address.
    served.offline = false;
    const next = NextBuild(webFolder, '/* the next build */');
    const nextKey = BuildKey(next);
    Check('a changed file gives the build a new key', nextKey && nextKey !== key, `${key} and ${nextKey}`);
    served.folder = next;
    await Update(page, key, nextKey, 'a new build');
    served.offline = true;
    if (await OpenEditor(page, 'offline after the new build')) {
      const css = await page.evaluate(() => fetch('editor.css').then((r) => r.text()));
      Check('offline, the pages get the new build\'s files', css.includes('/* the next build */'));
    }

    // A half-broken deploy: the third build, its index.wasm an error page.
    served.offline = false;
    const third = NextBuild(webFolder, '/* the third build */', true);
    const thirdKey = BuildKey(third);
    served.folder = third;
    served.broken.add('index.wasm');
    warnings.length = 0;
    await StartGame(page, 'a half-broken deploy');
    for (let i = 0; i < 100 && !warnings.some((line) => /could not be kept/.test(line)); i++) await Sleep(100);
    const said = warnings.filter((line) => /could not be kept/.test(line));
    Check('a half-broken deploy: the install fails whole, saying which file is wrong in one line',
      said.length === 1 && /index\.wasm: an HTML page/.test(said[0]), warnings.join(' | '));
    found = await Caches(page);
    Check('a half-broken deploy: the copy in use stays, whole, and no reload is offered',
      OneCache(found, nextKey, [...gameFiles, ...editorFiles]) && !(await page.$('#quorvel-update')), Shown(found));
    await StartGame(page, 'a half-broken deploy, reloaded');
    served.offline = true;
    await StartGame(page, 'a half-broken deploy, offline');
    served.offline = false;
    served.broken.clear();
    await Update(page, nextKey, thirdKey, 'the deploy mended');

    Check('no script error', errors.length === 0, errors.join(' | '));

    // A copy that cannot start: its index.wasm spoiled where the worker keeps it.
    await page.evaluate(async (page) => {
      const [name] = await caches.keys();
      await (await caches.open(name)).put('index.wasm', new Response(page, { headers: { 'Content-Type': 'text/html' } }));
    }, ERROR_PAGE);
    warnings.length = 0;
    const started = StartLine(page, 20000);
    await page.goto(address);
    Check('a copy that cannot start: the page loads afresh and starts', await started, warnings.join(' | '));
    Check('a copy that cannot start: it says so in one line',
      warnings.filter((line) => /could not start from its offline copy/.test(line)).length === 1, warnings.join(' | '));
    found = await AwaitCaches(page, (f) => OneCache(f, thirdKey, gameFiles));
    Check('a copy that cannot start: the copy is kept anew, whole', OneCache(found, thirdKey, gameFiles), Shown(found));
    Check('a copy that cannot start: no script error but its own', errors.every((error) => /CompileError/.test(error)),
      errors.join(' | '));

    // No room for the copy (Chromium: the DevTools protocol sets the site's
    // quota): the install fails and says so, the game plays online.
    if (BrowserName() === 'chromium') {
      const context = await browser.createBrowserContext();
      const visitor = await context.newPage();
      await visitor.setViewport({ width: 980, height: 740 });
      const said = [];
      visitor.on('console', (message) => said.push(message.text()));
      const session = await visitor.createCDPSession();
      await session.send('Storage.overrideQuotaForOrigin', { origin: address.replace(/\/$/, ''), quotaSize: 200000 });
      await StartGame(visitor, 'no room for the copy');
      for (let i = 0; i < 100 && !said.some((line) => /could not be kept/.test(line)); i++) await Sleep(100);
      Check('no room for the copy: the install fails, saying so in one line',
        said.filter((line) => /could not be kept for offline play \(the browser has no room for it\)/.test(line)).length === 1,
        said.join(' | '));
      Check('... and keeps nothing', Object.keys(await Caches(visitor)).length === 0, Shown(await Caches(visitor)));
      await session.send('Storage.overrideQuotaForOrigin', { origin: address.replace(/\/$/, '') });
      await context.close();
    }
  }],
  cleanup: () => {
    server.closeAllConnections();
    server.close();
    for (const folder of made) rmSync(folder, { recursive: true, force: true });
  },
});
