// The handheld's controls on a touch screen: the d-pad, A, B, X and Y at
// their places (A left, B right, X bottom, Y top), L, R, Select and Start,
// and a full-screen button where the browser allows one. layout.js places
// them; they show on touch screens (a coarse pointer, or once the page is
// touched).
//
// Every finger holds the control under it for as long as it stays there: a
// finger may slide from one control to another. Each arrow is a button of
// its own, as the arrow keys are, so Up held with Right walks and turns; a
// finger on the d-pad between two arrows holds the stick's diagonal (Up and
// Right: up-right), which walks without turning. What is held goes to the
// game as presses and releases by the controls' names (Module.touchInput,
// read once a pass by the game, whose web_pad.cpp names the handheld button
// of each), every release after its press. The page never scrolls or zooms
// under a finger.
'use strict';

{
  // Name, place class, label. The names are those web_pad.cpp gives buttons.
  const CONTROLS = [
    ['Up', 'arm up', '\u25B2'], ['Down', 'arm down', '\u25BC'],
    ['Left', 'arm left', '\u25C0'], ['Right', 'arm right', '\u25B6'],
    ['A', 'face a', 'A'], ['B', 'face b', 'B'], ['X', 'face x', 'X'], ['Y', 'face y', 'Y'],
    ['L', 'shoulder l', 'L'], ['R', 'shoulder r', 'R'],
    ['Select', 'small select', 'Select'], ['Start', 'small start', 'Start'],
  ];
  const ARMS = ['Up', 'Down', 'Left', 'Right'];
  // The arrows each diagonal shows as held.
  const DIAGONALS = { UpLeft: ['Up', 'Left'], UpRight: ['Up', 'Right'], DownLeft: ['Down', 'Left'],
    DownRight: ['Down', 'Right'] };
  const MAX_WAITING = 256;  // presses the game has not read yet; more are dropped
  const CENTRE_SHARE = 0.15;  // of the d-pad's side: its middle holds nothing
  const SLOP = 6;             // CSS px around a control that still count as on it

  const Module = window.Module = window.Module || {};
  const queue = Module.touchInput = Module.touchInput || [];
  const root = document.documentElement;

  const layer = document.createElement('div');
  layer.id = 'touch';
  layer.setAttribute('role', 'group');
  layer.setAttribute('aria-label', 'Handheld controls');
  const dpad = document.createElement('div');
  dpad.id = 'dpad';
  const face = document.createElement('div');
  face.id = 'face';
  layer.append(dpad, face);

  const elements = new Map();  // control name -> its element
  for (const [name, place, label] of CONTROLS) {
    const element = document.createElement('div');
    element.className = `control ${place}`;
    element.setAttribute('role', 'button');
    element.setAttribute('aria-label', name);
    element.textContent = label;
    const group = place.startsWith('arm') ? dpad : place.startsWith('face') ? face : layer;
    group.append(element);
    elements.set(name, element);
  }

  function ToggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      root.requestFullscreen({ navigationUI: 'hide' }).catch((error) => {
        console.info(`Full screen refused: ${error.message}`);
      });
    }
  }

  let fullScreen = null;
  if (document.fullscreenEnabled && root.requestFullscreen) {
    fullScreen = document.createElement('button');
    fullScreen.id = 'fullscreen';
    fullScreen.type = 'button';
    fullScreen.setAttribute('aria-label', 'Full screen');
    // Four corners, drawn: few phone fonts have a full-screen sign.
    fullScreen.innerHTML = '<svg viewBox="0 0 24 24" width="24" height="24" aria-hidden="true" fill="none" ' +
      'stroke="currentColor" stroke-width="2.5"><path d="M3 9V3h6M15 3h6v6M21 15v6h-6M9 21H3v-6"/></svg>';
    layer.append(fullScreen);
    fullScreen.addEventListener('click', ToggleFullScreen);
  }
  document.body.append(layer);

  const Inside = (box, x, y, slop) =>
    x >= box.left - slop && x < box.right + slop && y >= box.top - slop && y < box.bottom + slop;

  // What a touch at (x, y) holds on the d-pad: the arrow under it, else (in
  // the gaps between the arrows) the arrow or diagonal of its sector, as the
  // stick's sectors are cut (web_pad.cpp hands over their tan(22.5 degrees)
  // once the game runs; until then the gaps hold nothing).
  function DpadControls(x, y) {
    for (const arm of ARMS) {
      if (Inside(elements.get(arm).getBoundingClientRect(), x, y, 0)) return [arm];
    }
    const AXIS_SHARE = Module.touchAxisShare;
    if (AXIS_SHARE === undefined) return [];
    const box = dpad.getBoundingClientRect();
    const dx = x - (box.left + box.width / 2);
    const dy = y - (box.top + box.height / 2);
    if (Math.hypot(dx, dy) < box.width * CENTRE_SHARE) return [];
    const vertical = Math.abs(dy) >= Math.abs(dx) * AXIS_SHARE ? (dy < 0 ? 'Up' : 'Down') : '';
    const horizontal = Math.abs(dx) >= Math.abs(dy) * AXIS_SHARE ? (dx < 0 ? 'Left' : 'Right') : '';
    return [vertical + horizontal];
  }

  // The controls a touch at (x, y) holds.
  function ControlsAt(x, y) {
    if (Inside(dpad.getBoundingClientRect(), x, y, SLOP)) return DpadControls(x, y);
    let nearest = null;
    let nearestDistance = Infinity;
    for (const [name, element] of elements) {
      if (ARMS.includes(name)) continue;
      const box = element.getBoundingClientRect();
      if (!Inside(box, x, y, SLOP)) continue;
      const distance = Math.hypot(x - (box.left + box.width / 2), y - (box.top + box.height / 2));
      if (distance < nearestDistance) {
        nearest = name;
        nearestDistance = distance;
      }
    }
    return nearest === null ? [] : [nearest];
  }

  const sent = new Set();  // controls the game has been told are held

  // Tells the game what changed since the last touch event: releases first,
  // so that a finger sliding from one arrow to the next never holds both.
  function Update(touches) {
    const held = new Set();
    if (root.classList.contains('touch')) {
      for (const touch of touches) {
        for (const name of ControlsAt(touch.clientX, touch.clientY)) held.add(name);
      }
    }
    for (const name of [...sent]) {
      if (held.has(name)) continue;
      sent.delete(name);
      queue.push({ name, down: false });
    }
    for (const name of held) {
      if (sent.has(name) || queue.length >= MAX_WAITING) continue;
      sent.add(name);
      queue.push({ name, down: true });
    }
    const shown = new Set([...sent].flatMap((name) => DIAGONALS[name] || [name]));
    for (const [name, element] of elements) element.classList.toggle('held', shown.has(name));
  }

  function ShowControls() {
    if (root.classList.contains('touch')) return;
    root.classList.add('touch');
    document.dispatchEvent(new Event('quorvel-layout'));
  }

  // Touches on the page's own buttons (the closing screen's) keep their taps.
  const IsPageButton = (target) =>
    target instanceof Element && !layer.contains(target) && target.closest('button, a, input') !== null;

  function OnTouch(event) {
    if (event.type === 'touchstart') ShowControls();
    if (!IsPageButton(event.target)) event.preventDefault();
    Update(event.touches);
    if (event.type === 'touchend' && fullScreen) {
      // The tap's end is the gesture that lets a page go full screen.
      const box = fullScreen.getBoundingClientRect();
      if ([...event.changedTouches].some((touch) => Inside(box, touch.clientX, touch.clientY, 0))) ToggleFullScreen();
    }
  }

  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    document.addEventListener(type, OnTouch, { passive: false });
  }
  // Safari's pinch, and a long press's menu.
  document.addEventListener('gesturestart', (event) => event.preventDefault());
  document.addEventListener('contextmenu', (event) => {
    if (layer.contains(event.target)) event.preventDefault();
  });

  // A touch screen as the main pointer, now or later (a tablet taken off its
  // keyboard).
  if (window.matchMedia) {
    const coarse = matchMedia('(pointer: coarse)');
    if (coarse.matches) root.classList.add('touch');
    coarse.addEventListener?.('change', () => {
      if (coarse.matches) ShowControls();
    });
  }
}
