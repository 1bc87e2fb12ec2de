// A static file server on 127.0.0.1 for the page's tests: serves one folder, as any plain web
// host would, and extra files of the tests' own under /test/.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, sep} from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.mod': 'application/octet-stream', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Serves `root` on a free port; `extra` maps /test/NAME to bytes. Resolves to {url, close,
// requests, answer}: `requests` lists the paths asked for, in order; `answer(path)`, which a test
// may set, can change what the server does: 'hang' (it takes the request and never answers), or
// {status} or {type} instead of the file's.
export function serve(root, extra = new Map()) {
  const held = new Set();
  const handle = {requests: [], answer: () => null};
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    handle.requests.push(path);
    const instead = handle.answer(path);
    if (instead === 'hang') {
      held.add(response);
      return;
    }
    if (instead?.status) {
      response.writeHead(instead.status).end();
      return;
    }
    let body = extra.get(path);
    if (body === undefined) {
      const file = normalize(join(root, path === '/' ? 'index.html' : path));
      if (file !== root && !file.startsWith(root + sep)) {
        response.writeHead(403).end();
        return;
      }
      try {
        body = await readFile(file);
      } catch {
        response.writeHead(404).end();
        return;
      }
    }
    const type = instead?.type || kTypes[extname(path)] ||
                 (path === '/' ? kTypes['.html'] : 'application/octet-stream');
    response.writeHead(200, {'Content-Type': type, 'Content-Length': body.length});
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      handle.url = `http://127.0.0.1:${server.address().port}/`;
      handle.close = () => new Promise((done) => {
        for (const response of held) response.destroy();
        server.closeAllConnections();
        server.close(done);
      });
      resolve(handle);
    });
  });
}
