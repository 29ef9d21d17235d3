// A small static web server for the page's folder: what a real deployment
// serves, with the content types a browser insists on (WebAssembly is only
// compiled as it streams in when served as application/wasm).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.wasm': 'application/wasm',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.ico': 'image/x-icon',
    '.txt': 'text/plain; charset=utf-8',
};

// Serves `root` on 127.0.0.1 (an ephemeral port unless `port` is given).
// Resolves to {origin, url(path), requests, close()}; `requests` lists the
// paths asked for, in order; close() ends open connections too, so that
// the page finds no server at all afterwards.
export async function serve(root, { port = 0 } = {}) {
    const base = path.resolve(root);
    const requests = [];
    const server = createServer(async (request, response) => {
        const pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        requests.push(pathname);
        let file = path.join(base, pathname);
        if (file !== base && !file.startsWith(base + path.sep)) {
            response.writeHead(403).end();
            return;
        }
        try {
            if ((await stat(file)).isDirectory()) {
                file = path.join(file, 'index.html');
            }
            const body = await readFile(file);
            response.writeHead(200, {
                'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
                'Content-Length': body.length,
                'Cache-Control': 'no-cache',
            });
            response.end(request.method === 'HEAD' ? undefined : body);
        } catch {
            response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
        }
    });
    await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', resolve);
    });
    const origin = `http://127.0.0.1:${server.address().port}`;
    return {
        origin,
        requests,
        url: (file = '/') => origin + file,
        close: () =>
            new Promise((resolve) => {
                server.close(() => resolve());
                server.closeAllConnections();
            }),
    };
}
