// The reference Socket.IO peer of the client's interop tests: the npm socket.io server playing the
// QR channel, with control requests on the same port (loopback only).
//
//   node reference_peer.js [--ping-interval MS] [--ping-timeout MS]
//   prints "REFERENCE-PEER-READY {"port":N}" once it listens on 127.0.0.1
//
// Namespace "/": "check_token" <token> -> "qr_code" {"data": "http://127.0.0.1:<port>/tv/<CODE>"}.
// Namespace "/extra": on connect it emits "welcome" {"query": <handshake query>, "auth": <auth>}.
// Any other namespace is refused by the server ("Invalid namespace").
//
//   GET  /control/state          {"clients": n, "lastDisconnectReason": "..."}
//   POST /control/new-token      "new_token" to every client of "/"
//   POST /control/confirm?code=C "api_key" {"easy_login_token": ...} to the client shown code C
//   POST /control/raw            body: JSON list of texts, each sent as one raw WebSocket frame
//   POST /control/disconnect     the server disconnects every client of "/"
'use strict';
const http = require('node:http');
const crypto = require('node:crypto');
const { Server } = require('socket.io');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
}

const codes = new Map(); // code -> socket
let lastDisconnectReason = '';
let io;

function answer(res, status, body) {
  res.writeHead(status, { 'Content-Type': 'application/json' });
  res.end(JSON.stringify(body));
}

function control(req, res, body) {
  const url = new URL(req.url, 'http://127.0.0.1');
  const main = io.of('/');
  if (req.method === 'GET' && url.pathname === '/control/state') {
    return answer(res, 200, { clients: main.sockets.size, lastDisconnectReason });
  }
  if (req.method !== 'POST') return answer(res, 404, { error: 'unknown control request' });
  switch (url.pathname) {
    case '/control/new-token':
      main.emit('new_token');
      return answer(res, 200, { notified: main.sockets.size });
    case '/control/confirm': {
      const socket = codes.get(url.searchParams.get('code'));
      if (!socket) return answer(res, 404, { error: 'unknown code' });
      codes.delete(url.searchParams.get('code'));
      socket.emit('api_key', { easy_login_token: crypto.randomBytes(18).toString('base64url') });
      return answer(res, 200, { confirmed: true });
    }
    case '/control/raw': {
      const frames = JSON.parse(body || '[]');
      let sent = 0;
      for (const socket of main.sockets.values()) {
        for (const frame of frames) socket.conn.transport.socket.send(frame);
        sent += 1;
      }
      return answer(res, 200, { sent });
    }
    case '/control/disconnect': {
      const n = main.sockets.size;
      main.disconnectSockets(true);
      return answer(res, 200, { disconnected: n });
    }
    default:
      return answer(res, 404, { error: 'unknown control request' });
  }
}

const httpServer = http.createServer((req, res) => {
  let body = '';
  req.setEncoding('utf8');
  req.on('data', (chunk) => { body += chunk; });
  req.on('end', () => control(req, res, body));
});

io = new Server(httpServer, {
  transports: ['websocket'],
  pingInterval: option('--ping-interval', 25000),
  pingTimeout: option('--ping-timeout', 20000),
});

io.of('/').on('connection', (socket) => {
  socket.on('check_token', (token) => {
    if (typeof token !== 'string' || token.length === 0) return;
    const code = crypto.randomBytes(3).toString('hex').toUpperCase();
    codes.set(code, socket);
    socket.emit('qr_code', { data: `http://127.0.0.1:${httpServer.address().port}/tv/${code}` });
  });
  socket.on('disconnect', (reason) => {
    lastDisconnectReason = reason;
    for (const [code, s] of codes) if (s === socket) codes.delete(code);
  });
});

io.of('/extra').on('connection', (socket) => {
  const { EIO, transport, ...query } = socket.handshake.query;
  socket.emit('welcome', { query, auth: socket.handshake.auth });
});

httpServer.listen(0, '127.0.0.1', () => {
  process.stdout.write(`REFERENCE-PEER-READY ${JSON.stringify({ port: httpServer.address().port })}\n`);
});

function stop() {
  io.close();
  process.exit(0);
}
process.on('SIGTERM', stop);
// The test holds this peer's standard input open; when the test ends, even by a crash, so does the peer.
process.stdin.on('end', stop);
process.stdin.resume();
