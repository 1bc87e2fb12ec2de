// The page around the program: the start screen, the canvas, full screen, the sound output, a
// dropped or linked song, and the policy for a hidden tab.
//
// Query options: ?song=URL plays that MOD file instead of the presentation's own;
// ?sound=off plays silent; ?virtual&refresh=N runs in virtual time (as a recording does, as
// fast as it goes) and shows refresh N alone, exactly as the native recording has it.
'use strict';

const kRate = 44100;            // the kit mixes at this rate
const kChunkFrames = 1024;      // frames per block handed to the worklet
const kLeadFrames = 6144;       // frames kept queued ahead of the worklet (about 0.14 s)
const kBytesPerFrame = 320 * 200 * 4;
const kDefaultSong = '';        // the presentation's own, preloaded beside the program
const kDroppedSong = '/dropped.mod';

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
const screenContext = screen.getContext('2d', {alpha: false});
const screenImage = screenContext.createImageData(320, 200);

// What the page's tests and the viewer's controls reach.
const vilkuset = {
  state: 'loading',          // loading, ready, running, ended, shown
  sound: 'not started',      // on, or why it is off
  exitCode: null,
  message: '',
  presented: 0,              // pictures drawn on the canvas
  lastRefresh: -1,           // the newest refresh drawn
  startedAt: 0,              // performance.now() of the click
  firstPictureAt: 0,         // performance.now() of the first refresh drawn
  displayFrames: 0,          // display frames while running
  loudest: 0,                // the loudest sample heard, 0..1
  starved: 0,                // times the sound output ran dry
  offsets: [],               // ms by which the sound heard leads each refresh drawn
  // The song's position and row at the newest refresh drawn.
  song: () => program ? {position: program._vilkuset_frame_info(1),
                         row: program._vilkuset_frame_info(2)} : null,
  // Refreshes the machine skipped because it was held up.
  skipped: () => program ? program._vilkuset_frame_info(3) : 0,
  // The hook for the viewer's keys: pause or resume, and stop.
  pause: (on) => setPaused('viewer', on),
  stop: () => program && program._vilkuset_stop(),
};
window.vilkuset = vilkuset;

let program = null;          // the loaded WebAssembly program
let song = kDefaultSong;
let songName = '';
let running = false;

function showMessage(text) {
  vilkuset.message = text;
  message.textContent = text;
}

// --- Sound: Web Audio through an AudioWorklet, fed with the kit's frames as it mixes ---

const sound = {
  context: null,
  node: null,
  problem: '',       // why there is no sound, once known
  generation: 0,
  started: false,
  posted: 0,         // stream frames queued on the worklet
  report: null,      // the worklet's latest word on what it plays
  heard: 0,          // the last frame told as heard, so that it never goes back
  errored: false,

  // Called on the click: browsers start sound only after a gesture on the page.
  async unlock() {
    if (this.context) return this.context.state === 'running';
    try {
      this.context = new AudioContext({sampleRate: kRate, latencyHint: 'interactive'});
      const context = this.context;
      context.onstatechange = () => this.watchState();
      await context.audioWorklet.addModule('sound-worklet.js');
      this.node = new AudioWorkletNode(context, 'vilkuset-output',
                                       {numberOfInputs: 0, outputChannelCount: [2]});
      this.node.onprocessorerror = () => { this.errored = true; this.watchState(); };
      this.node.port.onmessage = (event) => this.onReport(event.data);
      this.node.connect(context.destination);
      await Promise.race([context.resume(), new Promise((r) => setTimeout(r, 2000))]);
      if (context.state !== 'running') throw new Error('the browser did not start it');
      return true;
    } catch (error) {
      this.problem = String((error && error.message) || error);
      return false;
    }
  },

  // The kit asks whether the output can be opened (from the program's thread, which is ours).
  ready(rate) {
    return this.context !== null && this.context.state === 'running' && !this.problem &&
        rate === this.context.sampleRate;
  },
  start() {
    this.generation += 1;
    this.started = true;
    this.posted = 0;
    this.report = null;
    this.heard = -Infinity;
    this.node.port.postMessage({generation: this.generation});
    // Not now: the program is in the middle of a call.
    setTimeout(() => this.pump(), 0);
  },
  close() {
    this.started = false;
    this.generation += 1;
    if (this.node) this.node.port.postMessage({generation: this.generation});
  },
  lost() {
    return this.errored || !this.context || this.context.state === 'closed' ||
        this.context.state === 'interrupted';
  },

  // The frame of the stream heard now: the worklet's report moved on to the moment the
  // context's output timestamp says is being heard.
  playingFrame() {
    const r = this.report;
    if (!r) return -this.posted;
    const context = this.context;
    let heardTime;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (stamp && stamp.contextTime > 0) {
      const since = Math.min(Math.max(performance.now() - stamp.performanceTime, 0), 50);
      heardTime = stamp.contextTime + since / 1000;
    } else {
      heardTime = context.currentTime - (context.outputLatency || 0) - (context.baseLatency || 0);
    }
    let frame = r.streamFrame + (heardTime * context.sampleRate - r.contextFrame);
    frame = Math.min(frame, this.posted);
    this.heard = Math.max(this.heard, Math.floor(frame));
    return this.heard;
  },

  onReport(report) {
    if (report.generation !== this.generation) return;
    this.report = report;
    vilkuset.loudest = Math.max(vilkuset.loudest, report.peak);
    if (report.starved) vilkuset.starved += 1;
    this.pump();
  },

  // Keeps the worklet's queue filled; runs from the event loop while the program sleeps.
  pump() {
    if (!this.started || !program) return;
    const consumed = this.report ? this.report.consumed : 0;
    while (this.posted - consumed < kLeadFrames) {
      const pointer = program._vilkuset_sound_frames(kChunkFrames);
      if (!pointer) return;
      const samples = new Int16Array(program.HEAPU8.buffer, pointer, 2 * kChunkFrames).slice();
      this.node.port.postMessage({generation: this.generation, samples}, [samples.buffer]);
      this.posted += kChunkFrames;
    }
  },

  watchState() {
    if (running && this.started && this.lost()) {
      vilkuset.sound = 'lost';
      showStatus('Sound was lost: the presentation plays on silent, with the same timing.');
    }
  },
};
setInterval(() => sound.pump(), 50);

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

// Takes the newest refresh, if there is a new one, onto the canvas.
function present() {
  if (!program) return false;
  const pointer = program._vilkuset_take_frame();
  if (!pointer) return false;
  screenImage.data.set(program.HEAPU8.subarray(pointer, pointer + kBytesPerFrame));
  screenContext.putImageData(screenImage, 0, 0);
  vilkuset.presented += 1;
  vilkuset.lastRefresh = program._vilkuset_frame_info(0);
  // Sight against sound: how far the sound heard now is ahead of the one this refresh shows.
  const heardThen = program._vilkuset_frame_info(4);
  if (heardThen >= 0 && sound.started && vilkuset.offsets.length < 100000) {
    vilkuset.offsets.push((sound.playingFrame() - heardThen) * 1000 / kRate);
  }
  if (vilkuset.presented === 1) vilkuset.firstPictureAt = performance.now();
  return true;
}

// Once per display frame while the presentation runs: the newest refresh each time.
function onDisplayFrame() {
  if (!running) return;
  vilkuset.displayFrames += 1;
  present();
  requestAnimationFrame(onDisplayFrame);
}

// The 320 x 200 RGBA pixels on the canvas now, for the page's tests.
vilkuset.pixels = () => Array.from(screenContext.getImageData(0, 0, 320, 200).data);

function showStatus(text) {
  statusLine.textContent = text;
}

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
    program._vilkuset_pause(1);
    if (sound.context) await sound.context.suspend();
    const position = program._vilkuset_frame_info(1);
    const row = program._vilkuset_frame_info(2);
    showStatus(`Paused at position ${position}, row ${row}`);
  } else {
    if (sound.context && vilkuset.sound === 'on') await sound.context.resume();
    program._vilkuset_pause(0);
    showStatus(vilkuset.sound === 'on' ? '' : statusLine.textContent);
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
  if (running || !program) return;
  running = true;
  showMessage('');
  vilkuset.startedAt = performance.now();
  vilkuset.presented = 0;
  vilkuset.displayFrames = 0;
  vilkuset.loudest = 0;
  vilkuset.starved = 0;
  vilkuset.offsets = [];
  vilkuset.exitCode = null;
  let soundChoice = 2;  // silent
  if (exact) {
    vilkuset.sound = 'off: virtual time';
  } else if (query.get('sound') === 'off') {
    vilkuset.sound = 'off: asked for';
  } else if (await sound.unlock()) {
    soundChoice = 0;
    vilkuset.sound = 'on';
  } else {
    vilkuset.sound = 'off: ' + sound.problem;
  }
  startScreen.hidden = true;
  stage.hidden = false;
  layout();
  showStatus(soundChoice === 0 || exact ? '' :
      `Sound is off (${vilkuset.sound.slice(5)}): the presentation plays silent, with the same timing.`);
  vilkuset.state = 'running';
  requestAnimationFrame(onDisplayFrame);
  if (document.hidden) setPaused('hidden', true);

  const code = await program.ccall('vilkuset_run', 'number',
      ['number', 'number', 'string', 'number'],
      [exact ? 1 : 0, exactRefresh, song, soundChoice], {async: true});
  running = false;
  sound.close();
  vilkuset.exitCode = code;
  if (exact && code === 0) {
    present();
    vilkuset.state = 'shown';
    return;
  }
  finish(code);
}

function finish(code) {
  const console = program.UTF8ToString(program._vilkuset_console()).trim();
  if (document.fullscreenElement) document.exitFullscreen();
  stage.hidden = true;
  startScreen.hidden = false;
  if (code !== 0) {
    // The same line the native program prints, e.g. "MIDAS Error: Invalid module file".
    showMessage(console || `The presentation ended with exit code ${code}.`);
    if (song === kDroppedSong) useSong(kDefaultSong, '');
  }
  playButton.textContent = 'Play again';
  vilkuset.state = 'ended';
}

function useSong(path, name) {
  song = path;
  songName = name;
  playButton.textContent = name ? `Play with ${name}` : 'Play';
}

playButton.addEventListener('click', start);

// --- Another song: dropped on the page, or ?song=URL ---

async function takeSong(bytes, name) {
  program.FS.writeFile(kDroppedSong, new Uint8Array(bytes));
  useSong(kDroppedSong, name);
  showMessage('');
  if (running) {
    // Stops the one playing; the click that began it allowed sound already.
    pendingStart = true;
    program._vilkuset_stop();
  } else if (vilkuset.state === 'ended' && sound.context) {
    start();
  }
}
let pendingStart = false;
addEventListener('dragover', (event) => event.preventDefault());
addEventListener('drop', async (event) => {
  event.preventDefault();
  const file = event.dataTransfer && event.dataTransfer.files[0];
  if (!file || !program) return;
  await takeSong(await file.arrayBuffer(), file.name);
});

async function fetchSong(url) {
  try {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    const name = decodeURIComponent(new URL(url, location.href).pathname.split('/').pop());
    await takeSong(await response.arrayBuffer(), name || 'the song');
  } catch (error) {
    showMessage(`vilkuset: cannot fetch ${url}: ${(error && error.message) || error}`);
  }
}

// --- Loading the program ---

VilkusetProgram({
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  sound,
}).then(async (loaded) => {
  program = loaded;
  useSong(kDefaultSong, '');
  if (query.has('song')) await fetchSong(query.get('song'));
  playButton.disabled = false;
  vilkuset.state = 'ready';
  // A stopped run that a dropped song asked for starts the new one.
  setInterval(() => {
    if (pendingStart && !running) {
      pendingStart = false;
      start();
    }
  }, 50);
}, (error) => {
  showMessage(`vilkuset: the program did not load: ${error}`);
});
