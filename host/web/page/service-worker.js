// Keeps the page's files, so that a second visit starts at once and plays with no network: each
// request for one of them is answered from the copy kept, without asking the network, which may
// be slow or hang. One release is kept whole: the build writes into kRelease each file's SHA-256,
// so a new release's build changes this script, the browser installs it beside the old one in a
// cache of its own (every file checked against its hash, or the install fails and the old one
// stays) and it takes over when no page of the old one is open; the old cache then goes. Other
// requests (a ?song=URL, a dropped file) are left alone.
'use strict';

const kRelease = {version: '@VERSION@', files: {@FILES@}};
const kPrefix = 'vilkuset-page';
const kCache = `${kPrefix}-${kRelease.version}`;
// The page's address itself ('./') is index.html.
const kAddresses = new Map(Object.keys(kRelease.files).map(
    (file) => [new URL(file, self.location.href).href, file]));
kAddresses.set(new URL('./', self.location.href).href, 'index.html');

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// Every file of this release, as the build made it; the server asked again for each (a copy the
// browser holds may be of another release).
async function keepRelease() {
  const cache = await caches.open(kCache);
  await Promise.all(Object.entries(kRelease.files).map(async ([file, hash]) => {
    const response = await fetch(new Request(file, {cache: 'no-cache'}));
    if (!response.ok) throw new Error(`${file}: the server answered ${response.status}`);
    const bytes = await response.clone().arrayBuffer();
    if (await sha256(bytes) !== hash) throw new Error(`${file} is of another release`);
    await cache.put(file, response);
  }));
}

self.addEventListener('install', (event) => {
  // The first release kept has none before it to mix with: it serves at once.
  event.waitUntil(keepRelease().then(() => { if (!self.registration.active) self.skipWaiting(); }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const file = kAddresses.get(url.href);
  if (request.method !== 'GET' || !file) return;
  event.respondWith((async () => {
    const kept = await (await caches.open(kCache)).match(file);
    return kept || fetch(request);
  })());
});
