// End-to-end test of levels shared by link, with the pages served on
// 127.0.0.1 and the links made here with Node's zlib, not by the game's code:
//   - the game's page opened with a link to a level that is not shipped goes
//     straight into play: its first frame equals `quorvel-level render` of
//     the level's start, in Chromium and in Firefox; Start then opens the
//     game's own page at its splash;
//   - links that do not decode, or carry a level the game refuses, start the
//     game at its splash (the frame of the page without a link) with one
//     visible line on the page that says why;
//   - the level editor opened with a link shows the level: its grid cell for
//     cell as `quorvel-level map` has it, its preview equal to `render`;
//   - the editor's Share shows the game's link that `quorvel-level share
//     --base` prints for the editor's file, and the editor's link, and puts
//     the game's link on the clipboard; a level with errors is shared too,
//     the status line saying so; the editor's link opens the level, and a
//     broken one leaves the editor's level as it was, saying why.
// Usage: node links_test.mjs <web build folder> <desktop game folder>
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { deflateRawSync, inflateRawSync } from 'node:zlib';
import { createRequire } from 'node:module';
import { CanvasRgb, Check, FirstDifference, ReadBmp, RunPageTest, Sleep } from './browser.mjs';

const [webFolder, gameFolder] = process.argv.slice(2);
if (!webFolder || !gameFolder) {
  console.error('usage: node links_test.mjs <web build folder> <desktop game folder>');
  process.exit(2);
}
const tool = resolve(gameFolder, 'quorvel-level');
const { KnownDevices } = createRequire(import.meta.url)('puppeteer-core');
const work = mkdtempSync(join(tmpdir(), 'quorvel-links-test-'));

// Not a shipped level: start facing north at the bottom left, the goal top right.
const LEVEL = '11\n7\n90\n2\n6\n10\n2\n' +
  'XXXXXXXXXXX\nX0000X000OX\nX0XX0X0XX0X\nX0X000000XX\nX0X0XXXX00X\nXo0000X000X\nXXXXXXXXXXX\n';
// The same level damaged as a changed character may damage it: the goal
// walled in, and a gap in the border. The game plays it.
const DAMAGED = LEVEL.replace('X000OX', 'X00XOX').replace('Xo0000X000X\nXXX', 'Xo0000X000X\nX0X');

function Tool(...args) {
  return spawnSync(tool, args, { cwd: work, encoding: 'utf8' });
}

function LinkOf(bytes) {
  return `#level=${deflateRawSync(Buffer.from(bytes)).toString('base64url')}`;
}

function Rendered(file) {
  const out = join(work, 'render.bmp');
  rmSync(out, { force: true });
  const render = Tool('render', file, '-o', out);
  if (!Check(`quorvel-level render draws ${file}`, render.status === 0, render.stderr)) return null;
  return ReadBmp(out);
}

const IsBlack = (frame) => frame.every((byte) => byte === 0);

// The first frame the game's page shows that is not all black.
async function FirstFrame(page) {
  await page.waitForFunction(() => document.getElementById('loading').hidden, { timeout: 20000 });
  for (let i = 0; i < 400; i++) {
    const frame = await CanvasRgb(page, 'screen');
    if (!IsBlack(frame)) return frame;
    await Sleep(10);
  }
  throw new Error('the game page shows nothing but black');
}

// The frame once the page has settled.
async function SettledFrame(page) {
  await FirstFrame(page);
  await Sleep(400);
  return CanvasRgb(page, 'screen');
}

async function LinkProblem(page) {
  return page.evaluate(() => {
    const line = document.getElementById('link-problem');
    if (line === null || line.hidden || line.offsetHeight === 0) return null;
    const range = document.createRange();
    range.selectNodeContents(line);
    const box = line.getBoundingClientRect();
    return { text: line.textContent, lines: new Set([...range.getClientRects()].map((r) => r.top)).size,
      inside: box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth };
  });
}

// The game's page with links, in one browser.
async function GamePage(browser, name, address, expected, splash) {
  const page = await browser.newPage();
  await page.setViewport({ width: 980, height: 740 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${address}index.html${LinkOf(LEVEL)}`);
  const first = await FirstFrame(page);
  const problem = FirstDifference(first, expected);
  Check(`${name}: a link's level plays at once, its first frame equal to quorvel-level render`, problem === '',
    problem);
  Check(`${name}: no line about the link when it plays`, (await LinkProblem(page)) === null);
  const left = page.waitForNavigation({ timeout: 10000 }).then(() => true, () => false);
  await page.keyboard.down('Enter');
  await Sleep(200);
  await page.keyboard.up('Enter');
  Check(`${name}: Start opens the game's page without the link`, (await left) && page.url() === `${address}index.html`,
    page.url());
  if (splash === null) splash = await SettledFrame(page);
  else Check(`${name}: ... at its splash`, FirstDifference(await SettledFrame(page), splash) === '');

  const broken = [
    ['a link with a character base64url has not', '#level=MzTl*jTk', /This link is damaged: '\*' is not one of its letters/],
    ['a link cut short', LinkOf(LEVEL).slice(0, 39), /This link is damaged: it is cut short/],
    ['a link to a level the game refuses', LinkOf('11\n7\nninety\n'), /This link's level is refused: the header does not give all seven numbers/],
    // The browser escapes these in the address; the line names them as typed.
    ['a link with a letter of another script', '#level=MzT\u00e9jTk', /This link is damaged: '\u00e9' is not one of its letters/],
    ['a link with a \'<\'', '#level=MzT<jTk', /This link is damaged: '<' is not one of its letters/],
  ];
  for (const [what, link, words] of broken) {
    await page.goto('about:blank');
    await page.goto(`${address}index.html${link}`);
    const difference = FirstDifference(await SettledFrame(page), splash);
    Check(`${name}: ${what} starts the game at its splash`, difference === '', difference);
    const line = await LinkProblem(page);
    Check(`${name}: ... with one visible line that says why`, line !== null && words.test(line.text) &&
      line.lines === 1 && line.inside, JSON.stringify(line));
  }
  await DamagedAndSecondLink(page, name, address, expected);
  Check(`${name}: the page reported no errors`, errors.length === 0, errors.join(' | '));
  await page.close();
  return splash;
}

// A second link opened in the same tab plays its level; the level is
// damaged, and plays with one line naming what the checks find.
async function DamagedAndSecondLink(page, name, address, expected) {
  const damagedFile = join(work, 'damaged.qlv');
  writeFileSync(damagedFile, DAMAGED);
  const damaged = Rendered(damagedFile);
  await page.goto('about:blank');
  await page.goto(`${address}index.html${LinkOf(LEVEL)}`);
  const first = await FirstFrame(page);
  Check(`${name}: a first link plays`, FirstDifference(first, expected) === '');
  const reloaded = page.waitForNavigation({ timeout: 10000 }).then(() => true, () => false);
  await page.evaluate((link) => { location.hash = link; }, LinkOf(DAMAGED));
  await reloaded;
  const second = await FirstFrame(page);
  const difference = FirstDifference(second, damaged);
  Check(`${name}: a second link in the same tab plays its level`, difference === '', difference);
  const line = await LinkProblem(page);
  Check(`${name}: ... a damaged one with one visible line naming what the checks find`, line !== null &&
    /^This link's level has 1 error and 1 warning: the goal \(column 10, row 2\) cannot be reached .*; no wall border\. It plays as it is\.$/
      .test(line.text) && line.lines === 1 && line.inside, JSON.stringify(line));
}

// On a phone the line goes after a few seconds, the damaged level playing on.
async function DamagedOnPhone(browser, address) {
  const page = await browser.newPage();
  await page.emulate(KnownDevices['Pixel 5']);
  await page.goto(`${address}index.html${LinkOf(DAMAGED)}`);
  await FirstFrame(page);
  const shown = await LinkProblem(page);
  await Sleep(7000);
  const later = await LinkProblem(page);
  Check('on a phone the damaged link\'s line shows, then goes after a few seconds', shown !== null && later === null,
    JSON.stringify({ shown, later }));
  await page.close();
}

// The rows of `quorvel-level map` for a file: the file's rows only.
function MapRows(file, rows) {
  return Tool('map', file).stdout.split('\n').slice(0, rows);
}

// The grid as drawn: X where a cell shows the wall colour, '.' elsewhere,
// read inside each cell, clear of the marks, the cursor and the grid lines.
async function GridRows(page) {
  return page.evaluate(() => {
    const grid = document.getElementById('grid');
    const width = Number(document.getElementById('width').value);
    const height = Number(document.getElementById('height').value);
    const size = grid.width / width;
    const g = grid.getContext('2d');
    const rows = [];
    for (let r = 0; r < height; r++) {
      let line = '';
      for (let c = 0; c < width; c++) {
        const [red, green, blue] = g.getImageData(Math.floor((c + 0.3) * size), Math.floor((r + 0.7) * size), 1, 1).data;
        line += `rgb(${red},${green},${blue})` === editor.wallColour ? 'X' : '.';
      }
      rows.push(line);
    }
    return rows;
  });
}

async function EditorByLink(browser, address) {
  const context = browser.defaultBrowserContext();
  await context.overridePermissions(address.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write',
    'clipboard-sanitized-write']);
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 800 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const file = join(work, 'linked.qlv');
  writeFileSync(file, LEVEL);
  await page.goto(`${address}editor.html${LinkOf(LEVEL)}`);
  await page.waitForSelector('body[data-ready=true]', { timeout: 15000 });
  const map = MapRows(file, 7).map((row) => row.replace(/[^X]/g, '.'));
  const grid = await GridRows(page);
  Check('the editor opened by a link shows the level on its grid', grid.join('\n') === map.join('\n'),
    `grid:\n${grid.join('\n')}\nmap:\n${map.join('\n')}`);
  const expected = Rendered(file);
  const difference = expected && FirstDifference(await CanvasRgb(page, 'preview'), expected);
  Check('... and its preview equals quorvel-level render', difference === '', difference);
  Check('... and the address no longer holds the link, so a reload keeps the edits', !page.url().includes('#'),
    page.url());

  // An edit, then Share: the links are those of the file the editor saves.
  await page.click('input[name=tool][value=floor]');
  await page.keyboard.press('1');
  const box = await page.evaluate(() => {
    const r = document.getElementById('grid').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  await page.mouse.click(box.x + (3.5 * box.w) / 11, box.y + (1.5 * box.h) / 7);  // column 4, row 2: a wall now
  await page.click('#share');
  const shown = await page.evaluate(() => ({ game: document.getElementById('share-game').value,
    editor: document.getElementById('share-editor').value, text: LevelText() }));
  const saved = join(work, 'saved.qlv');
  writeFileSync(saved, shown.text);
  const printed = Tool('share', saved, '--base', `${address}index.html`);
  Check('Share shows the game link quorvel-level share prints for the editor\'s file',
    printed.status === 0 && printed.stdout.trim() === shown.game, `${printed.stdout}${printed.stderr} / ${shown.game}`);
  const payload = shown.game.split('#level=')[1] || '';
  Check('... which carries the file byte for byte', inflateRawSync(Buffer.from(payload, 'base64url')).toString() ===
    shown.text && shown.text.split('\n')[8][3] === 'X');
  Check('... and the editor\'s link, to the same level', shown.editor === `${address}editor.html#level=${payload}`,
    shown.editor);
  const clipboard = await page.evaluate(() => navigator.clipboard.readText());
  Check('Share puts the game link on the clipboard', clipboard === shown.game, clipboard);
  const copied = await page.evaluate(() => document.getElementById('status').textContent);
  Check('... and says so, naming no error', /^Copied the game's link to the clipboard/.test(copied) &&
    !/error/.test(copied), copied);

  // A wall on the start (column 2, row 6): shared all the same, with a word.
  // Share scrolled its links into view, so the grid is found again.
  const moved = await page.evaluate(() => {
    const r = document.getElementById('grid').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  await page.mouse.click(moved.x + (1.5 * moved.w) / 11, moved.y + (5.5 * moved.h) / 7);
  await page.click('#share');
  // The status line is written once the clipboard has taken the link.
  await page.waitForFunction(() => /error/.test(document.getElementById('status').textContent), { timeout: 5000 })
    .catch(() => {});
  const faulty = await page.evaluate(() => ({ game: document.getElementById('share-game').value, text: LevelText(),
    status: document.getElementById('status').textContent }));
  const faultyPayload = faulty.game.split('#level=')[1] || '';
  Check('a level with errors is shared all the same, the status line naming them',
    /The checks find \d+ error/.test(faulty.status) && faulty.text !== shown.text &&
    inflateRawSync(Buffer.from(faultyPayload, "base64url")).toString() === faulty.text, faulty.status + JSON.stringify(faulty.text));
  await page.goto('about:blank');
  await page.goto(shown.editor);
  await page.waitForSelector('body[data-ready=true]', { timeout: 15000 });
  Check('the editor\'s link opens the shared level', (await page.evaluate(() => LevelText())) === shown.text);
  await page.evaluate((link) => { location.hash = link; }, LinkOf(DAMAGED));
  await page.waitForFunction((text) => LevelText() === text, { timeout: 5000 }, DAMAGED).catch(() => {});
  Check('a second link opened in the editor\'s tab opens its level, the address dropping the link',
    (await page.evaluate(() => LevelText())) === DAMAGED && !page.url().includes('#'), page.url());
  await page.evaluate(() => { document.getElementById('undo').click(); });
  Check('... as one step of the history', (await page.evaluate(() => LevelText())) === shown.text);
  await page.goto('about:blank');
  await page.goto(`${address}editor.html#level=${'A'.repeat(1390000)}`);
  await page.waitForSelector('body[data-ready=true]', { timeout: 15000 });
  const long = await page.evaluate(() => document.getElementById('status').textContent);
  Check('a link far too long is counted whole in the editor', /^This link is longer than any level's link \(1390000 characters\)/
    .test(long), long);
  await page.goto('about:blank');
  await page.goto(`${address}editor.html#level=ab\u00e9`);
  await page.waitForSelector('body[data-ready=true]', { timeout: 15000 });
  const typed = await page.evaluate(() => document.getElementById('status').textContent);
  Check('a link with a letter of another script: the editor names it as typed',
    /^This link is damaged: '\u00e9' is not one of its letters/.test(typed), typed);
  await page.goto('about:blank');
  await page.goto(`${address}editor.html${LinkOf('').slice(0, 8)}*`);
  await page.waitForSelector('body[data-ready=true]', { timeout: 15000 });
  const status = await page.evaluate(() => document.getElementById('status').textContent);
  Check('a broken link in the editor says why and keeps the level it had',
    /^This link is damaged: '\*' is not one of its letters/.test(status) &&
    (await page.evaluate(() => LevelText())) === shown.text, status);
  Check('the editor reported no errors', errors.length === 0, errors.join(' | '));
  await page.close();
}

// The Chromium page's splash, which Firefox's must equal.
let splash;
await RunPageTest('links', {
  folder: webFolder,
  launch: false,
  steps: [
    async (test) => {
      const levelFile = join(work, 'level.qlv');
      writeFileSync(levelFile, LEVEL);
      const check = Tool('check', levelFile);
      Check('the test\'s level passes quorvel-level check', check.status === 0, check.stdout);
      test.expected = Rendered(levelFile);
    },
    async (test) => {
      test.chromium = await test.Launch({ browser: 'chromium' });
      splash = await GamePage(test.chromium, 'Chromium', test.address, test.expected, null);
    },
    ({ chromium, address }) => DamagedOnPhone(chromium, address),
    ({ chromium, address }) => EditorByLink(chromium, address),
    async (test) => {
      const firefox = await test.Launch({ browser: 'firefox' });
      await GamePage(firefox, 'Firefox', test.address, test.expected, splash);
    },
  ],
  cleanup: () => rmSync(work, { recursive: true, force: true }),
});
