// The QR easy-login exchange as the desktop client performs it, run against any Socket.IO server.
'use strict';
const { io } = require('socket.io-client');

function nextEvent(socket, name, timeoutMs = 10000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no "${name}" event`)), timeoutMs);
    socket.once(name, (...args) => { clearTimeout(timer); resolve(args); });
  });
}

// Returns a transcript: the events in order, each with the keys of its payload.
async function runQrScenario(url, confirm) {
  const transcript = [];
  const socket = io(url, { transports: ['websocket'], forceNew: true, autoConnect: false, reconnection: false });
  try {
    const connected = nextEvent(socket, 'connect');
    socket.connect();
    await connected;
    transcript.push({ event: 'connect' });
    const qr = nextEvent(socket, 'qr_code');
    socket.emit('check_token', 'Qw3rTy');
    const [qrPayload] = await qr;
    const payload = Array.isArray(qrPayload) ? qrPayload[0] : qrPayload;
    const code = String(payload.data).split('/').filter((p) => p.length > 0).pop();
    transcript.push({ event: 'qr_code', keys: ['data'].filter((k) => k in payload), codeLength: code.length });
    const apiKey = nextEvent(socket, 'api_key');
    await confirm(code);
    const [keyPayload] = await apiKey;
    transcript.push({ event: 'api_key', keys: ['easy_login_token'].filter((k) => k in keyPayload), token: keyPayload.easy_login_token });
    return transcript;
  } finally {
    socket.disconnect();
  }
}

module.exports = { runQrScenario, nextEvent };
