// The page's costs in headless Chromium, served from 127.0.0.1:
//   - bytes to download, each file gzipped as a web server would send it;
//   - time from the click to the first refresh drawn (median of several loads);
//   - a seek's time from the request to the first refresh drawn at the target;
//   - main-thread busy time per second of presentation (Chromium's own task time);
//   - refreshes late over a real-time run: display frames with no new refresh to draw, and
//     refreshes the machine skipped because it was held up;
//   - sight against sound: how far the sound heard as a refresh is drawn is ahead of the
//     sound heard as it was scanned out.
//
//   node bench/web/page_bench.mjs SITE [SECONDS]     (default 215: the whole presentation)
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {gzipSync} from 'node:zlib';

const require = createRequire(new URL('../../tests/web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');
const {serve} = await import('../../tests/web/static_server.mjs');

const site = resolve(process.argv[2] || 'build/web/site');
const seconds = Number(process.argv[3] || 215);
const chromium = process.env.CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();

const kb = (bytes) => (bytes / 1024).toFixed(1) + ' KB';
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// --- Download size ---
let total = 0;
console.log('file                 bytes   gzipped');
for (const name of readdirSync(site).sort()) {
  const bytes = readFileSync(join(site, name));
  const gzipped = gzipSync(bytes, {level: 9}).length;
  total += gzipped;
  console.log(`${name.padEnd(18)} ${String(bytes.length).padStart(8)} ${String(gzipped).padStart(8)}`);
}
console.log(`download, gzipped: ${kb(total)} (${total} bytes)`);

const server = await serve(site);
const profile = mkdtempSync(join(tmpdir(), 'vilkuset-bench-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync',
              '--autoplay-policy=no-user-gesture-required',
              '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath: chromium, headless: true, args,
                                        userDataDir: profile});

async function openPage() {
  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.vilkuset?.state === 'ready', {timeout: 20000});
  return page;
}

// --- Click to first refresh ---
const starts = [];
for (let i = 0; i < 5; i++) {
  const page = await openPage();
  await page.click('#play');
  await page.waitForFunction(() => vilkuset.presented > 0, {timeout: 10000});
  await page.waitForFunction(() => vilkuset.firstPictureAt > 0, {timeout: 10000});
  starts.push(await page.evaluate(() => vilkuset.firstPictureAt - vilkuset.startedAt));
  await page.close();
}
console.log(`click to first refresh: median ${median(starts).toFixed(0)} ms ` +
            `(${starts.map((t) => t.toFixed(0)).join(', ')})`);

// --- Seeks: from the request to the first refresh drawn at the target (median of three) ---
{
  const page = await openPage();
  await page.click('#play');
  await page.waitForFunction(() => vilkuset.presented > 0, {timeout: 10000});
  const rows = [];
  for (const target of [2, 9, 12, 17, 26, 0]) {
    const times = [];
    for (let i = 0; i < 3; i++) {
      await page.evaluate((p) => vilkuset.seek(p), target);
      await page.waitForFunction(() => vilkuset.landedAt > vilkuset.seekAskedAt, {timeout: 10000});
      times.push(await page.evaluate(() => vilkuset.landedAt - vilkuset.seekAskedAt));
      await pause(300);
    }
    rows.push(`${target}: ${median(times).toFixed(0)} ms`);
  }
  console.log(`seek, request to the first refresh drawn at the target: ${rows.join(', ')}`);
  await page.close();
}

// --- A real-time run ---
const page = await openPage();
await page.click('#play');
await page.waitForFunction(() => vilkuset.presented > 0, {timeout: 10000});
const metric = async () => {
  const m = await page.metrics();
  return {task: m.TaskDuration, at: m.Timestamp};
};
const read = () => page.evaluate(() => ({
  state: vilkuset.state, presented: vilkuset.presented, frames: vilkuset.displayFrames,
  skipped: vilkuset.skipped, starved: vilkuset.starved, refresh: vilkuset.lastRefresh,
}));
const m0 = await metric();
const s0 = await read();
let s1 = s0;
let m1 = m0;
for (let waited = 0; waited < seconds * 1000; waited += 1000) {
  await pause(1000);
  const now = await read();
  if (now.state !== 'running') break;
  s1 = now;
  m1 = await metric();
}
const elapsed = m1.at - m0.at;
const busy = (m1.task - m0.task) / elapsed;
console.log(`real-time run: ${elapsed.toFixed(1)} s, refreshes ${s0.refresh}..${s1.refresh}`);
console.log(`main thread busy: ${(100 * busy).toFixed(1)}% of each second`);
const frames = s1.frames - s0.frames;
const drawn = s1.presented - s0.presented;
console.log(`display frames: ${frames} (${(frames / elapsed).toFixed(1)} a second), ` +
            `${frames - drawn} with no new refresh to draw; refreshes skipped by the machine: ` +
            `${s1.skipped - s0.skipped}; sound ran dry ${s1.starved - s0.starved} times`);
const offsets = await page.evaluate(() => vilkuset.offsets());
if (offsets.length > 0) {
  const sorted = [...offsets].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  console.log(`sound heard ahead of the refresh drawn: median ${at(0.5).toFixed(1)} ms, ` +
              `5% ${at(0.05).toFixed(1)} ms, 95% ${at(0.95).toFixed(1)} ms (${sorted.length} refreshes)`);
}

await page.close();
await browser.close();
await server.close();
rmSync(profile, {recursive: true, force: true});
