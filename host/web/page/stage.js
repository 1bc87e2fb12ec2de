// The stage around the picture: its size, its controls, touch and pointer, and full screen.
// page.js makes it once with what the controls do (makeStage) and tells it when the presentation
// pauses, goes on, starts and ends.
//
// The picture is as large as the window allows at 4:3 (each VGA pixel 1.2 times as tall as
// wide), sharp as the native window shows it: the worker prescales the 320 x 200 pixels by whole
// numbers, nearest neighbour, to the largest multiple inside the size shown, and the browser
// blends the rest (at most one prescaled pixel's width of blend at each edge).
//
// A tap or a click on the picture shows the controls, and while they show, another one pauses or
// goes on. They show on pointer moves too and fade after a few seconds; they never cover the
// playing picture (in full screen without a margin under it they show only while paused). A
// sideways swipe goes a song position back (rightwards) or on (leftwards).
'use strict';

const kControlsMs = 2500;    // the controls fade after this long without a touch or a move
const kStillPointerMs = 2000;  // in full screen the pointer goes after this long still
const kSwipePx = 40;         // a sideways move at least this long, and mostly sideways
const kTapPx = 12;           // a touch that moves less than this is a tap

function makeStage(actions) {
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const bar = document.getElementById('bar');
  const controls = document.getElementById('controls');
  const toggle = document.getElementById('toggle');
  const fullScreenButton = document.getElementById('fullscreen');
  const inside = document.getElementById('inside');
  let marginBelow = Infinity;  // CSS pixels under the picture, in full screen
  let controlsTimer = 0;
  let stillTimer = 0;
  let lastSize = '';
  let touching = null;         // the pointer down on the picture: where and how
  let lastPointerType = 'mouse';

  const fullScreen = () => document.fullscreenElement === stage;

  function layout() {
    if (stage.hidden) return;
    const full = fullScreen();
    const ratio = devicePixelRatio || 1;
    const panel = insideRoom(ratio);
    const below = (full ? 0 : bar.offsetHeight) + panel.height;
    const roomWidth = stage.clientWidth;
    const roomHeight = stage.clientHeight - below;
    // In device pixels, a multiple of 4 wide so that 3/4 of it is whole.
    const width = Math.max(4, 4 * Math.floor(Math.min(roomWidth, roomHeight * 4 / 3) * ratio / 4));
    const height = width * 3 / 4;
    // On whole device pixels, the picture and the bar under it in the middle of the window.
    const left = Math.round((roomWidth * ratio - width) / 2);
    const top = Math.max(0, Math.round((stage.clientHeight * ratio - height - below * ratio) / 2));
    screen.style.width = `${width / ratio}px`;
    screen.style.height = `${height / ratio}px`;
    screen.style.left = `${left / ratio}px`;
    screen.style.top = `${top / ratio}px`;
    bar.style.top = full ? '' : `${(top + height) / ratio}px`;
    placeInside(panel, (top + height) / ratio + (full ? 0 : bar.offsetHeight));
    const across = Math.max(1, Math.floor(width / 320));
    const down = Math.max(1, Math.floor(height / 200));
    screen.classList.toggle('whole', width === 320 * across && height === 200 * down);
    const size = `${320 * across}x${200 * down}`;
    if (size !== lastSize) {
      lastSize = size;
      actions.prescale(320 * across, 200 * down);
    }
    marginBelow = full ? (stage.clientHeight - height / ratio) / 2 : Infinity;
    showControls(controlsShown());
  }

  // The inside view's panel under the picture and its bar, when it is on: whole blocks of its
  // 320 x 360 pixels, as large as the width allows and half the height at most, 1:1 at least.
  function insideRoom(ratio) {
    if (!stage.classList.contains('inside')) return {width: 0, height: 0, scale: 0};
    const scale = Math.max(1, Math.min(Math.floor(stage.clientWidth * ratio / 320),
                                       Math.floor(stage.clientHeight * ratio / 2 / 360)));
    return {width: 320 * scale / ratio, height: 360 * scale / ratio, scale};
  }
  function placeInside(panel, top) {
    inside.hidden = panel.scale === 0;
    if (inside.hidden) return;
    inside.style.width = `${panel.width}px`;
    inside.style.height = `${panel.height}px`;
    inside.style.left = `${Math.round((stage.clientWidth - panel.width) / 2)}px`;
    inside.style.top = `${top}px`;
  }
  function insideChanged(on) {
    stage.classList.toggle('inside', on);
    const button = document.getElementById('inside-button');
    button.setAttribute('aria-pressed', on ? 'true' : 'false');
    layout();
  }

  // Where the controls may show now: beside the picture, or over it while it stands paused.
  const controlsFit = () => marginBelow >= bar.offsetHeight || actions.paused();
  const controlsShown = () => stage.classList.contains('controls');

  function showControls(on) {
    clearTimeout(controlsTimer);
    const shown = on && controlsFit();
    stage.classList.toggle('controls', shown);
    // While paused they stay; the pointer over them or the focus in them keeps them too.
    if (shown && !actions.paused()) {
      controlsTimer = setTimeout(() => {
        if (controls.matches(':hover') || controls.contains(document.activeElement)) {
          showControls(true);
        } else {
          showControls(false);
        }
      }, kControlsMs);
    }
  }

  function tap() {
    if (controlsShown() || !controlsFit()) {
      actions.togglePause();
    } else {
      showControls(true);
    }
  }

  function pausedChanged(paused) {
    toggle.textContent = paused ? '\u25B6\uFE0E' : '\u23F8\uFE0E';
    toggle.setAttribute('aria-label', paused ? 'Play' : 'Pause');
    showControls(paused || controlsShown());
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (!stage.hidden && stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  // The pointer over the stage: it shows the controls, and in full screen goes when still.
  function pointerMoved() {
    stage.classList.remove('still');
    clearTimeout(stillTimer);
    if (fullScreen()) stillTimer = setTimeout(() => stage.classList.add('still'), kStillPointerMs);
  }

  stage.addEventListener('pointermove', (event) => {
    pointerMoved();
    // A finger moving is a swipe, not a wish for the controls.
    if (event.pointerType === 'mouse' && (event.movementX || event.movementY)) {
      showControls(true);
    }
  });
  stage.addEventListener('pointerdown', (event) => {
    lastPointerType = event.pointerType;
    pointerMoved();
    if (controls.contains(event.target) || !event.isPrimary) return;
    touching = {x: event.clientX, y: event.clientY, id: event.pointerId};
  });
  stage.addEventListener('pointercancel', () => { touching = null; });
  stage.addEventListener('pointerup', (event) => {
    const down = touching;
    touching = null;
    if (!down || down.id !== event.pointerId) return;
    const dx = event.clientX - down.x;
    const dy = event.clientY - down.y;
    if (Math.abs(dx) >= kSwipePx && Math.abs(dx) > 2 * Math.abs(dy)) {
      actions.seekBy(dx < 0 ? +1 : -1);
    } else if (Math.abs(dx) < kTapPx && Math.abs(dy) < kTapPx) {
      tap();
    }
  });
  // A double click is full screen; a double tap is two taps.
  stage.addEventListener('dblclick', () => {
    if (lastPointerType === 'mouse') toggleFullScreen();
  });
  // A touch held on the picture opens no menu.
  stage.addEventListener('contextmenu', (event) => {
    if (lastPointerType !== 'mouse') event.preventDefault();
  });
  controls.addEventListener('focusin', () => showControls(true));

  const press = (id, act) => document.getElementById(id).addEventListener('click', (event) => {
    act();
    showControls(true);
    // Space stays the viewer's pause, not a second press of the button.
    if (event.detail > 0) event.currentTarget.blur();
  });
  press('previous', () => actions.seekBy(-1));
  press('toggle', () => actions.togglePause());
  press('next', () => actions.seekBy(+1));
  press('link', () => actions.copyLink());
  press('fullscreen', toggleFullScreen);
  press('inside-button', () => actions.toggleInside());

  addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', () => {
    fullScreenButton.setAttribute('aria-label', fullScreen() ? 'Leave full screen' : 'Full screen');
    stage.classList.remove('still');
    pointerMoved();
    layout();
  });

  return {
    layout,
    pausedChanged,
    insideChanged,
    toggleFullScreen,
    showControls,
    // The picture's accessible name: what it shows now.
    describe: (text) => {
      if (screen.getAttribute('aria-label') !== text) screen.setAttribute('aria-label', text);
    },
  };
}
