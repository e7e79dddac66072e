// Reports on its console when the page asks it to.
'use strict';
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
self.addEventListener('message', (event) => {
  if (event.data === 'console') {
    console.error('worker error 1');
    console.warn('worker warning 2');
    console.log('worker log 3');
  } else if (event.data === 'reject') {
    event.waitUntil(Promise.reject(new Error('worker rejection 4')));
  }
});
