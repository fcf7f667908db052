// How a scrolling message moves. It keeps its speed (a pass takes a second for each 120 px of its
// text) and moves in about 30 steps a second, the frame rate of video, some 5 to 9 px a step.
// Each frame the display draws is composited in software and copied into the window whole, so
// steps cost less than moving at every frame of the screen; fewer steps would show. Each step is
// a whole number of pixels: a line at a fractional offset is resampled (filtered) at every frame.
export const TICKER_PX_PER_SECOND = 120;
export const TICKER_STEPS_PER_SECOND = 30;

// The steps of a pass of `distance` px in `seconds`: whole pixels each, as near to 30 a second
// as that allows, and enough of them to carry the line all the way out.
export function tickerSteps(distance, seconds) {
  const stepPx = Math.max(1, Math.round(distance / (seconds * TICKER_STEPS_PER_SECOND)));
  return { steps: Math.ceil(distance / stepPx), stepPx };
}
