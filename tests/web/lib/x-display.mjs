// A private X display for the engines that need a real window (Firefox,
// WebKitGTK): Xvfb through scripts/lib/start-xvfb, optionally a window
// manager (icewm), so that window activation, and with it the focus, works
// as on a desktop. Each driver starts its own, so engines run side by side.
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { REPO } from './native.mjs';

const run = promisify(execFile);

// Room for a 960x720 viewport with the browser's own bars around it.
const SCREEN = '1280x1024x24';

export async function startDisplay({ windowManager = false } = {}) {
  const xvfb = spawn(join(REPO, 'scripts/lib/start-xvfb'), [SCREEN], {
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  let stderr = '';
  xvfb.stderr.on('data', (d) => (stderr = (stderr + d).slice(-2000)));
  const line = await new Promise((resolve, reject) => {
    let out = '';
    xvfb.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.split('\n')[0]);
    });
    xvfb.once('exit', (code) => reject(new Error(`start-xvfb ended (${code}): ${stderr}`)));
  });
  const display = line.split(' ')[0];
  const env = { ...process.env, DISPLAY: display };
  delete env.WAYLAND_DISPLAY;
  const children = [xvfb];
  const result = {
    display,
    env,
    // xdotool's output, trimmed.
    async xdotool(...args) {
      const { stdout } = await run('xdotool', args, { env });
      return stdout.trim();
    },
    async close() {
      for (const child of children.reverse()) await endGroup(child);
    },
  };
  if (windowManager) {
    const wm = spawn('icewm', [], { env, stdio: 'ignore', detached: true });
    children.push(wm);
    // Up once it has made its own windows.
    await until(async () => (await result.xdotool('search', '--class', 'icewm').catch(() => '')) !== '', 'icewm');
  }
  return result;
}

// Ends a process started detached, and whatever it started, by its group.
export async function endGroup(child, graceMs = 3000) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = once(child, 'exit');
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    return;
  }
  const timer = setTimeout(() => {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {}
  }, graceMs);
  await ended;
  clearTimeout(timer);
}

export async function until(check, what, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) throw new Error(`waited ${timeoutMs} ms for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
