// The page over a slow link, measured by hand: a first visit and a second one, the page served as
// scripts/serve-web serves it (gzipped), the link made slow by shaping_proxy.mjs (which counts
// the round trip that opens each connection) or by Chromium's own network emulation (which adds
// the round trip to each request and opens connections at once).
//
//   node slow_link.mjs SITE [--kbit K] [--round-trip MS] [--emulated] [--runs N] [--files]
//   (400 kbit/s and 2000 ms unless given; one run)
//
// Prints for each visit when the start screen was first drawn, when Play could be pressed, when
// the first picture came after the click, and the bytes that came down before Play; with
// --files, when each file was asked for, began to come and had come, and over which connection
// (a new one or one open already), from the page's own timing.
import {spawn} from 'node:child_process';
import {cpSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {parseArgs} from 'node:util';
import {launch} from './chromium.mjs';
import {shape} from './shaping_proxy.mjs';

const {values: options, positionals: [site]} = parseArgs({allowPositionals: true, options: {
  'kbit': {type: 'string', default: '400'},
  'round-trip': {type: 'string', default: '2000'},
  'emulated': {type: 'boolean', default: false},
  'runs': {type: 'string', default: '1'},
  'files': {type: 'boolean', default: false},
}});
const kbit = Number(options.kbit);
const roundTrip = Number(options['round-trip']);
const seconds = (ms) => (ms / 1000).toFixed(2);

// When each file of the visit was asked for, began to come and had come (seconds from the
// navigation's start), its size on the wire, and whether it opened a connection of its own.
function filesOf(page) {
  return page.evaluate(() => performance.getEntriesByType('navigation').concat(
      performance.getEntriesByType('resource')).map((entry) => ({
    name: new URL(entry.name).pathname,
    asked: entry.startTime,
    began: entry.responseStart,
    came: entry.responseEnd,
    bytes: entry.transferSize,
    opened: entry.connectEnd > entry.connectStart,
  })));
}

function printFiles(files) {
  for (const file of files.sort((a, b) => a.asked - b.asked)) {
    console.log(`    ${file.name.padEnd(20)} asked ${seconds(file.asked).padStart(6)}  began ` +
                `${seconds(file.began).padStart(6)}  came ${seconds(file.came).padStart(6)}  ` +
                `${(file.bytes / 1024).toFixed(1).padStart(6)} KB` +
                `${file.opened ? '  (a new connection)' : ''}`);
  }
}

async function visit(browser, url, name, down) {
  const page = await browser.newPage();
  if (options.emulated) {
    await page.emulateNetworkConditions({download: kbit * 1000 / 8, upload: kbit * 1000 / 8,
                                         latency: roundTrip});
  }
  const bytes = down();
  await page.goto(url, {waitUntil: 'domcontentloaded', timeout: 120000});
  // When Play could be pressed, by the page's clock (from the navigation's start).
  const play = await (await page.waitForFunction(
      () => !document.getElementById('play').disabled && performance.now(),
      {timeout: 120000, polling: 20})).jsonValue();
  const came = bytes === null ? null : down() - bytes;
  const clicked = Date.now();
  await page.click('#play');
  await page.waitForFunction(() => vilkuset.presented > 0, {timeout: 60000, polling: 20});
  const picture = Date.now() - clicked;
  const files = await filesOf(page);
  const painted = await page.evaluate(() => performance.getEntriesByName(
      'first-contentful-paint')[0]?.startTime ?? NaN);
  const wire = files.filter((file) => file.came <= play)
      .reduce((sum, file) => sum + file.bytes, 0);
  console.log(`  ${name}: the start screen at ${seconds(painted)} s, Play at ${seconds(play)} s, ` +
              `the first picture ${seconds(picture)} s ` +
              `after the click, ${((came ?? wire) / 1024).toFixed(1)} KB down before Play`);
  if (options.files) printFiles(files);
  return page;
}

// One run: a new browser profile, a first visit and, once the copy is kept, a second one.
async function run(url, down) {
  const scratch = mkdtempSync(join(tmpdir(), 'vilkuset-slow-profile-'));
  const browser = await launch(scratch);
  try {
    const first = await visit(browser, url, 'first visit', down);
    await first.waitForFunction(() => navigator.serviceWorker.controller !== null,
                                {timeout: 120000});
    await first.close();
    const second = await visit(browser, url, 'second visit', down);
    await second.close();
  } finally {
    await browser.close();
    rmSync(scratch, {recursive: true, force: true});
  }
}

const scratch = mkdtempSync(join(tmpdir(), 'vilkuset-slow-'));
const folder = join(scratch, 'site');
cpSync(resolve(site), folder, {recursive: true, filter: (path) => !path.endsWith('.gz')});
const serving = spawn('python3', [new URL('../../scripts/serve-web', import.meta.url).pathname,
                                  folder, '--port', '0'], {stdio: ['ignore', 'pipe', 'inherit']});
const port = await new Promise((found) => serving.stdout.on('data', (text) => {
  const m = /127\.0\.0\.1:(\d+)\//.exec(String(text));
  if (m) found(Number(m[1]));
}));
const link = options.emulated ? null :
    await shape({port, roundTripMs: roundTrip, bitsPerSecond: 1000 * kbit});
const url = `http://127.0.0.1:${link ? link.port : port}/`;
// The emulation counts no bytes: the page's own timing does.
const down = link ? link.down : () => null;

try {
  console.log(`${kbit} kbit/s, ${roundTrip} ms round trip, ` +
              (link ? 'through the shaping proxy' : 'Chromium\'s network emulation'));
  for (let i = 1; i <= Number(options.runs); ++i) {
    console.log(`run ${i}`);
    await run(url, down);
  }
} finally {
  await link?.close();
  serving.kill();
  rmSync(scratch, {recursive: true, force: true});
}
