// Serves the site on this machine with the two headers that make the page
// cross-origin isolated, which the game's worker and threads need.
//   node web/serve.mjs [--plain] SITE_DIR [PORT] [HOST]      (make web-serve)
// Only files inside SITE_DIR are served, to this machine unless HOST says
// otherwise. --plain leaves the headers out, as most static hosts do (the
// page then isolates itself with its service worker).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';

const words = process.argv.slice(2);
const plain = words[0] === '--plain';
const [root = '.', port = '8080', host = '127.0.0.1'] = plain ? words.slice(1) : words;
const site = resolve(root);
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.json': 'application/json',
};

async function answer(request, response) {
  const headers = plain ? { 'Cache-Control': 'no-cache' } : {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
    'Cache-Control': 'no-cache',
  };
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, headers).end();
    return;
  }
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, 'http://here').pathname);
  } catch {
    response.writeHead(400, headers).end();
    return;
  }
  if (path.endsWith('/')) path += 'index.html';
  const file = resolve(join(site, path));
  if (file !== site && !file.startsWith(site + sep)) {
    response.writeHead(403, headers).end();
    return;
  }
  try {
    if (!(await stat(file)).isFile()) throw new Error('not a file');
    const body = await readFile(file);
    headers['Content-Type'] = TYPES[extname(file)] || 'application/octet-stream';
    response.writeHead(200, headers).end(request.method === 'HEAD' ? undefined : body);
  } catch {
    response.writeHead(404, headers).end();
  }
}

const server = createServer((request, response) => {
  answer(request, response).catch(() => response.destroy());
});
server.listen(Number(port), host, () => {
  const { port: bound } = server.address();
  console.log(`velkris: serving ${site} at http://${host === '0.0.0.0' ? 'localhost' : host}:${bound}/ (Ctrl-C stops)`);
});
