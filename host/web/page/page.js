// The page around the presentation: the start screen, the viewer's keys and controls, the sound
// output's start, a dropped or linked song, a link to a moment, the policy for a hidden tab, and
// a message for every way it cannot go on. The presentation itself runs in a worker
// (program-worker.js), which draws on the canvas and feeds the sound, so that this thread stays
// free; the stage around the picture is stage.js's.
//
// Query options: ?start=P (or #P) begins at song position P, as the native --start does;
// ?song=URL plays that MOD file instead of the presentation's own; ?sound=off plays silent;
// ?virtual&refresh=N runs in virtual time (as a recording does, as fast as it goes) and shows
// refresh N alone, exactly as the native recording has it; ?virtual&seek=P shows the first
// refresh after a seek to song position P from the start, and ?virtual&refresh=N&seek=P the one
// after a seek there at refresh N. ?gentle keeps flashes within the flash rules, as --gentle
// does, also in virtual time; without it, gentle is on when the browser asks for reduced
// motion; ?gentle=off turns it off.
//
// Keys (the native viewer's, from its table): Space pauses and resumes, Left and Right go to the
// start of the previous (or this) and next song position, Home starts over, . and , step a
// refresh on or back while paused, S downloads the refresh shown as its PNG, M mutes, 9 and 0
// turn the volume down and up; F toggles full screen (on the stage). Esc is the browser's.
'use strict';

const kRate = 44100;            // the kit mixes at this rate
const kDefaultSong = '';        // the presentation's own, preloaded beside the program
const kDroppedSong = '/dropped.mod';
const kSilent = 2, kWithSound = 0;
const kFadeMs = 20;             // the sound's fade-out when paused, with room to spare
let lastPosition = null;        // the program's last song position, once it has loaded
const kSoundStartMs = 3000;     // how long the sound output may take to be heard at first
const kStampSteadyMs = 2;       // how far two of its timestamps may disagree once it plays
const kStatusMs = 1000;         // the status line changes at most this often
const kNoteMs = 5000;           // how long a note (a copied link) stays

const query = new URLSearchParams(location.search);
const exact = query.has('virtual');
// Gentle unless the address says otherwise, when the browser asks for reduced motion.
const gentleAsked = query.has('gentle') ? query.get('gentle') !== 'off' :
                    matchMedia('(prefers-reduced-motion: reduce)').matches;

const $ = (id) => document.getElementById(id);
const startScreen = $('start');
const stage = $('stage');
const playButton = $('play');
const message = $('message');
const statusLine = $('status');
const copiedNote = $('copied');
const soundNoteLine = $('sound-note');
const retryButton = $('retry');
const screen = $('screen');
// The gentle switch, on the start screen and beside the picture: one setting.
const gentleSwitches = [$('gentle'), $('gentle-now')];

function showMessage(text) {
  vilkuset.message = text;
  message.textContent = text;
}

// Where to begin: ?start=P or #P, a song position; none is the beginning.
function askedStart() {
  const text = query.get('start') ?? location.hash.replace(/^#(start=)?/, '');
  if (text === '') return {position: -1};
  const beyond = lastPosition !== null && Number(text) > lastPosition;
  if (!/^\d+$/.test(text) || beyond) {
    const positions = lastPosition !== null ? ` (0 to ${lastPosition})` : '';
    return {position: -1, problem: `vilkuset: the start "${text}" is not a song position` +
                                   `${positions}; it plays from the beginning.`};
  }
  return {position: Number(text)};
}
let startAt = askedStart();
const exactSeek = !exact ? -1 : query.has('seek') ? Number(query.get('seek')) : startAt.position;
const exactRefresh = !exact ? -1 : query.has('refresh') ? Number(query.get('refresh')) :
                                   exactSeek >= 0 ? -1 : 0;

// The program's worker, unless the page came from the disk, where browsers run none.
function openWorker() {
  if (location.protocol === 'file:') {
    showMessage('vilkuset: opened from the disk (file://), the page cannot run: browsers load ' +
                'its program, worker and song only over http(s). Serve this folder and open ' +
                'its address: scripts/web in the source tree, or any static web server.');
    playButton.textContent = 'Cannot play from the disk';
    vilkuset.state = 'unavailable';
    return null;
  }
  // It starts from the few lines of kStarter and runs program-worker.js once the page has it,
  // fetched with the page's other files (a request that the page can take back, when it tries
  // again, as it cannot take back a worker's own).
  const starter = URL.createObjectURL(new Blob([kStarter], {type: 'text/javascript'}));
  const opened = new Worker(starter);
  URL.revokeObjectURL(starter);
  opened.onerror = (event) => {
    event.preventDefault();
    cannotLoad(`cannot run ${new URL('program-worker.js', location.href)}: ` +
               (event.message || 'the browser would not run it'));
  };
  loading.take('program-worker.js', {script: true}).then((script) => {
    const address = URL.createObjectURL(new Blob([script], {type: 'text/javascript'}));
    opened.postMessage({type: 'script', address});
  }, (error) => cannotLoad(error.message));
  return opened;
}
// What the worker runs first: what the page says before program-worker.js runs waits for it.
const kStarter = `'use strict';
let early = [];
onmessage = (event) => {
  if (event.data.type !== 'script') {
    early.push(event);
    return;
  }
  onmessage = null;
  importScripts(event.data.address);
  URL.revokeObjectURL(event.data.address);
  for (const waited of early) onmessage(waited);
  early = null;
};`;

// Nothing came for a few seconds: the page says so, and offers to start again; it goes on if
// the bytes come after all.
let stallNote = '';
const loading = makeLoading((names) => {
  if (vilkuset.state !== 'loading') return;
  retryButton.hidden = !names;
  if (names) {
    stallNote = `vilkuset: no answer from the server for a few seconds (waiting for ` +
                `${names.join(', ')}): the network may be down or very slow. It goes on by ` +
                'itself if they come; or try again.';
    showMessage(stallNote);
  } else if (vilkuset.message === stallNote) {
    showMessage('');
  }
});
// A browser has few connections to a server, and one that does not answer holds them: the page
// lets go of all its requests first, else the new one would wait behind them.
retryButton.addEventListener('click', () => {
  window.stop();
  worker?.terminate();
  location.reload();
});

function cannotLoad(why) {
  showMessage(`vilkuset: the program did not load: ${why}`);
  playButton.textContent = 'Cannot play';
  retryButton.hidden = true;
  vilkuset.state = 'unavailable';
}

// What the page's tests and the viewer's controls reach.
const vilkuset = {
  state: 'loading',          // loading, ready, running, ended, shown, unavailable
  sound: 'not started',      // on, or why it is off
  exitCode: null,
  message: '',
  presented: 0,              // pictures drawn on the canvas
  displayFrames: 0,          // display frames while running
  lastRefresh: -1,           // the newest refresh drawn
  startedAt: 0,              // when the click came (performance.timeOrigin + now())
  firstPictureAt: 0,         // when the first refresh was drawn
  first: null,               // its refresh number and song position
  loudest: 0,                // the loudest sample heard, 0..1
  starved: 0,                // render quanta the sound output had to fill with silence
  queued: 0,                 // the frames the worker keeps queued ahead of the sound output
  stood: 0,                  // the longest the worker's event loop stood still this run, ms
  peakNow: 0,                // the loudest sample heard lately (a few ms), 0..1
  seekAskedAt: 0,            // when the latest seek was asked for
  landedAt: 0,               // when the first refresh at its target was drawn
  position: 0, row: 0,       // the song at the newest refresh drawn
  scene: '',                 // the step of the program the newest refresh shows
  skipped: 0,                // refreshes the machine skipped because it was held up
  gentle: gentleAsked,        // the flashes kept within the rules (switched by the viewer)
  calmed: 0,                 // refreshes the gentle stage has calmed so far
  firstCalmed: -1,           // the first of them drawn
  song: () => ({position: vilkuset.position, row: vilkuset.row}),
  // The 320 x 200 RGBA pixels on the canvas now, the sight-to-sound offsets measured, and
  // when each song row was first drawn.
  pixels: async () => { send({type: 'pixels'}); return (await answer('pixels')).pixels; },
  // The inside view's 320 x 360 RGBA pixels on its canvas now.
  insidePixels: async () => {
    send({type: 'inside-pixels'});
    return (await answer('inside-pixels')).pixels;
  },
  offsets: async () => { send({type: 'offsets'}); return (await answer('offsets')).offsets; },
  rows: async () => { send({type: 'offsets'}); return (await answer('offsets')).rows; },
  status: '',                // the line under the picture about where the viewer stands
  screenshots: [],           // the names of the screenshots downloaded
  // What the viewer's keys do: pause or resume, seek to a song position or by positions, stop.
  paused: () => pauseReasons.has('viewer'),
  pause: (on) => setPaused('viewer', on),
  togglePause: () => setPaused('viewer', !pauseReasons.has('viewer')),
  seek: (position) => askSeek({to: position}),
  seekBy: (delta) => askSeek({by: delta}),
  stop: () => send({type: 'stop'}),
  link: () => momentLink(),
};
window.vilkuset = vilkuset;

const worker = openWorker();
// The program's files, asked for at once (the page's head began them): the worker gets them.
const programFiles = worker ? Promise.all([
  loading.take('vilkuset.js', {script: true}), loading.take('vilkuset.wasm'),
  loading.take('vilkuset.data')]) : null;
const workletScript = worker ? loading.take('sound-worklet.js', {script: true}) : null;
workletScript?.catch(() => {});  // said when the sound starts
programFiles?.then(([loader, wasm, data]) => {
  send({type: 'program', loader, wasm, data}, [loader, wasm, data]);
}, (error) => cannotLoad(error.message));
const send = (m, transfer = []) => worker?.postMessage(m, transfer);
// Waiting for the worker's answer of a type.
const waiting = new Map();
const answer = (type) => new Promise((done) => waiting.set(type, done));

let song = kDefaultSong;
let running = false;
let pendingStart = false;

// The line under the picture: where the viewer stands while paused or just after a seek. A
// screen reader reads it out as it changes, so it changes at most once a second. Under it, each
// in a place of its own so that each is read once and seen whatever the line says: a note (a
// copied link) for a few seconds, and what became of the sound, if anything.
let noteTimer = 0;
let statusShownAt = -Infinity;
let statusTimer = 0;
function showStatus() {
  const wait = statusShownAt + kStatusMs - performance.now();
  if (wait > 0) {
    if (!statusTimer) statusTimer = setTimeout(() => { statusTimer = 0; showStatus(); }, wait);
    return;
  }
  const text = vilkuset.status;
  if (statusLine.textContent === text) return;
  statusLine.textContent = text;
  statusShownAt = performance.now();
}
function showSoundNote(text) {
  if (soundNoteLine.textContent !== text) soundNoteLine.textContent = text;
}
function showNote(text) {
  copiedNote.textContent = text;
  clearTimeout(noteTimer);
  noteTimer = setTimeout(() => { copiedNote.textContent = ''; }, kNoteMs);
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
      // The output's larger buffer: no gaps when every core is busy. What is heard is told by
      // the output's timestamps, so the picture keeps in step; a pause is heard a little later.
      this.context = new AudioContext({sampleRate: kRate, latencyHint: 'playback'});
      const context = this.context;
      context.onstatechange = () => this.watch();
      // Fetched with the page's first bytes: no round trip after the click.
      const script = new Blob([await workletScript], {type: 'text/javascript'});
      const address = URL.createObjectURL(script);
      await context.audioWorklet.addModule(address).finally(() => URL.revokeObjectURL(address));
      this.node = new AudioWorkletNode(context, 'vilkuset-output',
                                       {numberOfInputs: 0, outputChannelCount: [2]});
      this.node.onprocessorerror = () => { this.lost = true; this.watch(); };
      this.node.connect(context.destination);
      await Promise.race([context.resume(), new Promise((r) => setTimeout(r, 2000))]);
      if (context.state !== 'running') throw new Error('the browser did not start it');
      await this.heard();
      // The worker and the worklet get a port of their own.
      const channel = new MessageChannel();
      this.node.port.postMessage({port: channel.port1}, [channel.port1]);
      send({type: 'sound', port: channel.port2, rate: context.sampleRate}, [channel.port2]);
      this.sendStamp();
      setInterval(() => this.sendStamp(), 100);
      return true;
    } catch (error) {
      this.problem = String((error && error.message) || error);
      return false;
    }
  },

  // A sound server may take a second or more before its stream is heard: the presentation
  // starts once the output's clock is seen moving at the speakers, as the native program
  // waits for its song to be heard. The output's first timestamps are not yet its own (Chromium
  // into PulseAudio: a moment from before the context began, then its time going back): it has
  // settled once two timestamps apart move as far in the context's time as in the page's.
  async heard() {
    const context = this.context;
    const until = performance.now() + kSoundStartMs;
    let last = null;
    while (performance.now() < until) {
      const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
      if (!stamp) {
        if (context.currentTime > 0) return;
      } else if (stamp.contextTime > 0) {
        if (last && stamp.performanceTime > last.performanceTime &&
            Math.abs((stamp.contextTime - last.contextTime) * 1000 -
                     (stamp.performanceTime - last.performanceTime)) < kStampSteadyMs) {
          return;
        }
        last = {contextTime: stamp.contextTime, performanceTime: stamp.performanceTime};
      }
      await new Promise((r) => setTimeout(r, 10));
    }
  },

  // Which frame of the context is heard at which moment: the worker has no AudioContext. The
  // output timestamp tells it where the browser gives one; else the context's clock less the
  // latency it reports.
  sendStamp() {
    const context = this.context;
    if (!context || context.state !== 'running') return;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    const taken = performance.timeOrigin + performance.now();
    let contextTime, at;
    if (stamp && stamp.contextTime > 0) {
      contextTime = stamp.contextTime;
      at = performance.timeOrigin + stamp.performanceTime;
    } else {
      contextTime = context.currentTime - (context.outputLatency || 0) - (context.baseLatency || 0);
      at = taken;
    }
    // The least the context renders ahead of what is heard: what it renders next is heard no
    // sooner than that. Its clock moves a callback's frames at a time (its base latency), so
    // it reads up to that much more.
    const ahead = Math.max(0, context.currentTime - contextTime - (taken - at) / 1000 -
                                  (context.baseLatency || 0));
    send({type: 'stamp', stamp: {contextTime, at, ahead}});
  },

  watch() {
    const state = this.context && this.context.state;
    if (state === 'closed' || state === 'interrupted') this.lost = true;
    if (this.lost && running && vilkuset.sound === 'on') {
      send({type: 'sound-lost'});
      vilkuset.sound = 'lost';
      showSoundNote('Sound was lost: the presentation plays on silent, with the same timing.');
    }
  },
};

// --- The stage: the picture, its controls, full screen ---

const view = makeStage({
  prescale: (width, height) => send({type: 'size', width, height}),
  paused: () => vilkuset.paused(),
  togglePause: () => vilkuset.togglePause(),
  seekBy: (delta) => vilkuset.seekBy(delta),
  copyLink: () => copyLink(),
  toggleInside: () => toggleInside(),
});

// The inside view under the picture: the song as a tracker shows it, the palette, the scene.
let insideOn = false;
function toggleInside() {
  insideOn = !insideOn;
  view.insideChanged(insideOn);
  send({type: 'inside', on: insideOn});
}

if (worker) {
  const offscreen = screen.transferControlToOffscreen();
  const insideCanvas = document.getElementById('inside').transferControlToOffscreen();
  send({type: 'canvas', canvas: offscreen, inside: insideCanvas}, [offscreen, insideCanvas]);
}

// What the picture shows, for a screen reader: the step of the program and the song position.
const kSceneNames = {
  CreditsScene: 'the credits', PlasmaScene1: 'the first plasma', InterludeScene: 'the interlude',
  FlagScene: 'the flag', FadeToWhite: 'the fade to white', PlasmaScene2: 'the second plasma',
  PlasmaScene3: 'the third plasma', PatternScene: 'the pattern and the strobe',
};
setInterval(() => {
  if (!running || exact) return;
  const scene = kSceneNames[vilkuset.scene];
  view.describe(`vilkuset: ${scene ? scene + ', ' : ''}song position ${vilkuset.position}`);
}, kStatusMs);

// --- A link to the moment shown: the song position, as ?start=P ---

function momentLink() {
  const url = new URL(location.href);
  url.hash = '';
  for (const key of ['virtual', 'refresh', 'seek']) url.searchParams.delete(key);
  url.searchParams.set('start', String(vilkuset.position));
  return url.href;
}
async function copyLink() {
  const link = momentLink();
  try {
    await navigator.clipboard.writeText(link);
    showNote(`Link copied: ${link}`);
  } catch {
    showNote(`Link to this moment: ${link}`);
  }
}
// A new #P in the address bar goes there.
addEventListener('hashchange', () => {
  startAt = askedStart();
  if (startAt.problem) showMessage(startAt.problem);
  else if (running && startAt.position >= 0) vilkuset.seek(startAt.position);
  else showPlayLabel();
});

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
  if (reason === 'viewer') view.pausedChanged(on);
  pauseChanges = pauseChanges.then(() => applyPause(reason === 'viewer'));
  return pauseChanges;
}
// `key`: the viewer's pause key (or control), which the status line tells of for a moment.
async function applyPause(key) {
  if (!running || exact) return;
  const context = sound.context && vilkuset.sound === 'on' ? sound.context : null;
  const hidden = pauseReasons.has('hidden');
  if (context && !hidden && context.state === 'suspended') await context.resume();
  send({type: 'pause', on: pauseReasons.size > 0, key});
  if (context && hidden && context.state === 'running') {
    await new Promise((done) => setTimeout(done, kFadeMs));
    if (pauseReasons.has('hidden')) await context.suspend();
  }
}
document.addEventListener('visibilitychange', () => setPaused('hidden', document.hidden));

function askSeek(where) {
  if (!running || exact) return;
  vilkuset.seekAskedAt = performance.timeOrigin + performance.now();
  send({type: 'seek', ...where});
}

// --- Gentle: one setting, switched on the start screen or beside the picture, at once ---

function setGentle(on) {
  vilkuset.gentle = on;
  for (const control of gentleSwitches) control.checked = on;
  if (running) send({type: 'gentle', on});
}
for (const control of gentleSwitches) {
  control.addEventListener('change', (event) => {
    setGentle(event.currentTarget.checked);
    event.currentTarget.blur();  // Space is the viewer's, not a second switch
  });
}
setGentle(gentleAsked);

// --- The viewer's keys, from the program's table (the window's and the terminal's too); a held
// arrow seeks on ---

// What each of the program's commands (by the names its key table gives) does on the page.
const command = (name) => () => worker.postMessage({type: 'command', command: name});
const kCommandActs = {
  'pause': () => vilkuset.togglePause(),
  'previous': () => askSeek({back: true}),  // this position's start when well into it, else the previous
  'next': () => vilkuset.seekBy(+1),
  'from-start': () => vilkuset.seek(0),
  // quit: the browser's own (Esc leaves full screen)
  'step-forward': command('step-forward'),  // one refresh on, while paused
  'step-back': command('step-back'),        // one refresh back
  'mute': command('mute'),
  'volume-down': command('volume-down'),
  'volume-up': command('volume-up'),
  'screenshot': () => send({type: 'screenshot'}),  // the refresh shown, downloaded as its PNG
  'inside': () => toggleInside(),
};
const viewerKeys = {};
function useKeys(keys) {
  for (const {key, command, repeats} of keys) {
    if (kCommandActs[command]) viewerKeys[key] = {repeats, act: kCommandActs[command]};
  }
}
addEventListener('keydown', (event) => {
  if (event.ctrlKey || event.altKey || event.metaKey || !running || stage.hidden) return;
  if ((event.key === 'f' || event.key === 'F') && !event.repeat) {
    view.toggleFullScreen();
    event.preventDefault();
    return;
  }
  const key = viewerKeys[event.key];
  // Space on a focused gentle switch switches it.
  if (!key || exact || gentleSwitches.includes(event.target)) return;
  event.preventDefault();  // no scrolling, no button pressed
  if (key.repeats || !event.repeat) key.act();
});
addEventListener('keyup', (event) => {
  if (event.key === ' ' && running && !gentleSwitches.includes(event.target)) {
    event.preventDefault();
  }
});

// A file the page made, saved as the browser saves a download.
function download(name, blob) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// --- Running the presentation ---

async function start() {
  if (running || vilkuset.state === 'loading' || !worker) return;
  running = true;
  showMessage('');
  vilkuset.startedAt = performance.timeOrigin + performance.now();
  Object.assign(vilkuset, {presented: 0, displayFrames: 0, lastRefresh: -1, firstPictureAt: 0,
                           first: null, loudest: 0, starved: 0, stood: 0, calmed: 0,
                           firstCalmed: -1, exitCode: null});
  let choice = kSilent;
  if (exact) {
    vilkuset.sound = 'off: virtual time';
  } else if (query.get('sound') === 'off') {
    vilkuset.sound = 'off: asked for';
  } else {
    playButton.textContent = 'Starting the sound…';
    if (await sound.unlock()) {
      choice = kWithSound;
      vilkuset.sound = 'on';
      // Hidden while the sound started: it waits with the rest.
      if (pauseReasons.has('hidden')) await sound.context.suspend();
    } else {
      vilkuset.sound = 'off: ' + (sound.problem || 'it was lost');
    }
  }
  startScreen.hidden = true;
  stage.hidden = false;
  view.layout();
  view.pausedChanged(vilkuset.paused());
  vilkuset.status = '';
  showSoundNote(choice === kWithSound || exact ? '' :
      `Sound is off (${vilkuset.sound.slice(5)}): the presentation plays silent, with the same timing.`);
  vilkuset.state = 'running';
  send({type: 'run', virtualTime: exact, lastRefresh: exactRefresh, seekTo: exactSeek,
        start: exact ? -1 : startAt.position, song, sound: choice,
        paused: pauseReasons.size > 0, gentle: vilkuset.gentle});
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
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  stage.hidden = true;
  startScreen.hidden = false;
  if (code !== 0) {
    // The same line the native program prints, e.g. "MIDAS Error: Invalid module file", after
    // the name of the song it refused.
    const line = console || `The presentation ended with exit code ${code}.`;
    showMessage(song === kDefaultSong ? line : `${songName}: ${line}`);
    if (song === kDroppedSong) useSong(kDefaultSong, '');
  }
  vilkuset.state = 'ended';
  showPlayLabel();
  if (pendingStart) {
    pendingStart = false;
    start();
  } else {
    playButton.focus();
  }
}

let songName = '';
function useSong(path, name) {
  song = path;
  songName = name;
  showPlayLabel();
}
function showPlayLabel() {
  if (!worker || running) return;
  const again = vilkuset.state === 'ended' && song === kDefaultSong;
  const from = startAt.position > 0 ? ` from position ${startAt.position}` : '';
  playButton.textContent = songName ? `Play with ${songName}${from}` :
                           again ? `Play again${from}` : `Play${from}`;
}

playButton.addEventListener('click', start);

if (worker) worker.onmessage = (event) => {
  const m = event.data;
  const done = waiting.get(m.type);
  if (done) {
    waiting.delete(m.type);
    done(m);
  }
  switch (m.type) {
    case 'ready':
      useKeys(m.keys);
      lastPosition = m.lastPosition;
      startAt = askedStart();  // now held to the program's positions
      ready();
      break;
    case 'screenshot':
      download(m.name, new Blob([m.bytes], {type: 'image/png'}));
      vilkuset.screenshots.push(m.name);
      break;
    case 'failed':
      cannotLoad(m.error);
      break;
    case 'stats':
    case 'ended':
      for (const key of ['presented', 'displayFrames', 'lastRefresh', 'firstPictureAt', 'first',
                         'loudest',
                         'starved', 'queued', 'peakNow', 'landedAt', 'position', 'row', 'scene',
                         'skipped', 'calmed', 'firstCalmed', 'stood']) {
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
  send({type: 'song', path: kDroppedSong, bytes}, [bytes]);
  useSong(kDroppedSong, name);
  showMessage('');
  if (running) {
    // Stops the one playing; the click that began it allowed sound already.
    pendingStart = true;
    send({type: 'stop'});
  } else if (vilkuset.state === 'ended' && sound.context) {
    start();
  }
}
addEventListener('dragover', (event) => event.preventDefault());
addEventListener('drop', async (event) => {
  event.preventDefault();
  if (!worker || vilkuset.state === 'loading' || vilkuset.state === 'unavailable') return;
  const file = event.dataTransfer && event.dataTransfer.files[0];
  if (!file) {
    showMessage('vilkuset: only a file can be dropped here: a MOD song from the disk.');
    return;
  }
  try {
    takeSong(await file.arrayBuffer(), file.name);
  } catch (error) {
    showMessage(`vilkuset: cannot read ${file.name}: ${(error && error.message) || error}`);
  }
});

// Why a fetch failed, in words: the server's answer, or what a browser hides behind
// "Failed to fetch" (no server there, or one elsewhere that does not let this page read it).
function fetchProblem(error, address) {
  if (error.status) return `the server answered ${error.status} ${error.statusText}`.trim();
  const cross = new URL(address).origin !== location.origin;
  return `${(error && error.message) || error}: ` + (cross ?
      'no server answered, or it does not let other sites read the file ' +
      '(it must send Access-Control-Allow-Origin)' : 'no server answered');
}

async function fetchSong(url) {
  let address = url;
  try {
    address = new URL(url, location.href).href;
    const response = await fetch(address);
    if (!response.ok) throw response;
    const name = decodeURIComponent(new URL(address).pathname.split('/').pop());
    takeSong(await response.arrayBuffer(), name || 'the song');
  } catch (error) {
    showMessage(`vilkuset: cannot fetch the song ${address}: ${fetchProblem(error, address)}`);
  }
}

async function ready() {
  useSong(kDefaultSong, '');
  if (query.has('song')) await fetchSong(query.get('song'));
  if (startAt.problem) showMessage(startAt.problem);
  if (vilkuset.message === stallNote) showMessage('');
  retryButton.hidden = true;
  playButton.disabled = false;
  vilkuset.state = 'ready';
  keepForNextVisit();
}

// Installed and offline: a second visit starts from the files kept, with no network. Asked for
// once the page is ready, so that a first visit's download comes first; the service worker is
// asked of the server each visit (not of the browser's own cache), and a new release it finds is
// kept for the next visit.
function keepForNextVisit() {
  if (exact || !('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service-worker.js', {updateViaCache: 'none'})
      .then((registration) => registration.update()).catch(() => {});
}
