// A real-time peer that nobody here wrote: the pusher-js client, driven
// against our loopback Pusher server, with the pusher server library as the
// reference for auth signatures. Prints one JSON line per step; the test
// (tests/core/services/test_pusher_conformance.cpp) reads them and answers.
//
// Environment: PEER_KEY, PEER_SECRET, PEER_WS_PORT, PEER_AUTH_ENDPOINT,
// PEER_TOKEN, PEER_OWN_CHANNEL, PEER_OTHER_CHANNEL. Input: "quit" ends it.
'use strict';

const PusherClient = require('pusher-js');
const PusherServerLib = require('pusher');
const readline = require('readline');

const env = process.env;
const say = (step, fields = {}) => process.stdout.write(JSON.stringify({ step, ...fields }) + '\n');

const client = new PusherClient(env.PEER_KEY, {
  cluster: 'mt1',
  wsHost: '127.0.0.1',
  wsPort: Number(env.PEER_WS_PORT),
  forceTLS: false,
  enabledTransports: ['ws'],
  disableStats: true,
  pongTimeout: 1000,
  channelAuthorization: {
    endpoint: env.PEER_AUTH_ENDPOINT,
    transport: 'ajax',
    headers: { Authorization: 'Bearer ' + env.PEER_TOKEN },
  },
});
const reference = new PusherServerLib({ appId: '1', key: env.PEER_KEY, secret: env.PEER_SECRET, cluster: 'mt1' });

client.connection.bind('state_change', (s) => say('state', { previous: s.previous, current: s.current }));
client.connection.bind('error', (e) => say('connection_error', { error: String((e && e.error && e.error.data && e.error.data.message) || e.type || e) }));

client.connection.bind('connected', () => {
  const socketId = client.connection.socket_id;
  say('connected', { socket_id: socketId });
  say('signature', { auth: reference.authorizeChannel(socketId, env.PEER_OWN_CHANNEL).auth });

  const own = client.subscribe(env.PEER_OWN_CHANNEL);
  own.bind('pusher:subscription_succeeded', () => say('subscribed', { channel: env.PEER_OWN_CHANNEL }));
  own.bind('pusher:subscription_error', (e) => say('subscription_error', { channel: env.PEER_OWN_CHANNEL, status: e.status }));
  own.bind('message.sent', (data) => say('event', { event: 'message.sent', data }));

  const other = client.subscribe(env.PEER_OTHER_CHANNEL);
  other.bind('pusher:subscription_succeeded', () => say('subscribed', { channel: env.PEER_OTHER_CHANNEL }));
  other.bind('pusher:subscription_error', (e) => say('subscription_error', { channel: env.PEER_OTHER_CHANNEL, status: e.status }));
});

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  if (line.trim() !== 'quit') return;
  client.disconnect();
  say('bye');
  setTimeout(() => process.exit(0), 50);
});

setTimeout(() => { say('timeout'); process.exit(3); }, 60000);
