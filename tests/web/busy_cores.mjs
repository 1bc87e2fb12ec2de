// A whole run of the page with every core its browser may use kept busy, played into a
// PulseAudio null sink of its own and recorded from the sink's monitor; counts the gaps heard.
// A measuring tool, not a test (a whole run takes the song's few minutes):
//
//   taskset -c 8-11 node busy_cores.mjs [--cores 8-11] [--runs N] [--query '?...'] [--idle]
//                                       [--pulse-log FILE]
//
// with SITE (the built page's folder) and NATIVE (the native program, which records the song
// to compare with) in the environment. Run it under taskset with the same cores as --cores: the
// browser, its sound server and the recorder inherit them, and one busy loop runs on each.
// A gap is a run of digital silence longer than 5 ms inside the song that the native
// recording of the same song does not have at that point.
import {execFileSync, spawn} from 'node:child_process';
import {createWriteStream, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {launch} from './chromium.mjs';
import {startSoundServer} from './sound_server.mjs';
import {serve} from './static_server.mjs';

const kRate = 44100;
const kGapFrames = kRate * 5 / 1000;
const kNear = kRate / 10;  // a silence of the song's own, found this near

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const cores = option('--cores', '8-11');
const runs = Number(option('--runs', '1'));
const query = option('--query', '');
const idle = process.argv.includes('--idle');
const pulseLog = option('--pulse-log', '');  // the server's log, to see whose sound ran short
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// The cores of "8-11" or "8,9,10".
function coreList(text) {
  return text.split(',').flatMap((part) => {
    const [from, to = from] = part.split('-').map(Number);
    return Array.from({length: to - from + 1}, (_, i) => from + i);
  });
}

// Runs of exact zeros in both channels longer than kGapFrames, between the first and last
// sound: [{at, frames}], `at` in frames from the first sound.
function silences(samples) {
  const frames = samples.length / 2;
  const loud = (i) => samples[2 * i] !== 0 || samples[2 * i + 1] !== 0;
  let first = 0;
  while (first < frames && !loud(first)) first++;
  let last = frames - 1;
  while (last > first && !loud(last)) last--;
  const found = [];
  let run = 0;
  for (let i = first; i <= last; i++) {
    if (!loud(i)) { run++; continue; }
    if (run > kGapFrames) found.push({at: i - run - first, frames: run});
    run = 0;
  }
  return {found, length: last - first + 1};
}

function nativeSilences(folder) {
  const wav = join(folder, 'native.wav');
  execFileSync(process.env.NATIVE, ['--record', wav], {stdio: 'ignore'});
  const bytes = readFileSync(wav);
  const data = bytes.indexOf('data') + 8;  // the program writes a plain 44-byte header
  return silences(new Int16Array(bytes.buffer, bytes.byteOffset + data, (bytes.length - data) / 2));
}

// The page's silences that the native recording has not: each found where the song stands,
// which a gap before it has moved on by its own length (the stream waits while starved).
function gaps(page, native) {
  const heard = [];
  let shift = 0;
  for (const s of page.found) {
    const songAt = s.at - shift;
    const own = native.found.some((n) => Math.abs(n.at - songAt) < kNear &&
                                          s.frames <= n.frames + kNear);
    if (own) continue;
    heard.push({atSeconds: +(s.at / kRate).toFixed(2), ms: +(s.frames * 1000 / kRate).toFixed(1)});
    shift += s.frames;
  }
  return heard;
}

async function wholeRun(browser, url, pulse, folder, native, n) {
  const page = await browser.newPage();
  await page.goto(url + query);
  await page.waitForFunction(() => window.vilkuset?.state === 'ready', {timeout: 30000});
  const raw = join(folder, `run${n}.raw`);
  const file = createWriteStream(raw);
  const recorder = spawn('parec', ['-d', 'rig.monitor', '--raw', '--format=s16le',
                                   `--rate=${kRate}`, '--channels=2', '--latency-msec=20'],
                         {env: {...process.env, ...pulse.env},
                          stdio: ['ignore', 'pipe', 'ignore']});
  recorder.stdout.pipe(file);
  await pause(500);
  const began = Date.now();
  await page.click('#play');
  await page.waitForFunction(() => vilkuset.state === 'ended', {timeout: 600000, polling: 1000});
  const shown = await page.evaluate(() => ({starved: vilkuset.starved, queued: vilkuset.queued,
                                            skipped: vilkuset.skipped, stood: vilkuset.stood,
                                            lastRefresh: vilkuset.lastRefresh}));
  await pause(500);
  recorder.kill();
  await new Promise((done) => file.close(done));
  await page.close();
  const bytes = readFileSync(raw);
  rmSync(raw);
  const recorded = silences(new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2));
  const heard = gaps(recorded, native);
  return {run: n, seconds: Math.round((Date.now() - began) / 1000),
          song: +(recorded.length / kRate).toFixed(2), ...shown, gaps: heard.length,
          gapMs: heard};
}

const folder = mkdtempSync(join(tmpdir(), 'vilkuset-busy-'));
const loops = idle ? [] : coreList(cores).map((core) =>
    spawn('taskset', ['-c', String(core), 'sh', '-c', 'while :; do :; done'], {stdio: 'ignore'}));
let pulse, server, browser;
try {
  const native = nativeSilences(folder);
  pulse = await startSoundServer(folder, {log: pulseLog});
  server = await serve(resolve(process.env.SITE));
  browser = await launch(join(folder, 'profile'),
                         {env: pulse.env, audible: true, protocolTimeout: 0});
  for (let n = 1; n <= runs; n++) {
    console.log(JSON.stringify(await wholeRun(browser, server.url, pulse, folder, native, n)));
  }
} finally {
  await browser?.close();
  await server?.close();
  pulse?.server.kill();
  for (const loop of loops) loop.kill();
  rmSync(folder, {recursive: true, force: true});
}
