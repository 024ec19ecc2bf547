// End-to-end test of where the game's page puts its screen and key legend,
// in a real browser at real window sizes and emulated devices.
//   - The server (make serve-web) sends the page's text, module and data
//     compressed.
//   - Desktops (Chromium, and Firefox ESR): at every size where the screen
//     fits at twice its size, the key legend stands beside or below it, on
//     the page and over nothing, the screen at a whole number of device
//     pixels per game pixel; at 1024x768 the legend says what the README's
//     key table says (each key's handheld control, every control named,
//     Settings' Left and Right, b and y, and that Return does not select).
//   - Chromium emulating touch devices by their metrics: an iPhone SE on
//     its side (667x375, 2 device px per CSS px), where no whole scale
//     suits, shows the picture drawn at 3x and scaled down smoothly: a
//     pattern of one-pixel columns put on the game's canvas comes out of a
//     screenshot as columns of equal width; a Pixel 5 upright does the
//     same; an iPad Mini on its side uses its room (the screen at least
//     800x600, at the top, the controls around it of 44 px or more).
// Usage: node layout_test.mjs <web build folder> <README.md>
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { BrowserName, Check, Open, RunPageTest, Sleep } from './browser.mjs';

const [webFolder, readmeFile] = process.argv.slice(2);
if (!webFolder || !readmeFile) {
  console.error('usage: node layout_test.mjs <web build folder> <README.md>');
  process.exit(2);
}
const KEEP = process.env.WEB_TEST_KEEP;

// Window sizes (CSS px) and device pixel ratios; the legend is due wherever
// the screen fits at 2x beside a legend of about 300 px or below one of about 110.
const DESKTOPS = [
  [1024, 768, 1], [980, 740, 1], [800, 600, 1], [1280, 720, 1], [1280, 800, 1], [1366, 768, 1],
  [1920, 1080, 1], [1280, 800, 1.25], [1440, 900, 2],
];

function Overlap(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

function Within(box, width, height) {
  return box.left >= 0 && box.top >= 0 && box.right <= width + 0.01 && box.bottom <= height + 0.01;
}

// The page's layout as the player sees it.
function Layout(page) {
  return page.evaluate(() => {
    const Box = (element) => {
      if (!element || element.getClientRects().length === 0 || getComputedStyle(element).visibility === 'hidden') return null;
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const view = document.getElementById('screen-view');
    const controls = {};
    for (const element of document.querySelectorAll('#touch [aria-label]')) controls[element.getAttribute('aria-label')] = Box(element);
    return {
      width: document.documentElement.clientWidth,
      height: document.documentElement.clientHeight,
      ratio: devicePixelRatio,
      screen: Box(document.getElementById('screen')),
      screenOpacity: getComputedStyle(document.getElementById('screen')).opacity,
      screenRendering: getComputedStyle(document.getElementById('screen')).imageRendering,
      view: view && !view.hidden ? { box: Box(view), width: view.width, height: view.height,
        rendering: getComputedStyle(view).imageRendering } : null,
      legend: Box(document.getElementById('keys')),
      controls,
    };
  });
}

// The README's key table: rows of [keys, handheld control, in the menus, in play].
function ReadmeKeys() {
  const text = readFileSync(readmeFile, 'utf8');
  const table = text.slice(text.indexOf('## Keys'));
  const rows = [];
  for (const line of table.split('\n').slice(1)) {
    if (line.startsWith('## ')) break;
    if (!line.startsWith('|') || line.startsWith('|---') || line.startsWith('| key ')) continue;
    rows.push(line.split('|').slice(1, -1).map((cell) => cell.trim()));
  }
  return rows.map(([keys, control, menus, play]) => ({ keys: keys.split(', '), control, menus, play }));
}

// The legend's rows: [keys, control, what they do, in Settings].
function LegendRows(page) {
  return page.evaluate(() => [...document.querySelectorAll('#keys tr')].map((row) => {
    const cell = row.querySelector('td');
    return {
      keys: row.querySelector('th').textContent.trim(),
      control: [...cell.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE).map((node) => node.textContent).join('').trim(),
      does: cell.querySelector('span')?.textContent.trim() ?? '',
      settings: !!row.closest('table.settings'),
    };
  }));
}

// The legend's key names as the README's.
const LEGEND_NAMES = { Arrows: ['Up', 'Down', 'Left', 'Right'] };

async function CheckLegendAgainstReadme(page) {
  const readme = ReadmeKeys();
  const byKey = new Map();
  for (const row of readme) for (const key of row.keys) byKey.set(key, row);
  const legend = await LegendRows(page);
  const wrong = [];
  const named = new Set();
  for (const row of legend) {
    const keys = LEGEND_NAMES[row.keys] || row.keys.split(', ');
    const controls = row.control ? row.control.split(', ') : [];
    keys.forEach((key, i) => {
      const found = byKey.get(key);
      if (!found) {
        wrong.push(`${key} is not in the README`);
        return;
      }
      named.add(found.control);
      if (row.settings) return;
      const control = controls.length > 1 ? controls[i] : controls[0];
      if (!control) {
        if (found.control !== '(keyboard only)') wrong.push(`${key} names no control, the README ${found.control}`);
      } else if (!(found.control === control || found.control.startsWith(`${control} `))) {
        wrong.push(`${key} stands for ${control}, the README says ${found.control}`);
      }
    });
  }
  // Every handheld control the README names (the volume buttons aside: the game makes no sound).
  const missing = readme.filter((row) => row.control !== '(keyboard only)' && !row.control.startsWith('volume') &&
    !row.control.includes('-') && ![...named].some((control) => control === row.control))
    .map((row) => row.control);
  Check('1024x768: every key of the legend stands for the handheld control the README gives it', wrong.length === 0,
    wrong.join('; '));
  Check('1024x768: the legend names every handheld control of the README', missing.length === 0, missing.join(', '));

  const settings = legend.filter((row) => row.settings);
  const line = (key) => settings.find((row) => row.keys === key)?.does ?? '';
  const Menus = (key) => byKey.get(key)?.menus ?? '';
  Check('1024x768: the legend\'s Settings lines: Left/Right change the value (as the README), b saves, y leaves without saving',
    /change the value/.test(line('Left, Right')) && /\(Settings\)/.test(Menus('Left')) && /\(Settings\)/.test(Menus('Right')) &&
    /save/.test(line('b, Space')) && /^select; in Settings, save/.test(Menus('b')) &&
    /without saving/.test(line('y')) && /^back; in Settings, go back without saving/.test(Menus('y')),
    JSON.stringify(settings));
  Check('1024x768: the legend says Return does not select, as the README has it do nothing in the menus',
    /does not select/.test(line('Return')) && Menus('Return') === '–', `${line('Return')} / README: ${Menus('Return')}`);
}

async function CheckDesktop(browser, [width, height, ratio]) {
  const name = `desktop ${width}x${height}${ratio !== 1 ? ` at ${ratio}` : ''}`;
  const page = await browser.newPage();
  const encodings = {};
  page.on('response', (response) => {
    encodings[new URL(response.url()).pathname.slice(1) || 'index.html'] = response.headers()['content-encoding'] || 'none';
  });
  try {
    await page.setViewport({ width, height, deviceScaleFactor: ratio });
    await Open(page, address);
    await Sleep(300);
    const layout = await Layout(page);
    const scale = Math.round(layout.screen.width * layout.ratio) / 320;
    const wrong = [];
    if (!Number.isInteger(scale) || Math.abs(layout.screen.height * layout.ratio - 240 * scale) > 0.05) {
      wrong.push(`the screen is ${layout.screen.width}x${layout.screen.height} CSS px, not a whole scale`);
    }
    if (layout.view) wrong.push('a scaled view is shown');
    const legend = layout.legend;
    if (!legend) wrong.push('no legend');
    else if (!Within(legend, layout.width, layout.height) || Overlap(legend, layout.screen)) wrong.push(`the legend at ${JSON.stringify(legend)}`);
    else if (!(legend.left >= layout.screen.right || legend.top >= layout.screen.bottom)) wrong.push('the legend is neither beside nor below');
    if (layout.screen.width < 640 || layout.screen.height < 480) wrong.push(`the screen is below 2x: ${layout.screen.width}`);
    Check(`${name}: the screen at a whole scale of at least 2x (${scale} device px), the key legend ${legend && legend.top >= layout.screen.bottom ? 'below' : 'beside'} it`,
      wrong.length === 0, wrong.join('; '));
    if (width === 1024 && height === 768) {
      const packed = ['index.html', 'index.js', 'index.wasm', 'index.data', 'layout.js'].map((file) => `${file} ${encodings[file]}`);
      Check('the page\'s text, module and data come compressed (brotli or gzip)',
        packed.every((entry) => / (br|gzip)$/.test(entry)), packed.join(', '));
      await CheckLegendAgainstReadme(page);
      if (KEEP) await page.screenshot({ path: join(KEEP, `${BrowserName()} ${name}.png`) });
    }
  } finally {
    await page.close();
  }
}

// The devices, as puppeteer's list has them (their CSS size, ratio and touch).
const IPHONE_SE_TURNED = { width: 667, height: 375, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };
const PIXEL_5 = { width: 393, height: 851, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true, isLandscape: false };
const IPAD_MINI_TURNED = { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };
const USER_AGENT = 'Mozilla/5.0 (Linux; Android 11; Pixel 5) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';

async function OpenDevice(browser, viewport) {
  const page = await browser.newPage();
  await page.emulate({ viewport, userAgent: USER_AGENT });
  await Open(page, address);
  await Sleep(300);
  return page;
}

// Puts columns one game pixel wide, white and black by turns, on the game's
// canvas (the splash screen, which the game does not draw again), takes a
// screenshot and measures each white column in it along a row, in device
// pixels: its width (its light summed, in whole white pixels) and where its
// middle is.
async function MeasureColumns(page, layout, name) {
  await page.evaluate(() => {
    const context = document.getElementById('screen').getContext('2d');
    const image = context.createImageData(320, 240);
    for (let i = 0; i < image.data.length; i += 4) {
      const x = (i / 4) % 320;
      const light = x % 2 === 0 ? 255 : 0;
      image.data.set([light, light, light, 255], i);
    }
    context.putImageData(image, 0, 0);
  });
  await Sleep(200);
  const shot = await page.screenshot({ encoding: 'binary', type: 'png' });
  if (KEEP) writeFileSync(join(KEEP, `${name}.png`), shot);
  // The middle row of the screen, read back from the screenshot through a canvas.
  const row = await page.evaluate(async (png, box) => {
    const image = await createImageBitmap(new Blob([Uint8Array.from(atob(png), (c) => c.charCodeAt(0))]));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const y = Math.round((box.top + box.height / 2) * devicePixelRatio);
    const left = Math.round(box.left * devicePixelRatio);
    const right = Math.round(box.right * devicePixelRatio);
    return [...context.getImageData(left, y, right - left, 1).data].filter((_, i) => i % 4 === 1);
  }, Buffer.from(shot).toString('base64'), layout.screen);
  const columns = [];
  let current = null;
  row.forEach((value, x) => {
    if (value > 8) {
      if (!current) current = { light: 0, moment: 0 };
      current.light += value / 255;
      current.moment += (x + 0.5) * value / 255;
    } else if (current) {
      columns.push(current);
      current = null;
    }
  });
  // The first and last columns may be cut by the screen's edge.
  return columns.slice(1, -1).map((column) => ({ width: column.light, middle: column.moment / column.light }));
}

async function CheckEvenBlocks(browser, viewport, name, drawnAt) {
  const page = await OpenDevice(browser, viewport);
  try {
    const layout = await Layout(page);
    const largest = Math.min(layout.width * layout.ratio / 320, layout.height * layout.ratio / 240);
    const view = layout.view;
    Check(`${name}: the picture is drawn at ${drawnAt}x on a canvas of its own, scaled down smoothly over the game's canvas`,
      view !== null && view.width === 320 * drawnAt && view.height === 240 * drawnAt && view.rendering === 'auto' &&
      Math.abs(view.box.left - layout.screen.left) < 0.01 && Math.abs(view.box.width - layout.screen.width) < 0.01 &&
      layout.screenOpacity === '0', JSON.stringify({ view, screen: layout.screen, opacity: layout.screenOpacity, largest }));
    const columns = await MeasureColumns(page, layout, name);
    const scale = layout.screen.width * layout.ratio / 320;  // device px per game pixel
    const widths = columns.map((column) => column.width);
    const gaps = columns.slice(1).map((column, i) => column.middle - columns[i].middle);
    const spread = (values) => Math.max(...values) - Math.min(...values);
    Check(`${name}: one-pixel columns come out even: ${columns.length} white columns of ${scale.toFixed(2)} device px each ` +
      `(widths within ${spread(widths).toFixed(2)} px, spacing within ${spread(gaps).toFixed(2)} px)`,
      columns.length >= 100 && widths.every((width) => Math.abs(width - scale) < 0.3) && spread(gaps) < 0.3,
      `widths ${widths.slice(0, 12).map((w) => w.toFixed(2)).join(' ')}, spacing ${gaps.slice(0, 12).map((g) => g.toFixed(2)).join(' ')}`);
    // The room: the screen reaches the page's edge or a control (within two gaps) on both sides along one axis.
    const Reach = (side) => {
      const s = layout.screen;
      const boxes = Object.values(layout.controls).filter(Boolean);
      const across = (b) => (side === 'left' || side === 'right' ? b.top < s.bottom && b.bottom > s.top : b.left < s.right && b.right > s.left);
      const gaps = { left: [s.left, ...boxes.filter((b) => across(b) && b.right <= s.left).map((b) => s.left - b.right)],
        right: [layout.width - s.right, ...boxes.filter((b) => across(b) && b.left >= s.right).map((b) => b.left - s.right)],
        top: [s.top, ...boxes.filter((b) => across(b) && b.bottom <= s.top).map((b) => s.top - b.bottom)],
        bottom: [layout.height - s.bottom, ...boxes.filter((b) => across(b) && b.top >= s.bottom).map((b) => b.top - s.bottom)] };
      return Math.min(...gaps[side]);
    };
    const reach = Object.fromEntries(['left', 'right', 'top', 'bottom'].map((side) => [side, Reach(side)]));
    Check(`${name}: the screen uses its room (${layout.screen.width}x${layout.screen.height} CSS px, reaching a control or the edge)`,
      (reach.left <= 16 && reach.right <= 16) || (reach.top <= 16 && reach.bottom <= 16), JSON.stringify(reach));
  } finally {
    await page.close();
  }
}

async function CheckTablet(browser) {
  const name = 'iPad Mini on its side';
  const page = await OpenDevice(browser, IPAD_MINI_TURNED);
  try {
    const layout = await Layout(page);
    const screen = layout.screen;
    const wrong = [];
    for (const [label, box] of Object.entries(layout.controls)) {
      if (!box) wrong.push(`${label} not shown`);
      else if (box.width < 44 || box.height < 44) wrong.push(`${label} ${box.width}x${box.height}`);
      else if (!Within(box, layout.width, layout.height)) wrong.push(`${label} off the page`);
      else if (Overlap(box, screen)) wrong.push(`${label} over the screen`);
      for (const [other, second] of Object.entries(layout.controls)) {
        if (other > label && box && second && Overlap(box, second)) wrong.push(`${label} over ${other}`);
      }
    }
    Check(`${name}: the screen at the top, at least 800x600 (${screen.width}x${screen.height}), no empty band above it`,
      screen.width >= 800 && screen.height >= 600 && screen.top === 0, JSON.stringify(screen));
    Check(`${name}: all ${Object.keys(layout.controls).length} controls on the page, 44 px or more, over neither the screen nor each other`,
      Object.keys(layout.controls).length >= 12 && wrong.length === 0, wrong.join(', '));
    if (KEEP) await page.screenshot({ path: join(KEEP, `${name}.png`) });
  } finally {
    await page.close();
  }
}

let address;
await RunPageTest('layout', {
  folder: webFolder,
  steps: [
    (test) => { address = test.address; },
    async ({ browser }) => {
      for (const desktop of DESKTOPS) {
        if (BrowserName() === 'firefox' && desktop[2] !== 1) continue;  // its driver sets no pixel ratio
        await CheckDesktop(browser, desktop);
      }
    },
    async ({ browser }) => {
      if (BrowserName() !== 'chromium') return;
      await CheckEvenBlocks(browser, IPHONE_SE_TURNED, 'iPhone SE on its side', 3);
      await CheckEvenBlocks(browser, PIXEL_5, 'Pixel 5 upright', 4);
      await CheckTablet(browser);
    },
  ],
});
