// The package in a browser, headless Chromium: imported as a module from a
// web server, its WebAssembly compiled while it streams in where the server
// says application/wasm (and read whole where it says otherwise), and
// answering as the tool does. Runs where VARNOLIX_PLAYWRIGHT names the
// package.json beside which playwright-core is installed (web/, by
// scripts/web.sh), else is skipped.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { generatedRows, lines, load } from './support.mjs';

const drivers = process.env.VARNOLIX_PLAYWRIGHT;
const folder = path.dirname(createRequire(import.meta.url).resolve('varnolix/package.json'));
const TYPES = { '.js': 'text/javascript', '.html': 'text/html', '.wasm': 'application/wasm' };

// Serves the package's folder under /varnolix/ and an empty page at /, the
// WebAssembly as `wasmType`: resolves to the server's origin and the server.
async function serve(wasmType) {
    const server = createServer(async (request, response) => {
        const url = new URL(request.url, 'http://localhost');
        if (url.pathname === '/') {
            response.writeHead(200, { 'Content-Type': TYPES['.html'] }).end('<!doctype html><title>varnolix</title>');
            return;
        }
        const name = url.pathname.replace(/^\/varnolix\//, '');
        if (name === url.pathname || name.includes('/') || name.startsWith('.')) {
            response.writeHead(404).end();
            return;
        }
        try {
            const body = await readFile(path.join(folder, name));
            const extension = path.extname(name);
            response.writeHead(200, { 'Content-Type': extension === '.wasm' ? wasmType : TYPES[extension] ?? 'text/plain' }).end(body);
        } catch {
            response.writeHead(404).end();
        }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return { origin: `http://127.0.0.1:${server.address().port}`, server };
}

let browser;
before(async () => {
    if (drivers) {
        const { chromium } = createRequire(drivers)('playwright-core');
        browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
    }
});
after(() => browser?.close());

test('in Chromium the package loads from a server and answers as the tool does', { skip: !drivers && 'VARNOLIX_PLAYWRIGHT is not set' }, async () => {
    const varnolix = await load();
    const { rows } = await generatedRows();
    const sample = rows.filter((row, i) => typeof row === 'string' && i % 40 === 0);
    const wanted = await lines(['--json', '-'], sample.join('\n') + '\n');
    for (const [type, streamed] of [
        ['application/wasm', true],
        ['application/octet-stream', false],
    ]) {
        const { origin, server } = await serve(type);
        const page = await browser.newPage();
        const errors = [];
        page.on('pageerror', (error) => errors.push(error.message));
        try {
            await page.addInitScript(() => {
                const streaming = WebAssembly.instantiateStreaming;
                window.streamed = 0;
                WebAssembly.instantiateStreaming = (...args) => {
                    window.streamed += 1;
                    return streaming.apply(WebAssembly, args);
                };
            });
            await page.goto(origin + '/');
            const answered = await page.evaluate(async (numbers) => {
                const { load } = await import('/varnolix/index.js');
                const varnolix = await load();
                return { rows: varnolix.lookupRows(numbers), streamed: window.streamed, version: varnolix.version() };
            }, sample);
            assert.equal(answered.version, varnolix.version());
            assert.equal(answered.streamed, streamed ? 1 : 0, type);
            assert.deepEqual(answered.rows, wanted);
            assert.deepEqual(errors, []);
        } finally {
            await page.close();
            server.close();
        }
    }
});
