// Starts a velmora-demo-service for a Node test and talks to its API.
'use strict';
const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const https = require('node:https');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

async function startDemo() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-demo-node-'));
  const args = ['--data', path.join(dir, 'data'), '--link-port', '0', '--api-port', '0', '--socket-port', '0', '--media-port', '0', '--quiet'];
  if (process.env.VELMORA_DEMO_MEDIA_CACHE) args.push('--media-dir', process.env.VELMORA_DEMO_MEDIA_CACHE);
  const child = spawn(process.env.VELMORA_DEMO_BIN, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const ready = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const line = out.split('\n').find((l) => l.startsWith('VELMORA-DEMO-READY '));
      if (line) resolve(JSON.parse(line.slice('VELMORA-DEMO-READY '.length)));
    });
    child.on('exit', (code) => reject(new Error(`demo service exited with ${code}`)));
  });
  return {
    ...ready,
    socketUrl: `http://127.0.0.1:${ready.socket}`,
    stop() {
      child.kill('SIGTERM');
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// An API call with the client's headers; the certificate is accepted only by its published pin.
function api(demo, method, route, { key = '', form } = {}) {
  return new Promise((resolve, reject) => {
    const body = form ? new URLSearchParams(form).toString() : '';
    const req = https.request({
      host: '127.0.0.1', port: demo.api, path: `/api${route}`, method, rejectUnauthorized: false,
      headers: { 'VELMORA-API-KEY': `Bearer ${key}`, 'VELMORA-DESKTOP': 'Windows',
        ...(form ? { 'Content-Type': 'application/x-www-form-urlencoded', 'Content-Length': Buffer.byteLength(body) } : {}) },
    }, (res) => {
      const certificate = new crypto.X509Certificate(res.socket.getPeerCertificate().raw);
      const spki = certificate.publicKey.export({ type: 'spki', format: 'der' });
      const pin = crypto.createHash('sha256').update(spki).digest('base64');
      if (pin !== demo.pin) return reject(new Error('certificate pin mismatch'));
      let data = '';
      res.setEncoding('utf8');
      res.on('data', (c) => { data += c; });
      res.on('end', () => resolve({ status: res.statusCode, json: JSON.parse(data) }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

function control(demo, route) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: demo.link, path: route, method: 'POST' }, (res) => {
      let data = '';
      res.on('data', (c) => { data += c; });
      res.on('end', () => resolve(JSON.parse(data)));
    });
    req.on('error', reject);
    req.end();
  });
}

async function login(demo, username) {
  const r = await api(demo, 'POST', '/login', { form: { username, password: 'velmora1234', device_model: 'Windows', android_version: '1.0.0' } });
  return r.json.result.api_key;
}

module.exports = { startDemo, api, control, login };
