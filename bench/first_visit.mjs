// The browser build's weight: what a first visit to the game's page moves
// and how soon a phone can play it.
//   - bytes: headless Chromium with a fresh profile opens the game's page
//     through a counting relay in front of web/serve.mjs, and waits until
//     the game has started, the service worker is active and nothing has
//     moved for QUIET_MS; every byte the server sent (headers included) is
//     counted, the worker's fetches as well as the page's, and each request
//     is listed with the bytes of its answer.
//   - Lighthouse's mobile Time to Interactive (its default phone: simulated
//     slow 4G and a four times slower processor), run against the same
//     Chromium.
// Prints one line of JSON; BENCH_LIGHTHOUSE_REPORT names a file for Lighthouse's
// whole report. Usage: node bench/first_visit.mjs <web build folder>
import { createServer, connect } from 'node:net';
import { createRequire } from 'node:module';
import { rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { FindChromium, Launch, Serve, Sleep, START_LINE } from '../tests/web/browser.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const QUIET_MS = 3000;
const START_MS = 30000;

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node bench/first_visit.mjs <web build folder>');
  process.exit(2);
}

// A relay from a free port to the server's: counts the bytes the server sends
// on each connection and gives each to the request it answers (a connection
// carries one request at a time).
function Relay(target) {
  const counted = { bytes: 0, requests: [], last: Date.now() };
  const relay = createServer((client) => {
    const server = connect(target.port, target.hostname);
    let current = null;
    client.on('data', (chunk) => {
      for (const match of chunk.toString('latin1').matchAll(/^(GET|HEAD|POST) (\S+) HTTP\/1\.[01]\r$/gm)) {
        current = { path: match[2], bytes: 0 };
        counted.requests.push(current);
      }
      counted.last = Date.now();
      server.write(chunk);
    });
    server.on('data', (chunk) => {
      counted.bytes += chunk.length;
      if (current) current.bytes += chunk.length;
      counted.last = Date.now();
      client.write(chunk);
    });
    const End = () => { client.destroy(); server.destroy(); };
    client.on('close', End);
    server.on('close', End);
    client.on('error', End);
    server.on('error', End);
  });
  return new Promise((resolve) => relay.listen(0, '127.0.0.1', () => resolve([relay, counted])));
}

async function FirstVisit(address) {
  const [relay, counted] = await Relay(new URL(address));
  const { browser, profile } = await Launch({ browser: 'chromium' });
  try {
    const page = await browser.newPage();
    const started = new Promise((resolve) => page.on('console', (m) => { if (m.text() === START_LINE) resolve(); }));
    await page.goto(`http://127.0.0.1:${relay.address().port}/`);
    await Promise.race([started, Sleep(START_MS).then(() => { throw new Error('the game did not start'); })]);
    await page.evaluate(() => navigator.serviceWorker.ready.then((registration) => new Promise((resolve) => {
      const worker = registration.active;
      if (worker.state === 'activated') resolve();
      else worker.addEventListener('statechange', () => { if (worker.state === 'activated') resolve(); });
    })));
    while (Date.now() - counted.last < QUIET_MS) await Sleep(200);
    const byFile = new Map();
    for (const { path, bytes } of counted.requests) {
      const entry = byFile.get(path) || { path, times: 0, bytes: 0 };
      entry.times++;
      entry.bytes += bytes;
      byFile.set(path, entry);
    }
    return {
      bytes: counted.bytes,
      requests: counted.requests.length,
      twice: [...byFile.values()].filter((entry) => entry.times > 1).length,
      files: [...byFile.values()].sort((a, b) => b.bytes - a.bytes),
    };
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
    relay.close();
  }
}

async function TimeToInteractive(address) {
  const require = createRequire(join(here, 'lighthouse', 'package.json'));
  const { default: lighthouse } = await import(require.resolve('lighthouse'));
  const chromeLauncher = await import(require.resolve('chrome-launcher'));
  const flags = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const chrome = await chromeLauncher.launch({ chromePath: FindChromium(), chromeFlags: flags });
  try {
    const result = await lighthouse(address, { port: chrome.port, output: 'json', logLevel: 'error',
      onlyCategories: ['performance'] });
    const audits = result.lhr.audits;
    if (result.lhr.runtimeError) throw new Error(`Lighthouse: ${result.lhr.runtimeError.message}`);
    if (process.env.BENCH_LIGHTHOUSE_REPORT) writeFileSync(process.env.BENCH_LIGHTHOUSE_REPORT, result.report);
    return {
      interactiveMs: Math.round(audits.interactive.numericValue),
      firstPaintMs: Math.round(audits['first-contentful-paint'].numericValue),
      performance: Math.round(result.lhr.categories.performance.score * 100),
    };
  } finally {
    await chrome.kill();
  }
}

const [server, address] = await Serve(folder);
let result;
try {
  const visit = await FirstVisit(address);
  const lighthouse = await TimeToInteractive(address);
  result = { firstVisit: visit, lighthouse };
} finally {
  server.kill();
}
console.log(JSON.stringify(result));
