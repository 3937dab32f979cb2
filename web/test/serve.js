'use strict';
// A file server for the built page on 127.0.0.1 only: the browser test's, and scripts/web's.
// With a relay's port it also passes the page's WebSockets on /relay to that relay, so the page
// plays online against the server it came from.
const http = require('http');
const net = require('net');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
};

const gzipped = new Map();  // file -> {mtime, bytes}
function compressed(file, bytes) {
  const mtime = fs.statSync(file).mtimeMs;
  const kept = gzipped.get(file);
  if (kept && kept.mtime === mtime) return kept.bytes;
  const result = zlib.gzipSync(bytes, {level: 6});
  gzipped.set(file, {mtime, bytes: result});
  return result;
}

// Passes a WebSocket's opening request on /relay to the relay on 127.0.0.1:relayPort, then the
// bytes both ways. The relay counts players by the address in X-Real-IP, which it believes
// only from a proxy on its own machine: the page server sets it, and drops the client's own.
function passToRelay(relayPort, request, socket, head) {
  if (!relayPort || new URL(request.url, 'http://x').pathname !== '/relay') {
    socket.end('HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n');
    return;
  }
  const upstream = net.connect(relayPort, '127.0.0.1');
  const lines = [`${request.method} ${request.url} HTTP/1.1`];
  for (let i = 0; i < request.rawHeaders.length; i += 2) {
    if (/^(x-real-ip|x-forwarded-for)$/i.test(request.rawHeaders[i])) continue;
    lines.push(`${request.rawHeaders[i]}: ${request.rawHeaders[i + 1]}`);
  }
  lines.push(`X-Real-IP: ${(socket.remoteAddress || '').replace(/^::ffff:/, '')}`);
  upstream.write(lines.join('\r\n') + '\r\n\r\n');
  if (head && head.length) upstream.write(head);
  upstream.pipe(socket);
  socket.pipe(upstream);
  upstream.on('error', () => socket.destroy());
  socket.on('error', () => upstream.destroy());
}

// Serves ROOT on PORT (0: any free one), with /relay passed to the relay on relayPort when
// given; resolves to the server once it listens.
function serve(root, port, relayPort = 0) {
  root = path.resolve(root);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
        return;
      }
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      };
      // The pictures are uncompressed TIFF: gzip takes the first load from 7 MB to under 1 MB.
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        headers['Content-Encoding'] = 'gzip';
        bytes = compressed(file, bytes);
      }
      response.writeHead(200, headers);
      response.end(bytes);
    });
  });
  server.on('upgrade', (request, socket, head) => passToRelay(relayPort, request, socket, head));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const [root, port, relayPort] =
      [process.argv[2], Number(process.argv[3] || 8000), Number(process.argv[4] || 0)];
  serve(root, port, relayPort).then(server => {
    console.log(`Valdren is served on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops it)`);
  }, error => {
    console.error(`serve: ${error.message}`);
    process.exit(1);
  });
}
