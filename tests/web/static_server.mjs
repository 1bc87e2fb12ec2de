// A static file server on 127.0.0.1 for the page's tests: serves one folder, as any plain web
// host would, and extra files of the tests' own under /test/.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, sep} from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.mod': 'application/octet-stream', '.png': 'image/png',
};

// Serves `root` on a free port; `extra` maps /test/NAME to bytes. Resolves to {url, close}.
export function serve(root, extra = new Map()) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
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
    const type = kTypes[extname(path)] || (path === '/' ? kTypes['.html'] : 'application/octet-stream');
    response.writeHead(200, {'Content-Type': type, 'Content-Length': body.length});
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({url: `http://127.0.0.1:${server.address().port}/`,
               close: () => new Promise((done) => server.close(done))});
    });
  });
}
