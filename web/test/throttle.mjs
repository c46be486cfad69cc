// SPDX-License-Identifier: MIT
// A slow network in front of a server, for the browsers without network
// emulation of their own: a TCP proxy on 127.0.0.1 that passes each byte on
// half the latency after the link in its direction (one for all
// connections, as one line is) has carried it, in turn, at its rate. A
// request and its answer thus take the latency, as in Chromium's emulation,
// plus their size at the rate.
import { connect, createServer } from 'node:net';

// Bytes are passed on in slices of this size, so that connections take
// turns on the link.
const SLICE = 4096;

// Resolves to {url, close} once a proxy to 127.0.0.1:`port` listens, with
// `latency` ms and `bytesPerSecond` each way.
export async function startThrottle(port, { latency, bytesPerSecond }) {
  // Each direction's link: the slices waiting for it, in order, when it is
  // next free, in ms of performance.now(), and the timer set for then. A
  // slice for a connection that has closed is dropped and takes no time.
  const links = {
    up: { waiting: [], free: 0, timer: null },
    down: { waiting: [], free: 0, timer: null },
  };
  const sockets = new Set();
  const carry = (link) => {
    while (link.waiting.length > 0 && link.waiting[0].to.destroyed) {
      link.waiting.shift();
    }
    const now = performance.now();
    if (link.waiting.length === 0 || link.timer) {
      return;
    }
    if (link.free > now) {
      link.timer = setTimeout(() => {
        link.timer = null;
        carry(link);
      }, link.free - now);
      return;
    }
    const { to, slice } = link.waiting.shift();
    link.free = now + ((slice?.length ?? 0) * 1000) / bytesPerSecond;
    setTimeout(
      () => {
        if (!to.destroyed) {
          slice === null ? to.end() : to.write(slice);
        }
      },
      link.free - now + latency / 2,
    );
    carry(link);
  };
  // Sends `data` to `to` over the link `direction`; null ends `to`.
  const pass = (direction, to, data) => {
    const link = links[direction];
    if (data === null) {
      link.waiting.push({ to, slice: null });
    }
    for (let start = 0; data !== null && start < data.length; start += SLICE) {
      link.waiting.push({ to, slice: data.subarray(start, start + SLICE) });
    }
    carry(link);
  };
  const server = createServer({ allowHalfOpen: true }, (client) => {
    const upstream = connect({ port, host: '127.0.0.1', allowHalfOpen: true });
    for (const socket of [client, upstream]) {
      sockets.add(socket);
      socket.on('close', () => sockets.delete(socket));
      socket.on('error', () => {
        client.destroy();
        upstream.destroy();
      });
    }
    client.on('data', (data) => pass('up', upstream, data));
    upstream.on('data', (data) => pass('down', client, data));
    client.on('end', () => pass('up', upstream, null));
    upstream.on('end', () => pass('down', client, null));
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(0, '127.0.0.1', done);
  });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () =>
      new Promise((done) => {
        for (const socket of sockets) {
          socket.destroy();
        }
        server.close(done);
      }),
  };
}
