// The page's first touch, which is the page's own (web_page.js): on a page
// not yet used by touch it brings up the on-screen controls, and on the
// demo page its release asks for the whole screen.
const CONTROLS_SHOWN = `document.querySelectorAll('[data-key]')[0].getClientRects().length > 0`;
const nextFrames = `new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))`;

// A tap at (x, y), then the controls shown. With `fullScreen`, the page in
// full screen after it; where that is the whole X screen (Firefox's real
// window), left again for the view, width x height, refitted to it.
export async function firstTap(t, page, { width, height }, [x, y], { fullScreen = true } = {}) {
  await page.tap(x, y);
  await page.waitFor(CONTROLS_SHOWN, 'the controls after the first touch', 5000);
  if (!fullScreen) return;
  await page.waitFor('document.fullscreenElement !== null', 'the first touch to ask for the whole screen', 5000);
  const size = await page.eval('[innerWidth, innerHeight]');
  if (size[0] === width && size[1] === height) return;
  t.diagnostic(`${page.engine}: in full screen the page is ${size.join('x')}: left for the ${width}x${height} view`);
  await page.eval('document.exitFullscreen()');
  await page.waitFor(`innerWidth === ${width} && innerHeight === ${height}`, 'the view back', 5000);
  await page.eval(nextFrames); // its resize event, which refits the page, comes with the next frame
}
