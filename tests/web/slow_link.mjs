// The page over a slow link, measured by hand: a first visit and a second one through
// shaping_proxy.mjs, the page served as scripts/serve-web serves it (gzipped).
//
//   node slow_link.mjs SITE [KBIT_PER_SECOND [ROUND_TRIP_MS]]     (400 and 2000 unless given)
//
// Prints for each visit when Play could be pressed, when the first picture came after the
// click, and the bytes that came down.
import {spawn} from 'node:child_process';
import {cpSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {launch} from './chromium.mjs';
import {shape} from './shaping_proxy.mjs';

const [site, kbit = '400', roundTrip = '2000'] = process.argv.slice(2);
const scratch = mkdtempSync(join(tmpdir(), 'vilkuset-slow-'));
const folder = join(scratch, 'site');
cpSync(resolve(site), folder, {recursive: true, filter: (path) => !path.endsWith('.gz')});
const serving = spawn('python3', [new URL('../../scripts/serve-web', import.meta.url).pathname,
                                  folder, '--port', '0'], {stdio: ['ignore', 'pipe', 'inherit']});
const port = await new Promise((found) => serving.stdout.on('data', (text) => {
  const m = /127\.0\.0\.1:(\d+)\//.exec(String(text));
  if (m) found(Number(m[1]));
}));
const link = await shape({port, roundTripMs: Number(roundTrip), bitsPerSecond: 1000 * kbit});
const browser = await launch(join(scratch, 'profile'));
const url = `http://127.0.0.1:${link.port}/`;

async function visit(name) {
  const page = await browser.newPage();
  const bytes = link.down();
  const began = Date.now();
  await page.goto(url, {waitUntil: 'domcontentloaded', timeout: 120000});
  await page.waitForFunction(() => !document.getElementById('play').disabled,
                             {timeout: 120000, polling: 20});
  const play = Date.now() - began;
  const clicked = Date.now();
  await page.click('#play');
  await page.waitForFunction(() => vilkuset.presented > 0, {timeout: 60000, polling: 20});
  const picture = Date.now() - clicked;
  console.log(`${name}: Play at ${(play / 1000).toFixed(2)} s, the first picture ` +
              `${(picture / 1000).toFixed(2)} s after the click, ` +
              `${((link.down() - bytes) / 1024).toFixed(1)} KB down`);
  return page;
}

try {
  console.log(`${kbit} kbit/s, ${roundTrip} ms round trip`);
  const first = await visit('first visit');
  // The copy for the next visit, kept after the first visit's download.
  await first.waitForFunction(() => navigator.serviceWorker.controller !== null,
                              {timeout: 120000});
  await first.close();
  const second = await visit('second visit');
  await second.close();
} finally {
  await browser.close();
  await link.close();
  serving.kill();
  rmSync(scratch, {recursive: true, force: true});
}
