// End-to-end test of the level editor on a phone, in headless Chromium
// emulating a Pixel 5 (393x851 CSS px, 2.75 device px each, a touch screen)
// upright and on its side, used with fingers alone (touches through the
// DevTools protocol):
//   - a 43 x 43 level: its cells are 24 CSS px or more; the tools are
//     buttons of 44 px or more, in a bar right below the grid's frame and on
//     the screen; no other control is under 24 px;
//   - a tool tapped, then a finger slid along a row draws walls in the cells
//     it crosses (the grid's pixels and the level both show them);
//   - two fingers moving apart zoom the grid in (larger cells), two fingers
//     moving along pan it, and neither draws; a tap after that draws the
//     cell under the finger;
//   - Preview shows the game's frame wholly on the screen, tapped again it
//     goes;
//   - the page's layout shift (the browser's own measure, without the
//     shifts that follow a touch) stays under 0.1.
// Usage: node editor_phone_test.mjs <web build folder>
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Check, Fingers, RunPageTest, Sleep } from './browser.mjs';

const webFolder = process.argv[2];
if (!webFolder) {
  console.error('usage: node editor_phone_test.mjs <web build folder>');
  process.exit(2);
}
const KEEP = process.env.WEB_TEST_KEEP;
const SIZE = 43;
const USER_AGENT = 'Mozilla/5.0 (Linux; Android 11; Pixel 5) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';
const PHONES = [
  { name: 'Pixel 5 upright', viewport: { width: 393, height: 851, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true } },
  { name: 'Pixel 5 on its side', viewport: { width: 851, height: 393, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true, isLandscape: true } },
];

function Middle(box) {
  return [box.left + box.width / 2, box.top + box.height / 2];
}

// What the author sees: the boxes of the grid, its frame, the tool bar and
// its buttons, the preview, and every other control shown.
function Layout(page) {
  return page.evaluate(() => {
    const Box = (element) => {
      if (!element || element.getClientRects().length === 0) return null;
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const buttons = {};
    for (const button of document.querySelectorAll('#touch-tools button')) buttons[button.textContent.trim()] = Box(button);
    const small = [];
    for (const control of document.querySelectorAll('button, input, select, #findings li[tabindex]')) {
      const box = Box(control);
      if (box && (box.width < 24 || box.height < 24)) small.push(`${control.id || control.textContent.trim() || control.type} ${box.width.toFixed(0)}x${box.height.toFixed(0)}`);
    }
    return {
      width: innerWidth, height: innerHeight,
      grid: Box(document.getElementById('grid')), frame: Box(document.getElementById('maze')),
      bar: Box(document.getElementById('touch-tools')), buttons, small,
      preview: Box(document.getElementById('preview')),
      scroll: { left: document.getElementById('maze').scrollLeft, top: document.getElementById('maze').scrollTop },
    };
  });
}

// The walls of the level being edited, as rows of '#' and '.'.
function Walls(page) {
  return page.evaluate(() => editor.walls.map((row) => row.map((wall) => (wall ? '#' : '.')).join('')));
}

// Whether the grid's canvas shows a wall at the middle of cell (column, row), from 1.
function GridShowsWall(page, column, row) {
  return page.evaluate((c, r) => {
    const grid = document.getElementById('grid');
    const size = grid.width / editor.width;
    const [red, green, blue] = grid.getContext('2d').getImageData(Math.floor((c - 0.5) * size), Math.floor((r - 0.5) * size), 1, 1).data;
    return `rgb(${red},${green},${blue})` === editor.wallColour;
  }, column, row);
}

// The cell under a point of the page, from 1.
function CellUnder(page, [x, y]) {
  return page.evaluate((px, py) => {
    const box = document.getElementById('grid').getBoundingClientRect();
    return { column: Math.floor(((px - box.left) / box.width) * editor.width) + 1, row: Math.floor(((py - box.top) / box.height) * editor.height) + 1 };
  }, x, y);
}

async function Phone(browser, phone) {
  const context = await browser.createBrowserContext();
  const name = phone.name;
  try {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.emulate({ viewport: phone.viewport, userAgent: USER_AGENT });
    await page.evaluateOnNewDocument(() => {
      window.layoutShift = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.layoutShift += entry.value;
      }).observe({ type: 'layout-shift', buffered: true });
    });
    await page.goto(`${address}editor.html`);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 15000 });
    const fingers = new Fingers(await page.createCDPSession());

    // A 43 x 43 level of floor, its size typed in and set by a tap.
    for (const [field, value] of [['width', SIZE], ['height', SIZE]]) {
      await page.$eval(`#${field}`, (input) => { input.value = ''; });
      await page.type(`#${field}`, String(value));
    }
    await page.$eval('#resize', (button) => button.scrollIntoView({ block: 'center' }));
    const resize = await page.$eval('#resize', (button) => { const r = button.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; });
    await fingers.Tap(resize);
    await page.evaluate(() => scrollTo(0, 0));
    await Sleep(200);
    let layout = await Layout(page);
    const cell = layout.grid.width / SIZE;
    Check(`${name}: a ${SIZE} x ${SIZE} level gets cells of 24 CSS px or more (${cell.toFixed(1)})`,
      Math.abs(layout.grid.height / SIZE - cell) < 0.01 && cell >= 24, JSON.stringify(layout.grid));

    const wrong = [];
    for (const [label, box] of Object.entries(layout.buttons)) {
      if (!box) wrong.push(`${label} not shown`);
      else if (box.width < 44 || box.height < 44) wrong.push(`${label} ${box.width}x${box.height}`);
      else if (box.left < 0 || box.right > layout.width || box.bottom > layout.height) wrong.push(`${label} off the screen`);
    }
    Check(`${name}: the tools are ${Object.keys(layout.buttons).length} buttons of 44 px or more on the screen, in a bar right below the grid`,
      Object.keys(layout.buttons).length === 7 && wrong.length === 0 && layout.bar.top >= layout.frame.bottom - 1 &&
      layout.bar.top - layout.frame.bottom <= 24 && layout.frame.top >= 0 && layout.frame.height >= 150,
      `${wrong.join(', ')}; frame ${JSON.stringify(layout.frame)}, bar ${JSON.stringify(layout.bar)}`);
    Check(`${name}: no other control is under 24 px`, layout.small.length === 0, layout.small.join(', '));

    // Wall, then a finger along the third row from the fifth column to the ninth.
    // Floor first, over the third row, then Wall from its fifth column to its ninth.
    const At = (column, row) => [layout.grid.left + (column - 0.5) * cell, layout.grid.top + (row - 0.5) * cell];
    await fingers.Tap(Middle(layout.buttons.Floor));
    await fingers.Slide(3, At(2, 3), At(12, 3), 12);
    const floor = await Walls(page);
    await fingers.Tap(Middle(layout.buttons.Wall));
    await fingers.Slide(3, At(5, 3), At(9, 3));
    let walls = await Walls(page);
    const Changed = (a, b) => a.join('').split('').filter((c, i) => c !== b.join('')[i]).length;
    const shown = [];
    for (let column = 5; column <= 9; column++) shown.push(await GridShowsWall(page, column, 3));
    Check(`${name}: a finger slid along a row draws floor, and with Wall walls in the five cells it crosses, and only there`,
      floor[2].slice(1, 12) === '...........' && walls[2].slice(1, 12) === '...#####...' && Changed(walls, floor) === 5 &&
      shown.every(Boolean), `${floor[2]} / ${walls[2]} ${shown}`);

    // Two fingers apart: larger cells; two fingers along: the grid moves; no drawing either way.
    const before = walls.join('');
    const middle = Middle(layout.frame);
    await fingers.Pinch([[middle[0] - 30, middle[1]], [middle[0] + 30, middle[1]]],
      [[middle[0] - 90, middle[1]], [middle[0] + 90, middle[1]]]);
    const zoomed = await Layout(page);
    const zoomedCell = zoomed.grid.width / SIZE;
    await fingers.Pinch([[middle[0] - 40, middle[1] + 40], [middle[0] + 40, middle[1] + 40]],
      [[middle[0] - 120, middle[1] - 40], [middle[0] - 40, middle[1] - 40]]);
    const panned = await Layout(page);
    walls = await Walls(page);
    Check(`${name}: two fingers apart zoom the grid in (cells ${cell.toFixed(1)} to ${zoomedCell.toFixed(1)} px), ` +
      'two fingers along pan it, neither draws',
      zoomedCell > cell * 1.8 && panned.scroll.left > zoomed.scroll.left + 40 && panned.scroll.top > zoomed.scroll.top + 40 &&
      walls.join('') === before, JSON.stringify({ zoomed: zoomed.scroll, panned: panned.scroll, changed: walls.join('') !== before }));

    // A tap now draws the cell under the finger (Floor on a wall, Wall on a floor).
    const point = [middle[0] + 7, middle[1] + 5];
    const target = await CellUnder(page, point);
    const wasWall = walls[target.row - 1][target.column - 1] === '#';
    await fingers.Tap(Middle(layout.buttons[wasWall ? 'Floor' : 'Wall']));
    const beforeTap = await Walls(page);
    await fingers.Tap(point);
    walls = await Walls(page);
    Check(`${name}: a tap on the zoomed, moved grid draws the cell under the finger (column ${target.column}, row ${target.row})`,
      walls[target.row - 1][target.column - 1] === (wasWall ? '.' : '#') && Changed(walls, beforeTap) === 1 &&
      await GridShowsWall(page, target.column, target.row) === !wasWall, walls[target.row - 1]);

    // The preview, a tap away.
    await fingers.Tap(Middle(layout.buttons.Preview));
    layout = await Layout(page);
    const preview = layout.preview;
    if (KEEP) writeFileSync(join(KEEP, `editor ${name}.png`), await page.screenshot());
    const previewShown = preview !== null && preview.top >= 0 && preview.left >= 0 && preview.right <= layout.width + 0.5 &&
      preview.bottom <= layout.height && preview.width >= 200;
    await fingers.Tap(Middle(layout.buttons.Preview));
    layout = await Layout(page);
    Check(`${name}: Preview shows the game's frame wholly on the screen, and tapped again it goes`,
      previewShown && layout.preview === null, JSON.stringify(preview));

    const shift = await page.evaluate(() => window.layoutShift);
    Check(`${name}: the layout shift is under 0.1 (${shift.toFixed(3)})`, shift < 0.1);
    Check(`${name}: the page reported no errors`, problems.length === 0, problems.join(' | '));
  } finally {
    await context.close();
  }
}

let address;
await RunPageTest('editor phone', {
  folder: webFolder,
  launch: { browser: 'chromium' },
  steps: [async (test) => {
    address = test.address;
    for (const phone of PHONES) await Phone(test.browser, phone);
  }],
});
