// The page in headless Chromium, served from 127.0.0.1 as a plain web host serves it.
//
//   node --test page_test.mjs     with SITE (the built page's folder), NATIVE (the native
//                                 program) and SONG (the presentation's song) in the environment
//
// Chromium is the one on PATH, or CHROMIUM. The real-time checks run the page for a few seconds
// each; the exact ones run it in virtual time, as a recording does.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {cpSync, mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {get} from 'node:http';
import {gunzipSync, inflateSync} from 'node:zlib';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {launch} from './chromium.mjs';
import {startSoundServer} from './sound_server.mjs';
import {serve} from './static_server.mjs';

const site = resolve(process.env.SITE);
const native = process.env.NATIVE;
const song = process.env.SONG;

// What a broken download looks like to the kit: no MOD tag where it belongs.
const kBadSong = Buffer.from('this is not a module\n'.repeat(80));
const kBadSongLine = 'bad.mod: MIDAS Error: Invalid module file';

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
  browser = await launch(join(recording, 'profile'));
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
  note: document.getElementById('note').textContent,
  startVisible: !document.getElementById('start').hidden,
}));

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// The native recording's timeline: [{refresh, time, position, row, scene}] for every refresh.
function timeline() {
  return readFileSync(join(recording, 'timeline.csv'), 'utf8').trim().split('\n').slice(1)
      .map((line) => line.split(','))
      .map(([refresh, time, position, row, scene]) =>
        ({refresh: Number(refresh), time: Number(time), position: Number(position),
          row: Number(row), scene}));
}

// The presentation's length with its own song, as the native status line says it.
const kTotal = '3:27';
// What the native status line says after "paused - " of the refresh the page drew last: its song
// pair and scene as the page has them (in real time the pair heard then), and its time.
const shownNow = (page) => page.evaluate(() => ({refresh: vilkuset.lastRefresh,
                                                 position: vilkuset.position, row: vilkuset.row,
                                                 scene: vilkuset.scene}));
function whereLine({refresh, position, row, scene}) {
  const seconds = Math.floor(timeline()[refresh].time);
  const elapsed = `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
  return `position ${position} row ${row} - ${scene} - ${elapsed} / ${kTotal}`;
}

// A PNG's chunks by type (the IDAT inflated), to compare what two files show.
function pngChunks(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const chunks = {};
  const idat = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IDAT') idat.push(data); else chunks[type] = data;
    at += 12 + length;
  }
  chunks.IDAT = inflateSync(Buffer.concat(idat));
  return chunks;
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
    assert.match(last.note, /Sound is off .*plays silent, with the same timing/);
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
    assert.match(later.note, /Sound was lost: the presentation plays on silent, with the same timing/);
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
      assert.match(stillHidden.status,
                   /^paused - position \d+ row \d+ - \w+ - \d:\d\d \/ 3:27$/);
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
    assert.equal(later.status, `paused - ${whereLine(await shownNow(page))}`);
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
    // Just after the key it says where, as the native line does, then nothing while it plays.
    assert.match(goes.status, /^(position \d+ row \d+ - \w+ - \d:\d\d \/ 3:27)?$/);
    await page.waitForFunction(() => document.getElementById('status').textContent === '',
                               {timeout: 5000});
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
      await page.waitForFunction(
          (p) => vilkuset.status.startsWith(`paused - position ${p} row 0 - `), {timeout: 5000},
          position);
      // The display frame after the landing draws it, and the page tells of it a little later.
      await page.waitForFunction((r) => vilkuset.lastRefresh === r, {timeout: 2000}, landing)
          .catch(() => {});
      assert.equal(await page.evaluate(() => vilkuset.status),
                   `paused - ${whereLine(await shownNow(page))}`);
      assertSamePicture(await compareWithRecording(page, landing), landing,
                        `paused, ${key} to position ${position}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('S downloads the refresh shown as the recording\'s PNG of it, named as the native ' +
       'screenshot; the line says so, and what M and 9 did', async () => {
    const downloads = join(recording, 'downloads');
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    const page = await openPage('?sound=off');
    await playFor(page, 500);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => vilkuset.status.startsWith('paused'), {timeout: 2000});
    await pause(300);
    await page.keyboard.press('s');
    await page.waitForFunction(() => vilkuset.screenshots.length === 1, {timeout: 5000});
    const [name] = await page.evaluate(() => vilkuset.screenshots);
    const shown = await shownNow(page);
    const drawn = shown.refresh;
    const pad = (n, width) => String(n).padStart(width, '0');
    assert.equal(name, `vilkuset-position${pad(shown.position, 2)}-row${pad(shown.row, 2)}-` +
                       `refresh${pad(drawn, 6)}.png`);
    await page.waitForFunction(() => vilkuset.status.endsWith('.png'), {timeout: 3000});
    assert.equal(await page.evaluate(() => vilkuset.status),
                 `paused - ${whereLine(shown)} - downloaded ${name}`);
    for (let i = 0; i < 100 && !readdirSync(downloads).includes(name); i++) await pause(50);
    const got = pngChunks(readFileSync(join(downloads, name)));
    const want = pngChunks(readFileSync(join(recording, `${pad(drawn, 6)}.png`)));
    for (const chunk of ['IHDR', 'PLTE', 'pHYs', 'IDAT']) {
      assert.ok(got[chunk].equals(want[chunk]), `${chunk} as the recording's`);
    }
    // The other keys' notes, as the native line has them.
    await page.keyboard.press('9');
    await page.waitForFunction(() => vilkuset.status.endsWith(' - volume 90%'), {timeout: 3000});
    await page.keyboard.press('m');
    await page.waitForFunction(() => vilkuset.status.endsWith(' - muted'), {timeout: 3000});
    assert.equal(await page.evaluate(() => vilkuset.status), `paused - ${whereLine(shown)} - muted`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The worker queues a good part of a second ahead: M must not wait for that to play out.
  test('M mutes the sound at once and brings it back at once, however much is queued',
       async () => {
    const page = await openPage();
    await playFor(page, 1500);
    const queuedMs = await page.evaluate(() => vilkuset.queued / 44.1);
    for (const [what, heard] of [['muted', false], ['back', true]]) {
      const asked = Date.now();
      await page.keyboard.press('m');
      await page.waitForFunction((loud) => (vilkuset.peakNow > 0) === loud, {timeout: 5000},
                                 heard);
      const took = Date.now() - asked;
      assert.ok(took < queuedMs, `${what} after ${took} ms, with ${queuedMs.toFixed(0)} ms queued`);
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

  test('switched on during the strobe, calms it from then on; off again, shows it as it is',
       async () => {
    const page = await openPage('?start=24&sound=off');
    await page.click('#play');
    // A second of the strobe shown as it is: the stage follows it, calming nothing.
    await page.waitForFunction(() => vilkuset.presented > 70, {timeout: 20000});
    const off = await page.evaluate(() => ({calmed: vilkuset.calmed, at: vilkuset.lastRefresh}));
    assert.equal(off.calmed, 0, 'nothing calmed while off');
    await page.click('#gentle-now');
    await page.waitForFunction(() => vilkuset.calmed > 0, {timeout: 10000});
    const on = await page.evaluate(() => ({first: vilkuset.firstCalmed, song: vilkuset.song()}));
    assert.equal(on.song.position, 24, 'still at the strobe');
    // The strobe flashes more than three times a second, so the stage calms within a second of
    // refreshes of the switch; the rest is room for a busy machine (the page hears of the
    // refresh drawn late, the switch reaches the worker late, and a late machine skips).
    assert.ok(on.first > off.at && on.first - off.at <= 4 * 70,
              `the first refresh calmed, ${on.first}, soon after ${off.at}`);
    // The picture shown is the calmed one: not the faithful recording's of that refresh, for
    // some refresh while on.
    let calmedPicture = false;
    for (let i = 0; i < 20 && !calmedPicture; i++) {
      await page.keyboard.press('Space');
      await page.waitForFunction(() => vilkuset.status.startsWith('paused'), {timeout: 3000});
      await pause(300);  // the page hears of the last refresh drawn
      const drawn = await page.evaluate(() => vilkuset.lastRefresh);
      const result = await compareWithRecording(page, drawn);
      calmedPicture = result.drawn === drawn && result.differ > 0;
      await page.keyboard.press('Space');
      await pause(100 + 37 * i);
    }
    assert.ok(calmedPicture, 'a calmed refresh shown, unlike the faithful one');
    await page.click('#gentle-now');
    const offAgain = await page.evaluate(() => vilkuset.lastRefresh);
    await page.waitForFunction((r) => vilkuset.lastRefresh > r + 20, {timeout: 10000}, offAgain);
    const settled = await page.evaluate(() => vilkuset.calmed);
    await page.waitForFunction((r) => vilkuset.lastRefresh > r + 90, {timeout: 10000}, offAgain);
    assert.equal(await page.evaluate(() => vilkuset.calmed), settled, 'nothing calmed once off');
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

describe('the inside view', () => {
  // The native recording's panels, to the flag's end.
  let panels;
  before(() => {
    panels = join(recording, 'inside');
    execFileSync(native, ['--song', song, '--record-inside', '--record-to', '11',
                          '--record', panels + '/'], {stdio: 'ignore'});
  });

  // A refresh of `scene` whose palette is the one before it: its panel marks no entry, as the
  // page's does when the view is switched on.
  function stillPaletteRefresh(scene) {
    const rows = timeline().filter((r) => r.scene === scene);
    const middle = rows[rows.length >> 1].refresh;
    const plte = (n) => pngChunks(readFileSync(join(panels, `${String(n).padStart(6, '0')}.png`)))
        .PLTE;
    for (let n = middle; n < middle + 200; n++) if (plte(n).equals(plte(n - 1))) return n;
    throw new Error(`no refresh of ${scene} with a still palette`);
  }

  test('under the picture, it is the native recording\'s panel of the refresh shown, and the ' +
       'picture stays exact', async () => {
    const page = await browser.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    for (const scene of ['PlasmaScene1', 'FlagScene']) {
      const refresh = stillPaletteRefresh(scene);
      await page.goto(`${server.url}?virtual&refresh=${refresh}`);
      await page.waitForFunction(() => window.vilkuset?.state === 'ready', {timeout: 20000});
      await page.click('#play');
      await page.waitForFunction(() => vilkuset.state === 'shown', {timeout: 60000});
      await page.evaluate(() => document.getElementById('inside-button').click());
      const name = `${String(refresh).padStart(6, '0')}-inside.png`;
      extra.set(`/test/${name}`, readFileSync(join(panels, name)));
      const result = await page.evaluate(async (url) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = 320;
        canvas.height = 360;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const want = context.getImageData(0, 0, 320, 360).data;
        const got = await vilkuset.insidePixels();
        let differ = 0;
        for (let i = 0; i < want.length; i++) if (want[i] !== got[i]) differ += 1;
        const picture = document.getElementById('screen').getBoundingClientRect();
        const panel = document.getElementById('inside').getBoundingClientRect();
        return {differ, below: panel.top >= picture.bottom, shown: panel.height > 0};
      }, `/test/${name}`);
      assert.ok(result.shown, `${scene}: the panel shows`);
      assert.ok(result.below, `${scene}: the panel is under the picture, not over it`);
      assert.equal(result.differ, 0, `${scene}, refresh ${refresh}: the panel differs`);
      assertSamePicture(await compareWithRecording(page, refresh), refresh, `${scene} inside`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('on a phone', () => {
  const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

  test('the start screen fits, the picture fills the width, a tap pauses, a swipe seeks',
       async () => {
    const page = await browser.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await page.emulate({viewport: kPhone, userAgent: await browser.userAgent()});
    await page.goto(server.url + '#3');
    await page.waitForFunction(() => vilkuset.state === 'ready', {timeout: 20000});
    const start = await page.evaluate(() => ({
      scroll: document.documentElement.scrollHeight, height: innerHeight,
      playBottom: document.getElementById('play').getBoundingClientRect().bottom,
      label: document.getElementById('play').textContent,
    }));
    assert.ok(start.scroll <= start.height, `the start screen is ${start.scroll} px high, ` +
              `the phone ${start.height}`);
    assert.ok(start.playBottom <= start.height, 'Play shows without scrolling');
    assert.equal(start.label, 'Play from position 3');
    const history = await page.evaluate(() => [history.length, location.href]);

    await page.tap('#play');
    await page.waitForFunction(() => vilkuset.presented > 0, {timeout: 10000});
    assert.equal(await page.evaluate(() => vilkuset.first.position), 3, '#3 starts there');
    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return {x: r.x, y: r.y, width: r.width, height: r.height};
    });
    assert.ok(box.width >= 0.85 * kPhone.width, `the picture is ${box.width} px wide`);
    assert.ok(Math.abs(box.width * 3 / 4 - box.height) < 1, `at 4:3: ${box.width} x ${box.height}`);
    const shown = () => page.evaluate(() => document.getElementById('stage').classList
                                                      .contains('controls'));
    const middle = {x: box.x + box.width / 2, y: box.y + box.height / 2};
    assert.equal(await shown(), false, 'no controls at first');
    await page.touchscreen.tap(middle.x, middle.y);
    assert.equal(await shown(), true, 'a tap shows the controls');
    assert.equal(await page.evaluate(() => vilkuset.paused()), false, 'and plays on');
    await page.touchscreen.tap(middle.x, middle.y);
    assert.equal(await page.evaluate(() => vilkuset.paused()), true, 'a second tap pauses');
    await page.touchscreen.tap(middle.x, middle.y);
    assert.equal(await page.evaluate(() => vilkuset.paused()), false, 'a third goes on');
    // The controls fade while it plays.
    await page.waitForFunction(() => !document.getElementById('stage').classList
                                                  .contains('controls'), {timeout: 5000});

    // A swipe leftwards goes a position on, one rightwards back; the browser goes nowhere.
    const swipe = async (from, to) => {
      await page.touchscreen.touchStart(from, middle.y);
      for (let step = 1; step <= 5; step++) {
        await page.touchscreen.touchMove(from + (to - from) * step / 5, middle.y + step);
      }
      await page.touchscreen.touchEnd();
    };
    for (const [from, to, position] of [[300, 60, 4], [60, 300, 3]]) {
      await swipe(from, to);
      await page.waitForFunction((p) => vilkuset.status.startsWith(`position ${p} row `),
                                 {timeout: 5000}, position);
    }
    assert.deepEqual(await page.evaluate(() => [history.length, location.href]), history);
    assert.equal(await page.evaluate(() => vilkuset.state), 'running');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('on the smallest phones', () => {
  // Upright and on its side: the start screen without scrolling, Play in view; then the picture
  // with its controls and lines under it, all inside the screen.
  for (const size of [{width: 320, height: 568}, {width: 568, height: 320}]) {
    test(`${size.width} x ${size.height}: the start screen and the stage fit`, async () => {
      const page = await browser.newPage();
      await page.emulate({viewport: {...size, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
                          userAgent: await browser.userAgent()});
      await page.goto(server.url + '?sound=off');
      await page.waitForFunction(() => vilkuset.state === 'ready', {timeout: 20000});
      const box = (id) => `document.getElementById('${id}').getBoundingClientRect().toJSON()`;
      const start = await page.evaluate(`({height: document.documentElement.scrollHeight,
          width: document.documentElement.scrollWidth, play: ${box('play')}.bottom})`);
      assert.ok(start.height <= size.height && start.width <= size.width,
                `the start screen is ${start.width} x ${start.height}`);
      assert.ok(start.play <= size.height, `Play ends at ${start.play}`);
      await page.tap('#play');
      await page.waitForFunction(() => vilkuset.presented > 0, {timeout: 10000});
      await page.keyboard.press('Space');  // paused: the controls and the line show
      await page.waitForFunction(() => vilkuset.status.startsWith('paused'), {timeout: 3000});
      const stage = await page.evaluate(`({screen: ${box('screen')}, bar: ${box('bar')},
          controls: ${box('controls')}, note: ${box('note')}})`);
      assert.ok(stage.screen.bottom <= stage.bar.top + 1,
                `the bar is under the picture: ${JSON.stringify(stage)}`);
      assert.ok(stage.note.bottom <= size.height, `the last line ends at ${stage.note.bottom}`);
      assert.ok(stage.controls.left >= 0 && stage.controls.right <= size.width,
                `the controls span ${stage.controls.left} to ${stage.controls.right}`);
      await page.close();
    });
  }
});

describe('a link to a moment', () => {
  test('?start=12 begins at the native --start 12\'s first refresh; the link names the position',
       async () => {
    const folder = mkdtempSync(join(tmpdir(), 'vilkuset-start-'));
    try {
      execFileSync(native, ['--song', song, '--start', '12', '--record-seconds', '0.1',
                            '--record', folder + '/'], {stdio: 'ignore'});
      const first = Math.min(...readdirSync(folder).filter((f) => f.endsWith('.png'))
                                                   .map((f) => Number(f.slice(0, 6))));
      const page = await browser.newPage();
      await page.goto(`${server.url}?virtual&start=12`);
      await page.waitForFunction(() => vilkuset.state === 'ready', {timeout: 20000});
      await page.click('#play');
      await page.waitForFunction(() => vilkuset.state === 'shown', {timeout: 60000});
      assertSamePicture(await compareWithRecording(page, first, folder), first, '?start=12');
      assert.equal(new URL(await page.evaluate(() => vilkuset.link())).search, '?start=12');
      await page.close();
    } finally {
      rmSync(folder, {recursive: true, force: true});
    }
  });
});

describe('accessibility', () => {
  test('the picture is named by its scene, the controls by what they do, and Play again has ' +
       'the focus at the end', async () => {
    const page = await openPage('?sound=off');
    await page.click('#play');
    await page.waitForFunction(
        () => /^vilkuset: the credits, song position \d+$/.test(
            document.getElementById('screen').getAttribute('aria-label')), {timeout: 5000});
    const tree = await page.accessibility.snapshot({interestingOnly: true});
    const named = [];
    const walk = (node) => {
      named.push(`${node.role}: ${node.name}`);
      for (const child of node.children || []) walk(child);
    };
    walk(tree);
    for (const want of ['image: vilkuset: the credits, song position', 'button: Previous position',
                        'button: Pause', 'button: Next position',
                        'button: Copy link to this moment', 'button: Full screen', 'status: ']) {
      assert.ok(named.some((n) => n.startsWith(want)), `"${want}" in ${named.join('; ')}`);
    }
    assert.equal(await page.evaluate(() => document.getElementById('status')
                                                     .getAttribute('aria-live')), 'polite');
    await page.evaluate(() => vilkuset.stop());
    await page.waitForFunction(() => vilkuset.state === 'ended', {timeout: 5000});
    assert.deepEqual(await page.evaluate(() => [document.activeElement.id,
                                                document.activeElement.textContent]),
                     ['play', 'Play again']);
    await page.close();
  });
});

describe('notes', () => {
  test('each is read once, and a copied link shows whatever the status line says', async () => {
    const page = await openPage('?sound=off');
    // Every time the sound's note is put: each is one more reading by a screen reader.
    await page.evaluate(() => {
      window.soundNotes = 0;
      new MutationObserver(() => { window.soundNotes += 1; })
          .observe(document.getElementById('sound-note'),
                   {childList: true, characterData: true, subtree: true});
    });
    await page.click('#play');
    await page.waitForFunction(() => vilkuset.presented > 0, {timeout: 10000});
    await page.keyboard.press('Space');
    await page.waitForFunction(() => vilkuset.status.startsWith('paused'), {timeout: 3000});
    await page.click('#link');
    await page.waitForFunction(() => document.getElementById('copied').textContent !== '',
                               {timeout: 3000});
    const shown = await page.evaluate(() => {
      const copied = document.getElementById('copied');
      const box = copied.getBoundingClientRect();
      return {text: copied.textContent, status: document.getElementById('status').textContent,
              seen: copied.checkVisibility() && box.width > 0 && box.bottom <= innerHeight};
    });
    assert.match(shown.text, /^Link (copied|to this moment): http:\/\/127\.0\.0\.1:\d+\/\?sound=off&start=\d+$/);
    assert.match(shown.status, /^paused - position /);
    assert.ok(shown.seen, 'the note is in sight beside the status line');
    // The line changes as the viewer goes on and seeks; the sound's note stays as it was put.
    await page.keyboard.press('Space');
    await page.keyboard.press('ArrowRight');
    await pause(2500);
    const notes = await page.evaluate(() => ({
      count: window.soundNotes, text: document.getElementById('sound-note').textContent,
      roles: ['status', 'copied', 'sound-note'].map((id) => document.getElementById(id)
                                                                   .getAttribute('role'))}));
    assert.equal(notes.count, 1, 'the sound\'s note is put once');
    assert.match(notes.text, /^Sound is off \(asked for\)/);
    assert.deepEqual(notes.roles, ['status', 'status', 'status']);
    await page.close();
  });
});

describe('dead ends', () => {
  // Each says what went wrong and how to go on, instead of a page that waits for ever.
  const cases = [
    {what: 'opened from the disk', open: () => 'file://' + join(site, 'index.html'),
     says: /opened from the disk \(file:\/\/\).*http\(s\).*scripts\/web.*any static web server/},
    {what: 'a song the server does not have', open: () => server.url + '?song=test/none.mod',
     says: /cannot fetch the song http:\/\/127\.0\.0\.1:\d+\/test\/none\.mod: the server answered 404/},
    {what: 'a song where no server answers', open: () => server.url + '?song=http://127.0.0.1:9/a.mod',
     says: /cannot fetch the song http:\/\/127\.0\.0\.1:9\/a\.mod: .*no server answered, or it does not let other sites read the file/},
    {what: 'a dropped text, not a file', open: () => server.url, says: /only a file can be dropped/,
     act: (page) => page.evaluate(() => {
       const transfer = new DataTransfer();
       transfer.setData('text/plain', 'a.mod');
       dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
     })},
  ];
  for (const {what, open, says, act} of cases) {
    test(what, async () => {
      const page = await browser.newPage();
      await page.goto(open());
      await page.waitForFunction(() => document.getElementById('message').textContent !== '' ||
                                       window.vilkuset?.state === 'ready', {timeout: 20000});
      if (act) await act(page);
      await page.waitForFunction(() => document.getElementById('message').textContent !== '',
                                 {timeout: 5000});
      assert.match(await page.evaluate(() => document.getElementById('message').textContent), says);
      await page.close();
    });
  }
});

describe('scripts/serve-web', () => {
  // The page as scripts/web serves it: gzipped, whole, under 400 KB, and offline the second time.
  test('serves every file gzipped and the page plays offline on a second visit', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'vilkuset-site-'));
    cpSync(site, folder, {recursive: true});
    const serving = spawn('python3', [resolve('../../scripts/serve-web'), folder, '--port', '0'],
                          {stdio: ['ignore', 'pipe', 'inherit']});
    try {
      const url = await new Promise((found, failed) => {
        serving.stdout.on('data', (text) => {
          const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(text));
          if (m) found(m[0]);
        });
        serving.on('exit', (code) => failed(new Error(`serve-web exited with ${code}`)));
      });
      const fetchRaw = (path) => new Promise((done, failed) => {
        get(url + path, {headers: {'Accept-Encoding': 'gzip, deflate, br'}}, (response) => {
          const chunks = [];
          response.on('data', (c) => chunks.push(c));
          response.on('end', () => done({headers: response.headers, body: Buffer.concat(chunks)}));
        }).on('error', failed);
      });
      let total = 0;
      const files = readdirSync(site);
      assert.ok(files.length >= 11, `the page's files: ${files.join(' ')}`);
      for (const file of files) {
        const {headers, body} = await fetchRaw(file);
        assert.equal(headers['content-encoding'], 'gzip', file);
        assert.ok(gunzipSync(body).equals(readFileSync(join(site, file))), `${file} arrives whole`);
        total += body.length;
      }
      assert.ok(total < 400 * 1024, `the page is ${Math.round(total / 1024)} KB gzipped`);
      assert.match((await fetchRaw('vilkuset.wasm')).headers['content-type'], /^application\/wasm/);

      const page = await browser.newPage();
      await page.goto(url);
      await page.waitForFunction(() => vilkuset.state === 'ready', {timeout: 20000});
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                                 {timeout: 10000}).catch(() => page.reload());
      serving.kill();
      await page.reload();
      await page.waitForFunction(() => vilkuset.state === 'ready', {timeout: 20000});
      await page.click('#play');
      await page.waitForFunction(() => vilkuset.presented > 10, {timeout: 10000});
      await page.close();
    } finally {
      serving.kill();
      rmSync(folder, {recursive: true, force: true});
    }
  });
});

describe('the sound output', () => {
  test('the worklet plays the blocks as they come, and counts each render quantum it had to ' +
       'fill with silence once the stream began', async () => {
    const page = await openPage();
    const result = await page.evaluate(async () => {
      const kQuantum = 128, kBlock = 1024, kBlocks = 3, kLength = 128 * kQuantum;
      const context = new OfflineAudioContext({numberOfChannels: 2, length: kLength,
                                                sampleRate: 44100});
      await context.audioWorklet.addModule('sound-worklet.js');
      const node = new AudioWorkletNode(context, 'vilkuset-output',
                                        {numberOfInputs: 0, outputChannelCount: [2]});
      node.connect(context.destination);
      // A ramp in each channel, whole steps of 1/32768 as the worker makes them.
      const send = (port) => {
        for (let b = 0; b < kBlocks; b++) {
          const left = new Float32Array(kBlock), right = new Float32Array(kBlock);
          for (let i = 0; i < kBlock; i++) {
            left[i] = (b * kBlock + i + 1) / 32768;
            right[i] = -left[i];
          }
          port.postMessage({generation: 1, left, right, peak: left[kBlock - 1]},
                           [left.buffer, right.buffer]);
        }
      };
      // The port and the blocks reach the worklet while the rendering stands at its first
      // quantum, whatever the machine's load.
      const reports = [];
      const rendering = context.suspend(kQuantum / 44100).then(async () => {
        const channel = new MessageChannel();
        node.port.postMessage({port: channel.port1}, [channel.port1]);
        channel.port2.onmessage = (event) => reports.push(event.data);
        send(channel.port2);
        await new Promise((done) => setTimeout(done, 200));
        context.resume();
      });
      const rendered = await context.startRendering();
      await rendering;
      // The last quanta's reports come after the rendering: until none comes for a while.
      for (let seen = -1; seen !== reports.length;) {
        seen = reports.length;
        await new Promise((done) => setTimeout(done, 300));
      }
      const left = rendered.getChannelData(0), right = rendered.getChannelData(1);
      const begins = left.findIndex((v) => v !== 0);
      let exact = begins >= 0 && begins % kQuantum === 0;
      for (let i = 0; i < kLength && exact; i++) {
        const want = i >= begins && i < begins + kBlocks * kBlock ? (i - begins + 1) / 32768 : 0;
        exact = left[i] === want && right[i] === -want;
      }
      return {exact, begins, underruns: reports[reports.length - 1].underruns,
              quantaAfter: (kLength - begins - kBlocks * kBlock) / kQuantum};
    });
    assert.ok(result.exact, `the blocks play whole, in order, from frame ${result.begins}`);
    assert.equal(result.underruns, result.quantaAfter,
                 'every quantum after the stream ran dry is counted, none before it began');
    await page.close();
  });
});

describe('full screen', () => {
  test('F works on the stage only; there the pointer goes when still, and the controls show ' +
       'over the picture only while it is paused', async () => {
    const page = await openPage('?sound=off');
    await page.setViewport({width: 1024, height: 768});  // 4:3: no margin under the picture
    await page.keyboard.press('f');
    assert.equal(await page.evaluate(() => document.fullscreenElement), null,
                 'F on the start screen does nothing');
    await page.click('#play');
    await page.waitForFunction(() => vilkuset.presented > 0, {timeout: 10000});
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage', {timeout: 2000});
    const look = () => page.evaluate(() => ({
      classes: document.getElementById('stage').className.split(' ').filter(Boolean).sort(),
      bar: getComputedStyle(document.getElementById('bar')).visibility,
      paused: vilkuset.paused(),
    }));
    await page.mouse.move(300, 300);
    await page.mouse.move(320, 320);
    assert.deepEqual(await look(), {classes: [], bar: 'hidden', paused: false},
                     'no controls over the playing picture');
    await page.waitForFunction(() => document.getElementById('stage').classList.contains('still'),
                               {timeout: 3000});
    await page.mouse.click(400, 300);
    assert.deepEqual(await look(), {classes: ['controls'], bar: 'visible', paused: true},
                     'a click pauses, and the controls show');
    await page.close();
  });
});

// Through a real sound server: a PulseAudio of the test's own with a null sink, Chromium playing
// into it, its monitor recorded. The page's first picture waits for the first sound the sink
// plays, and every song row begins at the very refresh the native timeline has it at.
describe('through a real sound server', () => {
  let pulse;       // the server, its folder and the environment its clients need
  let loud;        // a browser that plays into it

  // The moment (performance.timeOrigin + now(), as the page's worker has it) of the first
  // sample the sink plays louder than silence, from its monitor recorded as it comes, and the
  // length of the block of the recording that brought it (`block`, ms): the sample's moment is
  // known only to within that block.
  function recordFirstSound() {
    const rate = 44100;
    const recorder = spawn('parec', ['-d', 'rig.monitor', '--raw', '--format=s16le',
                                     `--rate=${rate}`, '--channels=2', '--latency-msec=2'],
                           {env: {...process.env, ...pulse.env}, stdio: ['ignore', 'pipe', 'ignore']});
    const heard = {at: 0};
    recorder.stdout.on('data', (chunk) => {
      if (heard.at) return;
      const arrived = performance.timeOrigin + performance.now();
      const frames = Math.floor(chunk.length / 4);
      for (let i = 0; i < frames; i++) {
        if (Math.abs(chunk.readInt16LE(4 * i)) > 64 || Math.abs(chunk.readInt16LE(4 * i + 2)) > 64) {
          heard.at = arrived - (frames - i) * 1000 / rate;
          heard.block = frames * 1000 / rate;
          break;
        }
      }
    });
    heard.stop = () => recorder.kill();
    return heard;
  }

  before(async () => {
    let program = '';
    try {
      program = execFileSync('sh', ['-c', 'command -v pulseaudio'], {encoding: 'utf8'}).trim();
    } catch {
      return;  // the tests below say so
    }
    const folder = mkdtempSync(join(tmpdir(), 'vilkuset-pulse-'));
    pulse = await startSoundServer(folder, {program});
    loud = await launch(join(folder, 'profile'), {env: pulse.env, audible: true});
  });

  after(async () => {
    await loud?.close();
    pulse?.server.kill();
    if (pulse) rmSync(pulse.folder, {recursive: true, force: true});
  });

  test('the first picture waits for the sound output, and each row comes at the native refresh',
       async (t) => {
    if (!loud) return t.skip('pulseaudio is not installed (scripts/setup installs it)');
    const page = await loud.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await page.goto(server.url);
    await page.waitForFunction(() => window.vilkuset?.state === 'ready', {timeout: 20000});
    const heard = recordFirstSound();
    await pause(300);  // the recording under way
    await page.click('#play');
    await pause(4000);
    heard.stop();
    const shown = await state(page);
    assert.equal(shown.sound, 'on');
    const firstPictureAt = await page.evaluate(() => vilkuset.firstPictureAt);
    assert.ok(heard.at > 0, 'the sink played the song');
    const lead = heard.at - firstPictureAt;
    console.log(`first sound at the sink ${lead.toFixed(1)} ms after the first picture`);
    // Every row the page drew: at a refresh the native timeline has it at, and no later than
    // the display's next frame after the row's first refresh there.
    const native = timeline();
    const rows = await page.evaluate(() => vilkuset.rows());
    assert.ok(rows.length > 20, `${rows.length} rows drawn`);
    for (const {refresh, position, row} of rows.slice(1)) {
      const at = native[refresh];
      assert.deepEqual([at.position, at.row], [position, row], `refresh ${refresh}`);
      const first = native.find((r) => r.position === position && r.row === row).refresh;
      assert.ok(refresh - first <= 2, `position ${position} row ${row}: drawn at refresh ` +
                `${refresh}, begins at ${first}`);
    }
    // Within one refresh, either way: the stream begins so that its first frame is heard just
    // before a display frame, at which the worker draws the refresh that waited for it. The
    // monitor hands over what the sink plays a block at a time (2 ms, as the recorder asks),
    // each as the sink plays it: a sample is placed within its block, which is all the
    // allowance. (Taking the output's first timestamps, which are not yet its own, made the
    // picture 63-89 ms early; a wait counted as refreshes, 0.06-1.2 s; a stream begun at any
    // moment, up to a display frame more on the sound's side.)
    const refresh = 1000 / 70.086;
    assert.ok(Math.abs(lead) <= refresh + heard.block,
              `the first sound ${lead.toFixed(1)} ms after the first picture`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
