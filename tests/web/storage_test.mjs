// End-to-end test of the browser pages on broken storage: for each kind of
// stored data a page cannot use, a new visitor's browser holds it before the
// first visit, and then
//   - the level editor's page gets ready, with the default wall colour;
//   - the game reaches its splash, says one line about the settings on the
//     console, and its Settings show the default colours;
//   - Right raises Wall 1 R, select saves it, and after a reload the raised
//     value is back (or, where the browser keeps nothing, the failed save is
//     said on the console and the game goes on at its menu).
// And a database that answers only after the pages have given up on it (a
// busy phone): neither page writes over the record it could not read, saying
// so in one line, and the player's own save in Settings is still kept.
// Usage: node storage_test.mjs <web build folder>   (WEB_BROWSER: chromium or firefox)
import { AwaitFrame, Check, Frame, Hold, Open, Pixel, Press, RunPageTest, Sleep } from './browser.mjs';

const [webFolder] = process.argv.slice(2);
if (!webFolder) {
  console.error('usage: node storage_test.mjs <web build folder>');
  process.exit(2);
}

const DEFAULT_WALL_1 = '108,0,2';
const SWATCH = [305, 50];  // Settings' Wall 1 swatch
const SETTINGS_TEXT = '200\n0\n2\n185\n0\n3\n';

// What a visitor's browser holds before the first visit: `store` runs in a
// page of the site, `setup` before each of the site's pages' scripts.
// kept: whether a save can last in this browser.
const CASES = [
  { what: 'a number as the settings record', kept: true, store: ['record', 42] },
  { what: 'an object as the settings record', kept: true, store: ['record', { wall: [200, 0, 2] }] },
  { what: 'an ArrayBuffer as the settings record', kept: true, store: ['record', 'ArrayBuffer'] },
  { what: 'a Blob as the settings record', kept: true, store: ['record', 'Blob'] },
  { what: 'a database of a newer version', kept: true, store: ['newer', 2] },
  { what: 'a database without the files store', kept: true, store: ['bare', 1] },
  { what: 'storage the browser refuses', kept: false, setup: 'refuse' },
  { what: 'a database that never answers', kept: false, setup: 'hang' },
];

// Runs in a page of the site: puts what the case names in IndexedDB.
function Store(kind, value, text) {
  function Request(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }
  const open = indexedDB.open('quorvel', kind === 'record' ? 1 : value);
  open.onupgradeneeded = () => {
    open.result.createObjectStore(kind === 'newer' ? 'records' : kind === 'bare' ? 'other' : 'files');
  };
  return Request(open).then((db) => {
    if (kind !== 'record') {
      db.close();
      return;
    }
    const record = value === 'file' ? new TextEncoder().encode(text) :
      value === 'ArrayBuffer' ? new TextEncoder().encode(text).buffer :
      value === 'Blob' ? new Blob([text]) : value;
    return Request(db.transaction('files', 'readwrite').objectStore('files').put(record, 'settings.set'))
      .then(() => db.close());
  });
}

// Runs before the site's scripts: a browser that refuses storage, or one whose
// database never answers.
function Setup(how) {
  if (how === 'refuse') {
    Object.defineProperty(window, 'indexedDB', {
      get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
    });
  } else if (how === 'slow') {
    // The page's first open answers after 6 s, past the page's wait.
    const open = IDBFactory.prototype.open;
    let first = true;
    IDBFactory.prototype.open = function (...args) {
      if (!first) return open.apply(this, args);
      first = false;
      const late = {};
      setTimeout(() => {
        const real = open.apply(this, args);
        Object.defineProperties(late, { result: { get: () => real.result }, error: { get: () => real.error } });
        for (const type of ['upgradeneeded', 'success', 'error', 'blocked']) {
          real[`on${type}`] = (event) => late[`on${type}`]?.(event);
        }
      }, 6000);
      return late;
    };
  } else {
    IDBFactory.prototype.open = function () { return {}; };
  }
}

async function Swatch(page, expected) {
  const frame = await AwaitFrame(page, (f) => Pixel(f, ...SWATCH).join(',') === expected, 3000);
  return Pixel(frame, ...SWATCH).join(',');
}

async function ToSettings(page) {
  await Press(page, 'b');
  await Press(page, 'ArrowDown');
  await Press(page, 'b');
}

async function RunCase(browser, address, test) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 980, height: 740 });
    const lines = [];
    const errors = [];
    page.on('console', (message) => {
      if (message.type() === 'error') lines.push(message.text());
    });
    page.on('pageerror', (error) => errors.push(error.message));
    // Either page, when it starts, writes the defaults over what it cannot
    // use: the data goes in again before each.
    const Spoil = async () => {
      if (!test.store) return;
      await page.goto(`${address}offline.js`);  // any page of the site
      await page.evaluate(Store, test.store[0], test.store[1], SETTINGS_TEXT);
    };
    // The line about what was stored (a save that fails says so apart).
    const Said = () => lines.filter((line) => /saved settings|stored files/i.test(line));
    if (test.setup) await page.evaluateOnNewDocument(Setup, test.setup);

    await Spoil();
    lines.length = 0;
    await page.goto(`${address}editor.html`);
    const ready = await page.waitForSelector('body[data-ready=true]', { timeout: 15000 }).then(() => true, () => false);
    const colour = ready ? await page.evaluate(() => editor.wallColour) : '';
    Check(`${test.what}: the editor's page gets ready with the default wall colour, saying so in one line`,
      ready && colour === `rgb(${DEFAULT_WALL_1})` && Said().length === 1,
      ready ? `${colour}; said: ${Said().join(' | ')}` : 'not ready within 15 s');

    await Spoil();
    lines.length = 0;
    await Open(page, address);
    Check(`${test.what}: the game starts and says so in one line`, Said().length === 1, Said().join(' | ') || 'nothing said');
    await ToSettings(page);
    const before = await Swatch(page, DEFAULT_WALL_1);
    Check(`${test.what}: Settings show the default colours`, before === DEFAULT_WALL_1, before);

    await Hold(page, 'ArrowRight', 400);
    const raised = Pixel(await Frame(page), ...SWATCH)[0];
    const saves = await page.evaluate(() => Module.settingsSaves);
    lines.length = 0;
    await Press(page, 'b');
    if (test.kept) {
      const saved = await page.waitForFunction((n) => Module.settingsSaves > n, { timeout: 5000 }, saves)
        .then(() => true, () => false);
      Check(`${test.what}: the save is kept`, saved, lines.join(' | '));
      await Open(page, address);
      await ToSettings(page);
      const after = await Swatch(page, `${raised},0,2`);
      Check(`${test.what}: after a reload Settings show the saved colour`, after === `${raised},0,2`, after);
    } else {
      for (let i = 0; i < 60 && !lines.some((line) => /could not be kept/.test(line)); i++) await Sleep(100);
      const failed = lines.filter((line) => /could not be kept/.test(line));
      Check(`${test.what}: the failed save is said on the console`, failed.length === 1, lines.join(' | '));
      const menu = await Frame(page);
      await Press(page, 'ArrowDown');
      const moved = await AwaitFrame(page, (f) => !f.equals(menu), 2000);
      Check(`${test.what}: the game goes on`, !moved.equals(menu));
    }
    Check(`${test.what}: no script error`, errors.length === 0, errors.join(' | '));
  } finally {
    await context.close();
  }
}

// The record stored by an earlier visit, then both pages on a database that
// answers late; a fresh page of the same browser then reads what is kept.
async function RunSlowCase(browser, address) {
  const what = 'a database that answers late';
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 980, height: 740 });
    await page.goto(`${address}offline.js`);
    await page.evaluate(Store, 'record', 'file', SETTINGS_TEXT);
    const lines = [];
    page.on('console', (message) => {
      if (message.type() === 'error') lines.push(message.text());
    });
    await page.evaluateOnNewDocument(Setup, 'slow');
    const Said = () => lines.filter((line) => /saved settings/i.test(line));

    await page.goto(`${address}editor.html`);
    await page.waitForSelector('body[data-ready=true]', { timeout: 15000 });
    await Sleep(6500);  // the late answer has come
    Check(`${what}: the editor says in one line that it will not save over the settings`,
      Said().length === 1 && /not saved over/.test(Said()[0]), Said().join(' | '));
    lines.length = 0;
    await Open(page, address);
    Check(`${what}: the game says in one line that it will not save over the settings`,
      Said().length === 1 && /not saved over/.test(Said()[0]), Said().join(' | '));
    await ToSettings(page);
    Check(`${what}: the game plays with the default colours`, await Swatch(page, DEFAULT_WALL_1) === DEFAULT_WALL_1);
    await Sleep(6500);

    const fresh = await context.newPage();
    await fresh.setViewport({ width: 980, height: 740 });
    await Open(fresh, address);
    await ToSettings(fresh);
    const kept = await Swatch(fresh, '200,0,2');
    Check(`${what}: the stored colours are still there`, kept === '200,0,2', kept);

    await page.bringToFront();  // a hidden page's game waits
    await Hold(page, 'ArrowRight', 400);
    const raised = Pixel(await Frame(page), ...SWATCH)[0];
    const saves = await page.evaluate(() => Module.settingsSaves);
    await Press(page, 'b');
    const saved = await page.waitForFunction((n) => Module.settingsSaves > n, { timeout: 6000 }, saves)
      .then(() => true, () => false);
    await fresh.bringToFront();
    await Open(fresh, address);
    await ToSettings(fresh);
    const after = await Swatch(fresh, `${raised},0,2`);
    Check(`${what}: the player's own save in Settings is kept`, saved && after === `${raised},0,2`, after);
  } finally {
    await context.close();
  }
}

await RunPageTest('storage', {
  folder: webFolder,
  steps: [
    ({ browser, address }) => RunSlowCase(browser, address),
    async ({ browser, address }) => { for (const test of CASES) await RunCase(browser, address, test); },
  ],
});
