import test from 'node:test';
import assert from 'node:assert/strict';
import { ELLIPSIS, textDirection, shrunkSize, cutAtEnd, fitLine } from '../../site/js/fit-text.mjs';

test('a text takes the direction of its first letter, else the fallback', () => {
  const cases = [
    ['Grand Salon · Table 7', 'ltr'],
    ['سالن بزرگ · میز ۷', 'rtl'],
    ['۷ · سالن', 'rtl'], // digits and signs before the first letter do not count
    ['7 · Grand Salon', 'ltr'],
    ['שולחן 3', 'rtl'],
    ['グランドサロン 第7テーブル', 'ltr'],
    ['Salon سالن', 'ltr'],
    ['سالن Salon', 'rtl'],
    ['25,000', 'fallback'],
    ['', 'fallback'],
  ];
  for (const [text, direction] of cases) assert.equal(textDirection(text, 'fallback'), direction, text);
});

test('the font shrinks in proportion to the overflow, never below the floor', () => {
  assert.equal(shrunkSize(40, 300, 400, 24), 40); // fits: stays
  assert.equal(shrunkSize(40, 500, 400, 24), 32);
  assert.equal(shrunkSize(40, 1000, 400, 24), 24);
});

// One unit of width per grapheme: a candidate fits when it has at most `room` of them.
const graphemeCount = (text) => Array.from(new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text)).length;
const within = (room) => (candidate) => graphemeCount(candidate) <= room;

test('a cut keeps the longest start of the text and ends it with an ellipsis', () => {
  const cases = [
    ['Grand Salon Table', 20, 'Grand Salon Table'],
    ['Grand Salon Table', 9, 'Grand Sa' + ELLIPSIS],
    ['Grand Salon · Table 7', 15, 'Grand Salon' + ELLIPSIS], // no space or separator before the ellipsis
    ['سالن بزرگ · میز ۷', 10, 'سالن بزرگ' + ELLIPSIS], // a Persian text loses its own (logical) end
    ['Abc', 1, ELLIPSIS],
    ['Abc', 0, ELLIPSIS],
  ];
  for (const [text, room, cut] of cases) assert.equal(cutAtEnd(text, within(room)), cut, `${text} in ${room}`);
});

test('a cut never splits a letter from its marks or a joined emoji', () => {
  const marked = 'Cafe\u0301 Noir'; // é as e + combining accent
  assert.equal(cutAtEnd(marked, within(5)), 'Cafe\u0301' + ELLIPSIS);
  const family = 'Table \u{1F468}\u200D\u{1F469}\u200D\u{1F467} Seven';
  assert.equal(cutAtEnd(family, within(8)), 'Table \u{1F468}\u200D\u{1F469}\u200D\u{1F467}' + ELLIPSIS);
});

// An element whose text is 0.5 em wide per grapheme, plus `rounding` pixels that do not scale,
// in a box `room` pixels wide; its stylesheet size is 40px with a floor of 0.6.
function fakeElement(room, rounding = 0) {
  global.getComputedStyle = (element) => ({
    fontSize: element.style.fontSize || '40px',
    getPropertyValue: (name) => (name === '--fit-floor' ? ' 0.6' : ''),
  });
  return {
    style: { fontSize: '' },
    dir: '',
    textContent: '',
    clientWidth: room,
    get scrollWidth() {
      const natural = graphemeCount(this.textContent) * 0.5 * parseFloat(this.style.fontSize || '40px') + rounding;
      return Math.max(room, Math.ceil(natural));
    },
  };
}

test('a line first shrinks and stays whole when the floor lets it fit', () => {
  const name = 'Grand Salon · Table 7 · High Limits Roulette'; // 44 graphemes: 880px at 40px
  for (const rounding of [0, 6]) {
    const element = fakeElement(700, rounding);
    fitLine(element, name, 'rtl');
    assert.equal(element.textContent, name);
    assert.ok(element.scrollWidth <= element.clientWidth, `fits with ${rounding}px that do not scale`);
    assert.ok(parseFloat(element.style.fontSize) < 40 && parseFloat(element.style.fontSize) >= 24);
    assert.equal(element.dir, 'ltr'); // a Latin name on a right-to-left page keeps its own direction
  }
});

test('a line too wide even at the floor is cut at its logical end, at the floor size', () => {
  const name = 'سالن بزرگ · میز ۷ · رولت با سقف بالا'; // 36 graphemes: 432px at the 24px floor
  const element = fakeElement(300);
  fitLine(element, name, 'ltr');
  assert.equal(element.style.fontSize, '24px');
  assert.equal(element.dir, 'rtl'); // a Persian name on a left-to-right page keeps its own direction
  assert.ok(element.textContent.endsWith(ELLIPSIS));
  assert.ok(name.startsWith(element.textContent.slice(0, -1)));
  assert.ok(element.scrollWidth <= element.clientWidth);
  assert.equal(graphemeCount(element.textContent), 300 / 12); // as much as fits
});

test('a line that fits keeps its stylesheet size', () => {
  const element = fakeElement(700);
  element.style.fontSize = '20px'; // left from a longer text drawn before
  fitLine(element, 'Table 1', 'ltr');
  assert.equal(element.style.fontSize, '');
  assert.equal(element.textContent, 'Table 1');
});
