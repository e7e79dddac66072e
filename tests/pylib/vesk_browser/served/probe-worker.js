// The test's console probe in the service worker, put in front of its script by the test's
// server: what the worker would report on its own console (console errors and warnings, uncaught
// exceptions and rejections, a promise it waited on that failed) is posted to the pages it serves,
// whose probe keeps it.
'use strict';
(() => {
  const report = (text) => self.clients.matchAll({includeUncontrolled: true, type: 'window'})
      .then((pages) => pages.forEach((p) => p.postMessage({veskProblem: String(text)})));
  for (const level of ['error', 'warn']) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      report(`worker console ${level}: ${args.map(String).join(' ')}`);
      original(...args);
    };
  }
  self.addEventListener('error', (e) => report(`worker exception: ${e.message}`));
  self.addEventListener('unhandledrejection', (e) => report(`worker unhandled rejection: ${e.reason}`));
  for (const [type, method] of [[self.ExtendableEvent, 'waitUntil'], [self.FetchEvent, 'respondWith']]) {
    const original = type.prototype[method];
    type.prototype[method] = function (promise) {
      Promise.resolve(promise).catch((e) => report(`worker ${method} rejected: ${e}`));
      return original.call(this, promise);
    };
  }
})();
