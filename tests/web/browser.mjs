// What the browser tests share: the checks' tally, finding Chromium, serving
// a build folder on 127.0.0.1 and starting a headless browser.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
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
