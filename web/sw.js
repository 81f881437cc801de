// The service worker: every file of the site is cached on the first visit and served from the
// cache, so that the pages open and compute without a network. Each build names its cache by a
// hash of its files; a new build's worker fills a new cache and deletes the old ones.
const VERSION = "@SITE_VERSION@";
const FILES = ["@SITE_FILES@"];
const PREFIX = "payout-rate-";
const CACHE = PREFIX + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

// Cache first; a page's query (the market workbench keeps its state there) does not make it
// another file.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(event.request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(event.request)),
  );
});
