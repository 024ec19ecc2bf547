// What the browser tests share: the checks' tally and the runner of a
// test's steps (RunPageTest), finding the browser, serving a build folder on
// 127.0.0.1 and starting a headless browser; the
// game's 320x240 pictures read from a canvas or a BMP and compared pixel for
// pixel; a drag; the game's page opened, its keys pressed and held, its screen read
// and its play controls checked.
// WEB_BROWSER chooses the browser: chromium (the default, through the DevTools
// protocol) or firefox (Firefox ESR, through WebDriver BiDi).
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const here = dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(join(here, 'package.json'))('puppeteer-core');

let failures = 0;
export function Check(what, ok, detail = '') {
  if (ok) {
    console.log(`ok: ${what}`);
  } else {
    failures++;
    console.log(`FAIL: ${what}${detail ? `: ${detail}` : ''}`);
  }
  return ok;
}

export function Failures() {
  return failures;
}

export function Sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function OnPath(names, variable) {
  if (process.env[variable]) return process.env[variable];
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of names) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error(`no ${names[0]} on PATH (set ${variable}, or see scripts/install-deps web)`);
}

export function FindChromium() {
  return OnPath(['chromium', 'chromium-browser'], 'CHROMIUM');
}

export function FindFirefox() {
  return OnPath(['firefox-esr', 'firefox'], 'FIREFOX');
}

// 'chromium' or 'firefox', as WEB_BROWSER asks.
export function BrowserName() {
  const name = process.env.WEB_BROWSER || 'chromium';
  if (name !== 'chromium' && name !== 'firefox') throw new Error(`WEB_BROWSER=${name}: not chromium or firefox`);
  return name;
}

// Starts web/serve.mjs on port (default: a free one); resolves to [process, address].
export function Serve(folder, port = 0) {
  const server = spawn(process.execPath, [join(here, '../../web/serve.mjs'), folder, String(port)], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const match = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (match) resolve([server, match[0]]);
    });
    server.on('exit', (code) => reject(new Error(`the server ended (status ${code})`)));
  });
}

// The headless browser WEB_BROWSER names (or `browser`: 'chromium' or
// 'firefox') with a fresh profile, which the caller removes. downloads: the
// folder a page's downloads go to, unasked.
export async function Launch({ downloads, browser: name = BrowserName() } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'quorvel-web-profile-'));
  if (name === 'firefox') {
    const prefs = { 'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false };
    if (downloads) {
      Object.assign(prefs, {
        'browser.download.dir': downloads, 'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true, 'browser.download.always_ask_before_handling_new_types': false,
        'browser.download.alwaysOpenPanel': false,
      });
    }
    const browser = await puppeteer.launch({ browser: 'firefox', executablePath: FindFirefox(), headless: true,
      userDataDir: profile, extraPrefsFirefox: prefs });
    return { browser, profile };
  }
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses to start as root otherwise
  const browser = await puppeteer.launch({ executablePath: FindChromium(), args, headless: true, userDataDir: profile });
  if (downloads) {
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }
  return { browser, profile };
}

// Runs a browser test named name and ends the process with its tally:
// serves folder on 127.0.0.1 (or takes address, where the test serves
// itself), starts the browser WEB_BROWSER names (launch: Launch's options, or
// false for none), then runs steps in order, each given the test's context
// { address, browser, Launch } (Launch starts one more browser and resolves
// to it; the steps may keep what they share on the context). A step that
// throws ends the run as a failed check. Then the browsers and the server
// are closed, cleanup runs, and the exit status is 0 when every check passed.
export async function RunPageTest(name, { folder, address, launch = {}, steps, cleanup }) {
  const launched = [];
  const context = {
    address,
    Launch: async (options) => {
      const started = await Launch(options);
      launched.push(started);
      return started.browser;
    },
  };
  let server;
  try {
    if (folder !== undefined) [server, context.address] = await Serve(folder);
    if (launch) context.browser = await context.Launch(launch);
    for (const step of steps) await step(context);
  } catch (error) {
    Check(`the ${name} test ran to its end`, false, error.stack || String(error));
  } finally {
    for (const { browser, profile } of launched) {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    }
    server?.kill();
    await cleanup?.();
  }
  console.log(Failures() === 0 ? `${name} test: every check passed` : `${name} test: ${Failures()} checks failed`);
  process.exit(Failures() === 0 ? 0 : 1);
}

// The game's page: its screen, and the line it prints once it has started.
export const WIDTH = 320;
export const HEIGHT = 240;
export const START_LINE = 'If you can read this then your Serial Cable is working!';

// A 320x240 canvas of the page (by its id) as raw RGB. A pass draws within
// one turn of the browser, so between turns a canvas holds a whole frame.
export async function CanvasRgb(page, id) {
  const rgba = Buffer.from(await page.evaluate((canvasId) => {
    const canvas = document.getElementById(canvasId);
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  }, id), 'base64');
  if (rgba.length !== WIDTH * HEIGHT * 4) throw new Error(`the canvas ${id} is not ${WIDTH}x${HEIGHT}`);
  const rgb = Buffer.alloc(WIDTH * HEIGHT * 3);
  for (let p = 0; p < WIDTH * HEIGHT; p++) rgb.set(rgba.subarray(p * 4, p * 4 + 3), p * 3);
  return rgb;
}

function Inside(box, x, y) {
  return x >= box[0] && x < box[0] + box[2] && y >= box[1] && y < box[1] + box[3];
}

// The pixels of RGB picture a that differ from b outside the boxes
// ([x, y, w, h] each): how many, and the first of them, e.g. "(3, 4) is
// 1,2,3, expected 0,0,0"; pictures of two sizes differ everywhere.
export function Differences(a, b, boxes = []) {
  if (a.length !== b.length) return { count: WIDTH * HEIGHT, first: `sizes differ (${a.length} and ${b.length} bytes)` };
  let count = 0;
  let first = '';
  for (let y = 0; y < HEIGHT; y++) {
    for (let x = 0; x < WIDTH; x++) {
      if (boxes.some((box) => Inside(box, x, y))) continue;
      const i = (y * WIDTH + x) * 3;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
        if (count === 0) first = `(${x}, ${y}) is ${a.subarray(i, i + 3).join(',')}, expected ${b.subarray(i, i + 3).join(',')}`;
        count++;
      }
    }
  }
  return { count, first };
}

// '' when two pictures are the same, else how they differ.
export function FirstDifference(a, b) {
  const { count, first } = Differences(a, b);
  return count === 0 ? '' : `${count} pixels differ, first ${first}`;
}

// A BMP as SDL writes it (24 or 32 bits, bottom-up or top-down) as RGB.
export function ReadBmp(file) {
  const bmp = readFileSync(file);
  const offset = bmp.readUInt32LE(10);
  const width = bmp.readInt32LE(18);
  const height = bmp.readInt32LE(22);
  const bytes = bmp.readUInt16LE(28) / 8;
  const pitch = Math.ceil((width * bytes) / 4) * 4;
  const rgb = Buffer.alloc(width * Math.abs(height) * 3);
  for (let y = 0; y < Math.abs(height); y++) {
    const row = offset + (height > 0 ? Math.abs(height) - 1 - y : y) * pitch;
    for (let x = 0; x < width; x++) {
      const p = row + x * bytes;
      rgb.set([bmp[p + 2], bmp[p + 1], bmp[p]], (y * width + x) * 3);
    }
  }
  return rgb;
}

// Drags the mouse from one point of the page to another ({x, y} each) in a
// few steps, as a hand does.
export async function Drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
}

// The game's canvas.
export async function Frame(page) {
  return CanvasRgb(page, 'screen');
}

export function Pixel(frame, x, y) {
  const i = (y * WIDTH + x) * 3;
  return [frame[i], frame[i + 1], frame[i + 2]];
}

// Waits up to ms for a frame that passes test; returns the last frame seen.
export async function AwaitFrame(page, test, ms = 5000) {
  const end = Date.now() + ms;
  let frame;
  do {
    frame = await Frame(page);
    if (test(frame)) return frame;
    await Sleep(50);
  } while (Date.now() < end);
  return frame;
}

export async function Press(page, key) {
  await page.keyboard.press(key);
  await Sleep(120);
}

export async function Hold(page, key, ms) {
  await page.keyboard.down(key);
  await Sleep(ms);
  await page.keyboard.up(key);
  await Sleep(120);
}

// Opens the page at address and waits for the game's start-up line.
export async function Open(page, address) {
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

// Texts drawn in a random colour on every pass, as boxes [x, y, w, h]: the
// title, the main menu's selected item (Play), Settings' selected row.
export const TITLE_BOX = [105, 0, 120, 28];
export const PLAY_BOX = [135, 28, 60, 28];
export const SETTINGS_ROW_BOX = [105, 28, 140, 28];

// Checks that the page comes to show the desktop's frame `name` (from the
// folder desktop_frames.sh wrote), outside boxes; prefix starts the check's name.
export async function ExpectScreen(page, framesFolder, name, boxes = [], prefix = '') {
  const desktop = readFileSync(join(framesFolder, `${name}.rgb`));
  const frame = await AwaitFrame(page, (f) => Differences(f, desktop, boxes).count === 0);
  const { count, first } = Differences(frame, desktop, boxes);
  const where = boxes.length ? ' outside its random-coloured texts' : '';
  Check(`${prefix}${name} screen equals the desktop's frame${where}`, count === 0, `${count} pixels differ, first ${first}`);
  if (count !== 0 && process.env.WEB_TEST_KEEP) writeFileSync(join(process.env.WEB_TEST_KEEP, `${name}.rgb`), frame);
}

// Play, with the stats shown: the value of X (walking along the corridor
// changes it) and of the view angle (turning changes it), and the picture
// above the panel.
export const X_VALUE_BOX = [44, 210, 20, 13];
export const VIEW_VALUE_BOX = [128, 223, 30, 13];
export const STATS_BOX = [32, 210, 130, 30];
export const WALLS_BOX = [0, 0, 320, 210];

// Pixels of box that differ between frames a and b.
export function ChangedIn(a, b, box) {
  let count = 0;
  for (let y = box[1]; y < box[1] + box[3]; y++) {
    for (let x = box[0]; x < box[0] + box[2]; x++) {
      const i = (y * WIDTH + x) * 3;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) count++;
    }
  }
  return count;
}

// What changes on the screen over ms: walked (X), turned (the view angle),
// moved (the walls).
export async function Motion(page, ms = 300) {
  const before = await Frame(page);
  await Sleep(ms);
  const after = await Frame(page);
  return {
    walked: ChangedIn(before, after, X_VALUE_BOX) > 0,
    turned: ChangedIn(before, after, VIEW_VALUE_BOX) > 0,
    moved: ChangedIn(before, after, WALLS_BOX) > 0,
  };
}

// True when the stats are drawn (white text in the panel).
export function StatsShown(frame) {
  for (let y = STATS_BOX[1]; y < STATS_BOX[1] + STATS_BOX[3]; y++) {
    for (let x = STATS_BOX[0]; x < STATS_BOX[0] + STATS_BOX[2]; x++) {
      if (Pixel(frame, x, y).every((channel) => channel > 200)) return true;
    }
  }
  return false;
}

// The play controls beyond walking, turning and the stats, each seen on the
// screen in the corridor (tests/web/corridor.qlv: the start faces the goal
// with a wall 32 units behind it), the stats shown and the compass as at the
// start of the run. hands presses the handheld's controls however the test
// plays: Hold(name) and Release(name) for 'Down', 'X', 'Y', 'R', 'L',
// 'Select' and 'compass' (B or the stick click).
//   - Select: a new maze, the desktop's first frame of play.
//   - compass: hidden, then shown again (the first frame once more).
//   - R stores the start; backing to the wall moves; L jumps back to it.
//   - X held: backing to the wall in steps of 9 rests 5 units further from
//     it than steps of 4 do; Y held rests in the same place as X.
export async function CheckPlayControls(page, framesFolder, hands, prefix = '') {
  const Tap = async (name) => {
    await hands.Hold(name);
    await Sleep(80);
    await hands.Release(name);
    await Sleep(200);
  };
  // Holds the controls, Down last, until the player stands against the wall
  // behind; returns the frame there.
  const BackToWall = async (held) => {
    for (const name of [...held, 'Down']) await hands.Hold(name);
    await Sleep(600);
    for (const name of ['Down', ...held]) await hands.Release(name);
    await Sleep(250);
    return Frame(page);
  };
  const Same = (a, b) => Differences(a, b).count === 0;

  await Tap('Select');
  await ExpectScreen(page, framesFolder, 'play', [], `${prefix}Select: a new maze, `);
  const start = await Frame(page);
  await Tap('compass');
  const hidden = await AwaitFrame(page, (f) => !Same(f, start), 1000);
  await Tap('compass');
  const shown = await AwaitFrame(page, (f) => Same(f, start), 1000);
  Check(`${prefix}the compass hides and shows again`, !Same(hidden, start) && Same(shown, start));

  await Tap('R');
  const walked = await BackToWall([]);
  await Tap('L');
  const back = await AwaitFrame(page, (f) => Same(f, start), 1000);
  Check(`${prefix}R stores the place, L jumps back to it`, !Same(walked, start) && Same(back, start));

  const ran = {};
  for (const name of ['X', 'Y']) {
    await Tap('Select');
    await AwaitFrame(page, (f) => Same(f, start), 1000);
    ran[name] = await BackToWall([name]);
  }
  Check(`${prefix}X held runs (steps of 9 rest elsewhere than steps of 4), and Y runs as X does`,
    !Same(ran.X, walked) && !Same(ran.X, start) && Same(ran.Y, ran.X));
}

// Fingers on an emulated touch screen, by the DevTools protocol (Chromium):
// a start or a move lists every finger down after it, an end the finger
// lifted. Points are [x, y] in CSS px of the page.
export class Fingers {
  constructor(session) {
    this.session = session;
    this.down = new Map();
  }

  Send(type, fingers = this.down) {
    const touchPoints = [...fingers].map(([id, [x, y]]) => ({ id, x, y, radiusX: 4, radiusY: 4, force: 1 }));
    return this.session.send('Input.dispatchTouchEvent', { type, touchPoints });
  }

  Press(id, at) {
    this.down.set(id, at);
    return this.Send('touchStart');
  }

  Move(id, at) {
    this.down.set(id, at);
    return this.Send('touchMove');
  }

  Lift(id) {
    const lifted = new Map([[id, this.down.get(id)]]);
    this.down.delete(id);
    return this.Send('touchEnd', lifted);
  }

  // The browser takes the touches away (a call, a gesture of the system).
  Cancel() {
    this.down.clear();
    return this.Send('touchCancel');
  }

  async Tap(at, ms = 80) {
    await this.Press(9, at);
    await Sleep(ms);
    await this.Lift(9);
    await Sleep(150);
  }

  // One finger from a point to another in steps, as a hand slides.
  async Slide(id, from, to, steps = 6) {
    await this.Press(id, from);
    for (let i = 1; i <= steps; i++) {
      await this.Move(id, [from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps]);
      await Sleep(30);
    }
    await this.Lift(id);
    await Sleep(150);
  }

  // Two fingers, each from its point to another, moving together.
  async Pinch([fromA, fromB], [toA, toB], steps = 8) {
    await this.Press(1, fromA);
    await this.Press(2, fromB);
    const At = (from, to, i) => [from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps];
    for (let i = 1; i <= steps; i++) {
      this.down.set(1, At(fromA, toA, i));
      await this.Move(2, At(fromB, toB, i));
      await Sleep(30);
    }
    await this.Lift(2);
    await this.Lift(1);
    await Sleep(150);
  }
}
