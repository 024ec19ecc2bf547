// The browser build's cost, in headless Chromium with software compositing
// (no GPU): passes per second and the CPU use of all the browser's processes
// (one core = 100%), at the main menu and while playing (Up and Left held).
// Passes are counted from outside: each pass puts the screen on the page
// canvas once, and the page's putImageData is wrapped to count those.
// Prints one line of JSON. Usage: node bench/web.mjs <web build folder>
//   BENCH_WEB_SECONDS (default 10) per measurement
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const here = dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(join(here, '../tests/web/package.json'))('puppeteer-core');
const folder = process.argv[2];
const SECONDS = Number(process.env.BENCH_WEB_SECONDS || 10);
const TICKS_PER_SECOND = 100;  // USER_HZ, the unit of /proc/PID/stat's times

function Sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function Chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    if (dir && existsSync(join(dir, 'chromium'))) return join(dir, 'chromium');
  }
  throw new Error('no chromium on PATH');
}

// [parent id, user + system ticks] of process id, or null once it is gone.
function ProcessStat(pid) {
  try {
    const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
    return [Number(fields[1]), Number(fields[11]) + Number(fields[12])];
  } catch {
    return null;
  }
}

// CPU ticks used so far by root and every process below it.
function TreeTicks(root) {
  const parents = new Map();
  const ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = ProcessStat(name);
    if (stat === null) continue;
    parents.set(Number(name), stat[0]);
    ticks.set(Number(name), stat[1]);
  }
  let total = 0;
  for (const [pid, value] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (p === root) {
        total += value;
        break;
      }
    }
  }
  return total;
}

async function Measure(page, root) {
  const passes0 = await page.evaluate(() => window.screenPuts);
  const ticks0 = TreeTicks(root);
  const start = Date.now();
  await Sleep(SECONDS * 1000);
  const passes1 = await page.evaluate(() => window.screenPuts);
  const ticks1 = TreeTicks(root);
  const seconds = (Date.now() - start) / 1000;
  return {
    passRate: Number(((passes1 - passes0) / seconds).toFixed(1)),
    cpuPercent: Math.round(((ticks1 - ticks0) / TICKS_PER_SECOND / seconds) * 100),
  };
}

const server = spawn(process.execPath, [join(here, '../web/serve.mjs'), folder], { stdio: ['ignore', 'pipe', 'inherit'] });
const address = await new Promise((resolve, reject) => {
  let text = '';
  server.stdout.on('data', (chunk) => {
    text += chunk;
    const match = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
    if (match) resolve(match[0]);
  });
  server.on('exit', () => reject(new Error('the server ended')));
});

const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses to start as root otherwise
const profile = mkdtempSync(join(tmpdir(), 'quorvel-web-bench-'));
const browser = await puppeteer.launch({ executablePath: Chromium(), args, headless: true, userDataDir: profile });
let result;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 980, height: 740 });
  await page.evaluateOnNewDocument(() => {
    window.screenPuts = 0;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...rest) {
      if (this.canvas.id === 'screen') window.screenPuts++;
      return put.apply(this, rest);
    };
  });
  const started = new Promise((resolve) => page.on('console', (m) => {
    if (m.text().startsWith('If you can read this')) resolve();
  }));
  await page.goto(address);
  await started;
  const root = browser.process().pid;
  await page.keyboard.press('b');
  await Sleep(1000);
  const menu = await Measure(page, root);
  await page.keyboard.press('b');  // Play
  await Sleep(1000);
  await page.keyboard.down('ArrowUp');
  await page.keyboard.down('ArrowLeft');
  await Sleep(500);
  const play = await Measure(page, root);
  await page.keyboard.up('ArrowLeft');
  await page.keyboard.up('ArrowUp');
  result = { seconds: SECONDS, menu, play };
} finally {
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
console.log(JSON.stringify(result));
