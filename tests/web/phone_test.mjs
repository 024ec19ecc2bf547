// End-to-end test of the browser build on a phone, in headless Chromium
// emulating a Pixel 5 (393x851 CSS px, 2.75 device pixels each, a touch
// screen) upright and on its side, played with fingers alone: touches go in
// through the DevTools protocol, as the phone's touch screen gives them.
//   - Layout: the screen the full width at the top (upright) or the full
//     height (on its side), 4:3, nearest-neighbour, its corner on a device
//     pixel; all twelve controls and the full-screen button on the page, at
//     least 44 CSS px, none over the screen; nothing to scroll, every touch
//     kept from scrolling or zooming the page.
//   - Play by taps: B leaves the splash, B at the menu plays (each screen
//     equal to the desktop game's frame); A shows the stats (the desktop's
//     first frame of play); Up held walks while A is tapped with another
//     finger (the stats go, the walk goes on) and stops when lifted; Up held
//     with Right walks and turns (each arrow a button, as the keys); a touch
//     between Down and Right walks back (the diagonal) without turning; a
//     finger slid from Up to Left turns instead of walking; Left held turns
//     until lifted or its touch is cancelled; Select, B (the compass), R, L,
//     X and Y do in play what they do on the desktop (CheckPlayControls in
//     browser.mjs); Start leaves for the menu. The
//     full-screen button enters and leaves full screen.
//   - On a desktop (no touch, a mouse) the controls are not shown, the screen
//     takes a whole number of device pixels (the largest that fits, or one
//     that leaves room for the key legend), and the legend stands beside it,
//     never over it (layout_test.mjs tries more sizes).
// Usage: node phone_test.mjs <web build folder> <desktop frames folder> <level file>
//   (run.sh makes the desktop frames)
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  Check, CheckPlayControls, ExpectScreen, Fingers, Frame, Motion, Open, PLAY_BOX, RunPageTest, Sleep, StatsShown, TITLE_BOX,
} from './browser.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { KnownDevices } = createRequire(join(here, 'package.json'))('puppeteer-core');

const [webFolder, framesFolder, levelFile] = process.argv.slice(2);
if (!webFolder || !framesFolder || !levelFile) {
  console.error('usage: node phone_test.mjs <web build folder> <desktop frames folder> <level file>');
  process.exit(2);
}

const CONTROLS = ['Up', 'Down', 'Left', 'Right', 'A', 'B', 'X', 'Y', 'L', 'R', 'Start', 'Select'];
const MIN_CONTROL = 44;
const NEAREST = ['pixelated', 'crisp-edges'];  // image-rendering values that scale nearest-neighbour
const PIXEL_5_RATIO = 2.75;  // the phone's own device pixels per CSS px
const PHONES = [
  { name: 'portrait', device: KnownDevices['Pixel 5'], upright: true },
  { name: 'landscape', device: KnownDevices['Pixel 5 landscape'], upright: false },
];
const DESKTOPS = [
  { name: 'desktop 1280x800', width: 1280, height: 800, ratio: 1, legend: true },
  { name: 'desktop 980x740', width: 980, height: 740, ratio: 1, legend: true },
  { name: 'desktop 1280x800 at 1.25', width: 1280, height: 800, ratio: 1.25 },
];

function Overlap(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

function Within(box, width, height) {
  return box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height;
}

// The page's layout as the player sees it.
function Layout(page) {
  return page.evaluate((labels) => {
    const Box = (element) => {
      if (!element || element.getClientRects().length === 0 || getComputedStyle(element).visibility === 'hidden') return null;
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const canvas = document.getElementById('screen');
    const controls = {};
    for (const label of [...labels, 'Full screen']) controls[label] = Box(document.querySelector(`[aria-label="${label}"]`));
    return {
      width: document.documentElement.clientWidth,
      height: document.documentElement.clientHeight,
      ratio: devicePixelRatio,
      screen: Box(canvas),
      rendering: getComputedStyle(canvas).imageRendering,
      // The picture drawn at a whole multiple and scaled down smoothly, where no whole scale suits.
      view: (() => {
        const view = document.getElementById('screen-view');
        return view && !view.hidden ? { width: view.width, rendering: getComputedStyle(view).imageRendering } : null;
      })(),
      controls,
      legend: Box(document.getElementById('keys')),
      scrollWidth: document.scrollingElement.scrollWidth,
      scrollHeight: document.scrollingElement.scrollHeight,
      touchAction: [document.documentElement, document.body, canvas, document.querySelector('[aria-label="Up"]')]
        .map((element) => element && getComputedStyle(element).touchAction),
    };
  }, CONTROLS);
}

// The screen's size in device pixels, and whether its corner is on one.
function DeviceBox(layout) {
  const device = (value) => value * layout.ratio;
  // The page measures in 1/64 CSS px.
  const whole = (value) => Math.abs(device(value) - Math.round(device(value))) < 0.05;
  return {
    width: Math.round(device(layout.screen.width)),
    height: Math.round(device(layout.screen.height)),
    aligned: whole(layout.screen.left) && whole(layout.screen.top) && whole(layout.screen.width) && whole(layout.screen.height),
  };
}

function FourByThree(box) {
  return Math.abs(box.width * 3 - box.height * 4) <= 4;  // one device pixel either way
}

async function CheckPhoneLayout(page, phone) {
  const layout = await Layout(page);
  const device = DeviceBox(layout);
  const name = phone.name;
  const screen = layout.screen;
  if (phone.upright) {
    Check(`${name}: the screen is the full width at the top`, screen.top === 0 && screen.left >= 0 &&
      screen.right <= layout.width && screen.width >= 0.9 * layout.width, JSON.stringify(screen));
  } else {
    Check(`${name}: the screen is the full height in the middle`, screen.top >= 0 && screen.bottom <= layout.height &&
      screen.height >= 0.9 * layout.height && Math.abs(screen.left - (layout.width - screen.right)) <= 1, JSON.stringify(screen));
  }
  // Full size along its side unless a whole number of device pixels per game pixel fills 9/10 of it.
  const along = phone.upright ? [device.width, layout.width, 320] : [device.height, layout.height, 240];
  const full = layout.ratio * along[1] - along[0] < 1;
  // A whole scale is nearest-neighbour; the full size is drawn at a whole multiple and scaled down smoothly.
  const drawn = full ? layout.view !== null && layout.view.width % 320 === 0 && layout.view.rendering === 'auto'
    : NEAREST.includes(layout.rendering) && along[0] % along[2] === 0;
  Check(`${name}: the screen is even (4:3, on device pixels, ${full ? 'the full size, drawn at a whole multiple, scaled down smoothly' : 'a whole scale, nearest-neighbour'})`,
    drawn && FourByThree(device) && device.aligned,
    `${layout.rendering}, ${JSON.stringify(layout.view)}, ${device.width}x${device.height} device px, aligned ${device.aligned}`);

  const wrong = [];
  for (const [label, box] of Object.entries(layout.controls)) {
    if (!box) wrong.push(`${label} not shown`);
    else if (box.width < MIN_CONTROL || box.height < MIN_CONTROL) wrong.push(`${label} ${box.width}x${box.height}`);
    else if (!Within(box, layout.width, layout.height)) wrong.push(`${label} off the page at ${box.left},${box.top}`);
    else if (Overlap(box, screen)) wrong.push(`${label} over the screen`);
  }
  Check(`${name}: all twelve controls and full screen are on the page, at least ${MIN_CONTROL} px, none over the screen`,
    wrong.length === 0, wrong.join(', '));
  const labels = Object.keys(layout.controls);
  const overlapping = labels.filter((a, i) => labels.slice(i + 1).some((b) =>
    layout.controls[a] && layout.controls[b] && Overlap(layout.controls[a], layout.controls[b])));
  Check(`${name}: no control lies over another`, overlapping.length === 0, overlapping.join(', '));
  Check(`${name}: nothing to scroll, and touches neither scroll nor zoom`,
    layout.scrollWidth <= layout.width && layout.scrollHeight <= layout.height &&
    layout.touchAction.every((action) => action === 'none'),
    `scroll ${layout.scrollWidth}x${layout.scrollHeight}, touch-action ${layout.touchAction.join(' ')}`);
  Check(`${name}: the key legend is not shown on a phone`, layout.legend === null);
  return layout;
}

function Middle(box) {
  return [box.left + box.width / 2, box.top + box.height / 2];
}

// Each touch that could scroll or zoom the page (on the screen, on a control,
// on the bare page) is cancelled.
async function CheckTouchesCancelled(page, fingers, layout, name) {
  await page.evaluate(() => {
    window.touchesLeftToPage = 0;
    for (const type of ['touchstart', 'touchmove', 'touchend']) {
      addEventListener(type, (event) => { if (!event.defaultPrevented) window.touchesLeftToPage++; });
    }
  });
  const bare = layout.screen.bottom + 4 < layout.height ? [2, layout.height - 3] : [2, 2];
  for (const at of [Middle(layout.screen), Middle(layout.controls.L), bare]) {
    await fingers.Press(5, at);
    await fingers.Move(5, [at[0] + 10, at[1] - 30]);
    await fingers.Lift(5);
  }
  await Sleep(150);
  const left = await page.evaluate(() => window.touchesLeftToPage);
  const moved = await page.evaluate(() => ({ x: scrollX, y: scrollY, scale: visualViewport.scale }));
  Check(`${name}: every touch on the screen, a control and the bare page is kept from scrolling and zooming`,
    left === 0 && moved.x === 0 && moved.y === 0 && moved.scale === 1, `${left} left to the page, ${JSON.stringify(moved)}`);
}

async function PlayPhone(browser, phone) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.emulate({ ...phone.device, viewport: { ...phone.device.viewport, deviceScaleFactor: PIXEL_5_RATIO } });
    await page.evaluateOnNewDocument((text) => sessionStorage.setItem('quorvel-levels', JSON.stringify([text])),
      readFileSync(levelFile, 'utf8'));
    await Open(page, `${address}?levels=session`);
    const name = phone.name;
    const layout = await CheckPhoneLayout(page, phone);
    const fingers = new Fingers(await page.createCDPSession());
    const at = (label) => Middle(layout.controls[label]);
    const prefix = `${name}: `;

    await ExpectScreen(page, framesFolder, 'splash', [], prefix);
    await fingers.Tap(at('B'));
    await ExpectScreen(page, framesFolder, 'menu', [TITLE_BOX, PLAY_BOX], prefix + 'tapped B: ');
    await CheckTouchesCancelled(page, fingers, layout, name);  // L does nothing at the menu
    await fingers.Tap(at('B'));
    await Sleep(300);
    Check(`${name}: tapped B at the menu: play, without the stats`, !StatsShown(await Frame(page)));
    await fingers.Tap(at('A'));
    await ExpectScreen(page, framesFolder, 'play', [], prefix + 'tapped A: the stats shown, ');

    // Up held by one finger while another taps A.
    await fingers.Press(1, at('Up'));
    const walking = await Motion(page, 200);
    await fingers.Tap(at('A'));
    const afterA = await Frame(page);
    const stillWalking = await Motion(page, 200);
    await fingers.Lift(1);
    await Sleep(250);
    const halted = await Motion(page);
    Check(`${name}: Up held walks, and goes on walking while A is tapped (the stats go) until it is lifted`,
      walking.walked && !walking.turned && !StatsShown(afterA) && stillWalking.moved && !halted.moved,
      JSON.stringify({ walking, statsAfterA: StatsShown(afterA), stillWalking, halted }));
    await fingers.Tap(at('A'));

    // Between the Down and Right arrows: the stick's down-right, which walks
    // backward without turning.
    const down = layout.controls.Down;
    const right = layout.controls.Right;
    await fingers.Press(2, [(down.right + right.left) / 2 + down.width * 0.1, (down.top + right.bottom) / 2 + down.height * 0.1]);
    const diagonal = await Motion(page, 200);
    await fingers.Lift(2);
    await Sleep(250);
    Check(`${name}: a touch between Down and Right walks without turning (down-right)`, diagonal.walked && !diagonal.turned,
      JSON.stringify(diagonal));

    // Each arrow is its own button, as the keys are: Up held with Right walks
    // and turns; Right let go, the turning stops. R stores the place first
    // and L jumps back to it after, for the checks that follow.
    await fingers.Tap(at('R'));
    await fingers.Press(5, at('Up'));
    await fingers.Press(6, at('Right'));
    const both = await Motion(page, 200);
    await fingers.Lift(6);
    await Sleep(150);
    const upAlone = await Motion(page, 200);
    await fingers.Lift(5);
    await Sleep(250);
    await fingers.Tap(at('L'));
    Check(`${name}: Up held with Right walks and turns at once; Right let go, the turning stops`,
      both.walked && both.turned && !upAlone.turned, JSON.stringify({ both, upAlone }));

    // A finger on Up walks; slid onto Left, it turns instead; lifted, nothing moves.
    await fingers.Press(3, at('Up'));
    const walked = await Motion(page, 200);
    await fingers.Move(3, [at('Up')[0] - layout.controls.Up.width * 0.6, at('Up')[1] + layout.controls.Up.height * 0.4]);
    await fingers.Move(3, at('Left'));
    await Sleep(200);
    const slid = await Motion(page);
    await fingers.Lift(3);
    await Sleep(250);
    const still = await Motion(page);
    Check(`${name}: a finger slid from Up to Left stops walking and turns; lifted, nothing moves`,
      walked.walked && slid.turned && !slid.walked && !still.moved, JSON.stringify({ walked, slid, still }));

    // Left held turns, and goes on turning while the finger wobbles on it;
    // it stops when the finger is lifted, or its touch cancelled.
    for (const end of ['lifted', 'cancelled']) {
      await fingers.Press(4, at('Left'));
      const turning = await Motion(page);
      await fingers.Move(4, [at('Left')[0] + 5, at('Left')[1] - 3]);
      const stillTurning = await Motion(page, 200);
      await (end === 'lifted' ? fingers.Lift(4) : fingers.Cancel());
      await Sleep(250);
      const stopped = await Motion(page);
      Check(`${name}: Left held turns until ${end}`, turning.turned && !turning.walked && stillTurning.turned && !stopped.moved,
        JSON.stringify({ turning, stillTurning, stopped }));
    }

    // Select, B (the compass), R, L, X and Y, each a finger of its own.
    const label = (name) => (name === 'compass' ? 'B' : name);
    await CheckPlayControls(page, framesFolder, {
      Hold: (name) => fingers.Press(20 + CONTROLS.indexOf(label(name)), at(label(name))),
      Release: (name) => fingers.Lift(20 + CONTROLS.indexOf(label(name))),
    }, prefix);

    await fingers.Tap(at('Start'));
    await ExpectScreen(page, framesFolder, 'menu', [TITLE_BOX, PLAY_BOX], prefix + 'tapped Start: ');

    await fingers.Tap(at('Full screen'));
    const entered = await page.evaluate(() => document.fullscreenElement === document.documentElement);
    await fingers.Tap(at('Full screen'));
    await Sleep(200);
    const left = await page.evaluate(() => document.fullscreenElement === null);
    Check(`${name}: the full-screen button enters full screen and leaves it`, entered && left, `${entered} ${left}`);
    if (process.env.WEB_TEST_KEEP) await page.screenshot({ path: join(process.env.WEB_TEST_KEEP, `${name}.png`) });
    Check(`${name}: the page reported no errors`, problems.length === 0, problems.join(' | '));
  } finally {
    await context.close();
  }
}

async function CheckDesktop(browser, desktop) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: desktop.width, height: desktop.height, deviceScaleFactor: desktop.ratio });
    await Open(page, address);
    await Sleep(200);
    const layout = await Layout(page);
    const device = DeviceBox(layout);
    const scale = device.width / 320;
    const next = (scale + 1) / layout.ratio;
    Check(`${desktop.name}: the screen takes the largest whole number of device pixels that fits, or leaves room for the legend (${scale})`,
      Number.isInteger(scale) && FourByThree(device) && device.aligned &&
      (320 * next > layout.width || 240 * next > layout.height || layout.legend !== null), `${device.width}x${device.height} device px`);
    const shown = Object.entries(layout.controls).filter(([, box]) => box !== null).map(([label]) => label);
    Check(`${desktop.name}: no touch control is shown`, shown.length === 0, shown.join(', '));
    if (desktop.legend !== undefined) {
      const legend = layout.legend;
      Check(`${desktop.name}: the key legend ${desktop.legend ? 'stands beside the screen' : 'is left out (no room beside the screen)'}`,
        desktop.legend ? legend !== null && legend.left >= layout.screen.right && Within(legend, layout.width, layout.height) &&
          !Overlap(legend, layout.screen) : legend === null, JSON.stringify(legend));
    }
    if (process.env.WEB_TEST_KEEP) await page.screenshot({ path: join(process.env.WEB_TEST_KEEP, `${desktop.name}.png`) });
  } finally {
    await context.close();
  }
}

let address;
await RunPageTest('phone', {
  folder: webFolder,
  steps: [
    (test) => { address = test.address; },
    async ({ browser }) => { for (const phone of PHONES) await PlayPhone(browser, phone); },
    async ({ browser }) => { for (const desktop of DESKTOPS) await CheckDesktop(browser, desktop); },
  ],
});
