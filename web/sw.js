// Keeps the whole page on the device at install, so that one visit is
// enough to use it offline. The cache is named by the version and the
// files' contents (filled in when the page is built): a new deployment
// brings a new worker, which caches the new files and drops the old cache.
'use strict';

const CACHE = 'varnolix-@CACHE_NAME@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
    event.waitUntil(
        caches
            .open(CACHE)
            // Fetched past the browser's HTTP cache: a new version's files,
            // never an old copy.
            .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
            .then(() => self.skipWaiting()),
    );
});

self.addEventListener('activate', (event) => {
    event.waitUntil(
        caches
            .keys()
            .then((names) =>
                Promise.all(
                    names.filter((name) => name.startsWith('varnolix-') && name !== CACHE).map((name) => caches.delete(name)),
                ),
            )
            .then(() => self.clients.claim()),
    );
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
        return;
    }
    event.respondWith(
        caches
            .open(CACHE)
            .then((cache) => cache.match(request, { ignoreSearch: true }))
            .then((cached) => cached || fetch(request)),
    );
});
