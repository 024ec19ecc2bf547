// Takes the README's picture of the level editor page in headless Chromium: a
// new 15 x 11 maze, seen from its start.
// Usage: node tools/maintainer/editor_screenshot.mjs <web build folder> <output PNG>
//        (make screenshots runs it on build-web into docs/screenshots)
import { Launch, Serve } from '../../tests/web/browser.mjs';
import { rmSync } from 'node:fs';

const [webFolder, output] = process.argv.slice(2);
if (!webFolder || !output) {
  console.error('usage: node tools/maintainer/editor_screenshot.mjs <web build folder> <output PNG>');
  process.exit(2);
}

async function SetNumber(page, selector, value) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.type(String(value));
  await page.keyboard.press('Tab');
}

const [server, address] = await Serve(webFolder);
const { browser, profile } = await Launch();
let status = 0;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(`${address}editor.html`);
  await page.waitForSelector('body[data-ready=true]', { timeout: 15000 });
  await SetNumber(page, '#width', 15);
  await SetNumber(page, '#height', 11);
  await SetNumber(page, '#seed', 3);
  await page.click('#new-maze');
  await page.screenshot({ path: output });
} catch (error) {
  console.error(`editor_screenshot: ${error.message}`);
  status = 1;
} finally {
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(status);
