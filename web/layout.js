// Where the page puts the 320x240 screen, the touch controls and the key
// legend, again on every resize or turn of the device. The screen is always
// scaled nearest-neighbour (each game pixel a sharp block), its corner on a
// device pixel, and nothing ever covers it.
//   - A desktop: the screen in the middle of the window, scaled by the
//     largest whole number of device pixels per game pixel that fits (only
//     a window too small for one gets the largest scale that fits); the key
//     legend beside it when the window has room for both.
//   - A touch screen: the screen fills its room, the whole width at the top
//     when the device is upright, with the controls below it, or the whole
//     height in the middle when it is on its side, with the controls at its
//     sides. A whole number of device pixels per game pixel is taken when it
//     fills at least 9/10 of the room; otherwise the largest scale that fits,
//     whose blocks differ by one device pixel (3 and 4 on most phones).
(function () {
  'use strict';

  var WIDTH = 320;
  var HEIGHT = 240;
  var MIN_CONTROL = 44;  // CSS px: the least a control measures either way
  var MAX_CONTROL = 72;
  var GAP = 8;
  // Room the controls need at the least: below the screen when upright (the
  // shoulder row, the d-pad's three rows, the Select and Start row), at each
  // side when turned (the d-pad's three columns).
  var UPRIGHT_ROOM = 5 * MIN_CONTROL + 4 * GAP;
  var SIDE_ROOM = 3 * MIN_CONTROL + 2 * GAP;

  var root = document.documentElement;
  var legend = document.getElementById('keys');

  function Px(value) { return value + 'px'; }

  function Place(element, left, top, width, height) {
    if (!element) return;
    element.style.left = Px(left);
    element.style.top = Px(top);
    if (width !== undefined) element.style.width = Px(width);
    if (height !== undefined) element.style.height = Px(height);
  }

  // A CSS length rounded to whole device pixels.
  function Snap(value) {
    var ratio = window.devicePixelRatio || 1;
    return Math.round(value * ratio) / ratio;
  }

  var FILL_SHARE = 0.9;  // on a touch screen, the least share of the room a whole scale must fill

  // The screen's size in CSS px in a room of width x height; fill: as on a
  // touch screen.
  function ScreenSize(width, height, fill) {
    var ratio = window.devicePixelRatio || 1;
    var largest = Math.min(width * ratio / WIDTH, height * ratio / HEIGHT);  // device px per game pixel
    var whole = Math.floor(largest);
    var scale = whole >= 1 && (!fill || whole >= FILL_SHARE * largest) ? whole : largest;
    // Both sides snap to device pixels (the screen is never larger than its room).
    return { width: Math.floor(WIDTH * scale) / ratio, height: Math.floor(HEIGHT * scale) / ratio };
  }

  function PlaceScreen(left, top, size) {
    root.style.setProperty('--screen-left', Px(Snap(left)));
    root.style.setProperty('--screen-top', Px(Snap(top)));
    root.style.setProperty('--screen-width', Px(size.width));
    root.style.setProperty('--screen-height', Px(size.height));
  }

  // The sizes of the controls for a unit u (a d-pad arrow's side).
  function Sizes(u) {
    return {
      u: u,
      shoulderWidth: Math.round(1.6 * u),
      shoulderHeight: Math.max(MIN_CONTROL, Math.round(0.75 * u)),
      smallWidth: Math.max(MIN_CONTROL, Math.round(1.3 * u)),
      smallHeight: Math.max(MIN_CONTROL, Math.round(0.7 * u)),
    };
  }

  // The largest unit up to MAX_CONTROL whose column of controls (a shoulder,
  // three rows of the d-pad, a small button) fits height.
  function Unit(widthLimit, height) {
    var u = Math.floor(Math.min(MAX_CONTROL, widthLimit));
    while (u > MIN_CONTROL) {
      var sizes = Sizes(u);
      if (sizes.shoulderHeight + 3 * u + sizes.smallHeight + 2 * GAP <= height) break;
      u--;
    }
    return Sizes(Math.max(MIN_CONTROL, u));
  }

  function Element(label) {
    return document.querySelector('#touch [aria-label="' + label + '"]');
  }

  // The d-pad's and the face buttons' squares, each 3u wide, with their four
  // controls at the middles of the sides.
  function PlaceCross(group, labels, left, top, u) {
    Place(document.getElementById(group), left, top, 3 * u, 3 * u);
    Place(Element(labels[0]), u, 0, u, u);
    Place(Element(labels[1]), u, 2 * u, u, u);
    Place(Element(labels[2]), 0, u, u, u);
    Place(Element(labels[3]), 2 * u, u, u, u);
  }

  function FitUpright(width, height) {
    var size = ScreenSize(width, Math.max(0, height - UPRIGHT_ROOM), true);
    PlaceScreen((width - size.width) / 2, 0, size);
    var top = Snap(size.height) + GAP;
    var room = height - top;
    var s = Unit((width / 2 - 2 * GAP) / 3, room - 2 * GAP);
    var u = s.u;
    var block = s.shoulderHeight + 3 * u + s.smallHeight + 2 * GAP;
    var y = top + Math.max(0, (room - block) / 2);
    Place(Element('L'), GAP, y, s.shoulderWidth, s.shoulderHeight);
    Place(Element('R'), width - GAP - s.shoulderWidth, y, s.shoulderWidth, s.shoulderHeight);
    Place(document.getElementById('fullscreen'), (width - s.smallHeight) / 2, y, s.smallHeight, s.smallHeight);
    var crossTop = y + s.shoulderHeight + GAP;
    PlaceCross('dpad', ['Up', 'Down', 'Left', 'Right'], (width / 2 - 3 * u) / 2, crossTop, u);
    PlaceCross('face', ['Y', 'X', 'A', 'B'], width / 2 + (width / 2 - 3 * u) / 2, crossTop, u);
    var smallTop = crossTop + 3 * u + GAP;
    Place(Element('Select'), width / 2 - GAP / 2 - s.smallWidth, smallTop, s.smallWidth, s.smallHeight);
    Place(Element('Start'), width / 2 + GAP / 2, smallTop, s.smallWidth, s.smallHeight);
  }

  function FitTurned(width, height) {
    var size = ScreenSize(Math.max(0, width - 2 * SIDE_ROOM), height, true);
    var left = Snap((width - size.width) / 2);
    PlaceScreen(left, (height - size.height) / 2, size);
    var side = left;  // each side's width
    var s = Unit((side - 2 * GAP) / 3, height - 2 * GAP);
    var u = s.u;
    var block = s.shoulderHeight + 3 * u + s.smallHeight + 2 * GAP;
    var y = Math.max(0, (height - block) / 2);
    var rightMiddle = width - side / 2;
    Place(Element('L'), (side - s.shoulderWidth) / 2, y, s.shoulderWidth, s.shoulderHeight);
    Place(Element('R'), rightMiddle - s.shoulderWidth / 2, y, s.shoulderWidth, s.shoulderHeight);
    var crossTop = y + s.shoulderHeight + GAP;
    PlaceCross('dpad', ['Up', 'Down', 'Left', 'Right'], (side - 3 * u) / 2, crossTop, u);
    PlaceCross('face', ['Y', 'X', 'A', 'B'], rightMiddle - 1.5 * u, crossTop, u);
    var smallTop = crossTop + 3 * u + GAP;
    var fullScreen = document.getElementById('fullscreen');
    var selectLeft = (side - s.smallWidth) / 2;
    if (fullScreen) {
      selectLeft = (side - s.smallWidth - GAP - s.smallHeight) / 2;
      Place(fullScreen, selectLeft + s.smallWidth + GAP, smallTop, s.smallHeight, s.smallHeight);
    }
    Place(Element('Select'), selectLeft, smallTop, s.smallWidth, s.smallHeight);
    Place(Element('Start'), rightMiddle - s.smallWidth / 2, smallTop, s.smallWidth, s.smallHeight);
  }

  function FitDesktop(width, height) {
    var size = ScreenSize(width, height, false);
    var legendWidth = legend ? legend.offsetWidth : 0;
    var withLegend = legend && size.width + 2 * GAP + legendWidth <= width && legend.offsetHeight <= height;
    var group = withLegend ? size.width + 2 * GAP + legendWidth : size.width;
    var left = Snap((width - group) / 2);
    var top = (height - size.height) / 2;
    PlaceScreen(left, top, size);
    if (!legend) return;
    legend.classList.toggle('shown', !!withLegend);
    if (withLegend) Place(legend, left + size.width + 2 * GAP, Snap(Math.max(0, top)));
  }

  function Fit() {
    var width = root.clientWidth;
    var height = root.clientHeight;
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
})();
