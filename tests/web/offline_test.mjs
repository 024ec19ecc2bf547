// End-to-end test of the browser build installed and offline, in a new
// visitor's browser:
//   - the game's page names its manifest: name, short name, display, colours
//     and the icons of 192 and 512 px, each fetched at its size;
//   - after one visit to the game's page its service worker is ready and in
//     control, with one cache, named after the build;
//   - with the server stopped, a reload starts the game and a key leaves the
//     splash; the editor's page opens and plays its level in the game;
//   - a new build served at the same address replaces the old cache with its
//     own, and its files are what the pages get, offline too.
// Usage: node offline_test.mjs <web build folder>   (WEB_BROWSER: chromium or firefox)
import { spawnSync } from 'node:child_process';
import { appendFileSync, copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { AwaitFrame, Check, Failures, Frame, Launch, Open, Serve, Sleep, START_LINE } from './browser.mjs';

const [webFolder] = process.argv.slice(2);
if (!webFolder) {
  console.error('usage: node offline_test.mjs <web build folder>');
  process.exit(2);
}
const offlineSource = join(dirname(fileURLToPath(import.meta.url)), '../../web/offline');
const NEW_BUILD_MARK = '/* the next build */';

function BuildKey(folder) {
  return readFileSync(join(folder, 'service-worker.js'), 'utf8').match(/const BUILD = '([0-9a-f]+)'/)?.[1];
}

function Stop(server) {
  return new Promise((resolve) => {
    server.once('exit', resolve);
    server.kill();
  });
}

// The build's pages, with one file changed and the worker written again: the
// next build.
function NextBuild(folder) {
  const next = mkdtempSync(join(tmpdir(), 'quorvel-next-build-'));
  for (const name of readdirSync(folder)) {
    if (statSync(join(folder, name)).isFile()) copyFileSync(join(folder, name), join(next, name));
  }
  appendFileSync(join(next, 'editor.css'), `${NEW_BUILD_MARK}\n`);
  const made = spawnSync('cmake', [`-DFOLDER=${next}`, `-DTEMPLATE=${join(offlineSource, 'service-worker.js')}`,
    '-P', join(offlineSource, 'make_worker.cmake')], { encoding: 'utf8' });
  if (made.status !== 0) throw new Error(`make_worker.cmake failed: ${made.stderr}`);
  return next;
}

const Caches = (page) => page.evaluate(() => caches.keys());

async function Manifest(page, address) {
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
async function StartGame(page, address, what) {
  await Open(page, address);
  const splash = await AwaitFrame(page, (f) => f.some((byte) => byte !== 0), 5000);
  await page.keyboard.press('b');
  const menu = await AwaitFrame(page, (f) => !f.equals(splash), 3000);
  Check(`${what}: the game starts and a key leaves the splash`, !menu.equals(splash));
}

async function OpenEditor(page, address, what) {
  await page.goto(`${address}editor.html`);
  const ready = await page.waitForSelector('body[data-ready=true]', { timeout: 15000 }).then(() => true, () => false);
  Check(`${what}: the editor's page opens`, ready);
  return ready;
}

let [server, address] = await Serve(webFolder);
const port = new URL(address).port;
const { browser, profile } = await Launch();
let next = null;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 980, height: 740 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));

  await StartGame(page, address, 'online');
  await Manifest(page, address);
  const controlled = await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 15000 })
    .then(() => true, () => false);
  const ready = await page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.active?.state));
  Check('after one visit the worker is ready and in control of the page', controlled && ready === 'activated',
    `controlled ${controlled}, state ${ready}`);
  const key = BuildKey(webFolder);
  const cached = await Caches(page);
  Check('the worker keeps one cache, named after the build', cached.length === 1 && cached[0].endsWith(` ${key}`),
    cached.join(', '));

  await Stop(server);
  const refused = await fetch(address).then(() => false, () => true);
  Check('the server is stopped', refused);
  await StartGame(page, address, 'offline');
  if (await OpenEditor(page, address, 'offline')) {
    const started = new Promise((resolve) => {
      const listener = (message) => {
        if (message.text() === START_LINE) {
          page.off('console', listener);
          resolve(true);
        }
      };
      page.on('console', listener);
    });
    await page.click('#play');
    Check('offline: Play this level starts the game on it',
      await Promise.race([started, Sleep(15000).then(() => false)]));
  }

  // The next build at the same address: its worker takes over, its cache
  // alone remains, and the pages get its files.
  next = NextBuild(webFolder);
  const nextKey = BuildKey(next);
  Check('a changed file gives the build a new key', nextKey && nextKey !== key, `${key} and ${nextKey}`);
  [server] = await Serve(next, port);
  await Open(page, address);
  let names = [];
  for (let i = 0; i < 150; i++) {
    names = await Caches(page);
    if (names.length === 1 && names[0].endsWith(` ${nextKey}`)) break;
    await Sleep(100);
  }
  Check('the new build\'s cache replaces the old one', names.length === 1 && names[0].endsWith(` ${nextKey}`),
    names.join(', '));
  await Stop(server);
  if (await OpenEditor(page, address, 'offline after the new build')) {
    const css = await page.evaluate(() => fetch('editor.css').then((r) => r.text()));
    Check('offline, the pages get the new build\'s files', css.includes(NEW_BUILD_MARK));
  }
  Check('no script error', errors.length === 0, errors.join(' | '));
} catch (error) {
  Check('the offline test ran to its end', false, error.stack || String(error));
} finally {
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
  if (next) rmSync(next, { recursive: true, force: true });
}
console.log(Failures() === 0 ? 'offline test: every check passed' : `offline test: ${Failures()} checks failed`);
process.exit(Failures() === 0 ? 0 : 1);
