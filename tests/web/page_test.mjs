// The page in headless Chromium, served from 127.0.0.1 as a plain web host serves it.
//
//   node --test page_test.mjs     with SITE (the built page's folder), NATIVE (the native
//                                 program) and SONG (the presentation's song) in the environment
//
// Chromium is the one on PATH, or CHROMIUM. The real-time checks run the page for a few seconds
// each; the exact ones run it in virtual time, as a recording does.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import puppeteer from 'puppeteer-core';
import {serve} from './static_server.mjs';

const site = resolve(process.env.SITE);
const native = process.env.NATIVE;
const song = process.env.SONG;
const chromium = process.env.CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();

// What a broken download looks like to the kit: no MOD tag where it belongs.
const kBadSong = Buffer.from('this is not a module\n'.repeat(80));
const kBadSongLine = 'MIDAS Error: Invalid module file';

let server;
let browser;
let recording;  // the native recording of the whole presentation
let gentleRecording;  // and with --gentle, to the product pattern's melt
const extra = new Map([['/test/bad.mod', kBadSong]]);

before(async () => {
  recording = mkdtempSync(join(tmpdir(), 'vilkuset-page-'));
  execFileSync(native, ['--song', song, '--record', recording + '/'], {stdio: 'ignore'});
  gentleRecording = join(recording, 'gentle');
  execFileSync(native, ['--song', song, '--gentle', '--record-to', '17',
                        '--record', gentleRecording + '/'], {stdio: 'ignore'});
  server = await serve(site, extra);
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--autoplay-policy=no-user-gesture-required',
                // A tab that the test does not look at is still "visible".
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  // Chromium will not start as root without it; it turns the sandbox off, so only then.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({executablePath: chromium, headless: true, args,
                                    userDataDir: join(recording, 'profile')});
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(recording, {recursive: true, force: true});
});

// A fresh page at `query`, loaded and ready for its click. `prepare` runs before the page's
// own script, in the page.
async function openPage(query = '', prepare = null) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  if (prepare) await page.evaluateOnNewDocument(prepare);
  await page.goto(server.url + query);
  await page.waitForFunction(() => window.vilkuset?.state === 'ready', {timeout: 20000});
  return page;
}

const state = (page) => page.evaluate(() => ({
  state: vilkuset.state, sound: vilkuset.sound, message: vilkuset.message,
  presented: vilkuset.presented, displayFrames: vilkuset.displayFrames,
  lastRefresh: vilkuset.lastRefresh, loudest: vilkuset.loudest, song: vilkuset.song(),
  status: document.getElementById('status').textContent,
  startVisible: !document.getElementById('start').hidden,
}));

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// The native recording's timeline: [{refresh, position, row, scene}] for every refresh.
function timeline() {
  return readFileSync(join(recording, 'timeline.csv'), 'utf8').trim().split('\n').slice(1)
      .map((line) => line.split(','))
      .map(([refresh, , position, row, scene]) =>
        ({refresh: Number(refresh), position: Number(position), row: Number(row), scene}));
}

// The first refresh at which the song stands at `position`: where a seek there lands.
function firstRefreshAt(position) {
  return timeline().find((r) => r.position >= position).refresh;
}

// How the page's canvas compares with the native recording's picture of `refresh`: the pixels
// that differ, the first of them, and the refresh the page says it drew.
async function compareWithRecording(page, refresh, folder = recording) {
  const name = `${String(refresh).padStart(6, '0')}.png`;
  const frame = `/test/${folder === recording ? '' : 'gentle-'}${name}`;
  extra.set(frame, readFileSync(join(folder, name)));
  return page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 320;
    canvas.height = 200;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const want = context.getImageData(0, 0, 320, 200).data;
    const got = await vilkuset.pixels();
    let differ = 0, first = -1;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) {
        if (first < 0) first = i / 4;
        differ += 1;
      }
    }
    return {differ, first, drawn: vilkuset.lastRefresh};
  }, frame);
}

// A hash (FNV-1a) of the canvas's pixels now.
const pictureHash = (page) => page.evaluate(async () => {
  let hash = 0x811c9dc5;
  for (const byte of await vilkuset.pixels()) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
  return hash;
});

function assertSamePicture(result, refresh, what) {
  assert.equal(result.drawn, refresh, `${what}: the page drew refresh ${refresh}`);
  assert.equal(result.differ, 0,
               `${what}, refresh ${refresh}: ${result.differ} pixels differ, the first at ` +
               `x ${result.first % 320}, y ${Math.floor(result.first / 320)}`);
}

// Real time: the refreshes drawn in `ms` after the click, as the page counts them.
async function playFor(page, ms) {
  await page.click('#play');
  await page.waitForFunction(() => vilkuset.presented > 0, {timeout: 10000});
  const first = await state(page);
  await pause(ms);
  return {first, last: await state(page)};
}

describe('in real time', () => {
  test('starts on a click, follows the song with sound and draws once per display frame',
       async () => {
    const page = await openPage();
    const before = await state(page);
    assert.equal(before.presented, 0, 'nothing is drawn before the click');
    assert.ok(before.startVisible);

    const {first, last} = await playFor(page, 3000);
    assert.equal(last.state, 'running');
    assert.equal(last.sound, 'on');
    assert.ok(!last.startVisible);
    // 70 refreshes a second: about 210 in three seconds.
    const refreshes = last.lastRefresh - first.lastRefresh;
    assert.ok(refreshes > 150 && refreshes < 260, `${refreshes} refreshes in 3 s`);
    assert.ok(last.song.position > 0 || last.song.row > 8, `the song moved on: ${JSON.stringify(last.song)}`);
    assert.ok(last.loudest > 0.01, `sound is heard (loudest ${last.loudest})`);
    // Each display frame draws the newest refresh: 70 Hz content is new at every one.
    const frames = last.displayFrames - first.displayFrames;
    const drawn = last.presented - first.presented;
    assert.ok(frames > 60, `${frames} display frames`);
    assert.ok(drawn >= 0.9 * frames, `${drawn} pictures drawn in ${frames} display frames`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('with sound refused it plays silent with the same timing, and says so', async () => {
    // As a browser that will not start sound does it: resume() never succeeds.
    const page = await openPage('', () => {
      AudioContext.prototype.resume = () => Promise.reject(new Error('not allowed to start'));
    });
    const {first, last} = await playFor(page, 2000);
    assert.equal(last.state, 'running');
    assert.match(last.sound, /^off: not allowed to start/);
    assert.match(last.status, /Sound is off .*plays silent, with the same timing/);
    const refreshes = last.lastRefresh - first.lastRefresh;
    assert.ok(refreshes > 100 && refreshes < 180, `${refreshes} refreshes in 2 s`);
    assert.ok(last.song.position > 0 || last.song.row > 4, `the song moved on: ${JSON.stringify(last.song)}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('sound lost', () => {
  test('while playing: it plays on silent with the same timing, and says so', async () => {
    const page = await openPage();
    await playFor(page, 500);
    // As when the output goes away under the page: the context closes.
    await page.evaluate(() => sound.context.close());
    await page.waitForFunction(() => vilkuset.sound === 'lost', {timeout: 5000});
    const lost = await state(page);
    await pause(2000);
    const later = await state(page);
    assert.equal(later.state, 'running');
    assert.match(later.status, /Sound was lost: the presentation plays on silent, with the same timing/);
    const refreshes = later.lastRefresh - lost.lastRefresh;
    assert.ok(refreshes > 100 && refreshes < 180, `${refreshes} refreshes in 2 s`);
    assert.notDeepEqual(later.song, lost.song, 'the song goes on');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('a hidden tab', () => {
  // Hidden while playing it goes on when shown again; hidden while the viewer had paused it, it
  // stays paused until the viewer goes on.
  for (const viewerPaused of [false, true]) {
    test(`pauses the whole presentation, and ${viewerPaused ? 'stays paused as the viewer left it' :
         'goes on where it stopped'}`, async () => {
      // The tab as the browser hides it: document.hidden and the event that tells of it.
      const page = await openPage('', () => {
        window.tabHidden = false;
        Object.defineProperty(Document.prototype, 'hidden', {get: () => window.tabHidden});
      });
      await playFor(page, 500);
      if (viewerPaused) await page.keyboard.press('Space');
      const setHidden = (hidden) => page.evaluate((h) => {
        window.tabHidden = h;
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await setHidden(true);
      await pause(300);
      const hidden = await state(page);
      await pause(1000);
      const stillHidden = await state(page);
      assert.equal(stillHidden.lastRefresh, hidden.lastRefresh, 'no refresh while hidden');
      assert.deepEqual(stillHidden.song, hidden.song);
      assert.match(stillHidden.status, /^paused - position \d+ row \d+$/);
      assert.equal(await page.evaluate(() => sound.context.state), 'suspended');
      await setHidden(false);
      await pause(1000);
      const shown = await state(page);
      assert.equal(await page.evaluate(() => sound.context.state), 'running');
      const refreshes = shown.lastRefresh - stillHidden.lastRefresh;
      if (viewerPaused) {
        assert.equal(refreshes, 0, 'still paused');
        assert.equal(shown.status, stillHidden.status);
        await page.keyboard.press('Space');
        await page.waitForFunction((last) => vilkuset.lastRefresh > last + 20, {timeout: 5000},
                                   shown.lastRefresh);
      } else {
        // It goes on from the refresh it stopped at, not from where the time would have taken it.
        assert.ok(refreshes > 40 && refreshes < 100, `${refreshes} refreshes in the second after`);
        assert.equal(shown.status, '');
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

describe('the viewer\'s keys', () => {
  test('Space holds the picture and the sound, says where it stands, and goes on from there',
       async () => {
    const page = await openPage();
    await playFor(page, 1000);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => vilkuset.status.startsWith('paused'), {timeout: 2000});
    await pause(300);
    const held = await state(page);
    const before = await pictureHash(page);
    await pause(1000);
    const later = await state(page);
    assert.equal(await pictureHash(page), before, 'the same picture a second later');
    assert.equal(later.lastRefresh, held.lastRefresh, 'no refresh while paused');
    assert.deepEqual(later.song, held.song);
    assert.equal(later.status, `paused - position ${held.song.position} row ${held.song.row}`);
    assert.equal(await page.evaluate(() => vilkuset.peakNow), 0, 'the sound is held');
    assert.equal(await page.evaluate(() => sound.context.state), 'running',
                 'held by the output, not by stopping the sound');
    await page.keyboard.press('Space');
    await pause(1000);
    const goes = await state(page);
    const refreshes = goes.lastRefresh - later.lastRefresh;
    assert.ok(refreshes > 40 && refreshes < 100, `${refreshes} refreshes in the second after`);
    assert.notDeepEqual(goes.song, later.song, 'the song goes on');
    assert.ok(goes.song.position === held.song.position && goes.song.row > held.song.row ||
              goes.song.position === held.song.position + 1,
              `the song goes on from where it held: ${JSON.stringify(held.song)} then ` +
              JSON.stringify(goes.song));
    assert.equal(goes.status, '');
    assert.ok(goes.loudest > 0.01, 'sound is heard');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Right, Left and Home go to the start of a position, and the line says where it landed',
       async () => {
    const page = await openPage();
    await playFor(page, 500);
    for (const [key, position] of [['ArrowRight', 1], ['ArrowRight', 2], ['ArrowLeft', 1],
                                   ['Home', 0], ['ArrowRight', 1]]) {
      await page.keyboard.press(key);
      await page.waitForFunction((p) => vilkuset.status.startsWith(`position ${p} row `),
                                 {timeout: 5000}, position);
      const landed = await state(page);
      assert.equal(landed.song.position, position, `${key}: ${JSON.stringify(landed.song)}`);
      assert.equal(landed.state, 'running');
    }
    // It plays on in real time from there, and the line goes after a while.
    const from = await state(page);
    await page.waitForFunction(() => vilkuset.status === '', {timeout: 5000});
    const on = await state(page);
    const refreshes = on.lastRefresh - from.lastRefresh;
    assert.ok(refreshes > 60, `${refreshes} refreshes while the line said where it landed`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a seek while paused shows exactly the native recording\'s first refresh there, paused',
       async () => {
    const page = await openPage();
    await playFor(page, 500);
    await page.keyboard.press('Space');
    for (const [key, position] of [['ArrowRight', 1], ['ArrowRight', 2], ['Home', 0]]) {
      await page.keyboard.press(key);
      const landing = firstRefreshAt(position);
      await page.waitForFunction((p) => vilkuset.status === `paused - position ${p} row 0`,
                                 {timeout: 5000}, position);
      // The display frame after the landing draws it, and the page tells of it a little later.
      await page.waitForFunction((r) => vilkuset.lastRefresh === r, {timeout: 2000}, landing)
          .catch(() => {});
      assertSamePicture(await compareWithRecording(page, landing), landing,
                        `paused, ${key} to position ${position}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Esc is left to the browser: the presentation plays on', async () => {
    const page = await openPage();
    await playFor(page, 300);
    await page.keyboard.press('Escape');
    await pause(500);
    const after = await state(page);
    assert.equal(after.state, 'running');
    assert.equal(after.status, '');
    await page.close();
  });
});

describe('another song', () => {
  // Dropped on the page as a file, or named by ?song=URL: both as the native --song.
  const ways = [
    {name: 'dropped on the page', query: '', bring: async (page) => {
      await page.evaluate((bytes) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(bytes)], 'bad.mod'));
        dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
      }, [...kBadSong]);
      await page.waitForFunction(() => document.getElementById('play').textContent.includes('bad.mod'));
    }},
    {name: 'named by ?song=URL', query: '?song=test/bad.mod', bring: async () => {}},
  ];
  for (const way of ways) {
    test(`a bad one ${way.name} gets the native program's message, and the page plays on`,
         async () => {
      const page = await openPage(way.query);
      await way.bring(page);
      await page.click('#play');
      await page.waitForFunction(() => vilkuset.state === 'ended', {timeout: 10000});
      const ended = await state(page);
      assert.equal(ended.message, kBadSongLine);
      assert.ok(ended.startVisible);
      assert.equal(await page.evaluate(() => vilkuset.exitCode), 1);
      // The presentation's own song plays next.
      const {last} = await playFor(page, 500);
      assert.equal(last.state, 'running');
      assert.equal(last.message, '');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

describe('the gentle switch', () => {
  const switches = (page) => page.evaluate(() => ({
    start: document.getElementById('gentle').checked,
    label: document.querySelector('label:has(#gentle)').textContent.trim(),
    what: document.getElementById('gentle-what').textContent.trim(),
    beside: document.getElementById('gentle-now').checked,
    gentle: vilkuset.gentle,
  }));

  test('is labelled on the start screen, off by default, on with ?gentle or reduced motion',
       async () => {
    let page = await openPage();
    const plain = await switches(page);
    assert.equal(plain.label, 'Gentle');
    assert.match(plain.what, /flash/);
    assert.deepEqual([plain.start, plain.beside, plain.gentle], [false, false, false]);
    await page.close();

    page = await openPage('?gentle');
    assert.equal((await switches(page)).gentle, true);
    await page.close();

    page = await browser.newPage();
    await page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]);
    await page.goto(server.url);
    await page.waitForFunction(() => window.vilkuset?.state === 'ready', {timeout: 20000});
    assert.equal((await switches(page)).gentle, true, 'the browser asks for reduced motion');
    await page.goto(server.url + '?gentle=off');
    await page.waitForFunction(() => window.vilkuset?.state === 'ready', {timeout: 20000});
    assert.equal((await switches(page)).gentle, false, 'the address says otherwise');
    await page.close();
  });

  test('switched beside the picture during the show, switches the one setting', async () => {
    const page = await openPage('?sound=off');
    await page.click('#play');
    await page.waitForFunction(() => vilkuset.presented > 10, {timeout: 20000});
    await page.click('#gentle-now');
    const on = await switches(page);
    assert.deepEqual([on.start, on.beside, on.gentle], [true, true, true]);
    await page.click('#gentle-now');
    assert.equal((await switches(page)).gentle, false);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('in virtual time', () => {
  // A refresh in the middle of each step of the presentation, and the first one shown.
  function refreshTable() {
    const spans = new Map();
    for (const {refresh, scene} of timeline()) {
      if (scene === 'Setup' || scene === 'Shutdown' || scene === '') continue;
      const span = spans.get(scene) || {first: refresh, last: 0};
      span.last = refresh;
      spans.set(scene, span);
    }
    const table = [{scene: 'CreditsScene (first)', refresh: spans.get('CreditsScene').first}];
    for (const [scene, span] of spans) table.push({scene, refresh: (span.first + span.last) >> 1});
    return table;
  }

  // Shows what the page's exact mode at `query` ends on.
  async function showExactly(page, query) {
    await page.goto(`${server.url}?virtual&${query}`);
    await page.waitForFunction(() => window.vilkuset?.state === 'ready', {timeout: 20000});
    await page.click('#play');
    await page.waitForFunction(() => vilkuset.state === 'shown', {timeout: 60000});
  }

  test('each refresh of a table across every scene shows exactly as the native recording has it',
       async () => {
    const table = refreshTable();
    assert.ok(table.length >= 10, 'every step of the presentation is in the table');
    const page = await browser.newPage();
    for (const {scene, refresh} of table) {
      await showExactly(page, `refresh=${refresh}`);
      assertSamePicture(await compareWithRecording(page, refresh), refresh, scene);
    }
    await page.close();
  });

  test('with ?gentle, the refreshes the stage calms show exactly as the native --gentle ' +
       'recording has them', async () => {
    // The first calmed refresh of each scene that has one: the recordings' files differ there.
    const calmed = new Map();
    for (const {refresh, scene} of timeline()) {
      if (calmed.has(scene)) continue;
      const name = `${String(refresh).padStart(6, '0')}.png`;
      let gentle;
      try { gentle = readFileSync(join(gentleRecording, name)); } catch { break; }
      if (!gentle.equals(readFileSync(join(recording, name)))) calmed.set(scene, refresh);
    }
    assert.ok(calmed.has('InterludeScene') && calmed.has('PatternScene'), [...calmed].join());
    const page = await browser.newPage();
    for (const [scene, refresh] of calmed) {
      await showExactly(page, `gentle&refresh=${refresh}`);
      assertSamePicture(await compareWithRecording(page, refresh, gentleRecording), refresh,
                        `${scene} gently`);
    }
    await page.close();
  });

  test('a seek lands on exactly the native recording\'s first refresh at its position', async () => {
    // From the start, as --start does, and during a run: on, back, and from the beginning.
    const seeks = [
      {to: 2}, {to: 9}, {to: 12}, {to: 17}, {to: 26},
      {from: firstRefreshAt(5) + 30, to: 6},
      {from: firstRefreshAt(12) + 200, to: 9},
      {from: firstRefreshAt(3) + 10, to: 1},
    ];
    const page = await browser.newPage();
    for (const {from, to} of seeks) {
      const what = from === undefined ? `from the start to position ${to}` :
                                        `at refresh ${from} to position ${to}`;
      await showExactly(page, (from === undefined ? '' : `refresh=${from}&`) + `seek=${to}`);
      const landing = firstRefreshAt(to);
      assertSamePicture(await compareWithRecording(page, landing), landing, what);
      assert.equal(await page.evaluate(() => vilkuset.song().position), to, what);
    }
    await page.close();
  });
});
