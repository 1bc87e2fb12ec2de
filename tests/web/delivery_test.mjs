// How the page comes over the network: the program's files asked for at once, the start screen
// drawn with the page's own bytes, each failed load said with why, a server that never answers
// said and a second try offered, the copy kept playing at once when the network hangs, and a new
// release replacing the old one whole.
//
//   node --test delivery_test.mjs     with SITE (the built page's folder) in the environment
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {launch} from './chromium.mjs';
import {serve} from './static_server.mjs';

const site = resolve(process.env.SITE);
// What the page's head and scripts are, before the program's own files.
const kPageFiles = new Set(['/', '/loading.js', '/stage.js', '/page.js']);

let browser;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'vilkuset-delivery-'));
  browser = await launch(join(scratch, 'profile'));
});

after(async () => {
  await browser?.close();
  rmSync(scratch, {recursive: true, force: true});
});

// A new tab at `url`, as far as its document (a file it asked for may never come).
async function visit(url) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(url, {waitUntil: 'domcontentloaded'});
  return page;
}
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
const ready = (page, timeout = 20000) =>
  page.waitForFunction(() => window.vilkuset?.state === 'ready', {timeout});
const messageOf = (page) => page.evaluate(() => document.getElementById('message').textContent);
// Served by the page's service worker, with every file kept.
const kept = (page) => page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                                            {timeout: 20000});

describe('the program\'s files', () => {
  const kProgramFiles = ['/vilkuset.js', '/vilkuset.wasm', '/vilkuset.data', '/sound-worklet.js',
                         '/program-worker.js'];
  test('are asked for by the page\'s head, before its scripts run, and once each', async () => {
    const held = await serve(site);
    held.answer = (path) => path === '/page.js' ? 'hang' : null;
    const whole = await serve(site);
    try {
      // With the page's script held back, its head alone asks for them.
      const waiting = await browser.newPage();
      waiting.goto(held.url).catch(() => {});  // its document never ends
      const asked = () => kProgramFiles.every((file) => held.requests.includes(file));
      for (const until = Date.now() + 5000; !asked() && Date.now() < until;) await pause(50);
      assert.ok(asked(), `asked for: ${held.requests.join(' ')}`);
      await waiting.close();
      // In virtual time the page keeps no copy: what it asks for is the page's alone.
      const page = await visit(whole.url + '?virtual');
      await ready(page);
      for (const file of kProgramFiles) {
        assert.equal(whole.requests.filter((path) => path === file).length, 1,
                     `${file} once, in ${whole.requests.join(' ')}`);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      await held.close();
      await whole.close();
    }
  });

  test('the start screen is drawn with the page\'s own bytes, nothing else come yet', async () => {
    const server = await serve(site);
    server.answer = (path) => path === '/' ? null : 'hang';
    try {
      const page = await browser.newPage();
      page.goto(server.url).catch(() => {});  // its scripts never come
      await page.waitForFunction(
          () => performance.getEntriesByName('first-contentful-paint').length > 0,
          {timeout: 5000, polling: 50});
      const drawn = await page.evaluate(() => ({
        background: getComputedStyle(document.body).backgroundColor,
        warning: getComputedStyle(document.querySelector('.warning')).borderLeftStyle,
        play: document.getElementById('play').disabled,
      }));
      assert.deepEqual(drawn, {background: 'rgb(0, 0, 0)', warning: 'solid', play: true});
      assert.deepEqual(server.requests.filter((path) => path.endsWith('.css')), []);
      await page.close();
    } finally {
      await server.close();
    }
  });

  // Each failed load names the file and says why, and the page says it cannot play.
  const cases = [
    {what: 'a script sent as text/plain', file: '/vilkuset.js', instead: {type: 'text/plain'},
     says: /cannot load http:\/\/127\.0\.0\.1:\d+\/vilkuset\.js: the server sent it as text\/plain, not as JavaScript/},
    {what: 'the program missing', file: '/vilkuset.wasm', instead: {status: 404},
     says: /cannot load http:\/\/127\.0\.0\.1:\d+\/vilkuset\.wasm: the server answered 404 Not Found/},
    {what: 'the worker\'s script missing', file: '/program-worker.js', instead: {status: 500},
     says: /cannot load http:\/\/127\.0\.0\.1:\d+\/program-worker\.js: the server answered 500 Internal Server Error/},
  ];
  for (const {what, file, instead, says} of cases) {
    test(`${what}: the page says which and why`, async () => {
      const server = await serve(site);
      server.answer = (path) => path === file ? instead : null;
      try {
        const page = await visit(server.url);
        await page.waitForFunction(() => vilkuset.state === 'unavailable', {timeout: 10000});
        assert.match(await messageOf(page), says);
        assert.equal(await page.evaluate(() => document.getElementById('play').textContent),
                     'Cannot play');
        await page.close();
      } finally {
        await server.close();
      }
    });
  }
});

describe('a server that takes the request and never answers', () => {
  test('a first visit says so within seconds and offers to try again, which then plays',
       async () => {
    const server = await serve(site);
    server.answer = (path) => kPageFiles.has(path) ? null : 'hang';
    try {
      const page = await visit(server.url);
      await page.waitForFunction(() => !document.getElementById('retry').hidden, {timeout: 10000});
      assert.match(await messageOf(page), new RegExp(
          'no answer from the server for a few seconds \\(waiting for [^)]*vilkuset\\.wasm.*' +
          'or try again'));
      server.answer = () => null;
      await Promise.all([page.waitForNavigation({waitUntil: 'domcontentloaded'}),
                         page.click('#retry')]);
      await ready(page);
      assert.equal(await messageOf(page), '');
      assert.equal(await page.evaluate(() => document.getElementById('retry').hidden), true);
      await page.close();
    } finally {
      await server.close();
    }
  });

  test('a visit with the page kept plays from the copy within three seconds', async () => {
    const server = await serve(site);
    try {
      const first = await visit(server.url);
      await ready(first);
      await kept(first);
      await first.close();
      server.answer = () => 'hang';
      const began = Date.now();
      const page = await visit(server.url + '?start=2');
      await ready(page, 3000);
      await page.click('#play');
      await page.waitForFunction(() => vilkuset.presented > 0, {timeout: 3000});
      const took = Date.now() - began;
      assert.ok(took < 3000, `the first picture ${took} ms after the visit began`);
      assert.equal(await page.evaluate(() => vilkuset.first.position), 2);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      await server.close();
    }
  });
});

describe('a new release', () => {
  // The page's folder as a release's build leaves it, with stage.js changed by `mark`; its
  // service worker made by the build's own script.
  function release(folder, mark, {workerFromFiles = true} = {}) {
    appendFileSync(join(folder, 'stage.js'), `/* ${mark} */\n`);
    if (!workerFromFiles) return;
    const built = readFileSync(join(site, 'service-worker.js'), 'utf8');
    const files = [...built.matchAll(/'([^']+)': '[0-9a-f]{64}'/g)].map((m) => m[1]);
    execFileSync('cmake', [`-DSOURCE=${resolve('../../host/web/page/service-worker.js')}`,
                           `-DSITE=${folder}`, `-DFILES=${files.join(';')}`,
                           '-P', resolve('../../host/web/release_service_worker.cmake')]);
  }
  // A visit's check for a new release: what became of the one it found.
  const lookForRelease = (page) => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const found = registration.installing || registration.waiting;
    if (!found) return 'none';
    if (found.state === 'installed') return 'installed';
    return new Promise((done) => {
      found.onstatechange = () => {
        if (found.state === 'installed' || found.state === 'redundant') done(found.state);
      };
    });
  });
  const scriptOf = (page) => page.evaluate(async () => (await fetch('stage.js')).text());

  test('is kept only whole, and takes over once no page of the old one is open', async () => {
    const folder = join(scratch, 'release');
    cpSync(site, folder, {recursive: true});
    const server = await serve(folder);
    try {
      const old = await visit(server.url);
      await ready(old);
      await kept(old);
      // A server caught between two releases: the new worker, and a file of neither.
      release(folder, 'two');
      release(folder, 'between', {workerFromFiles: false});
      assert.equal(await lookForRelease(old), 'redundant', 'a mix of two is not kept');
      // The whole new release: kept beside the old one, while a page of the old one is open.
      release(folder, 'three');
      const second = await visit(server.url);
      await ready(second);
      assert.equal(await lookForRelease(second), 'installed');
      assert.doesNotMatch(await scriptOf(second), /\/\* (two|three) \*\//,
                         'the open pages keep the old one');
      await old.close();
      await second.close();
      // With the old pages gone, the next visit has the new release, from the copy kept.
      server.answer = () => 'hang';
      const next = await visit(server.url);
      await ready(next, 5000);
      assert.match(await scriptOf(next), /two \*\/\n\/\* between \*\/\n\/\* three/);
      assert.equal(await next.evaluate(async () => (await caches.keys()).length), 1,
                   'the old release is gone');
      await next.close();
    } finally {
      await server.close();
    }
  });
});
