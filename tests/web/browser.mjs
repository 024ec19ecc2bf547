// What the browser tests share: the checks' tally, finding Chromium and
// Firefox, serving a build folder on 127.0.0.1 and starting a headless
// browser; the game's 320x240 pictures read from a canvas or a BMP and
// compared pixel for pixel; a drag.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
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

export const WIDTH = 320;
export const HEIGHT = 240;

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

// Drags the mouse from one point of the page to another ({x, y} each) in a
// few steps, as a hand does.
export async function Drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
}

export function Sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export function FindChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM, or see scripts/install-deps web)');
}

// Starts web/serve.mjs on a free port; resolves to [process, address].
export function Serve(folder) {
  const server = spawn(process.execPath, [join(here, '../../web/serve.mjs'), folder], {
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

// Headless Chromium with a fresh profile, which the caller removes.
export async function Launch(chromium) {
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses to start as root otherwise
  const profile = mkdtempSync(join(tmpdir(), 'quorvel-web-profile-'));
  const browser = await puppeteer.launch({ executablePath: chromium, args, headless: true, userDataDir: profile });
  return { browser, profile };
}

// --- pictures --------------------------------------------------------------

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

// '' when two pictures are the same, else how they differ.
export function FirstDifference(a, b) {
  const { count, first } = Differences(a, b);
  return count === 0 ? '' : `${count} pixels differ, first ${first}`;
}

// --- Firefox ---------------------------------------------------------------

export function FindFirefox() {
  if (process.env.FIREFOX) return process.env.FIREFOX;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['firefox-esr', 'firefox']) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error('no firefox-esr on PATH (set FIREFOX, or see scripts/install-deps web)');
}

// Headless Firefox over WebDriver BiDi, with a fresh profile the caller removes.
export async function LaunchFirefox(firefox) {
  const profile = mkdtempSync(join(tmpdir(), 'quorvel-web-firefox-'));
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: firefox, headless: true,
    userDataDir: profile });
  return { browser, profile };
}
