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
  const xvfb = spawnGroup(join(REPO, 'scripts/lib/start-xvfb'), [SCREEN], { stdio: ['ignore', 'pipe', 'pipe'] });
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
    const wm = spawnGroup('icewm', [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let failed = null;
    let wmStderr = '';
    wm.stderr.on('data', (d) => (wmStderr = (wmStderr + d).slice(-2000)));
    wm.once('error', (error) => (failed = error));
    // Said at once, in its own words, rather than after the whole wait.
    wm.once('exit', (code, signal) => (failed ??= new Error(`ended (${signal ?? code}): ${wmStderr.trim()}`)));
    children.push(wm);
    // Up once it has made its own windows.
    try {
      await until(async () => {
        if (failed) throw new Error(`icewm (Debian package icewm): ${failed.message}`);
        return (await result.xdotool('search', '--class', 'icewm').catch(() => '')) !== '';
      }, 'icewm');
    } catch (error) {
      await result.close();
      throw error;
    }
  }
  return result;
}

// The groups started detached, ended when this process ends without
// having ended them: a test that threw, or a run stopped by a signal (which
// then ends this process as it would have).
const groups = new Set();
function endAll() {
  for (const child of groups) {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {}
  }
}
process.on('exit', endAll);
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP'])
  process.once(signal, () => {
    endAll();
    process.kill(process.pid, signal);
  });

// A process started detached, in a group of its own.
export function spawnGroup(command, args, options) {
  const child = spawn(command, args, { ...options, detached: true });
  if (child.pid) groups.add(child);
  child.once('exit', () => groups.delete(child));
  return child;
}

// Ends a process started with spawnGroup, and whatever it started.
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
