'use strict';
const query = new URLSearchParams(location.search);
const screen = document.getElementById('screen');
screen.style.width = `${query.get('w')}px`;
screen.style.height = `${query.get('h')}px`;
screen.src = location.hash.slice(1);
