// Records every input event the driver makes, for the driver's own test to read back.
'use strict';
window.heard = [];
for (const type of ['click', 'touchstart', 'touchend', 'keydown', 'keyup']) {
  addEventListener(type, (e) => heard.push({
    type, trusted: e.isTrusted, key: e.key, repeat: e.repeat, shift: e.shiftKey,
    detail: e.detail, pointer: e.pointerType,
    x: e.clientX ?? (e.changedTouches && e.changedTouches[0].clientX),
    y: e.clientY ?? (e.changedTouches && e.changedTouches[0].clientY),
  }), true);
}
// Keys would otherwise move the focus or scroll.
addEventListener('keydown', (e) => e.preventDefault());
navigator.serviceWorker.register('sw.js');
