// The npm socket.io server and the demo service behave alike for the QR events.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { startDemo, api, login } = require('./demo.js');
const { startReference } = require('./reference_server.js');
const { runQrScenario } = require('./qr_scenario.js');

function shape(transcript) {
  return transcript.map(({ event, keys, codeLength }) => ({ event, keys, codeLength }));
}

test('reference server and demo service give the same QR exchange', async () => {
  const reference = await startReference();
  const demo = await startDemo();
  try {
    const fromReference = await runQrScenario(reference.url, async (code) => reference.confirm(code));
    const key = await login(demo, 'subscriber');
    const fromDemo = await runQrScenario(demo.socketUrl, async (code) => {
      const r = await api(demo, 'POST', '/tv-remote-login', { key, form: { token: code } });
      assert.strictEqual(r.json.status, true);
    });
    assert.deepStrictEqual(shape(fromDemo), shape(fromReference));
    assert.ok(fromDemo[2].token.length > 0 && fromReference[2].token.length > 0);
  } finally {
    reference.stop();
    demo.stop();
  }
});
