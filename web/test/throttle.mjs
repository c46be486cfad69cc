// SPDX-License-Identifier: MIT
// A slow network in front of a server, for the browsers without network
// emulation of their own: a TCP proxy on 127.0.0.1 that passes each byte on
// after half the latency, each way, once the link in that direction (shared
// by all connections, as one line is) has carried the bytes before it at its
// rate. A request and its answer thus take the latency, as in Chromium's
// emulation, plus their size at the rate.
import { connect, createServer } from 'node:net';

// Bytes are passed on in slices of this size, so that connections take
// turns on the link.
const SLICE = 4096;

// Resolves to {url, close} once a proxy to 127.0.0.1:`port` listens, with
// `latency` ms and `bytesPerSecond` each way.
export async function startThrottle(port, { latency, bytesPerSecond }) {
  // When each direction's link is next free, in ms of performance.now().
  const linkFree = { up: 0, down: 0 };
  const sockets = new Set();
  // Writes `data` to `to` once it has crossed the link `direction`; ends
  // `to` after the last byte with `end`.
  const pass = (direction, to, data) => {
    for (let start = 0; start < data.length; start += SLICE) {
      const slice = data.subarray(start, start + SLICE);
      linkFree[direction] =
        Math.max(linkFree[direction], performance.now()) + (slice.length * 1000) / bytesPerSecond;
      const delay = linkFree[direction] + latency / 2 - performance.now();
      setTimeout(() => to.destroyed || to.write(slice), delay);
    }
  };
  const endAfter = (direction, to) => {
    const delay =
      Math.max(linkFree[direction], performance.now()) + latency / 2 - performance.now();
    setTimeout(() => to.destroyed || to.end(), delay);
  };
  // Each side's end is passed on after its last byte, not at once.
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
    client.on('end', () => endAfter('up', upstream));
    upstream.on('end', () => endAfter('down', client));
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
