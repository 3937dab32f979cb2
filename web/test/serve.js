'use strict';
// A file server for the built page on 127.0.0.1 only: the browser test's, and scripts/web's.
const http = require('http');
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

// Serves ROOT on PORT (0: any free one); resolves to the server once it listens.
function serve(root, port) {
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
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const [root, port] = [process.argv[2], Number(process.argv[3] || 8000)];
  serve(root, port).then(server => {
    console.log(`Valdren is served on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops it)`);
  }, error => {
    console.error(`serve: ${error.message}`);
    process.exit(1);
  });
}
