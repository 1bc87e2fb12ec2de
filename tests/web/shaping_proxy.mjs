// A TCP proxy on 127.0.0.1 that makes the link to a server slow, as a phone's weak signal is:
// every connection takes a round trip to open, every byte arrives half a round trip after it
// left, and each direction carries at most `bitsPerSecond`, shared by all connections (one
// link), in pieces the connections take in turn. It counts the bytes that came down.
import {createConnection, createServer} from 'node:net';

const kPieceBytes = 4096;  // what the link carries at a time, so that connections take turns

// One direction of the link: it carries one piece at a time at its rate, taking the connections
// with something to send in turn (as flows sharing a real link do, more or less), and each
// piece arrives half a round trip after it has gone, each connection's in order; its end after
// its last piece.
function makeDirection(bitsPerSecond, halfTripMs) {
  const queues = new Map();  // each connection's pieces not yet sent, in the order they go
  let freeAt = 0;            // when the link has sent the piece it carries
  let busy = false;
  const at = (time, act) => setTimeout(act, Math.max(0, time - performance.now()));
  function sendNext() {
    const next = queues.entries().next();
    if (next.done) {
      busy = false;
      return;
    }
    busy = true;
    const [to, queue] = next.value;
    const item = queue.shift();
    // The connection goes to the back of the line; one that is gone sends nothing more.
    queues.delete(to);
    if (to.destroyed) return sendNext();
    if (queue.length > 0) queues.set(to, queue);
    const bytes = item.piece ? item.piece.length : 0;
    freeAt = Math.max(freeAt, performance.now()) + bytes * 8000 / bitsPerSecond;
    at(freeAt + halfTripMs, () => {
      if (!item.piece) {
        to.end();
        return;
      }
      item.counted(bytes);
      if (!to.destroyed) to.write(item.piece);
    });
    at(freeAt, sendNext);
  }
  function enqueue(to, item) {
    if (!queues.has(to)) queues.set(to, []);
    queues.get(to).push(item);
    if (!busy) sendNext();
  }
  return {
    send(to, bytes, counted = () => {}) {
      for (let at = 0; at < bytes.length; at += kPieceBytes) {
        enqueue(to, {piece: bytes.subarray(at, at + kPieceBytes), counted});
      }
    },
    end(to) {
      enqueue(to, {piece: null});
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
