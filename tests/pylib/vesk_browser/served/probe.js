// The test's console probe, for an engine whose driver has no console channel: loaded by the
// test's server before the page's own scripts, it keeps in window.__veskProblems what the page
// would report there (console errors and warnings, uncaught exceptions and rejections, a blocked
// resource or script) and what the service worker's probe posts. The driver takes them away.
'use strict';
(() => {
  const problems = window.__veskProblems = [];
  const note = (from, text) => problems.push({from, text: String(text)});
  for (const level of ['error', 'warn']) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      note('page', `console ${level}: ${args.map(String).join(' ')}`);
      original(...args);
    };
  }
  addEventListener('error', (e) => note('page', `exception: ${e.message || e.target.src || e.target.href}`),
                   true);
  addEventListener('unhandledrejection', (e) => note('page', `unhandled rejection: ${e.reason}`));
  addEventListener('securitypolicyviolation',
                   (e) => note('page', `Content Security Policy blocked ${e.blockedURI}`));
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.addEventListener('message', (e) => {
      if (e.data && e.data.veskProblem) {
        e.stopImmediatePropagation();
        note('worker', e.data.veskProblem);
      }
    });
    navigator.serviceWorker.startMessages();
  }
})();
