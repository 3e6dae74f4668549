'use strict';
// A small static file server for the built site, on 127.0.0.1 only. It
// answers as an ordinary static host does: a content type by extension, an
// ETag and 304 for a request that has it already, and no-cache so that the
// browser asks again each time (or the Cache-Control given, as a host that
// lets browsers keep files does; `types` puts other content types in for
// some extensions). It counts the bytes it sends.
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.ovl': 'application/octet-stream',
};

function serve(root, port = 0, { cacheControl = 'no-cache', types = {} } = {}) {
  const stats = { bytes: 0, requests: 0, log: [] };
  const server = http.createServer((request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    let file = path.join(root, path.normalize(urlPath));
    if (!file.startsWith(root)) {
      response.writeHead(403);
      response.end();
      return;
    }
    if (urlPath.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (error, data) => {
      stats.requests += 1;
      if (error) {
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end('not found');
        return;
      }
      const etag = '"' + crypto.createHash('sha1').update(data).digest('hex') + '"';
      const headers = { ETag: etag, 'Cache-Control': cacheControl,
        'Content-Type': types[path.extname(file)] || TYPES[path.extname(file)] || 'application/octet-stream' };
      if (request.headers['if-none-match'] === etag) {
        response.writeHead(304, headers);
        response.end();
      } else {
        response.writeHead(200, headers);
        response.end(data);
      }
      stats.log.push(`${response.statusCode} ${urlPath}`);
    });
  });
  server.on('connection', (socket) => {
    socket.on('close', () => { stats.bytes += socket.bytesWritten; });
  });
  server.stats = stats;
  // Bytes sent so far, open connections included.
  server.bytesSent = () => {
    let open = 0;
    for (const socket of server.sockets) open += socket.bytesWritten;
    return stats.bytes + open;
  };
  server.sockets = new Set();
  server.on('connection', (socket) => {
    server.sockets.add(socket);
    socket.on('close', () => server.sockets.delete(socket));
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

module.exports = { serve };

if (require.main === module) {
  const root = path.resolve(process.argv[2] || '.');
  serve(root, Number(process.argv[3] || 8080)).then((server) =>
    console.log(`serving ${root} on http://127.0.0.1:${server.address().port}/`));
}
