// The page around the presentation: the start screen, the canvas, full screen, the sound
// output's start, a dropped or linked song, and the policy for a hidden tab. The presentation
// itself runs in a worker (program-worker.js), which draws on the canvas and feeds the sound, so
// that this thread stays free.
//
// Query options: ?song=URL plays that MOD file instead of the presentation's own;
// ?sound=off plays silent; ?virtual&refresh=N runs in virtual time (as a recording does, as
// fast as it goes) and shows refresh N alone, exactly as the native recording has it.
'use strict';

const kRate = 44100;            // the kit mixes at this rate
const kDefaultSong = '';        // the presentation's own, preloaded beside the program
const kDroppedSong = '/dropped.mod';
const kSilent = 2, kWithSound = 0;

const query = new URLSearchParams(location.search);
const exact = query.has('virtual');
const exactRefresh = exact ? Number(query.get('refresh') || 0) : -1;

const $ = (id) => document.getElementById(id);
const startScreen = $('start');
const stage = $('stage');
const playButton = $('play');
const message = $('message');
const statusLine = $('status');
const screen = $('screen');

const worker = new Worker('program-worker.js');
// Waiting for the worker's answer of a type.
const waiting = new Map();
const answer = (type) => new Promise((done) => waiting.set(type, done));

// What the page's tests and the viewer's controls reach.
const vilkuset = {
  state: 'loading',          // loading, ready, running, ended, shown
  sound: 'not started',      // on, or why it is off
  exitCode: null,
  message: '',
  presented: 0,              // pictures drawn on the canvas
  displayFrames: 0,          // display frames while running
  lastRefresh: -1,           // the newest refresh drawn
  startedAt: 0,              // when the click came (performance.timeOrigin + now())
  firstPictureAt: 0,         // when the first refresh was drawn
  loudest: 0,                // the loudest sample heard, 0..1
  starved: 0,                // times the sound output ran dry
  position: 0, row: 0,       // the song at the newest refresh drawn
  skipped: 0,                // refreshes the machine skipped because it was held up
  song: () => ({position: vilkuset.position, row: vilkuset.row}),
  // The 320 x 200 RGBA pixels on the canvas now, and the sight-to-sound offsets measured.
  pixels: async () => { worker.postMessage({type: 'pixels'}); return (await answer('pixels')).pixels; },
  offsets: async () => { worker.postMessage({type: 'offsets'}); return (await answer('offsets')).offsets; },
  // The hook for the viewer's keys: pause or resume, and stop.
  pause: (on) => setPaused('viewer', on),
  stop: () => worker.postMessage({type: 'stop'}),
};
window.vilkuset = vilkuset;

let song = kDefaultSong;
let running = false;
let pendingStart = false;

function showMessage(text) {
  vilkuset.message = text;
  message.textContent = text;
}
function showStatus(text) {
  statusLine.textContent = text;
}

// --- Sound: Web Audio through an AudioWorklet, which the worker feeds ---

const sound = {
  context: null,
  node: null,
  problem: '',       // why there is no sound, once known
  lost: false,

  // Called on the click: browsers start sound only after a gesture on the page.
  async unlock() {
    if (this.context) return this.context.state === 'running' && !this.lost;
    try {
      this.context = new AudioContext({sampleRate: kRate, latencyHint: 'interactive'});
      const context = this.context;
      context.onstatechange = () => this.watch();
      await context.audioWorklet.addModule('sound-worklet.js');
      this.node = new AudioWorkletNode(context, 'vilkuset-output',
                                       {numberOfInputs: 0, outputChannelCount: [2]});
      this.node.onprocessorerror = () => { this.lost = true; this.watch(); };
      this.node.connect(context.destination);
      await Promise.race([context.resume(), new Promise((r) => setTimeout(r, 2000))]);
      if (context.state !== 'running') throw new Error('the browser did not start it');
      // The worker and the worklet get a port of their own.
      const channel = new MessageChannel();
      this.node.port.postMessage({port: channel.port1}, [channel.port1]);
      worker.postMessage({type: 'sound', port: channel.port2, rate: context.sampleRate},
                         [channel.port2]);
      this.sendStamp();
      setInterval(() => this.sendStamp(), 100);
      return true;
    } catch (error) {
      this.problem = String((error && error.message) || error);
      this.context = this.context || null;
      return false;
    }
  },

  // Which frame of the context is heard at which moment: the worker has no AudioContext.
  sendStamp() {
    const context = this.context;
    if (!context || context.state !== 'running') return;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    let contextTime, at;
    if (stamp && stamp.contextTime > 0) {
      contextTime = stamp.contextTime;
      at = performance.timeOrigin + stamp.performanceTime;
    } else {
      contextTime = context.currentTime - (context.outputLatency || 0) - (context.baseLatency || 0);
      at = performance.timeOrigin + performance.now();
    }
    worker.postMessage({type: 'stamp', stamp: {contextTime, at}});
  },

  watch() {
    const state = this.context && this.context.state;
    if (state === 'closed' || state === 'interrupted') this.lost = true;
    if (this.lost && running && vilkuset.sound === 'on') {
      worker.postMessage({type: 'sound-lost'});
      vilkuset.sound = 'lost';
      showStatus('Sound was lost: the presentation plays on silent, with the same timing.');
    }
  },
};

// --- The picture ---

// The canvas is the machine's 320 x 200 pixels, shown at 4:3 (each pixel 1.2 times as tall as
// wide) with crisp edges: at the largest whole multiple of 320 x 240 that fits the window, or
// filling it when none does. The browser's compositor scales it, off the page's main thread.
function layout() {
  const bar = document.fullscreenElement ? 0 : $('bar').offsetHeight;
  const room = {width: innerWidth, height: innerHeight - bar};
  const whole = Math.floor(Math.min(room.width / 320, room.height / 240));
  const width = whole >= 1 ? 320 * whole :
      Math.max(1, Math.floor(Math.min(room.width, room.height * 4 / 3)));
  screen.style.width = width + 'px';
  screen.style.height = Math.round(width * 3 / 4) + 'px';
}
addEventListener('resize', layout);
document.addEventListener('fullscreenchange', layout);

const offscreen = screen.transferControlToOffscreen();
worker.postMessage({type: 'canvas', canvas: offscreen}, [offscreen]);

// --- Pausing: the viewer's, and while the tab is hidden ---

// A hidden tab pauses the whole presentation (browsers slow a hidden page's timers, and its
// sound would run dry), and it goes on in sync where it stopped when the tab shows again.
const pauseReasons = new Set();
async function setPaused(reason, on) {
  const before = pauseReasons.size > 0;
  if (on) pauseReasons.add(reason); else pauseReasons.delete(reason);
  const after = pauseReasons.size > 0;
  if (!running || exact || before === after) return;
  if (after) {
    worker.postMessage({type: 'pause', on: true});
    if (sound.context && vilkuset.sound === 'on') await sound.context.suspend();
  } else {
    if (sound.context && vilkuset.sound === 'on') await sound.context.resume();
    worker.postMessage({type: 'pause', on: false});
  }
}
document.addEventListener('visibilitychange', () => setPaused('hidden', document.hidden));

// --- Full screen: the button, a double click or F ---

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (stage.requestFullscreen) {
    stage.requestFullscreen().catch(() => {});
  }
}
$('fullscreen').addEventListener('click', toggleFullScreen);
stage.addEventListener('dblclick', toggleFullScreen);
addEventListener('keydown', (event) => {
  if (event.repeat || event.ctrlKey || event.altKey || event.metaKey) return;
  if (event.key === 'f' || event.key === 'F') {
    toggleFullScreen();
    event.preventDefault();
  }
  // The viewer's other keys (pause, seek, restart) are to come here, through vilkuset.pause
  // and vilkuset.stop.
});

// --- Running the presentation ---

async function start() {
  if (running || vilkuset.state === 'loading') return;
  running = true;
  showMessage('');
  vilkuset.startedAt = performance.timeOrigin + performance.now();
  Object.assign(vilkuset, {presented: 0, displayFrames: 0, lastRefresh: -1, firstPictureAt: 0,
                           loudest: 0, starved: 0, exitCode: null});
  let choice = kSilent;
  if (exact) {
    vilkuset.sound = 'off: virtual time';
  } else if (query.get('sound') === 'off') {
    vilkuset.sound = 'off: asked for';
  } else if (await sound.unlock()) {
    choice = kWithSound;
    vilkuset.sound = 'on';
    // Hidden while the sound started: it waits with the rest.
    if (pauseReasons.size > 0) await sound.context.suspend();
  } else {
    vilkuset.sound = 'off: ' + (sound.problem || 'it was lost');
  }
  startScreen.hidden = true;
  stage.hidden = false;
  layout();
  showStatus(choice === kWithSound || exact ? '' :
      `Sound is off (${vilkuset.sound.slice(5)}): the presentation plays silent, with the same timing.`);
  vilkuset.state = 'running';
  worker.postMessage({type: 'run', virtualTime: exact, lastRefresh: exactRefresh, song,
                      sound: choice, paused: pauseReasons.size > 0});
}

function finish(code, console) {
  running = false;
  vilkuset.exitCode = code;
  if (exact && code === 0) {
    vilkuset.state = 'shown';
    return;
  }
  if (document.fullscreenElement) document.exitFullscreen();
  stage.hidden = true;
  startScreen.hidden = false;
  if (code !== 0) {
    // The same line the native program prints, e.g. "MIDAS Error: Invalid module file".
    showMessage(console || `The presentation ended with exit code ${code}.`);
    if (song === kDroppedSong) useSong(kDefaultSong, '');
  }
  if (song === kDefaultSong) playButton.textContent = 'Play again';
  vilkuset.state = 'ended';
  if (pendingStart) {
    pendingStart = false;
    start();
  }
}

function useSong(path, name) {
  song = path;
  playButton.textContent = name ? `Play with ${name}` : 'Play';
}

playButton.addEventListener('click', start);

worker.onmessage = (event) => {
  const m = event.data;
  const done = waiting.get(m.type);
  if (done) {
    waiting.delete(m.type);
    done(m);
  }
  switch (m.type) {
    case 'ready':
      useSong(kDefaultSong, '');
      ready();
      break;
    case 'failed':
      showMessage(`vilkuset: the program did not load: ${m.error}`);
      break;
    case 'stats':
    case 'ended':
      for (const key of ['presented', 'displayFrames', 'lastRefresh', 'firstPictureAt', 'loudest',
                         'starved', 'position', 'row', 'skipped']) {
        if (key in m) vilkuset[key] = m[key];
      }
      if (m.type === 'ended') finish(m.code, m.console);
      break;
    case 'paused':
      showStatus(m.on ? `Paused at position ${m.position}, row ${m.row}` :
          vilkuset.sound === 'on' ? '' : statusLine.textContent);
      break;
  }
};

// --- Another song: dropped on the page, or ?song=URL ---

function takeSong(bytes, name) {
  worker.postMessage({type: 'song', path: kDroppedSong, bytes}, [bytes]);
  useSong(kDroppedSong, name);
  showMessage('');
  if (running) {
    // Stops the one playing; the click that began it allowed sound already.
    pendingStart = true;
    worker.postMessage({type: 'stop'});
  } else if (vilkuset.state === 'ended' && sound.context) {
    start();
  }
}
addEventListener('dragover', (event) => event.preventDefault());
addEventListener('drop', async (event) => {
  event.preventDefault();
  const file = event.dataTransfer && event.dataTransfer.files[0];
  if (!file || vilkuset.state === 'loading') return;
  takeSong(await file.arrayBuffer(), file.name);
});

async function fetchSong(url) {
  try {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    const name = decodeURIComponent(new URL(url, location.href).pathname.split('/').pop());
    takeSong(await response.arrayBuffer(), name || 'the song');
  } catch (error) {
    showMessage(`vilkuset: cannot fetch ${url}: ${(error && error.message) || error}`);
  }
}

async function ready() {
  if (query.has('song')) await fetchSong(query.get('song'));
  playButton.disabled = false;
  vilkuset.state = 'ready';
}
