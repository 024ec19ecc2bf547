// End-to-end test of the browser build played with a gamepad alone, in
// headless Chromium: the page's navigator.getGamepads hands it a test pad
// that the script moves, announced with gamepadconnected as a browser
// announces a real one. No key is ever sent (the page counts them).
//   - A standard-layout pad plugged in at the splash is taken: its right
//     face button (B) leaves the splash; at the menu d-pad down and B open
//     Settings, the top button (Y) goes back, B plays (each screen equal to
//     the desktop game's frame); the left face button (A) shows the stats.
//   - The stick: up-left walks without turning (a diagonal of its own);
//     inside its dead zone nothing moves; pushed left it turns; back in the
//     middle it stops. The d-pad's left turns and stops when let go; its up
//     and right together are the stick's up-right, walking without turning.
//   - A pad pulled out while it holds right lets go: the turning stops.
//   - Plugged in again, Select (8), the stick click (10), R (5), L (4), X (0)
//     and Y (3) do in play what they do on the desktop (CheckPlayControls in
//     browser.mjs), and Start (9) leaves for the menu.
//   - A pad without the standard layout counts by its button numbers, as
//     the desktop's plain joysticks: 13 (B) plays, 12 (A) hides the stats,
//     8 (Start) leaves for the menu.
//   - Quit chosen with B ends the game; on the closing screen B, let go and
//     pressed again, plays again.
// Usage: node pad_test.mjs <web build folder> <desktop frames folder> <level file>
//   (run.sh makes the desktop frames)
import { readFileSync } from 'node:fs';
import {
  Check, CheckPlayControls, ExpectScreen, Frame, Motion, Open, PLAY_BOX, RunPageTest, SETTINGS_ROW_BOX, Sleep, StatsShown, TITLE_BOX,
} from './browser.mjs';

const [webFolder, framesFolder, levelFile] = process.argv.slice(2);
if (!webFolder || !framesFolder || !levelFile) {
  console.error('usage: node pad_test.mjs <web build folder> <desktop frames folder> <level file>');
  process.exit(2);
}

// The browser's standard layout.
const RIGHT_FACE = 1;
const LEFT_FACE = 2;
const TOP = 3;
const START = 9;
const DPAD_UP = 12;
const DPAD_DOWN = 13;
const DPAD_LEFT = 14;
const DPAD_RIGHT = 15;
// The others by the names CheckPlayControls gives them.
const PLAY_BUTTONS = { X: 0, Y: 3, L: 4, R: 5, Select: 8, compass: 10, Down: 13 };
// A plain joystick's buttons as the handheld numbers them.
const PLAIN_START = 8;
const PLAIN_A = 12;
const PLAIN_B = 13;

// Runs in the page before its scripts: the test pad, and a count of keys.
function InstallTestPad() {
  const pads = [null, null, null, null];
  let pad = null;
  const Announce = (type) => {
    const event = new Event(type);
    Object.defineProperty(event, 'gamepad', { value: pad });
    dispatchEvent(event);
  };
  window.testPad = {
    keys: 0,
    Plug(id, mapping, buttons) {
      pad = {
        id, index: 0, connected: true, mapping, timestamp: performance.now(), axes: [0, 0, 0, 0],
        buttons: Array.from({ length: buttons }, () => ({ pressed: false, touched: false, value: 0 })),
      };
      pads[0] = pad;
      Announce('gamepadconnected');
    },
    Pull() {
      pad.connected = false;
      pads[0] = null;
      Announce('gamepaddisconnected');
    },
    Button(n, down) {
      pad.buttons[n] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp = performance.now();
    },
    Stick(x, y) {
      pad.axes[0] = x;
      pad.axes[1] = y;
      pad.timestamp = performance.now();
    },
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => pads.slice() });
  for (const type of ['keydown', 'keyup', 'keypress']) addEventListener(type, () => window.testPad.keys++, true);
}

function Pad(page, method, ...args) {
  return page.evaluate((m, a) => window.testPad[m](...a), method, args);
}

async function Press(page, button) {
  await Pad(page, 'Button', button, true);
  await Sleep(80);
  await Pad(page, 'Button', button, false);
  await Sleep(150);
}

async function Run({ browser, address }) {
  const page = await browser.newPage();
  await page.setViewport({ width: 980, height: 740 });
  const problems = [];
  const lines = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => lines.push(message.text()));
  await page.evaluateOnNewDocument(InstallTestPad);
  await page.evaluateOnNewDocument((text) => sessionStorage.setItem('quorvel-levels', JSON.stringify([text])),
    readFileSync(levelFile, 'utf8'));
  await Open(page, `${address}?levels=session`);

  await ExpectScreen(page, framesFolder, 'splash');
  await Sleep(300);
  await Pad(page, 'Plug', 'Test pad (STANDARD GAMEPAD)', 'standard', 17);
  await Press(page, RIGHT_FACE);
  await ExpectScreen(page, framesFolder, 'menu', [TITLE_BOX, PLAY_BOX], 'plugged in at the splash, B: ');
  Check('the page names the pad it takes', lines.includes('Gamepad: Test pad (STANDARD GAMEPAD) (standard layout)'),
    lines.filter((line) => line.startsWith('Gamepad')).join(' | '));
  await Press(page, DPAD_DOWN);
  await Press(page, RIGHT_FACE);
  await ExpectScreen(page, framesFolder, 'settings', [TITLE_BOX, SETTINGS_ROW_BOX], 'd-pad down, B: ');
  await Press(page, TOP);
  await ExpectScreen(page, framesFolder, 'menu', [TITLE_BOX, PLAY_BOX], 'Y: ');
  await Press(page, RIGHT_FACE);
  await Sleep(200);
  await Press(page, LEFT_FACE);
  await ExpectScreen(page, framesFolder, 'play', [], 'B, then the left face button (A): the stats shown, ');

  // The stick: a diagonal, the dead zone, left, and back to the middle.
  await Pad(page, 'Stick', -0.7, -0.7);
  await Sleep(200);
  const diagonal = await Motion(page, 200);
  await Pad(page, 'Stick', 0.2, -0.1);
  await Sleep(200);
  const deadZone = await Motion(page);
  await Pad(page, 'Stick', -0.9, 0.1);
  await Sleep(200);
  const stickLeft = await Motion(page);
  await Pad(page, 'Stick', 0, 0);
  await Sleep(200);
  const centred = await Motion(page);
  Check('the stick up-left walks without turning', diagonal.walked && !diagonal.turned, JSON.stringify(diagonal));
  Check('the stick inside its dead zone moves nothing', !deadZone.moved, JSON.stringify(deadZone));
  Check('the stick pushed left turns, and stops in the middle', stickLeft.turned && !stickLeft.walked && !centred.moved,
    JSON.stringify({ stickLeft, centred }));

  await Pad(page, 'Button', DPAD_LEFT, true);
  await Sleep(200);
  const dpadLeft = await Motion(page);
  await Pad(page, 'Button', DPAD_LEFT, false);
  await Sleep(200);
  const letGo = await Motion(page);
  Check('the d-pad left turns, and stops when let go', dpadLeft.turned && !dpadLeft.walked && !letGo.moved,
    JSON.stringify({ dpadLeft, letGo }));

  // The d-pad keeps the stick's ways: up and right held are its up-right,
  // which walks without turning.
  await Pad(page, 'Button', DPAD_UP, true);
  await Pad(page, 'Button', DPAD_RIGHT, true);
  await Sleep(200);
  const dpadDiagonal = await Motion(page, 200);
  await Pad(page, 'Button', DPAD_UP, false);
  await Pad(page, 'Button', DPAD_RIGHT, false);
  await Sleep(200);
  Check('the d-pad\'s up and right together walk without turning (the stick\'s up-right)',
    dpadDiagonal.walked && !dpadDiagonal.turned, JSON.stringify(dpadDiagonal));

  // Pulled out while it holds right.
  await Pad(page, 'Button', DPAD_RIGHT, true);
  await Sleep(200);
  const holding = await Motion(page);
  await Pad(page, 'Pull');
  await Sleep(200);
  const pulled = await Motion(page);
  Check('a pad pulled out while it holds right lets go (the turning stops)', holding.turned && !pulled.moved,
    JSON.stringify({ holding, pulled }));
  Check('the page says the pad is gone', lines.includes('Gamepad: none'));

  // Plugged in again: the rest of the buttons in play, then Start leaves it.
  await Pad(page, 'Plug', 'Test pad (STANDARD GAMEPAD)', 'standard', 17);
  await Sleep(200);
  await CheckPlayControls(page, framesFolder, {
    Hold: (name) => Pad(page, 'Button', PLAY_BUTTONS[name], true),
    Release: (name) => Pad(page, 'Button', PLAY_BUTTONS[name], false),
  }, 'standard pad: ');
  await Press(page, START);
  await ExpectScreen(page, framesFolder, 'menu', [TITLE_BOX, PLAY_BOX], 'plugged in again, Start: ');

  // A pad of another layout, by its button numbers.
  await Pad(page, 'Pull');
  await Pad(page, 'Plug', 'Plain stick', '', 20);
  await Sleep(200);
  Check('the page names a pad without the standard layout',
    lines.includes('Gamepad: Plain stick (buttons by their numbers)'));
  await Press(page, PLAIN_B);
  await ExpectScreen(page, framesFolder, 'play', [], 'a plain pad\'s button 13 (B): ');
  await Press(page, PLAIN_A);
  await Sleep(200);
  Check('a plain pad\'s button 12 (A) hides the stats', !StatsShown(await Frame(page)));
  await Press(page, PLAIN_START);
  await ExpectScreen(page, framesFolder, 'menu', [TITLE_BOX, PLAY_BOX], 'a plain pad\'s button 8 (Start): ');

  Check('no key event reached the page', (await page.evaluate(() => window.testPad.keys)) === 0);

  // Quit, B held as the game ends; then B again on the closing screen.
  await Pad(page, 'Pull');
  await Pad(page, 'Plug', 'Test pad (STANDARD GAMEPAD)', 'standard', 17);
  await Sleep(200);
  for (let i = 0; i < 4; i++) await Press(page, DPAD_DOWN);
  await Pad(page, 'Button', RIGHT_FACE, true);
  const ended = await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 5000 })
    .then(() => true, () => false);
  await Sleep(300);
  Check('Quit chosen with B ends the game, the page staying at its closing screen while B is held',
    ended && !(await page.evaluate(() => document.getElementById('ended').hidden)));
  await Pad(page, 'Button', RIGHT_FACE, false);
  await Sleep(200);
  const again = page.waitForNavigation({ timeout: 5000 }).then(() => true, () => false);
  await Pad(page, 'Button', RIGHT_FACE, true);
  Check('on the closing screen the pad\'s B plays again', await again);
  Check('the page reported no errors', problems.length === 0, problems.join(' | '));
}

await RunPageTest('gamepad', { folder: webFolder, steps: [Run] });
