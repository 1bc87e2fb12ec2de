// Keeps the page's files, so that a second visit plays with no network: each request for one
// of them goes to the network first (a new build is seen at once) and, when that fails, to the
// copy kept from the last visit. Other requests (a ?song=URL, a dropped file) are left alone.
'use strict';

const kCache = 'vilkuset-page';
const kFiles = ['./', 'index.html', 'page.css', 'inside.css', 'page.js', 'stage.js', 'program-worker.js',
                'sound-worklet.js', 'vilkuset.js', 'vilkuset.wasm', 'vilkuset.data',
                'favicon.svg', 'manifest.webmanifest'];
const kAddresses = new Set(kFiles.map((file) => new URL(file, self.location.href).href));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (request.method !== 'GET' || !kAddresses.has(url.href)) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(url.href, response.clone());
      return response;
    } catch (error) {
      const kept = await cache.match(url.href);
      if (kept) return kept;
      throw error;
    }
  })());
});
