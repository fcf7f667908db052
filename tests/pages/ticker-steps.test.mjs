import test from 'node:test';
import assert from 'node:assert/strict';
import { TICKER_STEPS_PER_SECOND, tickerSteps } from '../../site/js/ticker-steps.mjs';

// Lines of the display's sizes: the shortest that scrolls (just wider than a small screen, a pass
// of 10 s), long ones, fractional widths as layout gives them, and a 4K screen's.
const CASES = [
  { distance: 2560.4, seconds: 10 },
  { distance: 5344.75, seconds: 33 },
  { distance: 5350, seconds: 33 },
  { distance: 12003.2, seconds: 89 },
  { distance: 7689.5, seconds: 20 },
  { distance: 30, seconds: 10 },
];

test('every step is whole pixels, the pass carries the line all the way out, speed and rate kept', () => {
  for (const { distance, seconds } of CASES) {
    const { steps, stepPx } = tickerSteps(distance, seconds);
    const where = `${distance} px in ${seconds} s: ${steps} steps of ${stepPx} px`;
    assert.ok(Number.isInteger(stepPx) && stepPx >= 1, where);
    assert.ok(Number.isInteger(steps), where);
    // Out at the last step, and no whole step more than that: the speed stays distance / seconds.
    assert.ok(steps * stepPx >= distance && (steps - 1) * stepPx < distance, where);
    // About 30 steps a second: a step is the nearest whole number of pixels to a 30th's travel.
    const exact = distance / (seconds * TICKER_STEPS_PER_SECOND);
    assert.ok(Math.abs(stepPx - exact) <= 0.5 || (stepPx === 1 && exact < 1), where);
  }
});
