// The handheld's controls on a touch screen: the d-pad, A, B, X and Y at
// their places (A left, B right, X bottom, Y top), L, R, Select and Start,
// and a full-screen button where the browser allows one. layout.js places
// them; they show on touch screens (a coarse pointer, or once the page is
// touched).
//
// Every finger holds the control under it for as long as it stays there: a
// finger may slide from one control to another, and on the d-pad between two
// arrows it holds both, the stick's diagonal. What is held goes to the game
// as presses and releases in the browser's standard gamepad numbers
// (Module.touchInput, read once a pass by the game), every release after its
// press. The page never scrolls or zooms under a finger.
(function () {
  'use strict';

  // Name, standard gamepad button, place class, label.
  var CONTROLS = [
    ['Up', 12, 'arm up', '\u25B2'], ['Down', 13, 'arm down', '\u25BC'],
    ['Left', 14, 'arm left', '\u25C0'], ['Right', 15, 'arm right', '\u25B6'],
    ['A', 2, 'face a', 'A'], ['B', 1, 'face b', 'B'], ['X', 0, 'face x', 'X'], ['Y', 3, 'face y', 'Y'],
    ['L', 4, 'shoulder l', 'L'], ['R', 5, 'shoulder r', 'R'],
    ['Select', 8, 'small select', 'Select'], ['Start', 9, 'small start', 'Start'],
  ];
  var ARMS = { Up: 12, Down: 13, Left: 14, Right: 15 };
  var MAX_WAITING = 256;  // presses the game has not read yet; more are dropped
  // tan(22.5 degrees), as the stick's sectors take it: nearer an axis than
  // this, a touch on the d-pad holds one arrow, else the two beside it.
  var AXIS_SHARE = 29 / 70;
  var CENTRE_SHARE = 0.15;  // of the d-pad's side: its middle holds nothing
  var SLOP = 6;             // CSS px around a control that still count as on it

  var Module = window.Module = window.Module || {};
  var queue = Module.touchInput = Module.touchInput || [];
  var root = document.documentElement;

  var layer = document.createElement('div');
  layer.id = 'touch';
  layer.setAttribute('role', 'group');
  layer.setAttribute('aria-label', 'Handheld controls');
  var dpad = document.createElement('div');
  dpad.id = 'dpad';
  var face = document.createElement('div');
  face.id = 'face';
  layer.appendChild(dpad);
  layer.appendChild(face);

  var elements = {};  // standard button -> its element
  CONTROLS.forEach(function (control) {
    var element = document.createElement('div');
    element.className = 'control ' + control[2];
    element.setAttribute('role', 'button');
    element.setAttribute('aria-label', control[0]);
    element.textContent = control[3];
    element.dataset.button = control[1];
    var group = control[2].indexOf('arm') === 0 ? dpad : control[2].indexOf('face') === 0 ? face : layer;
    group.appendChild(element);
    elements[control[1]] = element;
  });

  var fullScreen = null;
  if (document.fullscreenEnabled && root.requestFullscreen) {
    fullScreen = document.createElement('button');
    fullScreen.id = 'fullscreen';
    fullScreen.type = 'button';
    fullScreen.setAttribute('aria-label', 'Full screen');
    // Four corners, drawn: few phone fonts have a full-screen sign.
    fullScreen.innerHTML = '<svg viewBox="0 0 24 24" width="24" height="24" aria-hidden="true" fill="none" ' +
      'stroke="currentColor" stroke-width="2.5"><path d="M3 9V3h6M15 3h6v6M21 15v6h-6M9 21H3v-6"/></svg>';
    layer.appendChild(fullScreen);
    fullScreen.addEventListener('click', ToggleFullScreen);
  }
  document.body.appendChild(layer);

  function ToggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else {
      root.requestFullscreen({ navigationUI: 'hide' }).catch(function (error) {
        console.info('Full screen refused: ' + error.message);
      });
    }
  }

  function Inside(box, x, y, slop) {
    return x >= box.left - slop && x < box.right + slop && y >= box.top - slop && y < box.bottom + slop;
  }

  // The arrows a touch at (x, y) holds on the d-pad.
  function DpadArms(x, y) {
    var box = dpad.getBoundingClientRect();
    var dx = x - (box.left + box.width / 2);
    var dy = y - (box.top + box.height / 2);
    var held = [];
    if (dx * dx + dy * dy < Math.pow(box.width * CENTRE_SHARE, 2)) return held;
    if (Math.abs(dy) >= Math.abs(dx) * AXIS_SHARE) held.push(dy < 0 ? ARMS.Up : ARMS.Down);
    if (Math.abs(dx) >= Math.abs(dy) * AXIS_SHARE) held.push(dx < 0 ? ARMS.Left : ARMS.Right);
    return held;
  }

  // The standard buttons a touch at (x, y) holds.
  function ControlsAt(x, y) {
    if (Inside(dpad.getBoundingClientRect(), x, y, SLOP)) return DpadArms(x, y);
    var nearest = null;
    var nearestDistance = Infinity;
    CONTROLS.forEach(function (control) {
      if (ARMS[control[0]] !== undefined) return;
      var box = elements[control[1]].getBoundingClientRect();
      if (!Inside(box, x, y, SLOP)) return;
      var distance = Math.hypot(x - (box.left + box.width / 2), y - (box.top + box.height / 2));
      if (distance < nearestDistance) {
        nearest = control[1];
        nearestDistance = distance;
      }
    });
    return nearest === null ? [] : [nearest];
  }

  var sent = {};  // standard button -> true while the game has been told it is held

  // Tells the game what changed since the last touch event: releases first,
  // so that a finger sliding from one arrow to the next never holds both.
  function Update(touches) {
    var held = {};
    if (root.classList.contains('touch')) {
      for (var i = 0; i < touches.length; i++) {
        ControlsAt(touches[i].clientX, touches[i].clientY).forEach(function (button) { held[button] = true; });
      }
    }
    Object.keys(sent).forEach(function (button) {
      if (held[button]) return;
      delete sent[button];
      queue.push(Number(button) * 2);
    });
    Object.keys(held).forEach(function (button) {
      if (sent[button] || queue.length >= MAX_WAITING) return;
      sent[button] = true;
      queue.push(Number(button) * 2 + 1);
    });
    CONTROLS.forEach(function (control) {
      elements[control[1]].classList.toggle('held', !!sent[control[1]]);
    });
  }

  function ShowControls() {
    if (root.classList.contains('touch')) return;
    root.classList.add('touch');
    document.dispatchEvent(new Event('quorvel-layout'));
  }

  // Touches on the page's own buttons (the closing screen's) keep their taps.
  function IsPageButton(target) {
    return target instanceof Element && !layer.contains(target) && target.closest('button, a, input') !== null;
  }

  function OnTouch(event) {
    if (event.type === 'touchstart') ShowControls();
    if (!IsPageButton(event.target)) event.preventDefault();
    Update(event.touches);
    if (event.type === 'touchend' && fullScreen) {
      // The tap's end is the gesture that lets a page go full screen.
      var box = fullScreen.getBoundingClientRect();
      for (var i = 0; i < event.changedTouches.length; i++) {
        if (Inside(box, event.changedTouches[i].clientX, event.changedTouches[i].clientY, 0)) {
          ToggleFullScreen();
          break;
        }
      }
    }
  }

  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
    document.addEventListener(type, OnTouch, { passive: false });
  });
  // Safari's pinch, and a long press's menu.
  document.addEventListener('gesturestart', function (event) { event.preventDefault(); });
  document.addEventListener('contextmenu', function (event) {
    if (layer.contains(event.target)) event.preventDefault();
  });

  // A touch screen as the main pointer, now or later (a tablet taken off its
  // keyboard).
  if (window.matchMedia) {
    var coarse = matchMedia('(pointer: coarse)');
    if (coarse.matches) root.classList.add('touch');
    if (coarse.addEventListener) coarse.addEventListener('change', function () { if (coarse.matches) ShowControls(); });
  }
})();
