// Where the page puts the 320x240 screen, the touch controls and the key
// legend, again on every resize or turn of the device. Nothing ever covers
// the screen, and its corner is on a device pixel.
//   - The screen's pixels: where a whole number of device pixels per game
//     pixel suits the room, each game pixel is a sharp block of that many.
//     Where none does, the picture is drawn at the next whole multiple
//     (each game pixel a block of so many canvas pixels, on a canvas of its
//     own, #screen-view) and the browser scales that down smoothly to the
//     room, so that every block comes out the same width.
//   - A desktop: the screen in the middle of the window at the largest whole
//     scale that fits. When the screen fits at twice its size or more, the
//     key legend stands beside it (its groups one under another) or below it
//     (side by side), at the largest whole scale that leaves room for it.
//   - A touch screen: the screen fills its room, the whole width at the top
//     when the device is upright, with the controls below it; on its side,
//     the whole height in the middle with the controls at its sides, or, on
//     a tablet, where that gives a larger screen, at the top with the d-pad
//     and face buttons in a row below it and the shoulders beside it. A
//     whole scale is taken when it fills at least 9/10 of the room.
'use strict';
{
  const WIDTH = 320;
  const HEIGHT = 240;
  const MIN_CONTROL = 44;  // CSS px: the least a control measures either way
  const MAX_CONTROL = 72;
  const GAP = 8;
  // Room the controls need at the least: below the screen when upright (the
  // shoulder row, the d-pad's three rows, the Select and Start row), at each
  // side when turned (the d-pad's three columns), in the row below the
  // screen of a tablet on its side (the d-pad's three rows), and beside its
  // screen there (a shoulder).
  const UPRIGHT_ROOM = 5 * MIN_CONTROL + 4 * GAP;
  const SIDE_ROOM = 3 * MIN_CONTROL + 2 * GAP;
  const BAND_ROOM = 3 * MIN_CONTROL + 2 * GAP;
  const SHOULDER_ROOM = Math.round(1.6 * MIN_CONTROL) + 2 * GAP;
  const FILL_SHARE = 0.9;  // on a touch screen, the least share of the room a whole scale must fill
  const LEGEND_SCALE = 2;  // CSS px per game pixel from which the key legend is shown

  const root = document.documentElement;
  const canvas = document.getElementById('screen');
  const legend = document.getElementById('keys');

  const Px = (value) => `${value}px`;
  const Ratio = () => window.devicePixelRatio || 1;

  function Place(element, left, top, width, height) {
    if (!element) return;
    element.style.left = Px(left);
    element.style.top = Px(top);
    if (width !== undefined) element.style.width = Px(width);
    if (height !== undefined) element.style.height = Px(height);
  }

  // A CSS length rounded to whole device pixels.
  const Snap = (value) => Math.round(value * Ratio()) / Ratio();

  // The screen at scale device px per game pixel: its CSS size (snapped to
  // device pixels, never larger than the scale gives) and the whole multiple
  // it is drawn at (drawn: 0 when the game's canvas is shown as it is).
  function AtScale(scale, whole) {
    const ratio = Ratio();
    return {
      width: Math.floor(WIDTH * scale + 1e-6) / ratio,
      height: Math.floor(HEIGHT * scale + 1e-6) / ratio,
      scale,
      drawn: whole ? 0 : Math.max(1, Math.ceil(scale - 1e-6)),
    };
  }

  // The largest scale (device px per game pixel) that fits width x height.
  const Largest = (width, height) => Math.min(width * Ratio() / WIDTH, height * Ratio() / HEIGHT);

  // The screen in a room of width x height on a touch screen: a whole scale
  // if it fills 9/10 of the room, else the room in full.
  function FillRoom(width, height) {
    const largest = Largest(width, height);
    const whole = Math.floor(largest);
    return whole >= 1 && whole >= FILL_SHARE * largest ? AtScale(whole, true) : AtScale(largest, false);
  }

  // The canvas the picture is drawn on at a whole multiple, made when first needed.
  let view = null;
  let viewContext = null;
  let drawn = 0;

  function CopyToView() {
    if (!drawn) return;
    viewContext.imageSmoothingEnabled = false;
    viewContext.drawImage(canvas, 0, 0, view.width, view.height);
  }

  // Every frame the game puts on its canvas also goes to the view while it is shown.
  const gameContext = canvas.getContext('2d');
  const put = gameContext.putImageData;
  gameContext.putImageData = function (...rest) {
    put.apply(this, rest);
    CopyToView();
  };

  function ShowScreen(size) {
    drawn = size.drawn > 1 ? size.drawn : 0;
    root.classList.toggle('smooth-screen', size.drawn > 0);
    root.classList.toggle('screen-view', drawn > 0);
    if (drawn && !view) {
      view = document.createElement('canvas');
      view.id = 'screen-view';
      view.setAttribute('aria-hidden', 'true');
      canvas.after(view);
      viewContext = view.getContext('2d');
    }
    if (view) {
      view.hidden = !drawn;
      if (drawn && view.width !== WIDTH * drawn) {
        view.width = WIDTH * drawn;
        view.height = HEIGHT * drawn;
      }
      CopyToView();
    }
  }

  function PlaceScreen(left, top, size) {
    root.style.setProperty('--screen-left', Px(Snap(left)));
    root.style.setProperty('--screen-top', Px(Snap(top)));
    root.style.setProperty('--screen-width', Px(size.width));
    root.style.setProperty('--screen-height', Px(size.height));
    ShowScreen(size);
  }

  // The sizes of the controls for a unit u (a d-pad arrow's side).
  function Sizes(u) {
    return {
      u,
      shoulderWidth: Math.round(1.6 * u),
      shoulderHeight: Math.max(MIN_CONTROL, Math.round(0.75 * u)),
      smallWidth: Math.max(MIN_CONTROL, Math.round(1.3 * u)),
      smallHeight: Math.max(MIN_CONTROL, Math.round(0.7 * u)),
    };
  }

  // The largest unit up to MAX_CONTROL whose column of controls (a shoulder,
  // three rows of the d-pad, a small button) fits height.
  function Unit(widthLimit, height) {
    let u = Math.floor(Math.min(MAX_CONTROL, widthLimit));
    while (u > MIN_CONTROL) {
      const sizes = Sizes(u);
      if (sizes.shoulderHeight + 3 * u + sizes.smallHeight + 2 * GAP <= height) break;
      u--;
    }
    return Sizes(Math.max(MIN_CONTROL, u));
  }

  const Element = (label) => document.querySelector(`#touch [aria-label="${label}"]`);

  // The d-pad's and the face buttons' squares, each 3u wide, with their four
  // controls at the middles of the sides.
  function PlaceCross(group, labels, left, top, u) {
    Place(document.getElementById(group), left, top, 3 * u, 3 * u);
    Place(Element(labels[0]), u, 0, u, u);
    Place(Element(labels[1]), u, 2 * u, u, u);
    Place(Element(labels[2]), 0, u, u, u);
    Place(Element(labels[3]), 2 * u, u, u, u);
  }

  const DPAD = ['Up', 'Down', 'Left', 'Right'];
  const FACE = ['Y', 'X', 'A', 'B'];

  function FitUpright(width, height) {
    const size = FillRoom(width, Math.max(0, height - UPRIGHT_ROOM));
    PlaceScreen((width - size.width) / 2, 0, size);
    const top = Snap(size.height) + GAP;
    const room = height - top;
    const s = Unit((width / 2 - 2 * GAP) / 3, room - 2 * GAP);
    const u = s.u;
    const block = s.shoulderHeight + 3 * u + s.smallHeight + 2 * GAP;
    const y = top + Math.max(0, (room - block) / 2);
    Place(Element('L'), GAP, y, s.shoulderWidth, s.shoulderHeight);
    Place(Element('R'), width - GAP - s.shoulderWidth, y, s.shoulderWidth, s.shoulderHeight);
    Place(document.getElementById('fullscreen'), (width - s.smallHeight) / 2, y, s.smallHeight, s.smallHeight);
    const crossTop = y + s.shoulderHeight + GAP;
    PlaceCross('dpad', DPAD, (width / 2 - 3 * u) / 2, crossTop, u);
    PlaceCross('face', FACE, width / 2 + (width / 2 - 3 * u) / 2, crossTop, u);
    const smallTop = crossTop + 3 * u + GAP;
    Place(Element('Select'), width / 2 - GAP / 2 - s.smallWidth, smallTop, s.smallWidth, s.smallHeight);
    Place(Element('Start'), width / 2 + GAP / 2, smallTop, s.smallWidth, s.smallHeight);
  }

  // On its side: the controls in columns at both sides of the screen.
  function FitSides(width, height, size) {
    const left = Snap((width - size.width) / 2);
    PlaceScreen(left, (height - size.height) / 2, size);
    const side = left;  // each side's width
    const s = Unit((side - 2 * GAP) / 3, height - 2 * GAP);
    const u = s.u;
    const block = s.shoulderHeight + 3 * u + s.smallHeight + 2 * GAP;
    const y = Math.max(0, (height - block) / 2);
    const rightMiddle = width - side / 2;
    Place(Element('L'), (side - s.shoulderWidth) / 2, y, s.shoulderWidth, s.shoulderHeight);
    Place(Element('R'), rightMiddle - s.shoulderWidth / 2, y, s.shoulderWidth, s.shoulderHeight);
    const crossTop = y + s.shoulderHeight + GAP;
    PlaceCross('dpad', DPAD, (side - 3 * u) / 2, crossTop, u);
    PlaceCross('face', FACE, rightMiddle - 1.5 * u, crossTop, u);
    const smallTop = crossTop + 3 * u + GAP;
    const fullScreen = document.getElementById('fullscreen');
    let selectLeft = (side - s.smallWidth) / 2;
    if (fullScreen) {
      selectLeft = (side - s.smallWidth - GAP - s.smallHeight) / 2;
      Place(fullScreen, selectLeft + s.smallWidth + GAP, smallTop, s.smallHeight, s.smallHeight);
    }
    Place(Element('Select'), selectLeft, smallTop, s.smallWidth, s.smallHeight);
    Place(Element('Start'), rightMiddle - s.smallWidth / 2, smallTop, s.smallWidth, s.smallHeight);
  }

  // A tablet on its side: the screen at the top, the shoulders beside it,
  // the d-pad, Select, Start and the face buttons in a row below it.
  function FitBand(width, height, size) {
    const left = Snap((width - size.width) / 2);
    PlaceScreen(left, 0, size);
    const top = Snap(size.height) + GAP;
    const room = height - top - GAP;
    const u = Math.max(MIN_CONTROL, Math.floor(Math.min(MAX_CONTROL, room / 3, (width / 2 - 3 * GAP) / 4.5)));
    const s = Sizes(u);
    const shoulderWidth = Math.min(s.shoulderWidth, left - 2 * GAP);
    Place(Element('L'), (left - shoulderWidth) / 2, GAP, shoulderWidth, s.shoulderHeight);
    Place(Element('R'), width - (left + shoulderWidth) / 2, GAP, shoulderWidth, s.shoulderHeight);
    const crossTop = top + Math.max(0, (room - 3 * u) / 2);
    PlaceCross('dpad', DPAD, 2 * GAP, crossTop, u);
    PlaceCross('face', FACE, width - 2 * GAP - 3 * u, crossTop, u);
    const smallTop = crossTop + 3 * u - s.smallHeight;
    Place(Element('Select'), width / 2 - GAP / 2 - s.smallWidth, smallTop, s.smallWidth, s.smallHeight);
    Place(Element('Start'), width / 2 + GAP / 2, smallTop, s.smallWidth, s.smallHeight);
    Place(document.getElementById('fullscreen'), (width - s.smallHeight) / 2, crossTop, s.smallHeight, s.smallHeight);
  }

  function FitTurned(width, height) {
    const sides = FillRoom(Math.max(0, width - 2 * SIDE_ROOM), height);
    const band = FillRoom(Math.max(0, width - 2 * SHOULDER_ROOM), Math.max(0, height - BAND_ROOM));
    if (band.width > sides.width) FitBand(width, height, band);
    else FitSides(width, height, sides);
  }

  // The legend's size in one of its forms (wide: its groups side by side).
  function LegendSize(wide) {
    legend.classList.toggle('wide', wide);
    return { width: legend.offsetWidth, height: legend.offsetHeight, wide };
  }

  function FitDesktop(width, height) {
    const ratio = Ratio();
    const largest = Largest(width, height);
    const alone = largest >= 1 ? AtScale(Math.floor(largest), true) : AtScale(largest, false);
    let chosen = null;
    if (legend) {
      const forms = [LegendSize(false), LegendSize(true)];
      // From the largest whole scale down to twice the screen's size: the
      // first that leaves room for the legend beside or below the screen.
      for (let scale = Math.floor(largest); !chosen && scale >= LEGEND_SCALE * ratio; scale--) {
        const size = AtScale(scale, true);
        const [tall, wide] = forms;
        if (size.width + 2 * GAP + tall.width <= width && tall.height <= height) {
          chosen = { size, form: tall, beside: true };
        } else if (size.height + 2 * GAP + wide.height <= height && wide.width <= width) {
          chosen = { size, form: wide, beside: false };
        }
      }
      legend.classList.toggle('shown', !!chosen);
    }
    if (!chosen) {
      PlaceScreen((width - alone.width) / 2, (height - alone.height) / 2, alone);
      return;
    }
    const { size, form, beside } = chosen;
    legend.classList.toggle('wide', form.wide);
    if (beside) {
      const left = Snap((width - size.width - 2 * GAP - form.width) / 2);
      const top = (height - size.height) / 2;
      PlaceScreen(left, top, size);
      Place(legend, left + size.width + 2 * GAP, Snap(Math.max(0, Math.min(top, height - form.height))));
    } else {
      const top = Snap((height - size.height - 2 * GAP - form.height) / 2);
      PlaceScreen((width - size.width) / 2, top, size);
      Place(legend, Snap((width - form.width) / 2), top + size.height + 2 * GAP);
    }
  }

  function Fit() {
    const width = root.clientWidth;
    const height = root.clientHeight;
    if (!root.classList.contains('touch')) {
      FitDesktop(width, height);
    } else if (height >= width) {
      FitUpright(width, height);
    } else {
      FitTurned(width, height);
    }
  }

  addEventListener('resize', Fit);
  document.addEventListener('quorvel-layout', Fit);
  document.addEventListener('fullscreenchange', Fit);
  Fit();
  // The legend's size is known once its font is.
  if (document.fonts && document.fonts.ready) document.fonts.ready.then(Fit);
}
