// The reference peer: the QR channel written on the npm socket.io server.
'use strict';
const http = require('node:http');
const crypto = require('node:crypto');
const { Server } = require('socket.io');

async function startReference() {
  const httpServer = http.createServer();
  const ioServer = new Server(httpServer, { transports: ['websocket'] });
  const codes = new Map(); // code -> socket
  ioServer.on('connection', (socket) => {
    socket.on('check_token', (token) => {
      if (typeof token !== 'string' || token.length === 0) return;
      const code = crypto.randomBytes(3).toString('hex').toUpperCase();
      codes.set(code, socket);
      socket.emit('qr_code', { data: `http://127.0.0.1:${httpServer.address().port}/tv/${code}` });
    });
  });
  await new Promise((resolve) => httpServer.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${httpServer.address().port}`,
    confirm(code) {
      const socket = codes.get(code);
      if (!socket) throw new Error('unknown code');
      codes.delete(code);
      socket.emit('api_key', { easy_login_token: crypto.randomBytes(18).toString('base64url') });
    },
    stop() { ioServer.close(); httpServer.close(); },
  };
}

module.exports = { startReference };
