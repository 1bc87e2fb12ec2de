// The page's sound as a listener hears it: the page plays through the default PulseAudio sink
// (bench/web/sound_run makes a private null sink), the sink's monitor is recorded with parec,
// and the recording is compared with the native program's WAV of the same run:
//   - dropouts: where the recording goes silent or shifts against the native sound, and the
//     worklet's own count of render quanta it filled with silence;
//   - picture against heard sound: for every new song row the page drew, its wall-clock time
//     against the moment the sink played the native sample of that row's first refresh (the
//     recording's sample times come from when parec's data arrived, the earliest arrival
//     taken as the truth). Positive: the picture comes after its sound.
//
//   node page_sound.mjs SITE NATIVE_RECORDING [--seconds S] [--seek-at S --seek-to P]
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';

const require = createRequire(new URL('../../tests/web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');
const {serve} = await import('../../tests/web/static_server.mjs');

const [siteArg, nativeArg, ...rest] = process.argv.slice(2);
const option = (name, fallback) => {
  const i = rest.indexOf(name);
  return i >= 0 ? Number(rest[i + 1]) : fallback;
};
const seconds = option('--seconds', 215);
const seekAt = option('--seek-at', -1);
const seekTo = option('--seek-to', 10);
const site = resolve(siteArg);
const kRate = 44100;
const chromium = process.env.CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
const wallNow = () => performance.timeOrigin + performance.now();
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// The native sound (16-bit stereo WAV, data after the header) and timeline.
function readWav(path) {
  const bytes = readFileSync(path);
  let at = 12;
  while (bytes.toString('ascii', at, at + 4) !== 'data') at += 8 + bytes.readUInt32LE(at + 4);
  const data = bytes.subarray(at + 8);
  return new Int16Array(data.buffer, data.byteOffset, data.length >> 1);
}
const native = readWav(join(nativeArg, 'audio.wav'));
const timeline = readFileSync(join(nativeArg, 'timeline.csv'), 'utf8').trim().split('\n').slice(1)
    .map((line) => line.split(',')).map(([refresh, time, position, row]) =>
      ({refresh: Number(refresh), time: Number(time), position: Number(position), row: Number(row)}));
const firstOfRow = new Map();
for (const r of timeline) {
  const key = `${r.position}:${r.row}`;
  if (!firstOfRow.has(key)) firstOfRow.set(key, r);
}

// The sink's monitor, raw, with when each piece arrived.
const chunks = [];
let recorded = 0;
let earliest = Infinity;  // the wall time of the recording's frame 0
const parec = spawn('parec', ['--device=bench.monitor', '--rate=44100', '--channels=2',
                              '--format=s16le', '--latency-msec=5', '--raw'],
                    {stdio: ['ignore', 'pipe', 'inherit']});
parec.stdout.on('data', (chunk) => {
  const at = wallNow();
  chunks.push(chunk);
  recorded += chunk.length / 4;
  earliest = Math.min(earliest, at - recorded * 1000 / kRate);
});

const server = await serve(site);
const profile = mkdtempSync(join(tmpdir(), 'vilkuset-sound-'));
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync',
              '--autoplay-policy=no-user-gesture-required',
              '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath: chromium, headless: true, args,
                                        ignoreDefaultArgs: ['--mute-audio'],
                                        userDataDir: profile, env: process.env});
const page = await browser.newPage();
await page.goto(server.url);
await page.waitForFunction(() => window.vilkuset?.state === 'ready', {timeout: 20000});
await pause(500);
const clickedAt = wallNow();
await page.click('#play');
await page.waitForFunction(() => vilkuset.presented > 0, {timeout: 10000});
let seekedAt = 0;
for (let waited = 0; waited < seconds * 1000; waited += 250) {
  await pause(250);
  if (seekAt >= 0 && !seekedAt && waited >= seekAt * 1000) {
    seekedAt = wallNow();
    await page.evaluate((p) => vilkuset.seek(p), seekTo);
  }
  if (await page.evaluate(() => vilkuset.state) !== 'running') break;
}
const result = await page.evaluate(async () => ({
  starved: vilkuset.starved, queued: vilkuset.queued, sound: vilkuset.sound,
  firstPictureAt: vilkuset.firstPictureAt, rows: vilkuset.rows ? await vilkuset.rows() : [],
  estimate: await vilkuset.offsets(),
}));
await pause(500);
parec.kill();
await browser.close();
await server.close();
rmSync(profile, {recursive: true, force: true});

const all = Buffer.concat(chunks);
const heard = new Int16Array(all.buffer, all.byteOffset, all.length >> 1);
const frames = heard.length >> 1;
console.log(`sound: ${result.sound}; recorded ${(frames / kRate).toFixed(1)} s; the worklet's ` +
            `count of starved render quanta: ${result.starved}; queue ${result.queued} frames`);

// --- Alignment: recording frame = native frame + shift, piecewise ---
// Chromium's output path does not keep the samples bit for bit, so the two are matched by
// correlation, and a dropout is a stretch of silence in the recording where the native sound
// is loud.
const kQuiet = 2;
const quietAt = (i) => Math.abs(heard[2 * i]) <= kQuiet && Math.abs(heard[2 * i + 1]) <= kQuiet;
const firstLoud = (samples, from) => {
  for (let i = from; i < samples.length >> 1; i++) {
    if (Math.abs(samples[2 * i]) > 50 || Math.abs(samples[2 * i + 1]) > 50) return i;
  }
  return -1;
};
const kMatch = 2048;
// The native frame that the recording at `r` matches best, within `span` frames of `guess`.
function bestMatch(r, guess, span) {
  if (r + kMatch > frames) return {frame: guess, score: 0};
  let best = {frame: guess, score: -Infinity};
  let heardPower = 0;
  for (let i = 0; i < kMatch; i++) heardPower += heard[2 * (r + i)] ** 2;
  for (let n = Math.max(0, guess - span); n <= guess + span; n++) {
    if (n + kMatch > native.length >> 1) break;
    let dot = 0, power = 0;
    for (let i = 0; i < kMatch; i++) {
      const a = native[2 * (n + i)];
      dot += a * heard[2 * (r + i)];
      power += a * a;
    }
    const score = dot / Math.sqrt(power * heardPower + 1);
    if (score > best.score) best = {frame: n, score};
  }
  return best;
}
const pieces = [];  // {from (recording frame), shift}
const breaks = [];
let r0 = firstLoud(heard, 0);
let shift = 0;
if (r0 >= 0) {
  const m = bestMatch(r0, firstLoud(native, 0), 4410);
  shift = r0 - m.frame;
  pieces.push({from: r0, shift, score: m.score});
}
const kGapFrames = 64;
const nativeLoud = (n, length) => {
  let most = 0;
  for (let i = Math.max(0, n); i < Math.min(n + length, native.length >> 1); i++) {
    most = Math.max(most, Math.abs(native[2 * i]), Math.abs(native[2 * i + 1]));
  }
  return most > 200;
};
// The native sound's loudness (RMS of the left channel) over `length` frames from `n`.
const nativeLevel = (n, length) => {
  let sum = 0;
  for (let i = Math.max(0, n); i < Math.min(n + length, native.length >> 1); i++) {
    sum += native[2 * i] ** 2;
  }
  return Math.sqrt(sum / Math.max(1, length));
};
let seekFound = false;
for (let i = r0; r0 >= 0 && i < frames; i++) {
  if (!quietAt(i)) continue;
  let end = i;
  while (end < frames && quietAt(end)) end++;
  const length = end - i;
  if (end >= frames || i - shift >= (native.length >> 1)) break;  // the end of the song
  const nearSeek = seekedAt && !seekFound &&
                   Math.abs(earliest + i * 1000 / kRate - seekedAt) < 3000;
  if (length >= kGapFrames && (nearSeek || nativeLoud(i - shift, kGapFrames))) {
    const m = nearSeek ? bestMatch(end, Math.round(firstOfRow.get(`${seekTo}:0`).time * kRate),
                                   kRate)
                       : bestMatch(end, end - shift - length, length + 600);
    // A rest in the song is silent in both; a dropout moves the song on, or silences it
    // where it plays.
    const moved = (end - m.frame) - shift;
    if (nearSeek || Math.abs(moved) >= 16 || nativeLevel(i - shift, length) > 300) {
      seekFound ||= nearSeek;
      breaks.push({at: i, silent: length, shift: moved, seek: nearSeek, score: m.score});
      shift = end - m.frame;
      pieces.push({from: end, shift, score: m.score});
    }
  }
  i = end;
}
const dropouts = breaks.filter((b) => !b.seek);
console.log(`alignment with the native WAV: correlation ${pieces.map((p) => p.score.toFixed(3))
    .join(', ')}`);
console.log(`dropouts against the native WAV: ${dropouts.length}` + dropouts.map((b) =>
    `\n  at ${(b.at / kRate).toFixed(2)} s: ${(b.silent * 1000 / kRate).toFixed(1)} ms silent, ` +
    `song shifted by ${b.shift} frames`).join(''));

// --- Picture against heard sound, at each new row drawn ---
const heardAt = (nativeFrame) => {
  let piece = null;
  for (const p of pieces) if (p.from - p.shift <= nativeFrame) piece = p;
  return piece ? earliest + (nativeFrame + piece.shift) * 1000 / kRate : NaN;
};
const offsets = [];
for (const row of result.rows) {
  const first = firstOfRow.get(`${row.position}:${row.row}`);
  if (!first || (row.position === 0 && row.row === 0)) continue;
  offsets.push({at: row.at, offset: row.at - heardAt(Math.round(first.time * kRate)),
                after: row.at - (seekedAt || Infinity)});
}
const describe = (list, what) => {
  if (list.length === 0) return;
  const sorted = list.map((o) => o.offset).sort((a, b) => a - b);
  const q = (x) => sorted[Math.min(sorted.length - 1, Math.floor(x * sorted.length))].toFixed(1);
  console.log(`picture after its sound, ${what}: median ${q(0.5)} ms (5%: ${q(0.05)}, ` +
              `95%: ${q(0.95)}; ${sorted.length} rows)`);
};
const start = result.firstPictureAt;
describe(offsets.filter((o) => o.at - start < 5000), 'the first 5 s');
if (seekedAt) {
  describe(offsets.filter((o) => o.after >= 0 && o.after < 5000), 'the 5 s after the seek');
  describe(offsets.filter((o) => o.after >= 5000), 'from 5 s after the seek on');
}
describe(offsets, 'the whole run');
const songStart = firstLoud(heard, 0);
console.log(`click to first picture ${(start - clickedAt).toFixed(0)} ms; first picture to the ` +
            `song first heard ${(earliest + songStart * 1000 / kRate - start).toFixed(0)} ms ` +
            `(native: the song's first sound ${(firstLoud(native, 0) * 1000 / kRate).toFixed(0)} ms ` +
            'after the first refresh)');

