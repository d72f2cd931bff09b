// socket.io-client (npm) against the demo service's QR channel.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { io } = require('socket.io-client');
const { startDemo, api, control, login } = require('./demo.js');
const { runQrScenario, nextEvent } = require('./qr_scenario.js');

test('the demo service hands a QR login token to the client, accepted once', async () => {
  const demo = await startDemo();
  try {
    const phoneKey = await login(demo, 'subscriber');
    const transcript = await runQrScenario(demo.socketUrl, async (code) => {
      const r = await api(demo, 'POST', '/tv-remote-login', { key: phoneKey, form: { token: code } });
      assert.strictEqual(r.json.status, true);
      assert.strictEqual(r.json.result.device_limit, false);
    });
    assert.deepStrictEqual(transcript.map((t) => t.event), ['connect', 'qr_code', 'api_key']);
    assert.strictEqual(transcript[1].codeLength, 6);
    const token = transcript[2].token;
    const form = { token, device_model: 'Windows', android_version: '1.0.0' };
    const first = await api(demo, 'POST', '/easy-login', { form });
    assert.strictEqual(first.json.status, true);
    const again = await api(demo, 'POST', '/easy-login', { form });
    assert.strictEqual(again.status, 422);
    assert.strictEqual(again.json.status, false);
  } finally {
    demo.stop();
  }
});

test('the demo service asks for a fresh token and rejects unknown codes', async () => {
  const demo = await startDemo();
  const socket = io(demo.socketUrl, { transports: ['websocket'], forceNew: true, reconnection: false });
  try {
    await nextEvent(socket, 'connect');
    const qr = nextEvent(socket, 'qr_code');
    socket.emit('check_token', 'AAAAAA');
    await qr;
    const fresh = nextEvent(socket, 'new_token');
    const notified = await control(demo, '/control/socket/new-token');
    assert.strictEqual(notified.notified, 1);
    await fresh;
    const key = await login(demo, 'subscriber');
    const r = await api(demo, 'POST', '/tv-remote-login', { key, form: { token: 'NOPE42' } });
    assert.strictEqual(r.status, 422);
  } finally {
    socket.disconnect();
    demo.stop();
  }
});
