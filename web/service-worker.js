// Keeps the game for offline play: every file of the build is cached on
// install, and answered from the cache first. A new build has a new cache
// name (the build stamps it), which replaces the old cache when it takes over.
'use strict';
const CACHE = 'quarry-@QUARRY_WEB_STAMP@';
const FILES = [
  './', 'quarry.html', 'quarry.js', 'quarry.wasm', 'quarry.data', 'manifest.webmanifest',
  'icons/quarry-64.png', 'icons/quarry-128.png', 'icons/quarry-256.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('quarry-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  // The page's address carries flags (?--seed=3): one cached page serves them all.
  const key = url.pathname.endsWith('/quarry.html') || url.pathname.endsWith('/') ? 'quarry.html' : event.request;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(key).then((hit) => hit ||
    fetch(event.request).then((response) => {
      if (response.ok) cache.put(event.request, response.clone());
      return response;
    }))));
});
