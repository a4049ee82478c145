// Reading the demo's picture back from the page: off a screenshot of the
// scaled canvas, or straight from the canvas, hashed as native_frames does.
export const WIDTH = 320;
export const HEIGHT = 240;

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
