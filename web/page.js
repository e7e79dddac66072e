// The browser page's side of the game: the board the rules draw on (Module.board), and the
// player's clicks, taps, keys and the two timers turned into calls of the rules (the rules
// compiled to WebAssembly, whose loader this script follows in vesk.js). Every place, colour,
// delay and phrase comes from the page's HTML and CSS or from the rules' module, both made from
// the window's description.
(() => {
  'use strict';

  const frm = document.getElementById('frmVesk');
  const cards = [];
  for (const card of frm.querySelectorAll('.card')) {
    cards[Number(card.dataset.card)] = card;
  }
  const retire = document.getElementById('cmdRetire');
  const again = document.getElementById('again');
  const announcer = document.getElementById('announcer');
  const dialog = document.getElementById('message');
  const dialogText = document.getElementById('message-text');
  const back = document.getElementById('imgVesk');
  const stores = [];
  for (const img of frm.querySelectorAll('.store[data-face]')) {
    stores[Number(img.dataset.face)] = img;
  }

  let rules = null;
  const timers = new Map();

  const showPicture = (img, from) => {
    img.srcset = from.srcset;
    img.src = from.src;
  };

  // What the rules show, with the names a screen reader is to read, handed over by the bridge.
  const board = {
    showCard(pos, value, name) {
      showPicture(cards[pos].firstElementChild, value < 0 ? back : stores[value]);
      cards[pos].setAttribute('aria-label', name);
    },
    setCardVisible(pos, visible, name) {
      cards[pos].hidden = !visible;
      cards[pos].setAttribute('aria-label', name);
    },
    // The reveal's picture is named by its text alternative.
    showReveal(id, value, name) {
      const img = document.getElementById(id);
      showPicture(img, stores[value]);
      img.alt = name;
    },
    // As the page was written: the back, which the hidden reveal loads with the page.
    clearReveal(id, name) {
      const img = document.getElementById(id);
      showPicture(img, back);
      img.alt = name;
    },
    setRevealVisible(id, visible) {
      document.getElementById(id).hidden = !visible;
    },
    setCaption(id, text, name) {
      const label = document.getElementById(id);
      label.textContent = text;
      label.setAttribute('aria-label', name);
    },
    setTimer(timer, enabled, interval) {
      if (!enabled) {
        clearInterval(timers.get(timer));
        timers.delete(timer);
      } else if (!timers.has(timer)) {
        timers.set(timer, setInterval(() => rules._vesk_timer(timer), interval));
      }
    },
    showMessage(text) {
      dialogText.textContent = text;
      dialog.showModal();
    },
    // A page cannot close itself: the game has ended (the rules answer no more events and have
    // stopped the timers), and once the box is dismissed the page offers a new deal.
    endProgram() {
      if (dialog.open) {
        dialog.addEventListener('close', offerNewDeal, {once: true});
      } else {
        offerNewDeal();
      }
    },
    announce(text) {
      announcer.textContent = text;
    },
    cardHasFocus(pos) {
      return document.activeElement === cards[pos];
    },
    passFocus(from, to) {
      (to >= 0 ? cards[to] : retire).focus();
    },
  };

  function offerNewDeal() {
    retire.hidden = true;
    again.hidden = false;
    again.focus();
  }

  // A card that has left the board is hidden and takes no pick, though a script may still click
  // it (the rules refuse it as well).
  function pick(pos) {
    if (rules && !cards[pos].hidden) {
      rules._vesk_face_click(pos);
    }
  }

  function deal() {
    announcer.textContent = '';
    again.hidden = true;
    retire.hidden = false;
    rules._vesk_new_game();
    retire.focus();
  }

  // Mouse, pen and touch: a card is picked on its click, once however it was made; the second
  // press of a double-click picks nothing, as on the desktop. Pressing on the board never moves
  // the focus: the cards take it from the keyboard only.
  frm.addEventListener('mousedown', (e) => e.preventDefault());
  cards.forEach((card, i) => {
    card.addEventListener('click', (e) => {
      if (e.detail % 2 === 0 && e.detail > 0) {
        return;
      }
      pick(i);
    });
    card.addEventListener('keydown', (e) => {
      if (e.key === ' ' || e.key === 'Enter') {
        e.preventDefault();  // no click of the browser's own, which would repeat while held
        if (!e.repeat) {
          pick(i);
        }
      } else if (['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp'].includes(e.key)) {
        e.preventDefault();
        const direction = e.key === 'ArrowRight' || e.key === 'ArrowDown' ? 1 : -1;
        const next = rules ? rules._vesk_next_card(i, direction) : -1;
        if (next >= 0) {
          cards[next].focus();
        }
      }
    });
  });

  // The focus is shown from the first key that moves it on.
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Tab' || e.key.startsWith('Arrow')) {
      frm.classList.add('keyboard');
    }
  }, {capture: true});

  // Tab and Shift+Tab go round the board as in the window: from the button to the first card on
  // the board, and from that card back to the button.
  frm.addEventListener('keydown', (e) => {
    if (e.key !== 'Tab') {
      return;
    }
    const firstCard = rules ? rules._vesk_first_card() : -1;
    const first = firstCard >= 0 ? cards[firstCard] : null;
    const button = rules && rules._vesk_ended() ? again : retire;
    if (first && !e.shiftKey && document.activeElement === button) {
      e.preventDefault();
      first.focus();
    } else if (first && e.shiftKey && document.activeElement === first) {
      e.preventDefault();
      button.focus();
    }
  });

  retire.addEventListener('click', () => {
    if (rules) {
      rules._vesk_retire_click();
    }
  });
  again.addEventListener('click', deal);

  retire.focus();

  createVeskRules({board}).then((module) => {
    rules = module;
    rules._vesk_start();
    document.documentElement.dataset.ready = 'true';
  });

  // Offline after one visit: the service worker keeps the page, and the pictures this screen
  // chose and the tab's icons are handed to it as well. It is started once the page has loaded, so that it takes
  // nothing from the first drawing of the board.
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      // Without the worker (a private window, storage refused) the page plays as well, online.
      navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready)
          .then((registration) => {
            const pictures = [...document.images].map((img) => img.currentSrc || img.src);
            const icons = [...document.querySelectorAll('link[rel=icon]')].map((l) => l.href);
            registration.active.postMessage({keep: [...new Set([...pictures, ...icons])]});
          })
          .catch(() => {});
    });
  }
})();
