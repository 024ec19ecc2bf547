// What the browser tests share: the checks' tally, finding Chromium, serving
// a build folder on 127.0.0.1 and starting a headless browser.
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

const WIDTH = 320;
const HEIGHT = 240;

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

// The RGB pixels of a 320x240 canvas of the page.
export async function CanvasRgb(page, id) {
  const rgba = Buffer.from(await page.evaluate((canvasId) => {
    const canvas = document.getElementById(canvasId);
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  }, id), 'base64');
  const rgb = Buffer.alloc(WIDTH * HEIGHT * 3);
  for (let p = 0; p < WIDTH * HEIGHT; p++) rgb.set(rgba.subarray(p * 4, p * 4 + 3), p * 3);
  return rgb;
}

export function FirstDifference(a, b) {
  if (a.length !== b.length) return `sizes differ (${a.length} and ${b.length} bytes)`;
  let count = 0;
  let first = '';
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
      if (count++ === 0) first = `(${(i / 3) % WIDTH}, ${Math.floor(i / 3 / WIDTH)})`;
    }
  }
  return count === 0 ? '' : `${count} pixels differ, first at ${first}`;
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
