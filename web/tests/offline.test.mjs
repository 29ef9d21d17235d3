// The served page: found at its folder's address and at index.html, an
// installable manifest, and after one visit a service worker that answers,
// and annotates a spreadsheet, with the server gone.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { annotatedFile, plateLines, searchRow } from './reference.mjs';
import { serve } from './server.mjs';
import {
    ANSWER_TIMEOUT,
    annotateFile,
    answerLines,
    assertNoProblems,
    downloadFile,
    fragment,
    searchJson,
    openAnswered,
    openBrowser,
    paths,
    sameOrigin,
} from './support.mjs';

let session;
let server;

before(async () => {
    [session, server] = await Promise.all([openBrowser(), serve(paths.dist)]);
});

after(async () => {
    await session?.close();
    await server?.close();
});

const NUMBER = '鄂F12345';
const exports = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../tests/fixtures/exports');

// Opens `url` with a number link in a new page of `context` and checks
// the answer against the tool.
async function answersNumber(context, url) {
    const page = await context.newPage();
    await openAnswered(page, url + fragment({ number: NUMBER }));
    assert.equal(await searchJson(page), await searchRow(NUMBER), url);
    await page.close();
}

test('the page answers at / and at /index.html', async () => {
    const context = await session.context(sameOrigin(server.origin));
    await answersNumber(context, server.url('/'));
    await answersNumber(context, server.url('/index.html'));
    await context.close();
});

test('the manifest names its language and id, and its icons are served', async () => {
    const context = await session.context(sameOrigin(server.origin));
    const page = await context.newPage();
    await page.goto(server.url('/'));
    const href = await page.evaluate(() => document.querySelector('link[rel=manifest]')?.href);
    assert.ok(href, 'a manifest link');
    const response = await page.request.get(href);
    assert.equal(response.status(), 200);
    const manifest = await response.json();
    assert.match(manifest.lang ?? '', /^zh(-CN|-Hans)?/);
    assert.ok(manifest.id, 'an id');
    assert.ok(manifest.name && manifest.start_url, 'a name and a start URL');
    assert.ok(manifest.icons?.length > 0, 'icons');
    for (const icon of manifest.icons) {
        const served = await page.request.get(new URL(icon.src, href).href);
        assert.equal(served.status(), 200, icon.src);
        assert.equal(served.headers()['content-type'], icon.type, icon.src);
    }
    assert.ok(manifest.icons.some((icon) => icon.purpose === 'maskable'), 'a maskable icon');
    // What a phone's home screen and a search engine read from the page.
    const head = await page.evaluate(() => ({
        touchIcon: document.querySelector('link[rel=apple-touch-icon]')?.href,
        themes: [...document.querySelectorAll('meta[name=theme-color]')].map((meta) => meta.media),
        description: document.querySelector('meta[name=description]')?.content ?? '',
    }));
    assert.equal((await page.request.get(head.touchIcon)).status(), 200, 'the touch icon is served');
    assert.deepEqual(head.themes, ['(prefers-color-scheme: light)', '(prefers-color-scheme: dark)']);
    assert.ok(head.description.length > 20, 'a description');
    await context.close();
});

test('after one visit the service worker answers with the server gone', async () => {
    // A server of its own, to stop.
    const own = await serve(paths.dist);
    try {
        const context = await session.context(sameOrigin(own.origin));
        const page = await context.newPage();
        await page.goto(own.url('/'));
        await page.evaluate(
            (timeout) =>
                Promise.race([
                    navigator.serviceWorker.ready,
                    new Promise((_, reject) => setTimeout(() => reject(new Error('no service worker')), timeout)),
                ]).then(() => true),
            ANSWER_TIMEOUT,
        );
        if (!(await page.evaluate(() => navigator.serviceWorker.controller !== null))) {
            await page.reload();
        }
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        await own.close();

        const offline = await context.newPage();
        await openAnswered(offline, own.url('/') + fragment({ province: '云', letter: 'A' }));
        assert.deepEqual(await answerLines(offline), await plateLines('云', 'A'));
        await answersNumber(context, own.url('/'));
        await answersNumber(context, own.url('/index.html'));
        // The table engine and its worker, never loaded by the page before,
        // come from the cache.
        const input = path.join(exports, 'utf8-bom.csv');
        assert.equal((await annotateFile(offline, input)).message, null);
        const [got, expected] = await Promise.all([downloadFile(offline), annotatedFile(input, 'utf8-bom-varnolix.csv')]);
        assert.ok(got.bytes.equals(expected));
        await context.close();
    } finally {
        await own.close();
    }
});

test('no page error, console error or request to another origin', () => {
    assertNoProblems(assert, session.problems);
});
