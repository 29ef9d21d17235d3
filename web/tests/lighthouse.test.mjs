// Lighthouse's verdict on the served page as a phone loads it (its mobile
// settings: a mid-range phone on a slow 4G line, simulated), in Debian's
// Chromium: performance at least 95, accessibility, best practices and SEO
// 100. The report is kept beside the screenshots.
import assert from 'node:assert/strict';
import { writeFile, mkdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import { serve } from './server.mjs';
import { paths } from './support.mjs';

let server;
let chrome;

before(async () => {
    [server, chrome] = await Promise.all([
        serve(paths.dist),
        chromeLauncher.launch({ chromePath: '/usr/bin/chromium', chromeFlags: ['--headless=new', '--no-sandbox'] }),
        mkdir(paths.shots, { recursive: true }),
    ]);
});

after(async () => {
    await chrome?.kill();
    await server?.close();
});

const WANTED = { performance: 95, accessibility: 100, 'best-practices': 100, seo: 100 };

test('Lighthouse, mobile: performance ≥ 95, accessibility, best practices and SEO 100', async () => {
    const { lhr, report } = await lighthouse(server.url('/'), {
        port: chrome.port,
        output: 'html',
        logLevel: 'error',
        onlyCategories: Object.keys(WANTED),
    });
    await writeFile(path.join(paths.shots, 'lighthouse-mobile.html'), report);
    const scores = Object.fromEntries(Object.keys(WANTED).map((id) => [id, Math.round(lhr.categories[id].score * 100)]));
    const failing = Object.values(lhr.audits)
        .filter((audit) => audit.scoreDisplayMode === 'binary' && audit.score === 0)
        .map((audit) => audit.id);
    const metrics = Object.fromEntries(
        ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift', 'speed-index'].map((id) => [
            id,
            lhr.audits[id].displayValue,
        ]),
    );
    console.log(JSON.stringify({ scores, metrics }));
    const low = Object.entries(WANTED).filter(([id, least]) => scores[id] < least);
    assert.deepEqual(low, [], JSON.stringify({ scores, metrics, failing }));
});
