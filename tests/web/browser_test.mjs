// End-to-end test of the browser build in headless Chromium, driven by keys as
// a player drives it, with the page served on 127.0.0.1:
//   - a held key's browser repeats do not repeat its action;
//   - the splash, Info and Credits screens equal the desktop game's frames
//     pixel for pixel; the main menu and Settings equal them outside the
//     texts drawn in a fresh random colour on every pass;
//   - Settings: Right held raises Wall 1 R, select saves it, and after the
//     page is loaded again the raised value is back (kept in IndexedDB);
//   - on a level set handed to the page, the first frame of play (stats on)
//     equals the desktop's, Up held walks into the goal and shows the win
//     screen, Start goes back to the menu;
//   - Escape at the menu ends the game and the page shows its closing screen.
// Usage: node browser_test.mjs <web build folder> <desktop frames folder> <level file>
//   (run.sh makes the desktop frames; CHROMIUM names the browser, default
//   the chromium on PATH)
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { CanvasRgb, Check, Differences, Failures, FindChromium, HEIGHT, Launch, Serve, Sleep, WIDTH } from './browser.mjs';

const [webFolder, framesFolder, levelFile] = process.argv.slice(2);
if (!webFolder || !framesFolder || !levelFile) {
  console.error('usage: node browser_test.mjs <web build folder> <desktop frames folder> <level file>');
  process.exit(2);
}

const START_LINE = 'If you can read this then your Serial Cable is working!';
// Texts drawn in a random colour on every pass, as boxes [x, y, w, h]: the
// title, the main menu's selected item (Play), Settings' selected row.
const TITLE_BOX = [105, 0, 120, 28];
const PLAY_BOX = [135, 28, 60, 28];
const SETTINGS_ROW_BOX = [105, 28, 140, 28];

function DesktopFrame(name) {
  return readFileSync(join(framesFolder, `${name}.rgb`));
}

// The game's canvas.
async function Frame(page) {
  return CanvasRgb(page, 'screen');
}

function Pixel(frame, x, y) {
  const i = (y * WIDTH + x) * 3;
  return [frame[i], frame[i + 1], frame[i + 2]];
}

// Waits up to ms for a frame that passes test; returns the last frame seen.
async function AwaitFrame(page, test, ms = 5000) {
  const end = Date.now() + ms;
  let frame;
  do {
    frame = await Frame(page);
    if (test(frame)) return frame;
    await Sleep(50);
  } while (Date.now() < end);
  return frame;
}

// Checks that the page comes to show the desktop's frame `name`, outside boxes.
async function ExpectScreen(page, name, boxes = []) {
  const desktop = DesktopFrame(name);
  const frame = await AwaitFrame(page, (f) => Differences(f, desktop, boxes).count === 0);
  const { count, first } = Differences(frame, desktop, boxes);
  const where = boxes.length ? ' outside its random-coloured texts' : '';
  Check(`${name} screen equals the desktop's frame${where}`, count === 0, `${count} pixels differ, first ${first}`);
  if (count !== 0 && process.env.WEB_TEST_KEEP) writeFileSync(join(process.env.WEB_TEST_KEEP, `${name}.rgb`), frame);
}

async function Press(page, key) {
  await page.keyboard.press(key);
  await Sleep(120);
}

async function Hold(page, key, ms) {
  await page.keyboard.down(key);
  await Sleep(ms);
  await page.keyboard.up(key);
  await Sleep(120);
}

// Opens the page at address and waits for the game's start-up line.
async function Open(page, address) {
  const started = new Promise((resolve) => {
    const listener = (message) => {
      if (message.text() === START_LINE) {
        page.off('console', listener);
        resolve();
      }
    };
    page.on('console', listener);
  });
  await page.goto(address);
  await Promise.race([started, Sleep(15000).then(() => { throw new Error('no start-up line within 15 s'); })]);
}

function SettingsFile(page) {
  return page.evaluate(() => new TextDecoder().decode(Module.FS.readFile('/Quorvel/settings.set')));
}

async function Run(address, chromium) {
  const { browser, profile } = await Launch(chromium);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 980, height: 740 });
    const problems = [];
    const Watch = (watched) => {
      watched.on('pageerror', (error) => problems.push(error.message));
      watched.on('console', (message) => {
        if (message.type() === 'error') problems.push(message.text());
      });
    };
    Watch(page);

    // The shipped levels, fresh settings.
    await Open(page, address);
    Check('the page scales the screen by a whole number to the window', await page.evaluate(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      return box.width === 960 && box.height === 720;
    }));
    await ExpectScreen(page, 'splash');
    await Press(page, 'b');
    await ExpectScreen(page, 'menu', [TITLE_BOX, PLAY_BOX]);
    await Press(page, 'ArrowDown'); await Press(page, 'ArrowDown'); await Press(page, 'b');
    await ExpectScreen(page, 'info');
    await Press(page, 'y'); await Press(page, 'ArrowDown'); await Press(page, 'ArrowDown');
    await Press(page, 'ArrowDown'); await Press(page, 'b');
    await ExpectScreen(page, 'credits');
    // Down held long enough for the browser to repeat it moves the selection
    // once, as on the desktop (a repeat would reach Info instead of Settings).
    await Press(page, 'y');
    await page.keyboard.down('ArrowDown');
    await Sleep(100);
    await page.keyboard.down('ArrowDown');  // the browser's key repeat
    await Sleep(100);
    await page.keyboard.up('ArrowDown');
    await Press(page, 'b');
    await ExpectScreen(page, 'settings', [TITLE_BOX, SETTINGS_ROW_BOX]);

    // Right held raises Wall 1 R (the swatch at (305, 50) shows it); b saves.
    await Hold(page, 'ArrowRight', 400);
    const raised = Pixel(await Frame(page), 305, 50)[0];
    Check('Right held raises Wall 1 R', raised > 108 && raised < 255, `swatch red ${raised}`);
    const saves = await page.evaluate(() => Module.settingsSaves);
    await Press(page, 'b');
    await page.waitForFunction((before) => Module.settingsSaves > before, { timeout: 5000 }, saves);
    const saved = await SettingsFile(page);
    Check('select saves the raised value', saved.split('\n')[0] === String(raised), JSON.stringify(saved));

    // A new visit: the value is back, on screen too.
    await Open(page, address);
    Check('the saved settings are back after a reload', (await SettingsFile(page)) === saved);
    await Press(page, 'b'); await Press(page, 'ArrowDown'); await Press(page, 'b');
    const swatch = Pixel(await AwaitFrame(page, (f) => Pixel(f, 305, 50)[0] === raised), 305, 50);
    Check('Settings shows the saved colour after a reload', swatch.join(',') === `${raised},0,2`, swatch.join(','));

    // Play on a level set handed to the page (one corridor to the goal), in
    // a new visitor's browser: default colours, as on the desktop frames.
    const visitor = await browser.createBrowserContext();
    const player = await visitor.newPage();
    await player.setViewport({ width: 980, height: 740 });
    Watch(player);
    // The hand-over a level editor's page makes: set before the page's scripts run.
    await player.evaluateOnNewDocument((text) => sessionStorage.setItem('quorvel-levels', JSON.stringify([text])),
      readFileSync(levelFile, 'utf8'));
    await Open(player, `${address}?levels=session`);
    await Press(player, 'b'); await Press(player, 'b'); await Press(player, 'a');
    await ExpectScreen(player, 'play');
    const sky = (f) => Pixel(f, 160, 5).join(',') === '1,73,255';
    await player.keyboard.down('ArrowUp');
    const win = await AwaitFrame(player, (f) => !sky(f) && Pixel(f, 5, 5).join(',') === '0,0,0' &&
      Differences(f, Buffer.alloc(WIDTH * HEIGHT * 3), [[120, 60, 180, 70]]).count === 0 &&
      Differences(f, Buffer.alloc(WIDTH * HEIGHT * 3)).count > 50, 8000);
    await player.keyboard.up('ArrowUp');
    Check('Up held walks into the goal and shows the win screen',
      !sky(win) && Differences(win, Buffer.alloc(WIDTH * HEIGHT * 3)).count > 50);
    await Hold(player, 'Enter', 200);  // leaves the win screen; its release ends the next maze
    await ExpectScreen(player, 'menu', [TITLE_BOX, PLAY_BOX]);

    // Escape quits: the closing screen replaces the canvas.
    await Press(player, 'Escape');
    const ended = await player.waitForFunction(() => !document.getElementById('ended').hidden &&
      document.getElementById('screen').hidden, { timeout: 5000 }).then(() => true, () => false);
    Check('Escape ends the game and the page shows its closing screen', ended);
    Check('the page reported no errors', problems.length === 0, problems.join(' | '));
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const [server, address] = await Serve(webFolder);
try {
  await Run(address, FindChromium());
} catch (error) {
  Check('the browser test ran to its end', false, error.stack || String(error));
} finally {
  server.kill();
}
console.log(Failures() === 0 ? 'browser test: every check passed' : `browser test: ${Failures()} checks failed`);
process.exit(Failures() === 0 ? 0 : 1);
