// The browser build's cost, in headless Chromium with software compositing
// (no GPU): passes per second and the CPU use of all the browser's processes
// (one core = 100%) at the main menu, while playing (Up and Left held) and at
// the menu with the page hidden (another tab in front), beside the floor: a
// page that redraws a 320x240 canvas, scaled as the game's, on every frame
// the browser draws. Passes are counted from outside: each pass puts the
// screen on the page canvas once, and the page's putImageData is wrapped to
// count those. Prints one line of JSON. Usage: node bench/web.mjs <web build folder>
//   BENCH_WEB_SECONDS (default 10) per measurement
import { readdirSync, readFileSync, rmSync } from 'node:fs';
import { Launch, Serve, Sleep } from '../tests/web/browser.mjs';

const folder = process.argv[2];
const SECONDS = Number(process.env.BENCH_WEB_SECONDS || 10);
const TICKS_PER_SECOND = 100;  // USER_HZ, the unit of /proc/PID/stat's times
const VIEWPORT = { width: 1280, height: 800 };  // the page at 3x, with its key legend

// The floor: what any page showing the game's screen at 3x costs.
const FLOOR_PAGE = `<!doctype html>
<body style="margin: 0; background: #000">
<canvas id="screen" width="320" height="240" style="position: absolute; left: 50%; top: 50%;
  transform: translate(-50%, -50%); width: 960px; height: 720px; image-rendering: pixelated"></canvas>
<script>
  const context = document.getElementById('screen').getContext('2d');
  const image = context.createImageData(320, 240);
  let frame = 0;
  window.screenPuts = 0;
  function Draw() {
    const shade = frame++ & 255;
    for (let i = 0; i < image.data.length; i += 4) {
      image.data[i] = shade;
      image.data[i + 1] = i & 255;
      image.data[i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    window.screenPuts++;
    requestAnimationFrame(Draw);
  }
  requestAnimationFrame(Draw);
</script>`;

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
    cpuPercent: Number((((ticks1 - ticks0) / TICKS_PER_SECOND / seconds) * 100).toFixed(1)),
  };
}

const [server, address] = await Serve(folder);
const { browser, profile } = await Launch();
let result;
try {
  const root = browser.process().pid;
  const CountPuts = () => {
    window.screenPuts = 0;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...rest) {
      if (this.canvas.id === 'screen') window.screenPuts++;
      return put.apply(this, rest);
    };
  };

  const floorPage = await browser.newPage();
  await floorPage.setViewport(VIEWPORT);
  await floorPage.evaluateOnNewDocument(CountPuts);
  await floorPage.setContent(FLOOR_PAGE);
  await Sleep(1000);
  const floor = await Measure(floorPage, root);
  await floorPage.close();

  const page = await browser.newPage();
  await page.setViewport(VIEWPORT);
  await page.evaluateOnNewDocument(CountPuts);
  const started = new Promise((resolve) => page.on('console', (m) => {
    if (m.text().startsWith('If you can read this')) resolve();
  }));
  await page.goto(address);
  await started;
  await page.keyboard.press('b');
  await Sleep(1000);
  const menu = await Measure(page, root);

  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden);
  await Sleep(1000);
  const hidden = await Measure(page, root);
  await other.close();
  await page.bringToFront();

  await page.keyboard.press('b');  // Play
  await Sleep(1000);
  await page.keyboard.down('ArrowUp');
  await page.keyboard.down('ArrowLeft');
  await Sleep(500);
  const play = await Measure(page, root);
  await page.keyboard.up('ArrowLeft');
  await page.keyboard.up('ArrowUp');
  result = { seconds: SECONDS, floor, menu, play, hidden };
} finally {
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
console.log(JSON.stringify(result));
