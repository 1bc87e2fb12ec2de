// The page around the presentation: the start screen, the canvas, full screen, the viewer's
// keys, the sound output's start, a dropped or linked song, and the policy for a hidden tab.
// The presentation itself runs in a worker (program-worker.js), which draws on the canvas and
// feeds the sound, so that this thread stays free.
//
// Query options: ?song=URL plays that MOD file instead of the presentation's own;
// ?sound=off plays silent; ?virtual&refresh=N runs in virtual time (as a recording does, as
// fast as it goes) and shows refresh N alone, exactly as the native recording has it;
// ?virtual&seek=P shows the first refresh after a seek to song position P from the start, and
// ?virtual&refresh=N&seek=P the one after a seek there at refresh N. ?gentle keeps flashes
// within the flash rules, as --gentle does, also in virtual time; without it, gentle is on when
// the browser asks for reduced motion; ?gentle=off turns it off. ?start=P begins at song
// position P, as --start does.
//
// Keys: Space pauses and resumes, Left and Right go to the start of the previous and next song
// position, Home starts over, F toggles full screen. Esc is the browser's (it leaves full screen).
'use strict';

const kRate = 44100;            // the kit mixes at this rate
const kDefaultSong = '';        // the presentation's own, preloaded beside the program
const kDroppedSong = '/dropped.mod';
const kSilent = 2, kWithSound = 0;
const kFadeMs = 20;             // the sound's fade-out when paused, with room to spare

const query = new URLSearchParams(location.search);
const exact = query.has('virtual');
const exactSeek = exact && query.has('seek') ? Number(query.get('seek')) : -1;
// Gentle unless the address says otherwise, when the browser asks for reduced motion.
const gentleAsked = query.has('gentle') ? query.get('gentle') !== 'off' :
                    matchMedia('(prefers-reduced-motion: reduce)').matches;
const startAt = query.has('start') ? Number(query.get('start')) : -1;
const exactRefresh = !exact ? -1 : query.has('refresh') ? Number(query.get('refresh')) :
                                   exactSeek >= 0 ? -1 : 0;

const $ = (id) => document.getElementById(id);
const startScreen = $('start');
const stage = $('stage');
const playButton = $('play');
const message = $('message');
const statusLine = $('status');
const screen = $('screen');
// The gentle switch, on the start screen and beside the picture: one setting.
const gentleSwitches = [$('gentle'), $('gentle-now')];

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
  peakNow: 0,                // the loudest sample heard lately (a few ms), 0..1
  seekAskedAt: 0,            // when the latest seek was asked for
  landedAt: 0,               // when the first refresh at its target was drawn
  position: 0, row: 0,       // the song at the newest refresh drawn
  skipped: 0,                // refreshes the machine skipped because it was held up
  gentle: gentleAsked,        // the flashes kept within the rules (switched by the viewer)
  song: () => ({position: vilkuset.position, row: vilkuset.row}),
  // The 320 x 200 RGBA pixels on the canvas now, and the sight-to-sound offsets measured.
  pixels: async () => { worker.postMessage({type: 'pixels'}); return (await answer('pixels')).pixels; },
  offsets: async () => { worker.postMessage({type: 'offsets'}); return (await answer('offsets')).offsets; },
  status: '',                // the line under the picture about where the viewer stands
  // What the viewer's keys do: pause or resume, seek to a song position or by positions, stop.
  paused: () => pauseReasons.has('viewer'),
  pause: (on) => setPaused('viewer', on),
  togglePause: () => setPaused('viewer', !pauseReasons.has('viewer')),
  seek: (position) => askSeek({to: position}),
  seekBy: (delta) => askSeek({by: delta}),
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
// The line under the picture: where the viewer stands while paused or just after a seek, else
// what became of the sound, if anything.
let soundNote = '';
function showStatus() {
  statusLine.textContent = vilkuset.status || soundNote;
}
function showSoundNote(text) {
  soundNote = text;
  showStatus();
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
      showSoundNote('Sound was lost: the presentation plays on silent, with the same timing.');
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

// The viewer's pause holds the machine's clock, and the worklet fades the sound out and holds
// it, so both go on in sync from where they stopped. A hidden tab pauses the whole presentation
// the same way (browsers slow a hidden page's timers, and its sound would run dry), and the
// sound's context is suspended too; it goes on when the tab shows again, unless the viewer had
// paused it.
const pauseReasons = new Set();
let pauseChanges = Promise.resolve();  // one change at a time, in order
function setPaused(reason, on) {
  if (on) pauseReasons.add(reason); else pauseReasons.delete(reason);
  pauseChanges = pauseChanges.then(applyPause);
  return pauseChanges;
}
async function applyPause() {
  if (!running || exact) return;
  const context = sound.context && vilkuset.sound === 'on' ? sound.context : null;
  const hidden = pauseReasons.has('hidden');
  if (context && !hidden && context.state === 'suspended') await context.resume();
  worker.postMessage({type: 'pause', on: pauseReasons.size > 0});
  if (context && hidden && context.state === 'running') {
    await new Promise((done) => setTimeout(done, kFadeMs));
    if (pauseReasons.has('hidden')) await context.suspend();
  }
}
document.addEventListener('visibilitychange', () => setPaused('hidden', document.hidden));

function askSeek(where) {
  if (!running || exact) return;
  vilkuset.seekAskedAt = performance.timeOrigin + performance.now();
  worker.postMessage({type: 'seek', ...where});
}

// --- Gentle: one setting, switched on the start screen or beside the picture, at once ---

function setGentle(on) {
  vilkuset.gentle = on;
  for (const control of gentleSwitches) control.checked = on;
  if (running) worker.postMessage({type: 'gentle', on});
}
for (const control of gentleSwitches) {
  control.addEventListener('change', (event) => {
    setGentle(event.currentTarget.checked);
    event.currentTarget.blur();  // Space is the viewer's, not a second switch
  });
}
setGentle(gentleAsked);

// --- Full screen: the button, a double click or F ---

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (stage.requestFullscreen) {
    stage.requestFullscreen().catch(() => {});
  }
}
$('fullscreen').addEventListener('click', (event) => {
  toggleFullScreen();
  event.currentTarget.blur();  // Space is the viewer's, not a second click on the button
});
stage.addEventListener('dblclick', toggleFullScreen);

// --- The viewer's keys, from the program's table (the window's and the terminal's too); a held
// arrow seeks on ---

// What each of the program's commands (its ViewerCommand, by number) does on the page.
const command = (number) => () => worker.postMessage({type: 'command', command: number});
const kCommandActs = [
  () => vilkuset.togglePause(),
  () => askSeek({back: true}),  // to this position's start when well into it, else the previous
  () => vilkuset.seekBy(+1),
  () => vilkuset.seek(0),
  null,        // quit: the browser's own (Esc leaves full screen)
  command(5),  // one refresh on, while paused
  command(6),  // one refresh back
  command(7),  // mute
  command(8),  // volume down
  command(9),  // volume up
];
const viewerKeys = {};
function useKeys(keys) {
  for (const {key, command, repeats} of keys) {
    if (kCommandActs[command]) viewerKeys[key] = {repeats, act: kCommandActs[command]};
  }
}
addEventListener('keydown', (event) => {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  if ((event.key === 'f' || event.key === 'F') && !event.repeat) {
    toggleFullScreen();
    event.preventDefault();
    return;
  }
  const key = viewerKeys[event.key];
  // Space on a focused gentle switch switches it.
  if (!key || !running || exact || gentleSwitches.includes(event.target)) return;
  event.preventDefault();  // no scrolling, no button pressed
  if (key.repeats || !event.repeat) key.act();
});
addEventListener('keyup', (event) => {
  if (event.key === ' ' && running && !gentleSwitches.includes(event.target)) {
    event.preventDefault();
  }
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
    if (pauseReasons.has('hidden')) await sound.context.suspend();
  } else {
    vilkuset.sound = 'off: ' + (sound.problem || 'it was lost');
  }
  startScreen.hidden = true;
  stage.hidden = false;
  layout();
  vilkuset.status = '';
  showSoundNote(choice === kWithSound || exact ? '' :
      `Sound is off (${vilkuset.sound.slice(5)}): the presentation plays silent, with the same timing.`);
  vilkuset.state = 'running';
  worker.postMessage({type: 'run', virtualTime: exact, lastRefresh: exactRefresh,
                      seekTo: exactSeek, song, sound: choice, paused: pauseReasons.size > 0,
                      gentle: vilkuset.gentle, start: startAt});
}

function finish(code, console) {
  running = false;
  vilkuset.exitCode = code;
  // The next run starts playing, unless the tab is hidden.
  pauseReasons.delete('viewer');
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
      useKeys(m.keys);
      useSong(kDefaultSong, '');
      ready();
      break;
    case 'failed':
      showMessage(`vilkuset: the program did not load: ${m.error}`);
      break;
    case 'stats':
    case 'ended':
      for (const key of ['presented', 'displayFrames', 'lastRefresh', 'firstPictureAt', 'loudest',
                         'starved', 'peakNow', 'landedAt', 'position', 'row', 'skipped']) {
        if (key in m) vilkuset[key] = m[key];
      }
      if ('status' in m && m.status !== vilkuset.status) {
        vilkuset.status = m.status;
        showStatus();
      }
      if (m.type === 'ended') finish(m.code, m.console);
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
