// A TCP proxy on 127.0.0.1 that makes the link to a server slow, as a phone's weak signal is:
// every connection takes a round trip to open, every byte arrives half a round trip after it
// left, and each direction carries at most `bitsPerSecond`, shared by all connections (one
// link), in pieces taken in turn. It counts the bytes that came down.
import {createConnection, createServer} from 'node:net';

const kPieceBytes = 4096;  // what the link carries at a time, so that connections take turns

// One direction of the link: pieces leave one after another at the link's rate, and arrive
// half a round trip later, each connection's in order; its end after its last piece.
function makeDirection(bitsPerSecond, halfTripMs) {
  let freeAt = 0;  // when the link has sent everything given to it so far
  const lastArrival = new WeakMap();
  const later = (to, at, act) => {
    lastArrival.set(to, at);
    setTimeout(act, at - performance.now());
  };
  return {
    send(to, bytes, counted = () => {}) {
      for (let at = 0; at < bytes.length; at += kPieceBytes) {
        const piece = bytes.subarray(at, at + kPieceBytes);
        freeAt = Math.max(freeAt, performance.now()) + piece.length * 8000 / bitsPerSecond;
        later(to, freeAt + halfTripMs, () => {
          counted(piece.length);
          if (!to.destroyed) to.write(piece);
        });
      }
    },
    end(to) {
      const at = Math.max(lastArrival.get(to) ?? 0, performance.now() + halfTripMs);
      later(to, at, () => to.end());
    },
  };
}

// Listens on a free port and passes each connection on to `port`. Resolves to {port, down,
// close}: `down()` is the bytes that came down so far.
export function shape({port, roundTripMs, bitsPerSecond}) {
  const up = makeDirection(bitsPerSecond, roundTripMs / 2);
  const downward = makeDirection(bitsPerSecond, roundTripMs / 2);
  let down = 0;
  const sockets = new Set();
  const proxy = createServer((client) => {
    client.pause();
    const server = createConnection({host: '127.0.0.1', port});
    for (const socket of [client, server]) {
      sockets.add(socket);
      socket.on('error', () => {});
      socket.on('close', () => sockets.delete(socket));
    }
    client.on('data', (bytes) => up.send(server, bytes));
    client.on('end', () => up.end(server));
    server.on('data', (bytes) => downward.send(client, bytes, (n) => { down += n; }));
    server.on('end', () => downward.end(client));
    // Opening a connection takes a round trip before the first byte goes.
    setTimeout(() => client.resume(), roundTripMs);
  });
  return new Promise((resolve) => {
    proxy.listen(0, '127.0.0.1', () => resolve({
      port: proxy.address().port,
      down: () => down,
      close: () => new Promise((done) => {
        for (const socket of sockets) socket.destroy();
        proxy.close(done);
      }),
    }));
  });
}
