// Reading the demo's picture back from the page: off a screenshot of the
// scaled canvas, or straight from the canvas, hashed as native_frames does.
import pngjs from 'pngjs';

export const WIDTH = 320;
export const HEIGHT = 240;

// A screenshot's PNG bytes as { width, height, pixels }, each pixel a
// 0xRRGGBB number, as the pictures here are.
export function readScreenshot(bytes) {
  const { width, height, data } = pngjs.PNG.sync.read(bytes);
  const pixels = new Uint32Array(width * height);
  for (let i = 0; i < pixels.length; ++i) pixels[i] = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
  return { width, height, pixels };
}

// The picture inside a screenshot, where the page should put it: scaled by
// the largest whole number that fits, centred, on black. Problems (a block
// of more than one colour, a letterbox pixel not black) come back as text.
export function extractPicture(screen) {
  const scale = Math.min(Math.floor(screen.width / WIDTH), Math.floor(screen.height / HEIGHT));
  const left = Math.floor((screen.width - WIDTH * scale) / 2);
  const top = Math.floor((screen.height - HEIGHT * scale) / 2);
  const at = (x, y) => screen.pixels[y * screen.width + x];
  const pixels = new Uint32Array(WIDTH * HEIGHT);
  const problems = [];
  for (let y = 0; y < HEIGHT; ++y)
    for (let x = 0; x < WIDTH; ++x) {
      const colour = at(left + x * scale, top + y * scale);
      pixels[y * WIDTH + x] = colour;
      let uniform = true;
      for (let dy = 0; dy < scale; ++dy)
        for (let dx = 0; dx < scale; ++dx)
          uniform &&= at(left + x * scale + dx, top + y * scale + dy) === colour;
      if (!uniform && problems.length < 5) problems.push(`block (${x},${y}) is not one colour`);
    }
  let letterbox = 0;
  for (let y = 0; y < screen.height; ++y)
    for (let x = 0; x < screen.width; ++x) {
      const inside = x >= left && x < left + WIDTH * scale && y >= top && y < top + HEIGHT * scale;
      if (!inside && at(x, y) !== 0) ++letterbox;
    }
  if (letterbox) problems.push(`${letterbox} pixels around the picture are not black`);
  return { picture: { width: WIDTH, height: HEIGHT, pixels }, scale, problems };
}

// The picture at `box` (device pixels: left, top, scale) in a screenshot,
// where the page says it is, and what the screenshot shows of its pixels'
// sizes: `columns` and `rows` are the widths of the runs of identical device
// columns (rows) across the box, to be compared with runsOf(picture) times
// the scale. Problems: a block of more than one colour, a device pixel just
// outside the box that is not the page's black.
export function readScaled(screen, { left, top, scale }, width = WIDTH, height = HEIGHT) {
  const at = (x, y) => screen.pixels[y * screen.width + x];
  const problems = [];
  const pixels = new Uint32Array(width * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const colour = at(left + x * scale, top + y * scale);
      pixels[y * width + x] = colour;
      let uniform = true;
      for (let dy = 0; dy < scale && uniform; ++dy)
        for (let dx = 0; dx < scale && uniform; ++dx)
          uniform = at(left + x * scale + dx, top + y * scale + dy) === colour;
      if (!uniform && problems.length < 5) problems.push(`block (${x},${y}) is not one colour`);
    }
  const [right, bottom] = [left + width * scale, top + height * scale];
  // Off the screen counts as black: the picture may touch its edge.
  const outside = (x, y) => x >= 0 && y >= 0 && x < screen.width && y < screen.height && at(x, y) !== 0;
  let ring = 0;
  for (let x = left - 1; x <= right; ++x) ring += outside(x, top - 1) + outside(x, bottom);
  for (let y = top; y < bottom; ++y) ring += outside(left - 1, y) + outside(right, y);
  if (ring) problems.push(`${ring} pixels just around the picture are not black`);
  const same = (count, length, a, b) => {
    for (let i = 0; i < length; ++i) if (count(a, i) !== count(b, i)) return false;
    return true;
  };
  const columns = runs(right - left, (a, b) =>
    same((x, y) => at(left + x, top + y), bottom - top, a, b));
  const rows = runs(bottom - top, (a, b) =>
    same((y, x) => at(left + x, top + y), right - left, a, b));
  return { picture: { width, height, pixels }, problems, columns, rows };
}

// The widths of the runs of identical columns and rows of a picture.
export function runsOf(picture) {
  const { width, height, pixels } = picture;
  const column = (a, b) => {
    for (let y = 0; y < height; ++y) if (pixels[y * width + a] !== pixels[y * width + b]) return false;
    return true;
  };
  const row = (a, b) => {
    for (let x = 0; x < width; ++x) if (pixels[a * width + x] !== pixels[b * width + x]) return false;
    return true;
  };
  return { columns: runs(width, column), rows: runs(height, row) };
}

// Lengths of the runs of `length` items, item i joining the run before it
// when same(i - 1, i).
function runs(length, same) {
  const out = [];
  for (let i = 0; i < length; ++i)
    if (i > 0 && same(i - 1, i)) ++out[out.length - 1];
    else out.push(1);
  return out;
}

// "" when equal outside the ignored pixels, else how many differ and the
// first few.
export function differences(actual, expected, ignore = () => false) {
  if (actual.width !== expected.width || actual.height !== expected.height)
    return `size ${actual.width}x${actual.height}, not ${expected.width}x${expected.height}`;
  const examples = [];
  let count = 0;
  for (let i = 0; i < actual.pixels.length; ++i)
    if (
      actual.pixels[i] !== expected.pixels[i] &&
      !ignore(i % actual.width, Math.floor(i / actual.width)) &&
      count++ < 5
    )
      examples.push(
        `(${i % actual.width},${Math.floor(i / actual.width)}) ` +
          `${hex(actual.pixels[i])} not ${hex(expected.pixels[i])}`,
      );
  return count ? `${count} pixels differ: ${examples.join(', ')}` : '';
}

const hex = (c) => c.toString(16).padStart(6, '0');

// Installed in the page: the canvas's hash (32-bit FNV-1a over R, G, B, as
// native_frames prints it), and a sampler that hashes the canvas at every
// animation frame, keeping each change.
export const PAGE_HELPERS = `
window.plimkoTest = {
  hash() {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let h = 0x811c9dc5;
    for (let i = 0; i < data.length; i += 4)
      for (let j = 0; j < 3; ++j) h = Math.imul(h ^ data[i + j], 16777619) >>> 0;
    return h.toString(16).padStart(8, '0');
  },
  sample() {
    this.samples = [];
    this.sampling = true;
    const step = () => {
      if (!this.sampling) return;
      const h = this.hash();
      if (this.samples[this.samples.length - 1] !== h) this.samples.push(h);
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  },
  stop() {
    this.sampling = false;
    return this.samples;
  },
};
true`;
