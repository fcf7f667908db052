// Fitting one line of text into the width its element has: the text first shrinks, down to a
// floor that stays legible, and only then loses its end to an ellipsis. The cut is made in the
// text itself, at its logical end, and the element takes the text's own direction, so that the
// ellipsis stands at the text's end whatever the page's direction (a Latin name on a Persian
// page, a Persian name on an English page).

const ELLIPSIS = '…';
const RTL_LETTER = /[\p{Script=Arabic}\p{Script=Hebrew}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Samaritan}\p{Script=Mandaic}\p{Script=Adlam}\p{Script=Hanifi_Rohingya}]/u;

// The text's own direction, from its first letter as dir="auto" reads it; `fallback` when the
// text has no letter (digits, signs).
function textDirection(text, fallback) {
  const letter = /\p{L}/u.exec(text);
  if (!letter) return fallback;
  return RTL_LETTER.test(letter[0]) ? 'rtl' : 'ltr';
}

// The font size that brings a line `width` wide at `size` within `room`, never below `floor`.
function shrunkSize(size, width, room, floor) {
  if (width <= room) return size;
  return Math.max(floor, (size * room) / width);
}

// Offsets just after each grapheme, so that a cut never splits a letter from its marks, a
// joined emoji or a surrogate pair.
function graphemeEnds(text) {
  const segmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  return Array.from(segmenter.segment(text), ({ index, segment }) => index + segment.length);
}

// The text as is when `fits(text)`, else its longest start that fits with an ellipsis after
// it. Spaces, separators and opening brackets before the ellipsis go (no "Table 7 ·…"). `fits` measures a
// candidate; it is taken to hold for every shorter start of one it holds for.
function cutAtEnd(text, fits) {
  if (fits(text)) return text;
  const candidate = (end) => text.slice(0, end).replace(/[\s\p{Pd}\p{Po}\p{Ps}]+$/u, '') + ELLIPSIS;
  const ends = graphemeEnds(text);
  let best = ELLIPSIS;
  let low = 0;
  let high = ends.length - 2; // the whole text did not fit
  while (low <= high) {
    const middle = (low + high) >> 1;
    const cut = candidate(ends[middle]);
    if (fits(cut)) {
      best = cut;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return best;
}

// The element's stylesheet font size and its floor: the size times `--fit-floor` (a ratio).
function sizes(element) {
  element.style.fontSize = '';
  const style = getComputedStyle(element);
  const size = parseFloat(style.fontSize);
  const ratio = parseFloat(style.getPropertyValue('--fit-floor'));
  return { size, floor: Number.isFinite(ratio) ? size * ratio : size };
}

const overflows = (element) => element.scrollWidth > element.clientWidth;

// Shows `text` in `element` at the largest size from its stylesheet size down to its floor at
// which it fits; answers whether it fits. Its width must not grow with its text (a block, or a
// flex item that may shrink to nothing).
function shrinkToFit(element, text, pageDir) {
  element.dir = textDirection(text, pageDir);
  element.textContent = text;
  const { size, floor } = sizes(element);
  let fontSize = size;
  // Text widths scale with the font size, save for rounding: a step or two settles it.
  for (let step = 0; step < 4 && fontSize > floor && overflows(element); step++) {
    const next = shrunkSize(fontSize, element.scrollWidth, element.clientWidth, floor);
    fontSize = Math.max(floor, step === 0 ? next : Math.min(next, fontSize * 0.98));
    element.style.fontSize = `${fontSize}px`;
  }
  if (fontSize > floor && overflows(element)) element.style.fontSize = `${floor}px`;
  return !overflows(element);
}

// Shows `text` in `element` shrunk as far as its floor, and cut at its end when even that is
// too wide.
function fitLine(element, text, pageDir) {
  if (shrinkToFit(element, text, pageDir)) return;
  element.textContent = cutAtEnd(text, (candidate) => {
    element.textContent = candidate;
    return !overflows(element);
  });
}

export { ELLIPSIS, textDirection, shrunkSize, cutAtEnd, shrinkToFit, fitLine };
