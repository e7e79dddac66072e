// The board on the screen, run as soon as the board is in the page, so that it is first drawn
// where it stays. On a touch screen the board fills the screen's limiting side, clear of a notch
// and a home bar (the stage's padding is the safe area), and stands centred in the other
// direction; in a desktop browser it keeps its own pixels, centred in the window, and is scaled
// down only where the window is smaller. It fits again whenever the screen turns or the window
// changes size.
'use strict';

(() => {
  // No picture is shown more than this many times larger than it was drawn, in the screen's
  // pixels: the board grows no further than its largest drawing allows.
  const kMostEnlarged = 1.25;

  const stage = document.getElementById('stage');
  const frm = document.getElementById('frmVesk');
  const back = document.getElementById('imgVesk');
  const touch = window.matchMedia('(pointer: coarse)');
  // A srcset's "URL DENSITYx" items, smallest first.
  const parse = (srcset) => srcset.split(',').map((item) => {
    const [url, density] = item.trim().split(/\s+/);
    return {href: new URL(url, document.baseURI).href, density: parseFloat(density)};
  });
  // Every drawing of the card back; and those the board's pictures offer the browser.
  const drawings = parse(back.dataset.drawings);
  const offered = parse(back.getAttribute('srcset'));
  const largest = drawings[drawings.length - 1].density;

  // The back the board shows: the browser's choice for the screen's pixel ratio, unless the
  // board's scale enlarges it too much; then the smallest drawing that is large enough, for the
  // spare back and every card that shows it. Before the browser has chosen (the board is first
  // fitted as soon as it is parsed), its choice is the srcset's drawing for the pixel ratio:
  // taken for none, it would be replaced, and every back fetched and decoded a second time.
  function chooseBack(shown, ratio) {
    const current = drawings.find((d) => d.href === back.currentSrc) ||
                    offered.find((d) => d.density >= ratio) || offered[offered.length - 1];
    if (current && shown <= kMostEnlarged * current.density) {
      return;
    }
    const wanted = drawings.find((d) => shown <= kMostEnlarged * d.density) ||
                   drawings[drawings.length - 1];
    const showingBack = [...frm.querySelectorAll('.card img')].filter((img) => img.src === back.src);
    for (const img of [back, ...showingBack]) {
      img.removeAttribute('srcset');
      img.src = wanted.href;
    }
  }

  function fit() {
    const padding = getComputedStyle(stage);
    const left = parseFloat(padding.paddingLeft);
    const top = parseFloat(padding.paddingTop);
    const width = stage.clientWidth - left - parseFloat(padding.paddingRight);
    const height = stage.clientHeight - top - parseFloat(padding.paddingBottom);
    const ratio = window.devicePixelRatio || 1;
    let scale = Math.min(width / frm.offsetWidth, height / frm.offsetHeight,
                         kMostEnlarged * largest / ratio);
    if (!touch.matches) {
      scale = Math.min(1, scale);
    }
    // The board's corner on a whole screen pixel: at its own size every picture then lies on
    // the screen's pixels, as on the desktop.
    const snap = (length) => Math.floor(length * ratio) / ratio;
    const x = snap(left + (width - frm.offsetWidth * scale) / 2);
    const y = snap(top + (height - frm.offsetHeight * scale) / 2);
    frm.style.transform = `translate(${x}px, ${y}px)` + (scale === 1 ? '' : ` scale(${scale})`);
    chooseBack(scale * ratio, ratio);
  }

  window.addEventListener('resize', fit);
  touch.addEventListener('change', fit);
  fit();
})();
