// The native reference (native_frames, built from tests/web/native_frames.cpp):
// the demo on the null window layer, run to a script, its pictures as hashes.
import { execFile, execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

export const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const PROGRAM = process.env.PLIMKO_NATIVE_FRAMES || join(REPO, 'build/tests/web/native_frames');

// Scan codes of the keys the tests press.
export const SCAN = { ArrowUp: 200, ArrowLeft: 203, ArrowRight: 205, ArrowDown: 208 };

// Runs `pictures` iterations in dir; items as native_frames takes them.
// Returns each picture's hash, in order, and the pictures asked for with
// ppm:AT:NAME items (NAME only) as {width, height, pixels}.
export function runNative(dir, pictures, items = []) {
  return nativeRun(dir, pictures, items, (args) => execFileSync(PROGRAM, args, { encoding: 'utf8' }));
}

// runNative, without holding up this process meanwhile: a test that runs it
// while another engine's test holds a key for a time, or waits for a
// frame, would otherwise stop that one's clock too (a 401-picture run takes
// seconds on a busy machine, and the key stays down all along).
export function runNativeAsync(dir, pictures, items = []) {
  return nativeRun(dir, pictures, items, async (args) =>
    (await runFile(PROGRAM, args, { encoding: 'utf8', maxBuffer: 64 << 20 })).stdout);
}

const runFile = promisify(execFile);

function nativeRun(dir, pictures, items, run) {
  const scratch = mkdtempSync(join(tmpdir(), 'plimko-native-'));
  const read = (out) => {
    const hashes = out.trim().split('\n').map((line) => line.split(' ')[1]);
    const ppms = {};
    for (const item of items.filter((i) => i.startsWith('ppm:')))
      ppms[item.split(':')[2]] = readPpm(join(scratch, item.split(':')[2] + '.ppm'));
    return { hashes, ppms };
  };
  const done = () => rmSync(scratch, { recursive: true, force: true });
  let out;
  try {
    const args = items.map((item) =>
      item.startsWith('ppm:') ? item.replace(/:([^:]+)$/, (_, name) => `:${join(scratch, name)}.ppm`) : item,
    );
    out = run([dir, String(pictures), ...args]);
  } catch (error) {
    done();
    throw error;
  }
  if (!(out instanceof Promise)) {
    try {
      return read(out);
    } finally {
      done();
    }
  }
  return out.then(read).finally(done);
}

// A working directory with the default art, each name optionally replaced
// by other bytes (or removed with null). Removed by the returned function.
export function artDir(replace = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'plimko-art-'));
  for (const name of ['plimko1.png', 'plimko pic.png']) {
    if (!(name in replace)) cpSync(join(REPO, 'assets', name), join(dir, name));
    else if (replace[name] !== null) writeFileSync(join(dir, name), replace[name]);
  }
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

function readPpm(path) {
  const bytes = readFileSync(path);
  const header = bytes.toString('latin1', 0, 32).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error(`${path}: not a PPM`);
  const [width, height] = [Number(header[1]), Number(header[2])];
  const start = header[0].length;
  const pixels = new Uint32Array(width * height);
  for (let i = 0; i < pixels.length; ++i) {
    const o = start + 3 * i;
    pixels[i] = (bytes[o] << 16) | (bytes[o + 1] << 8) | bytes[o + 2];
  }
  return { width, height, pixels };
}

// Where each sampled picture comes in a native run, taken in order: the
// first place at or after the last one's, or -1 when there is none.
export function positions(samples, hashes) {
  let at = 0;
  return samples.map((h) => {
    const found = hashes.indexOf(h, at);
    if (found >= 0) at = found;
    return found;
  });
}
