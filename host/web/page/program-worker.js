// The presentation's own thread: a worker that runs the WebAssembly program, draws its refreshes
// on the page's canvas (handed over as an OffscreenCanvas) and feeds its sound to the audio
// worklet through a port of their own. The page's main thread only shows and asks; it is never
// busy with the presentation. No shared memory is needed, so a plain static host serves it.
'use strict';

const kChunkFrames = 1024;      // frames per block handed to the worklet
const kQuantumFrames = 128;     // frames the worklet plays at a time
// Frames kept queued ahead of the worklet: at first about 3 s, up to 6 s. It is deep from the
// start, as a machine with every core busy can leave this thread standing for a second before
// anything is seen to go wrong; and it grows: when this thread finds the queue under half its
// depth (it was held up that long), to twice what was drained, before a longer hold runs it
// dry; and after a quantum the worklet had to fill with silence. A deeper queue costs nothing
// in sync, as what is heard is told by the worklet's reports, nor in what the viewer does: the
// worklet holds it at a pause, drops it at a seek and plays it at the loudness asked for.
const kFirstLeadFrames = 131072;
const kLeadStepFrames = 16384;
const kMostLeadFrames = 262144;
const kBytesPerFrame = 320 * 200 * 4;
// A stream's first frame is heard this long before a display frame, at which the refresh that
// waited for it is drawn: the machine hands that refresh over in time, however the frames fall.
const kHeardBeforeDisplayMs = 4;
// How far past the earliest frame the context could render a stream begins: the first block's
// way to the worklet.
const kStartMarginSeconds = 0.01;

let program = null;
let canvas = null;      // the page's, at the size the page asks for: the prescaled picture
let context = null;
let source = null;      // the machine's 320 x 200 pixels
let sourceContext = null;
let image = null;
let insideContext = null;  // the inside view's panel, 320 x 360, shown in whole blocks
let insideImage = null;
let running = false;
let virtualTime = false;
let presentedLandings = 0;  // seeks landed, as of the newest refresh drawn

const stats = {
  presented: 0,        // pictures drawn
  displayFrames: 0,    // display frames while running
  lastRefresh: -1,     // the newest refresh drawn
  firstPictureAt: 0,   // performance.timeOrigin + performance.now() of the first picture
  first: null,         // the first picture's refresh and song position
  loudest: 0,          // the loudest sample heard, 0..1
  starved: 0,          // render quanta the worklet filled with silence, starved, this run
  queued: kFirstLeadFrames,  // frames kept queued ahead of the worklet now
  peakNow: 0,          // the loudest sample of the worklet's latest report, 0..1
  landedAt: 0,         // when the first refresh after the latest seek was drawn
  offsets: [],         // ms by which the sound heard leads each refresh drawn
  rows: [],            // when each new song row was first drawn: {at, refresh, position, row}
  stood: 0,            // the longest this thread's event loop stood still this run, ms
  calmed: 0,           // refreshes the gentle stage has calmed so far, as of the newest drawn
  firstCalmed: -1,     // the first of them drawn
};

const now = () => performance.timeOrigin + performance.now();

// The display's frames, from requestAnimationFrame's timestamps: the latest one and the period.
const display = {
  at: 0,
  period: 1000 / 60,
  note(timestamp) {
    const at = performance.timeOrigin + timestamp;
    if (this.at > 0 && at > this.at) {
      const gap = at - this.at;
      this.period += (gap / Math.max(1, Math.round(gap / this.period)) - this.period) / 4;
    }
    this.at = at;
  },
  // The first display frame at or after `t`, by the latest one and the period.
  next(t) {
    if (this.at === 0) return t;
    return this.at + Math.max(0, Math.ceil((t - this.at) / this.period)) * this.period;
  },
};

// --- Sound: the kit's frames to the worklet, and which frame is heard now ---

const sound = {
  port: null,          // to the worklet
  rate: 0,
  stamp: null,         // the context's latest output timestamp, from the page
  generation: 0,
  started: false,
  posted: 0,
  report: null,        // the worklet's latest report of this stream playing
  clock: null,         // the worklet's latest report of any stream
  heard: -Infinity,
  gone: false,         // the page found the output lost
  consumed: 0,         // frames the worklet has played, as it last said
  holding: false,      // the presentation is paused: the worklet fades out and holds the stream
  holdSerial: 0,       // which hold or release the worklet's reports are about
  lead: kFirstLeadFrames,
  underruns: 0,        // the worklet's count of starved render quanta, as it last said
  loudness: 100,       // what the worklet was last told to play at, 0..100
  spare: [],           // blocks the worklet has played and sent back, to be filled again
  startAt: 0,          // the context's frame this stream begins at

  ready(rate) {
    return this.port !== null && !this.gone && rate === this.rate;
  },
  start() {
    this.generation += 1;
    this.started = true;
    this.posted = 0;
    this.consumed = 0;
    this.report = null;
    this.heard = -Infinity;
    this.startAt = 0;
    this.port.postMessage({generation: this.generation});
    // Not now: the program is in the middle of a call.
    setTimeout(() => this.pump(), 0);
  },
  close() {
    this.started = false;
    this.generation += 1;
    if (this.port) this.port.postMessage({generation: this.generation});
  },
  lost() {
    return this.gone;
  },
  // Paused, the worklet fades the sound out and holds the stream where it is; it fades back in
  // from there when released, so that the song goes on in sync with the machine's clock.
  hold(on) {
    if (on === this.holding) return;
    this.holding = on;
    this.holdSerial += 1;
    // What is heard stands still until a report of the worklet's after this change.
    this.report = null;
    if (this.port) this.port.postMessage({hold: on, serial: this.holdSerial});
  },
  // The worklet's report moved on to the moment the context's output timestamp says is heard.
  playingFrame() {
    const r = this.report;
    const stamp = this.stamp;
    if (this.heard === -Infinity && !r) return this.notYetHeard();
    if (!r || !stamp) return this.heard;
    const heardTime = this.heardContextTime();
    let frame = r.streamFrame + (heardTime * this.rate - r.contextFrame);
    frame = Math.min(frame, this.posted);
    this.heard = Math.max(this.heard, Math.floor(frame));
    return this.heard;
  },
  // The context's time heard now, by its latest output timestamp.
  heardContextTime() {
    const since = Math.min(Math.max(now() - this.stamp.at, 0), 200);
    return this.stamp.contextTime + since / 1000;
  },
  // Before the worklet has played the stream's first frame: that frame is rendered no sooner
  // than now, nor than the quantum after the worklet's latest report, and heard no sooner than
  // the context's least lead over its output after that. Only a bound, so not kept as what was
  // heard; the machine waits about as long as the first frame takes, then asks again.
  notYetHeard() {
    if (!this.stamp) return -1 - this.posted;
    const heard = this.heardContextTime() * this.rate;
    let first = heard + this.stamp.ahead * this.rate;
    if (this.clock) first = Math.max(first, this.clock.contextFrame + kQuantumFrames);
    return Math.min(-1, Math.floor(heard - Math.max(first, this.startAt)));
  },
  // The context's frame to begin a stream at: the earliest the worklet can be sure to have its
  // first block by, put off until it is heard a little before a display frame.
  chooseStart() {
    if (!this.stamp) return 0;
    const earliest = (this.heardContextTime() + this.stamp.ahead + kStartMarginSeconds) * this.rate;
    const heardAt = (frame) => this.stamp.at + (frame / this.rate - this.stamp.contextTime) * 1000;
    let frame = Math.ceil(earliest);
    if (this.clock) frame = Math.max(frame, this.clock.contextFrame + 4 * kQuantumFrames);
    const shown = display.next(heardAt(frame) + kHeardBeforeDisplayMs);
    return frame + Math.round((shown - kHeardBeforeDisplayMs - heardAt(frame)) * this.rate / 1000);
  },
  onReport(report) {
    this.clock = report;  // of any stream: the context's clock
    if (this.spare.length < 2 * kMostLeadFrames / kChunkFrames) this.spare.push(...report.spent);
    if (report.generation !== this.generation) return;
    this.consumed = report.consumed;
    // A stream that plays on, since the latest hold or release: what is heard moves with it.
    // Before its first block the worklet's clock moves but the stream does not.
    if (report.consumed > 0 && !report.held && report.holdSerial === this.holdSerial &&
        !this.holding) {
      this.report = report;
    }
    stats.loudest = Math.max(stats.loudest, report.peak);
    stats.peakNow = report.peak;
    const starved = report.underruns > this.underruns;
    if (starved) stats.starved += report.underruns - this.underruns;
    // Frames still queued when the worklet reported, before this thread fills the queue again.
    const left = this.posted - report.consumed;
    if (starved || (report.consumed > 0 && !report.held && left < this.lead / 2)) {
      this.deepen(2 * (this.lead - left));
    }
    this.underruns = report.underruns;
    this.pump();
  },
  deepen(wanted) {
    const rounded = Math.ceil(wanted / kChunkFrames) * kChunkFrames;
    this.lead = Math.min(kMostLeadFrames, Math.max(this.lead + kLeadStepFrames, rounded));
    stats.queued = this.lead;
  },
  // The viewer's loudness to the worklet, which plays the blocks at it: heard at once.
  tellLoudness() {
    if (!this.port || !program) return;
    const loudness = program._vilkuset_sound_loudness();
    if (loudness < 0 || loudness === this.loudness) return;  // no output open: as it was
    this.loudness = loudness;
    this.port.postMessage({loudness: loudness / 100});
  },
  // Keeps the worklet's queue filled; runs from the event loop while the program sleeps. The
  // blocks go as the worklet plays them, one array of floats a channel, with their loudest
  // sample: the worklet only copies.
  pump() {
    this.tellLoudness();
    if (!this.started || !program) return;
    while (this.posted - this.consumed < this.lead) {
      const pointer = program._vilkuset_sound_frames(kChunkFrames);
      if (!pointer) return;
      const stereo = new Int16Array(program.HEAPU8.buffer, pointer, 2 * kChunkFrames);
      const {left, right} = this.spare.pop() ||
          {left: new Float32Array(kChunkFrames), right: new Float32Array(kChunkFrames)};
      let peak = 0;
      for (let i = 0; i < kChunkFrames; i++) {
        const l = stereo[2 * i], r = stereo[2 * i + 1];
        left[i] = l / 32768;
        right[i] = r / 32768;
        peak = Math.max(peak, l < 0 ? -l : l, r < 0 ? -r : r);
      }
      if (this.posted === 0) this.startAt = this.chooseStart();
      this.port.postMessage({generation: this.generation, left, right, peak: peak / 32768,
                             startAt: this.startAt}, [left.buffer, right.buffer]);
      this.posted += kChunkFrames;
    }
  },
};
let lastTick = now();
setInterval(() => {
  stats.stood = Math.max(stats.stood, now() - lastTick);
  lastTick = now();
  sound.pump();
}, 50);

// --- The picture ---

// The page's canvas at the prescaled size: the machine's pixels, each a whole block of them.
function resize(width, height) {
  if (!canvas || (canvas.width === width && canvas.height === height)) return;
  canvas.width = width;
  canvas.height = height;
  context.imageSmoothingEnabled = false;  // a new size resets it
  context.drawImage(source, 0, 0, width, height);
}

// The inside view's panel of the newest refresh onto its canvas, while the view is on.
function presentInside() {
  const pointer = insideContext ? program._vilkuset_inside_panel() : 0;
  if (!pointer) return;
  insideImage.data.set(program.HEAPU8.subarray(pointer, pointer + insideImage.data.length));
  insideContext.putImageData(insideImage, 0, 0);
}

// Takes the newest refresh, if there is a new one, onto the canvas.
function present() {
  const pointer = program._vilkuset_take_frame();
  if (!pointer) return false;
  image.data.set(program.HEAPU8.subarray(pointer, pointer + kBytesPerFrame));
  sourceContext.putImageData(image, 0, 0);
  context.drawImage(source, 0, 0, canvas.width, canvas.height);
  presentInside();
  stats.presented += 1;
  stats.lastRefresh = program._vilkuset_frame_info(0);
  if (stats.presented === 1) {
    stats.firstPictureAt = now();
    stats.first = {refresh: stats.lastRefresh, ...songNow()};
  }
  stats.calmed = program._vilkuset_frame_info(6);
  if (stats.calmed > 0 && stats.firstCalmed < 0) stats.firstCalmed = stats.lastRefresh;
  const landings = program._vilkuset_frame_info(5);
  if (landings !== presentedLandings) {
    presentedLandings = landings;
    stats.landedAt = now();
  }
  const last = stats.rows[stats.rows.length - 1];
  const song = songNow();
  if ((!last || last.position !== song.position || last.row !== song.row) &&
      stats.rows.length < 100000) {
    stats.rows.push({at: now(), refresh: stats.lastRefresh, position: song.position, row: song.row});
  }
  // Sight against sound: how far the sound heard now is ahead of the one this refresh shows.
  const heardThen = program._vilkuset_frame_info(4);
  if (heardThen >= 0 && sound.started && stats.offsets.length < 100000) {
    stats.offsets.push((sound.playingFrame() - heardThen) * 1000 / sound.rate);
  }
  return true;
}

// Once per display frame while the presentation runs: the newest refresh each time.
function onDisplayFrame(timestamp) {
  display.note(timestamp);
  if (!running) return;
  stats.displayFrames += 1;
  present();
  requestAnimationFrame(onDisplayFrame);
}

function songNow() {
  return {position: program._vilkuset_frame_info(1), row: program._vilkuset_frame_info(2),
          skipped: program._vilkuset_frame_info(3),
          scene: program.UTF8ToString(program._vilkuset_scene())};
}

// The line under the picture while paused or just after a seek ("paused - position 12 row 0").
function viewerStatus() {
  return program.UTF8ToString(program._vilkuset_status());
}

// What the page shows and its tests read, a few times a second and at the end.
function report(extra = {}) {
  const {offsets, rows, ...rest} = stats;
  postMessage({type: 'stats', ...rest, ...(program ? songNow() : {}),
               status: program && running ? viewerStatus() : '', ...extra});
}
setInterval(() => { if (running) report(); }, 250);

// --- Commands from the page ---

async function run(options) {
  running = true;
  virtualTime = options.virtualTime;
  Object.assign(stats, {presented: 0, displayFrames: 0, lastRefresh: -1, firstPictureAt: 0,
                        loudest: 0, starved: 0, peakNow: 0, landedAt: 0, offsets: [],
                        rows: [], first: null, calmed: 0, firstCalmed: -1, stood: 0});
  stats.queued = sound.lead;
  presentedLandings = 0;
  sound.gone = false;
  program._vilkuset_pause(options.paused ? 1 : 0, 0);
  sound.hold(options.paused);
  requestAnimationFrame(onDisplayFrame);
  const code = await program.ccall('vilkuset_run', 'number',
      ['number', 'number', 'string', 'number', 'number', 'number', 'number'],
      [options.virtualTime ? 1 : 0, options.lastRefresh, options.song, options.sound,
       options.seekTo, options.gentle ? 1 : 0, options.start ?? -1], {async: true});
  running = false;
  sound.close();
  if (virtualTime) present();
  const console = program.UTF8ToString(program._vilkuset_console()).trim();
  report({type: 'ended', code, console});
}

onmessage = async (event) => {
  const m = event.data;
  switch (m.type) {
    case 'program':
      takeProgramFiles(m);
      break;
    case 'canvas':
      canvas = m.canvas;
      context = canvas.getContext('2d', {alpha: false});
      source = new OffscreenCanvas(320, 200);
      sourceContext = source.getContext('2d', {alpha: false});
      image = sourceContext.createImageData(320, 200);
      // The display's phase and period, known before the first stream begins.
      requestAnimationFrame((a) => requestAnimationFrame((b) => {
        display.note(a);
        display.note(b);
      }));
      if (m.inside) {
        insideContext = m.inside.getContext('2d', {alpha: false});
        insideImage = insideContext.createImageData(m.inside.width, m.inside.height);
      }
      break;
    case 'inside':
      if (!program) break;
      program._vilkuset_inside(m.on ? 1 : 0);
      presentInside();  // at once, paused or not
      break;
    case 'size':
      resize(m.width, m.height);
      break;
    case 'sound':
      sound.port = m.port;
      sound.rate = m.rate;
      sound.port.onmessage = (e) => sound.onReport(e.data);
      sound.port.postMessage({hold: sound.holding, serial: sound.holdSerial});
      sound.port.postMessage({loudness: sound.loudness / 100});
      break;
    case 'stamp':
      sound.stamp = m.stamp;
      break;
    case 'sound-lost':
      sound.gone = true;
      break;
    case 'song':
      program.FS.writeFile(m.path, new Uint8Array(m.bytes));
      break;
    case 'run':
      run(m);
      break;
    case 'pause':
      if (!program) break;
      program._vilkuset_pause(m.on ? 1 : 0, m.key ? 1 : 0);
      sound.hold(m.on);
      if (running) report();
      break;
    case 'seek':
      if (!program || !running) break;
      if ('back' in m) program._vilkuset_seek_back();
      else if ('by' in m) program._vilkuset_seek_by(m.by);
      else program._vilkuset_seek(m.to);
      // The sound queued ahead is not heard any more: silence while the replay runs (it keeps
      // this thread busy until it lands), then the new stream from the target.
      if (sound.started) sound.close();
      // Said before the replay.
      report();
      break;
    case 'gentle':
      // From the next refresh on.
      if (program) program._vilkuset_gentle(m.on ? 1 : 0);
      if (running) report();
      break;
    case 'command':
      if (program && running) program.ccall('vilkuset_command', null, ['string'], [m.command]);
      sound.tellLoudness();
      break;
    case 'screenshot': {
      if (!program || !running) break;
      // Of the refresh on the canvas: the newest, drawn first if it is not yet.
      present();
      const name = program.UTF8ToString(program._vilkuset_screenshot());
      if (name === '') break;
      const pointer = program._vilkuset_screenshot_bytes();
      const bytes = program.HEAPU8.slice(pointer, pointer + program._vilkuset_screenshot_size());
      postMessage({type: 'screenshot', name, bytes}, [bytes.buffer]);
      report();
      break;
    }
    case 'stop':
      if (program) program._vilkuset_stop();
      break;
    case 'pixels':
      postMessage({type: 'pixels', pixels: sourceContext.getImageData(0, 0, 320, 200).data});
      break;
    case 'inside-pixels':
      postMessage({type: 'inside-pixels', pixels: insideContext.getImageData(0, 0, 320, 360).data});
      break;
    case 'offsets':
      postMessage({type: 'offsets', offsets: stats.offsets, rows: stats.rows});
      break;
  }
};

// The program from its three files, which the page fetches and sends (its head asked for them
// with its first bytes): the loader's script, the WebAssembly and the song's package.
let takeProgramFiles;
const programFiles = new Promise((take) => { takeProgramFiles = take; });
async function load() {
  const {loader, wasm, data} = await programFiles;
  const address = URL.createObjectURL(new Blob([loader], {type: 'text/javascript'}));
  try {
    importScripts(address);
  } catch (error) {
    throw new Error(`vilkuset.js would not run: ${error.message || error}`);
  } finally {
    URL.revokeObjectURL(address);
  }
  return VilkusetProgram({
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    wasmBinary: wasm,
    getPreloadedPackage: () => data,
    sound,
  });
}

load().then((loaded) => {
  program = loaded;
  // The viewer's keys, from the table every output reads.
  const keys = [];
  for (let row = 0; program._vilkuset_key(row, 0) !== 0; ++row) {
    const field = (what) => program.UTF8ToString(program._vilkuset_key(row, what));
    if (field(0) !== '') keys.push({key: field(0), command: field(1), repeats: field(2) === '1'});
  }
  postMessage({type: 'ready', keys, lastPosition: program._vilkuset_last_position()});
}, (error) => {
  postMessage({type: 'failed', error: (error && error.message) || String(error)});
});
