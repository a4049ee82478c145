// Serves a folder over HTTP on the loopback interface only: the web build's
// site, for trying it by hand (scripts/serve-web), for the browser tests and
// for the measurements.
//
//   node scripts/lib/serve-site.mjs FOLDER [PORT]     PORT 0: any free one
//
//   import { serve } from '.../serve-site.mjs';
//   const server = await serve(folder);    // server.url, server.close()
//   server.override('/plimko1.png', bytes);  // other bytes, or null for 404
//
// GET and HEAD of files inside FOLDER, with the types a browser needs
// (WebAssembly must come as application/wasm to be compiled as it streams
// in); anything outside FOLDER, or not a file, is 404. Nothing is cached, so
// replaced art shows at the next reload.
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.bmp': 'image/bmp',
  '.txt': 'text/plain; charset=utf-8',
};

// The request's path, decoded, or null when it cannot be.
function pathOf(url) {
  try {
    const path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
    return path.endsWith('/') ? path + 'index.html' : path;
  } catch {
    return null;  // a malformed escape
  }
}

async function fileIn(root, path) {
  const full = resolve(root, '.' + path);
  if (!full.startsWith(root + sep)) return null;
  try {
    return (await stat(full)).isFile() ? full : null;
  } catch {
    return null;
  }
}

export async function serve(folder, port = 0) {
  const root = resolve(folder);
  const overrides = new Map();
  const server = createServer(async (request, response) => {
    const notFound = () => {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end('not found\n');
    };
    const path = pathOf(request.url);
    if (path === null || (request.method !== 'GET' && request.method !== 'HEAD')) return notFound();
    const headers = (name) => ({
      'Content-Type': TYPES[extname(name).toLowerCase()] ?? 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    if (overrides.has(path)) {
      const body = overrides.get(path);
      if (body === null) return notFound();
      response.writeHead(200, headers(path));
      return response.end(request.method === 'HEAD' ? undefined : body);
    }
    const file = await fileIn(root, path);
    if (!file) return notFound();
    response.writeHead(200, headers(file));
    if (request.method === 'HEAD') return response.end();
    createReadStream(file).on('error', () => response.destroy()).pipe(response);
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', done);
  });
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    // Bytes to serve under path from now on; null for a 404.
    override(path, body) {
      overrides.set(path, body);
    },
    clear() {
      overrides.clear();
    },
    // Its connections ended with it: a browser's spare connection that has
    // sent no request yet is no idle one to node's close(), and would hold
    // it for a minute or two.
    close: () =>
      new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      }),
  };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [folder, port = '8080'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve-site.mjs FOLDER [PORT]');
    process.exit(2);
  }
  try {
    const server = await serve(folder, Number(port));
    console.log(`serving ${folder} at ${server.url}/ (Ctrl+C stops)`);
  } catch (error) {
    console.error(`serve-site: ${error.message}`);
    process.exit(1);
  }
}
