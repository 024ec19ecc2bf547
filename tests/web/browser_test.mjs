// End-to-end test of the browser build in headless Chromium or Firefox, driven by keys as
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
//   - a 32-bit splash whose spare byte is 1 is drawn opaque, as the desktop
//     draws the shipped splash, and an arrow whose header lies is refused in
//     one line, as on the desktop;
//   - the page listens for no unload (it would keep it out of the
//     back/forward cache);
//   - Escape at the menu ends the game and the page shows its closing screen;
//     there Enter plays again (the splash), and so does Space.
// Usage: node browser_test.mjs <web build folder> <desktop frames folder> <level file>
//   (run.sh makes the desktop frames; WEB_BROWSER chooses chromium, the
//   default, or firefox; CHROMIUM or FIREFOX names its program)
import { readFileSync } from 'node:fs';
import {
  AwaitFrame, Check, Differences, ExpectScreen, Frame, HEIGHT, Hold, Open, Pixel,
  PLAY_BOX, Press, RunPageTest, SETTINGS_ROW_BOX, Sleep, START_LINE, TITLE_BOX, WIDTH,
} from './browser.mjs';

const [webFolder, framesFolder, levelFile] = process.argv.slice(2);
if (!webFolder || !framesFolder || !levelFile) {
  console.error('usage: node browser_test.mjs <web build folder> <desktop frames folder> <level file>');
  process.exit(2);
}

function SettingsFile(page) {
  return page.evaluate(() => new TextDecoder().decode(Module.FS.readFile('/Quorvel/settings.set')));
}

// The steps share the test's context: the page of the shipped levels
// (page), the level-set player's (player), the raised Wall 1 R, and every
// error the pages report (problems).
function Watch(test, watched) {
  watched.on('pageerror', (error) => test.problems.push(error.message));
  watched.on('console', (message) => {
    if (message.type() === 'error') test.problems.push(message.text());
  });
}

// The shipped levels, fresh settings: every menu screen equals the desktop's.
async function MenuScreensEqualTheDesktop(test) {
  const page = await test.browser.newPage();
  test.page = page;
  test.problems = [];
  await page.setViewport({ width: 980, height: 740 });
  Watch(test, page);
  await Open(page, test.address);
  Check('the page scales the screen by a whole number to the window (2, leaving room for the key legend)', await page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return box.width === 640 && box.height === 480;
  }));
  await ExpectScreen(page, framesFolder, 'splash');
  await Press(page, 'b');
  await ExpectScreen(page, framesFolder, 'menu', [TITLE_BOX, PLAY_BOX]);
  await Press(page, 'ArrowDown'); await Press(page, 'ArrowDown'); await Press(page, 'b');
  await ExpectScreen(page, framesFolder, 'info');
  await Press(page, 'y'); await Press(page, 'ArrowDown'); await Press(page, 'ArrowDown');
  await Press(page, 'ArrowDown'); await Press(page, 'b');
  await ExpectScreen(page, framesFolder, 'credits');
  // Down held long enough for the browser to repeat it moves the selection
  // once, as on the desktop (a repeat would reach Info instead of Settings).
  await Press(page, 'y');
  await page.keyboard.down('ArrowDown');
  await Sleep(100);
  await page.keyboard.down('ArrowDown');  // the browser's key repeat
  await Sleep(100);
  await page.keyboard.up('ArrowDown');
  await Press(page, 'b');
  await ExpectScreen(page, framesFolder, 'settings', [TITLE_BOX, SETTINGS_ROW_BOX]);
}

// Right held raises Wall 1 R (the swatch at (305, 50) shows it); b saves.
async function SettingsSaveARaisedColour(test) {
  const { page } = test;
  await Hold(page, 'ArrowRight', 400);
  const raised = Pixel(await Frame(page), 305, 50)[0];
  Check('Right held raises Wall 1 R', raised > 108 && raised < 255, `swatch red ${raised}`);
  const saves = await page.evaluate(() => Module.settingsSaves);
  await Press(page, 'b');
  await page.waitForFunction((before) => Module.settingsSaves > before, { timeout: 5000 }, saves);
  const saved = await SettingsFile(page);
  Check('select saves the raised value', saved.split('\n')[0] === String(raised), JSON.stringify(saved));
  test.raised = raised;
  test.saved = saved;
}

// A new visit: the value is back, on screen too.
async function SavedColourBackAfterReload(test) {
  const { page, raised } = test;
  await Open(page, test.address);
  Check('the saved settings are back after a reload', (await SettingsFile(page)) === test.saved);
  await Press(page, 'b'); await Press(page, 'ArrowDown'); await Press(page, 'b');
  const swatch = Pixel(await AwaitFrame(page, (f) => Pixel(f, 305, 50)[0] === raised), 305, 50);
  Check('Settings shows the saved colour after a reload', swatch.join(',') === `${raised},0,2`, swatch.join(','));
}

// Play on a level set handed to the page (one corridor to the goal), in
// a new visitor's browser: default colours, as on the desktop frames.
async function HandedLevelPlaysToTheWin(test) {
  const visitor = await test.browser.createBrowserContext();
  const player = await visitor.newPage();
  test.player = player;
  await player.setViewport({ width: 980, height: 740 });
  Watch(test, player);
  // The hand-over a level editor's page makes: set before the page's scripts run.
  await player.evaluateOnNewDocument((text) => sessionStorage.setItem('quorvel-levels', JSON.stringify([text])),
    readFileSync(levelFile, 'utf8'));
  // Listeners for the page's unload, which keep it out of the back/forward cache.
  await player.evaluateOnNewDocument(() => {
    window.unloadListeners = 0;
    const add = window.addEventListener;
    window.addEventListener = function (type, ...rest) {
      if (type === 'unload') window.unloadListeners++;
      return add.call(this, type, ...rest);
    };
  });
  await Open(player, `${test.address}?levels=session`);
  Check('the started page listens for no unload',
    await player.evaluate(() => window.unloadListeners === 0 && window.onunload === null));
  await Press(player, 'b'); await Press(player, 'b'); await Press(player, 'a');
  await ExpectScreen(player, framesFolder, 'play');
  const sky = (f) => Pixel(f, 160, 5).join(',') === '1,73,255';
  await player.keyboard.down('ArrowUp');
  const win = await AwaitFrame(player, (f) => !sky(f) && Pixel(f, 5, 5).join(',') === '0,0,0' &&
    Differences(f, Buffer.alloc(WIDTH * HEIGHT * 3), [[120, 60, 180, 70]]).count === 0 &&
    Differences(f, Buffer.alloc(WIDTH * HEIGHT * 3)).count > 50, 8000);
  await player.keyboard.up('ArrowUp');
  Check('Up held walks into the goal and shows the win screen',
    !sky(win) && Differences(win, Buffer.alloc(WIDTH * HEIGHT * 3)).count > 50);
  await Hold(player, 'Enter', 200);  // leaves the win screen; its release ends the next maze
  await ExpectScreen(player, framesFolder, 'menu', [TITLE_BOX, PLAY_BOX]);
}

// Pictures whose headers lie, put in the game folder before the game
// starts: a 32-bit splash whose spare byte is 1 is drawn as the desktop
// draws the shipped one (opaque), and an arrow flagged as run-length
// coded at 24 bits is refused in one line naming the cause, as there.
async function PicturesWithLyingHeadersAsOnTheDesktop(test) {
  const hostile = await (await test.browser.createBrowserContext()).newPage();
  await hostile.setViewport({ width: 980, height: 740 });
  const hostileErrors = [];
  hostile.on('console', (message) => { if (message.type() === 'error') hostileErrors.push(message.text()); });
  hostile.on('pageerror', (error) => test.problems.push(error.message));
  await hostile.evaluateOnNewDocument(() => {
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (value) => {
        module = value;
        if (value.quorvelHostile) return;
        value.quorvelHostile = true;
        const initialised = value.onRuntimeInitialized;
        value.onRuntimeInitialized = function () {
          const fs = module.FS;
          const splash = fs.readFile('/Quorvel/splash.bmp');
          const field = new DataView(splash.buffer, splash.byteOffset, splash.length);
          const offset = field.getUint32(10, true);
          const width = field.getInt32(18, true);
          const rows = Math.abs(field.getInt32(22, true));
          const row = Math.floor((width * 3 + 3) / 4) * 4;
          const out = new Uint8Array(54 + width * rows * 4);
          out.set(splash.subarray(0, 54));
          const header = new DataView(out.buffer);
          header.setUint32(2, out.length, true);
          header.setUint32(10, 54, true);
          header.setUint16(28, 32, true);
          header.setUint32(34, width * rows * 4, true);
          for (let y = 0; y < rows; y++) {
            for (let x = 0; x < width; x++) {
              const from = offset + y * row + x * 3;
              const to = 54 + (y * width + x) * 4;
              out.set(splash.subarray(from, from + 3), to);
              out[to + 3] = 1;
            }
          }
          fs.writeFile('/Quorvel/splash.bmp', out);
          const arrow = fs.readFile('/Quorvel/arrow5.bmp');
          new DataView(arrow.buffer, arrow.byteOffset, arrow.length).setUint32(30, 1, true);
          fs.writeFile('/Quorvel/arrow5.bmp', arrow);
          if (initialised) initialised.call(this);
        };
      },
    });
  });
  await Open(hostile, test.address);
  await ExpectScreen(hostile, framesFolder, 'splash');
  Check('an arrow flagged as run-length coded at 24 bits is refused in one line',
    hostileErrors.filter((line) => line.includes('arrow5.bmp')).join('|') ===
      'Quorvel/arrow5.bmp: picture not loaded (8-bit run-length coding declared for a 24-bit picture); it will not be drawn',
    hostileErrors.join(' | '));
}

// Escape quits: the closing screen replaces the canvas. The page is
// brought back in front first, as a hidden page's game waits.
async function EscapeEndsAndKeysPlayAgain(test) {
  const { player } = test;
  await player.bringToFront();
  await Press(player, 'Escape');
  const ended = await player.waitForFunction(() => !document.getElementById('ended').hidden &&
    document.getElementById('screen').hidden, { timeout: 5000 }).then(() => true, () => false);
  Check('Escape ends the game and the page shows its closing screen', ended);
  // Play again by key: Enter, then (after another Escape) Space.
  for (const [name, key] of [['Enter', 'Enter'], ['Space', ' ']]) {
    const again = new Promise((resolve) => {
      const listener = (message) => {
        if (message.text() === START_LINE) {
          player.off('console', listener);
          resolve(true);
        }
      };
      player.on('console', listener);
      Sleep(15000).then(() => resolve(false));
    });
    await player.keyboard.press(key);
    const started = await again;
    Check(`on the closing screen ${name} plays again`, started);
    if (!started) break;
    await ExpectScreen(player, framesFolder, 'splash', [], `after ${name}: `);
    await Press(player, 'Escape');
    await player.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 5000 });
  }
}

function ThePagesReportedNoErrors(test) {
  Check('the page reported no errors', test.problems.length === 0, test.problems.join(' | '));
}

await RunPageTest('browser', {
  folder: webFolder,
  steps: [
    MenuScreensEqualTheDesktop,
    SettingsSaveARaisedColour,
    SavedColourBackAfterReload,
    HandedLevelPlaysToTheWin,
    PicturesWithLyingHeadersAsOnTheDesktop,
    EscapeEndsAndKeysPlayAgain,
    ThePagesReportedNoErrors,
  ],
});
