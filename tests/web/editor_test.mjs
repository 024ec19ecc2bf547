// End-to-end test of the level editor page in headless Chromium or Firefox
// (WEB_BROWSER), used as an author uses it, with the page served on 127.0.0.1:
//   - a resize past the game's cell store is refused with the store's rule,
//     and the size note gives the most rows the store holds at a width;
//   - a small maze drawn with a click, a drag and the keyboard, with start,
//     angle and goal, saved (a download): the desktop `quorvel-level check`
//     finds no error in the saved file and `map` shows the drawn grid; a
//     wall drawn on the start is listed by the checks with its cell outlined;
//   - a drag stroke after that is one step of the history: Ctrl+Z and the
//     Undo button take it back, Ctrl+Shift+Z, Ctrl+Y and Redo bring it back,
//     and the checks and the preview follow (the preview undone equals
//     `quorvel-level render` of the saved file); New solvable maze is undone
//     in one step too;
//   - "New solvable maze" gives the maze `quorvel-level new` gives for the seed;
//   - each shipped level opened from disk: the editor's preview equals
//     `quorvel-level render` of the file pixel for pixel, from the start and
//     from a clicked cell at another angle with the stats shown;
//   - "Play this level" on a one-corridor level: holding Up reaches the win
//     screen, and Start comes back to the editor with the level still there;
//   - in a phone-sized window nothing runs off the side;
//   - the wall colours saved by the game's page are the preview's and the
//     grid's;
//   - a 3 MB file of random bytes, a 2 MB file of walls and a PNG are refused
//     with a message (the PNG's first byte named as it is), the page goes on
//     working and the next good file previews exactly, and the findings of
//     the file opened before are no longer listed;
//   - Play this level with the tab's session storage full says it is full;
//   - Undo and Redo after a round trip through "Play this level";
//   - a tool's key works before any click, and not in a text field;
//   - at 390 x 844 the grid and the preview are both on screen after an edit.
// Usage: node editor_test.mjs <web build folder> <desktop game folder> <levels folder> <corridor level>
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { CanvasRgb, Check, Drag, FirstDifference, HEIGHT, ReadBmp, RunPageTest, Sleep, WIDTH } from './browser.mjs';

const [webFolder, gameFolder, levelsFolder, corridorFile] = process.argv.slice(2);
if (!webFolder || !gameFolder || !levelsFolder || !corridorFile) {
  console.error('usage: node editor_test.mjs <web build folder> <desktop game folder> <levels folder> <corridor level>');
  process.exit(2);
}
const CELL_SIZE = 64;
const tool = resolve(gameFolder, 'quorvel-level');
const work = mkdtempSync(join(tmpdir(), 'quorvel-editor-test-'));

function Tool(...args) {
  return spawnSync(tool, args, { cwd: work, encoding: 'utf8' });
}

// Clicks (or starts a drag at) the middle of a grid cell, columns and rows from 1.
async function CellPoint(page, column, row) {
  return page.evaluate((c, r) => {
    const grid = document.getElementById('grid');
    const box = grid.getBoundingClientRect();
    const width = Number(document.getElementById('width').value);
    const height = Number(document.getElementById('height').value);
    return { x: box.left + ((c - 0.5) * box.width) / width, y: box.top + ((r - 0.5) * box.height) / height };
  }, column, row);
}

async function ClickCell(page, column, row) {
  const { x, y } = await CellPoint(page, column, row);
  await page.mouse.click(x, y);
}

// True when the middle of a cell's left edge on the grid shows the outline
// of a finding (orange).
async function Outlined(page, column, row) {
  return page.evaluate((c, r) => {
    const grid = document.getElementById('grid');
    const size = grid.width / Number(document.getElementById('width').value);
    const [red, green, blue] = grid.getContext('2d').getImageData(Math.floor((c - 1) * size + 2),
      Math.floor((r - 0.5) * size), 1, 1).data;
    return red === 255 && green === 140 && blue === 0;
  }, column, row);
}

async function SelectTool(page, name) {
  await page.click(`input[name=tool][value=${name}]`);
}

async function OpenEditor(page, address) {
  await page.goto(`${address}editor.html`);
  await page.waitForSelector('body[data-ready=true]', { timeout: 15000 });
}

async function OpenFile(page, file) {
  const before = await page.evaluate(() => document.getElementById('status').textContent);
  await (await page.$('#open')).uploadFile(file);
  await page.waitForFunction((text) => document.getElementById('status').textContent !== text, { timeout: 5000 }, before);
}

// (Select all by the keyboard: a triple click selects nothing in Firefox's number fields.)
async function SetNumber(page, selector, value) {
  await page.click(selector);
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.type(String(value));
  await page.keyboard.press('Tab');
}

// Draws a 7 x 5 maze and saves it; the saved file must check clean and map
// as drawn.
async function DrawAndSave(page, address, downloads) {
  await OpenEditor(page, address);
  // The game's cell store, as the module gives it: 43 wide holds 44 rows
  // (43 x 47 cells), not 45 (43 x 48 = 2064 > 2048).
  await SetNumber(page, '#width', 43);
  const note = await page.evaluate(() => document.getElementById('size-note').textContent);
  Check('at width 43 the size note gives the 44 rows the store holds', note === 'up to 44 rows at width 43', note);
  await SetNumber(page, '#height', 45);
  await page.click('#resize');
  const refused = await page.evaluate(() => document.getElementById('status').textContent);
  Check('a 43 x 45 resize is refused by the store\'s rule',
    refused === 'Size not changed: width x (height + 3) = 2064 is more than the 2048 cells the game holds.', refused);
  await SetNumber(page, '#width', 7);
  await SetNumber(page, '#height', 5);
  await page.click('#resize');
  await SelectTool(page, 'wall');
  // A drag down column 3, rows 2 and 3.
  const from = await CellPoint(page, 3, 2);
  const to = await CellPoint(page, 3, 3);
  await Drag(page, from, to);
  // The keyboard: the cursor is at (3, 3); two right, space, down, space.
  for (const key of ['ArrowRight', 'ArrowRight', ' ', 'ArrowDown', ' ']) await page.keyboard.press(key);
  await SelectTool(page, 'start');
  await ClickCell(page, 2, 2);
  await SetNumber(page, '#start-angle', 270);
  // A wall on the start: check's error is listed and the cell outlined.
  await page.focus('#grid');
  await page.keyboard.press(' ');
  const listed = await page.evaluate(() => [...document.querySelectorAll('#findings li.error')].map((li) => li.textContent));
  Check('a wall on the start is listed as an error at its cell',
    listed.some((text) => /column 2, row 2/.test(text) && /wall/.test(text)), listed.join(' | '));
  Check('the cell the error points at is outlined on the grid', await Outlined(page, 2, 2) && !(await Outlined(page, 4, 2)));
  await page.keyboard.press(' ');
  await SelectTool(page, 'goal');
  await ClickCell(page, 6, 4);
  const drawn = ['XXXXXXX', 'XvX...X', 'X.X.X.X', 'X...XGX', 'XXXXXXX'];
  const saved = await SaveAs(page, downloads, 'drawn.qlv');
  if (saved === null) return;
  const check = Tool('check', saved);
  Check('quorvel-level check finds no error in the saved level', check.status === 0 && !/error:/.test(check.stdout),
    `status ${check.status}: ${check.stdout}${check.stderr}`);
  const map = Tool('map', saved);
  const rows = map.stdout.split('\n').slice(0, drawn.length);
  Check('quorvel-level map shows the grid as drawn', map.status === 0 && rows.join('\n') === drawn.join('\n'),
    `map:\n${map.stdout}`);
  return saved;
}

// What the history steps compare: the level the editor would save, the check
// summary and the preview.
async function EditorState(page) {
  const [text, summary] = await page.evaluate(() => [LevelText(), document.getElementById('summary').className]);
  return { text, summary, preview: await CanvasRgb(page, 'preview') };
}

function SameState(a, b) {
  return a.text === b.text && a.summary === b.summary && FirstDifference(a.preview, b.preview) === '';
}

// After DrawAndSave: a wall stroke down column 2 in front of the start cuts
// the goal off; undo and redo step over the whole stroke at once.
async function UndoRedo(page, saved) {
  const before = await EditorState(page);
  await SelectTool(page, 'wall');
  const from = await CellPoint(page, 2, 3);
  const to = await CellPoint(page, 2, 4);
  await Drag(page, from, to);
  const after = await EditorState(page);
  const rows = after.text.split('\n').slice(7);
  Check('the stroke walls up column 2, rows 3 and 4, and the checks report the goal cut off',
    rows[2][1] === 'X' && rows[3][1] === 'X' && after.summary === 'error' && before.summary !== 'error',
    `${after.text} ${after.summary}`);
  Check('the preview shows the stroke', FirstDifference(before.preview, after.preview) !== '');
  await page.focus('#grid');
  const chord = (...keys) => async () => {
    for (const key of keys) await page.keyboard.down(key);
    for (const key of [...keys].reverse()) await page.keyboard.up(key);
  };
  const steps = [
    ['Ctrl+Z', chord('Control', 'z'), before],
    ['Ctrl+Shift+Z', chord('Control', 'Shift', 'Z'), after],
    ['the Undo button', () => page.click('#undo'), before],
    ['the Redo button', () => page.click('#redo'), after],
    ['Ctrl+Z', chord('Control', 'z'), before],
    ['Ctrl+Y', chord('Control', 'y'), after],
  ];
  for (const [name, press, expected] of steps) {
    await press();
    Check(`${name} gives the level, the checks and the preview ${expected === before ? 'before' : 'after'} the stroke`,
      SameState(await EditorState(page), expected));
  }
  await page.click('#undo');
  await ComparePreview(page, saved, null, 'the drawn level with the stroke undone');
}

// Saves the editor's level as name and returns the saved file, or null.
async function SaveAs(page, downloads, name) {
  await SetNumber(page, '#file-name', name);
  await page.click('#save');
  const saved = join(downloads, name);
  for (let i = 0; i < 50 && !existsSync(saved); i++) await Sleep(100);
  return Check(`Save downloads ${name}`, existsSync(saved)) ? saved : null;
}

// "New solvable maze" makes the maze `quorvel-level new` makes from the same seed.
async function NewMaze(page, downloads) {
  const held = await page.evaluate(() => LevelText());
  await SetNumber(page, '#width', 11);
  await SetNumber(page, '#height', 9);
  await SetNumber(page, '#seed', 5);
  await page.click('#new-maze');
  const saved = await SaveAs(page, downloads, 'new.qlv');
  if (saved === null) return;
  const made = Tool('new', '11', '9', '--seed', '5', '-o', join(downloads, 'made.qlv'));
  const ours = Tool('map', saved).stdout;
  Check('New solvable maze is the maze quorvel-level new makes', made.status === 0 &&
    ours === Tool('map', join(downloads, 'made.qlv')).stdout, `${made.stderr}editor's:\n${ours}`);
  const check = Tool('check', saved);
  Check('quorvel-level check finds the new maze solvable', check.status === 0 && /reachable/.test(check.stdout),
    check.stdout);
  await page.click('#undo');
  Check('Undo takes the new maze back in one step', (await page.evaluate(() => LevelText())) === held);
}

// The first open floor cell of a level that is not its start, from `map`.
function OtherFloorCell(file) {
  const lines = Tool('map', file).stdout.split('\n');
  for (let row = 0; row < lines.length; row++) {
    const column = lines[row].indexOf('.');
    if (column >= 0) return { column: column + 1, row: row + 1 };
  }
  return null;
}

async function ComparePreview(page, file, view, what) {
  const out = join(work, 'render.bmp');
  rmSync(out, { force: true });
  const args = ['render', file, '-o', out];
  if (view) args.push('--x', String(view.x), '--y', String(view.y), '--angle', String(view.angle), '--stats');
  const render = Tool(...args);
  if (!Check(`quorvel-level render draws ${what}`, render.status === 0, render.stderr)) return false;
  const problem = FirstDifference(await CanvasRgb(page, 'preview'), ReadBmp(out));
  return Check(`the editor's preview of ${what} equals quorvel-level render`, problem === '', problem);
}

async function ShippedLevels(page, address) {
  await OpenEditor(page, address);
  const levels = readdirSync(levelsFolder).filter((name) => name.endsWith('.qlv')).sort();
  Check('there are shipped levels to open', levels.length > 0);
  for (const name of levels) {
    const file = resolve(levelsFolder, name);
    await OpenFile(page, file);
    await page.click('#from-start');
    await ComparePreview(page, file, null, `${name} from the start`);
    const cell = OtherFloorCell(file);
    if (!Check(`${name} has an open cell besides the start`, cell !== null)) continue;
    await SelectTool(page, 'look');
    await ClickCell(page, cell.column, cell.row);
    await SetNumber(page, '#view-angle', 37);
    await page.evaluate(() => {
      const stats = document.getElementById('stats');
      if (!stats.checked) stats.click();
    });
    await ComparePreview(page, file,
      { x: CELL_SIZE * cell.column - CELL_SIZE / 2, y: CELL_SIZE * cell.row - CELL_SIZE / 2, angle: 37 },
      `${name} from column ${cell.column}, row ${cell.row} at 37 degrees`);
    await page.evaluate(() => {
      const stats = document.getElementById('stats');
      if (stats.checked) stats.click();
    });
  }
}

async function PlayCorridor(page, address) {
  await OpenEditor(page, address);
  await OpenFile(page, corridorFile);
  const text = await page.evaluate(() => LevelText());
  await Promise.all([page.waitForNavigation(), page.click('#play')]);
  Check('Play this level opens the game page', page.url().includes('index.html?level=editor'), page.url());
  await page.waitForFunction(() => document.getElementById('loading').hidden, { timeout: 15000 });
  const black = Buffer.alloc(WIDTH * HEIGHT * 3);
  const winBox = [120, 60, 180, 70];
  // The win screen: black but for "You WIN!" in the middle.
  const IsWin = (frame) => {
    let inside = 0;
    for (let i = 0; i < frame.length; i += 3) {
      if (frame[i] === 0 && frame[i + 1] === 0 && frame[i + 2] === 0) continue;
      const x = (i / 3) % WIDTH;
      const y = Math.floor(i / 3 / WIDTH);
      if (x < winBox[0] || x >= winBox[0] + winBox[2] || y < winBox[1] || y >= winBox[1] + winBox[3]) return false;
      inside++;
    }
    return inside > 50;
  };
  await Sleep(300);
  const first = await CanvasRgb(page, 'screen');
  Check('the game starts in play, on the handed-over level', !IsWin(first) && FirstDifference(first, black) !== '');
  await page.keyboard.down('ArrowUp');
  let won = false;
  for (let i = 0; i < 160 && !won; i++) {
    won = IsWin(await CanvasRgb(page, 'screen'));
    if (!won) await Sleep(50);
  }
  await page.keyboard.up('ArrowUp');
  Check('holding Up on the corridor reaches the win screen', won);
  // Start leaves the win screen; its release ends the next maze.
  const back = page.waitForNavigation({ timeout: 10000 }).then(() => true, () => false);
  await page.keyboard.down('Enter');
  await Sleep(200);
  await page.keyboard.up('Enter');
  Check('Start goes back to the editor', (await back) && page.url().endsWith('editor.html'), page.url());
  await page.waitForSelector('body[data-ready=true]', { timeout: 15000 });
  Check('the editor still holds the played level', (await page.evaluate(() => LevelText())) === text);
}

// A phone-sized window: nothing runs off its side, the grid and the preview
// fit.
async function SmallWindow(page, address) {
  await page.setViewport({ width: 360, height: 640 });
  await OpenEditor(page, address);
  const fits = await page.evaluate(() => {
    const inside = (id) => document.getElementById(id).getBoundingClientRect().right <= innerWidth;
    return document.documentElement.scrollWidth <= innerWidth && inside('grid') && inside('preview');
  });
  Check('in a 360 x 640 window the page, the grid and the preview fit its width', fits);
}

// The wall colours the game's page keeps for the site (IndexedDB) are the
// preview's too.
async function PlayerColours(page, address) {
  await OpenEditor(page, address);
  await page.evaluate((text) => new Promise((resolve, reject) => {
    const request = indexedDB.open('quorvel', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('files');
    request.onsuccess = () => {
      const transaction = request.result.transaction('files', 'readwrite');
      transaction.objectStore('files').put(new TextEncoder().encode(text), 'settings.set');
      transaction.oncomplete = () => { request.result.close(); resolve(); };
      transaction.onerror = () => reject(transaction.error);
    };
    request.onerror = () => reject(request.error);
  }), '10\n200\n30\n40\n50\n250\n');
  await OpenEditor(page, address);
  await OpenFile(page, corridorFile);
  const preview = await CanvasRgb(page, 'preview');
  const colours = new Set();
  for (let i = 0; i < preview.length; i += 3) colours.add(`${preview[i]},${preview[i + 1]},${preview[i + 2]}`);
  Check('the preview draws the walls in the colours saved by the game\'s Settings',
    colours.has('10,200,30') && colours.has('40,50,250') && !colours.has('108,0,2') && !colours.has('185,0,3'),
    [...colours].join(' '));
  const gridWall = await page.evaluate(() => {
    const grid = document.getElementById('grid');
    const size = grid.width / Number(document.getElementById('width').value);
    return [...grid.getContext('2d').getImageData(Math.floor(size / 2), Math.floor(size / 2), 1, 1).data.slice(0, 3)].join(',');
  });
  Check('the grid draws the corner wall in the first wall colour the preview uses', gridWall === '10,200,30', gridWall);
}

function StatusText(page) {
  return page.evaluate(() => document.getElementById('status').textContent);
}

// Random bytes from a fixed seed, the same on every run.
function NoiseBytes(size, seed) {
  const bytes = Buffer.alloc(size);
  let state = seed >>> 0;
  for (let i = 0; i < size; i++) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

// Files the game's loader cannot use, each followed by a good one.
async function LargeAndOddFiles(page, address) {
  await OpenEditor(page, address);
  const files = [
    ['a 3 MB file of random bytes', 'noise.qlv', NoiseBytes(3 << 20, 23), /noise\.qlv: the game refuses this file: .*found ('.'|byte 0x..)/],
    ['a 2 MB file of walls', 'walls.qlv', Buffer.alloc(2 << 20, 'X'), /walls\.qlv: the game refuses this file: .*found 'X'/],
    ['a PNG', 'picture.qlv', Buffer.concat([Buffer.from([0x89]), Buffer.from('PNG\r\n\x1a\n\0\0\0\rIHDR', 'binary')]),
      /picture\.qlv: the game refuses this file: .*found byte 0x89/],
  ];
  // A file the check finds fault with (no final line end) lists its findings.
  const faulted = join(work, 'faulted.qlv');
  writeFileSync(faulted, readFileSync(corridorFile, 'utf8').replace(/\n$/, ''));
  const OpenedFindings = () => page.evaluate(() => document.getElementById('opened-findings').children.length);
  for (const [what, name, bytes, words] of files) {
    const file = join(work, name);
    writeFileSync(file, bytes);
    await OpenFile(page, faulted);
    const listed = await OpenedFindings();
    const held = await page.evaluate(() => LevelText());
    await OpenFile(page, file);
    const status = await StatusText(page);
    Check(`${what} is refused with a message`, words.test(status), status);
    Check('... and the findings of the file opened before are no longer listed', listed > 0 && await OpenedFindings() === 0,
      `${listed} listed before`);
    Check(`... and the editor keeps its level`, (await page.evaluate(() => LevelText())) === held);
    await OpenFile(page, corridorFile);
    await ComparePreview(page, corridorFile, null, `the corridor opened after ${what}`);
  }
}

// Play this level with the tab's session storage full: said so, not as a
// browser that keeps none.
async function PlayWithStorageFull(page, address) {
  await OpenEditor(page, address);
  await page.evaluate(() => {
    sessionStorage.clear();  // the history kept across pages too, which Play would give up first
    const chunk = 'x'.repeat(1 << 20);
    try {
      for (let i = 0; i < 64; i++) sessionStorage.setItem(`filler${i}`, chunk);
    } catch (e) {
      // full
    }
    for (let size = 1 << 19; size >= 1; size >>= 1) {
      try {
        sessionStorage.setItem(`filler-${size}`, 'x'.repeat(size));
      } catch (e) {
        // what is left is smaller
      }
    }
  });
  await page.click('#play');
  const status = await StatusText(page);
  Check('Play this level with the session storage full says it is full', /session storage for the site is full/.test(status),
    status);
  await page.evaluate(() => sessionStorage.clear());
}

// Undo and Redo come back from "Play this level".
async function UndoAcrossPlay(page, address) {
  await OpenEditor(page, address);
  await OpenFile(page, corridorFile);
  const opened = await page.evaluate(() => LevelText());
  await page.keyboard.press('2');
  await ClickCell(page, 1, 1);
  const edited = await page.evaluate(() => LevelText());
  Check('a floor drawn on the corner changes the level', edited !== opened);
  await Promise.all([page.waitForNavigation(), page.click('#play')]);
  await page.waitForFunction(() => document.getElementById('loading').hidden, { timeout: 15000 });
  await Sleep(300);
  const back = page.waitForNavigation({ timeout: 10000 }).then(() => true, () => false);
  await page.keyboard.down('Enter');
  await Sleep(200);
  await page.keyboard.up('Enter');
  Check('Start in play goes back to the editor', (await back) && page.url().endsWith('editor.html'), page.url());
  await page.waitForSelector('body[data-ready=true]', { timeout: 15000 });
  Check('back from play, the editor holds the edited level', (await page.evaluate(() => LevelText())) === edited);
  await page.click('#undo');
  Check('back from play, Undo takes the edit back', (await page.evaluate(() => LevelText())) === opened);
  await page.click('#redo');
  Check('... and Redo brings it again', (await page.evaluate(() => LevelText())) === edited);
}

// A fresh tab: the goal's key, then the first click puts the goal there.
async function ToolKeyFirst(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 800 });
  await OpenEditor(page, address);
  await page.keyboard.press('4');
  await ClickCell(page, 5, 4);
  const header = (await page.evaluate(() => LevelText())).split('\n').slice(5, 7).join(',');
  Check('the goal\'s key pressed before any click, the first click moves the goal', header === '5,4', header);
  await page.click('#file-name');
  await page.keyboard.press('1');
  Check('a tool\'s key typed in a text field does not change the tool',
    await page.evaluate(() => document.querySelector('input[name=tool][value=goal]').checked));
  await page.close();
}

// A phone: after an edit, the grid and the preview are both wholly on screen.
async function PhoneWindow(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844 });
  await OpenEditor(page, address);
  for (const file of [null, resolve(levelsFolder, 'lvl24.qlv'), corridorFile]) {
    if (file !== null) await OpenFile(page, file);
    await page.keyboard.press('1');
    await ClickCell(page, 2, 2);
    const seen = await page.evaluate(() => ['grid', 'preview'].map((id) => {
      const box = document.getElementById(id).getBoundingClientRect();
      return box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth && box.height > 100;
    }));
    Check(`at 390 x 844 the grid and the preview are both on screen after an edit (${file || 'a new level'})`,
      seen[0] && seen[1], JSON.stringify(seen));
  }
  await page.close();
}

await RunPageTest('editor', {
  folder: webFolder,
  launch: { downloads: work },
  steps: [async ({ browser, address }) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1200, height: 800 });
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    const drawn = await DrawAndSave(page, address, work);
    if (drawn) await UndoRedo(page, drawn);
    await NewMaze(page, work);
    await ShippedLevels(page, address);
    await PlayCorridor(page, address);
    await SmallWindow(page, address);
    await LargeAndOddFiles(page, address);
    await PlayWithStorageFull(page, address);
    await UndoAcrossPlay(page, address);
    await PlayerColours(page, address);
    await ToolKeyFirst(browser, address);
    await PhoneWindow(browser, address);
    Check('the pages reported no errors', problems.length === 0, problems.join(' | '));
  }],
  cleanup: () => rmSync(work, { recursive: true, force: true }),
});
