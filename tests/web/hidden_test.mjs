// End-to-end test of the game's page while it is hidden (another tab in
// front): in play, with Up held as the page goes out of sight,
//   - the page stops putting frames on its canvas while hidden;
//   - shown again, the game goes on where it was: the same frame of play,
//     Up no longer held (the page never saw it released), and Up walks again.
// Usage: node hidden_test.mjs <web build folder> <level file>   (WEB_BROWSER: chromium or firefox)
import { readFileSync } from 'node:fs';
import { AwaitFrame, Check, Frame, Open, Press, RunPageTest, Sleep } from './browser.mjs';

const [webFolder, levelFile] = process.argv.slice(2);
if (!webFolder || !levelFile) {
  console.error('usage: node hidden_test.mjs <web build folder> <level file>');
  process.exit(2);
}

// Frames the page has put on its canvas.
const Puts = (page) => page.evaluate(() => window.screenPuts);

async function PutsOver(page, ms) {
  const before = await Puts(page);
  await Sleep(ms);
  return (await Puts(page)) - before;
}

await RunPageTest('hidden-page', {
  folder: webFolder,
  steps: [async ({ browser, address }) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 980, height: 740 });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.evaluateOnNewDocument((text) => {
      sessionStorage.setItem('quorvel-levels', JSON.stringify([text]));
      window.screenPuts = 0;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...rest) {
        if (this.canvas.id === 'screen') window.screenPuts++;
        return put.apply(this, rest);
      };
    }, readFileSync(levelFile, 'utf8'));
    await Open(page, `${address}?levels=session`);
    await Press(page, 'b'); await Press(page, 'b'); await Press(page, 'a');
    const shownRate = await PutsOver(page, 1000);
    Check('in play the page puts about 60 frames a second', shownRate >= 40, `${shownRate} in 1 s`);

    await page.keyboard.down('ArrowUp');
    await Sleep(150);
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden, { timeout: 5000 });
    const atHiding = await Frame(page);
    const hiddenPuts = await PutsOver(page, 2000);
    Check('no frames while the page is hidden', hiddenPuts <= 1, `${hiddenPuts} in 2 s`);

    await page.bringToFront();
    await page.waitForFunction(() => !document.hidden, { timeout: 5000 });
    const resumed = await PutsOver(page, 1000);
    Check('shown again, the game goes on', resumed >= 40, `${resumed} in 1 s`);
    const afterShowing = await Frame(page);
    Check('shown again, the game is where it was, Up no longer held', afterShowing.equals(atHiding));
    await page.keyboard.up('ArrowUp');
    await page.keyboard.down('ArrowUp');
    const walked = await AwaitFrame(page, (f) => !f.equals(atHiding), 2000);
    await page.keyboard.up('ArrowUp');
    Check('Up walks on afterwards', !walked.equals(atHiding));
    Check('no script error', errors.length === 0, errors.join(' | '));
  }],
});
