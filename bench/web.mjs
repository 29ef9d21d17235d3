// The web page's figures in headless Chromium, each beside its target:
//   size   the app's files gzip -9'd, as a server sends them (icons apart);
//   start  navigation to the first answer of a #q= link, beside the
//          same page without its scripts (its load event and its first
//          paint), a fresh browser context each run, runs interleaved,
//          medians and their ratios;
//   query  a number's last character typed into the search box: the
//          keydown's time to the answer's, measured in the page (the box
//          answers at the next frame, without Enter).
// Usage: node bench/web.mjs [START_RUNS] [QUERY_RUNS]   (dist from VARNOLIX_DIST)
import { spawnSync } from 'node:child_process';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { serve } from '../web/tests/server.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(path.join(repo, 'web', 'package.json'))('playwright-core');
const dist = path.resolve(process.env.VARNOLIX_DIST || path.join(repo, 'build-web/web/dist'));
const startRuns = Number(process.argv[2] ?? 15);
const queryRuns = Number(process.argv[3] ?? 50);

const TARGETS = { bytes: 49152, startRatio: 1.5, queryMs: 1000 / 60 };
const WIRE_FILES = [
    'index.html',
    'varnolix.css',
    'engine.js',
    'app.js',
    'varnolix-engine.js',
    'varnolix-engine.wasm',
    'sw.js',
    'manifest.webmanifest',
];

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// gzip -9 as the tool itself writes it (without the file's name), or
// zlib's level 9 where there is no gzip.
async function gzipped(file) {
    const run = spawnSync('gzip', ['-9', '-n', '-c', file], { maxBuffer: 1 << 26 });
    if (run.status === 0) {
        return run.stdout.length;
    }
    return gzipSync(await readFile(file), { level: 9 }).length;
}

// Marks in the page, on the navigation's clock: the first answer, the load
// event, the first contentful paint.
function marks() {
    const marks = (window.__benchMarks = {});
    new MutationObserver(() => {
        if (marks.answered === undefined && document.documentElement?.dataset.answered) {
            marks.answered = performance.now();
        }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-answered'] });
    addEventListener('load', () => (marks.load = performance.now()));
    new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
            if (entry.name === 'first-contentful-paint') {
                marks.paint = entry.startTime;
            }
        }
    }).observe({ type: 'paint', buffered: true });
}

// One visit in a fresh context: resolves to its marks once those named in
// `until` are all made.
async function visit(browser, url, until) {
    const context = await browser.newContext();
    await context.addInitScript(marks);
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction((until) => until.every((mark) => window.__benchMarks[mark] !== undefined), until, {
        timeout: 20000,
    });
    const found = await page.evaluate(() => window.__benchMarks);
    await context.close();
    return found;
}

// For each of QUERY_RUNS numbers typed into the form, in ms: keydown to
// the answer's mark (data-answered set, the answer in the page), and
// keydown to the end of the page's handling (when the mutation is seen).
async function formQueries(browser, origin) {
    const context = await browser.newContext();
    await context.addInitScript(() => {
        const times = (window.__benchQuery = { down: null, set: null, seen: null });
        // Captured on the window, before the page's own handlers run.
        addEventListener('keydown', (event) => event.key === '9' && (times.down = performance.now()), true);
        // The moment the page sets the mark: <html>'s dataset, watched.
        const dataset = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'dataset');
        Object.defineProperty(HTMLElement.prototype, 'dataset', {
            ...dataset,
            get() {
                const map = dataset.get.call(this);
                if (this !== document.documentElement) {
                    return map;
                }
                return new Proxy(map, {
                    set(target, key, value) {
                        if (key === 'answered' && times.down !== null && times.set === null) {
                            times.set = performance.now();
                        }
                        target[key] = value;
                        return true;
                    },
                });
            },
        });
        new MutationObserver(() => {
            if (times.down !== null && times.seen === null) {
                times.seen = performance.now();
            }
        }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-answered'] });
    });
    const page = await context.newPage();
    await page.goto(origin + '/');
    const field = page.getByRole('searchbox');
    await page.waitForFunction(() => document.getElementById('keyboard').children.length > 0);
    const answered = [];
    const handled = [];
    // The first query waits for the engine and is not counted.
    for (let i = -1; i < queryRuns; i++) {
        const typed = `粤B${String(1000 + ((i * 7919) % 9000)).padStart(4, '0')}`;
        await field.fill(typed);
        await page.waitForFunction((typed) => (document.getElementById('json').textContent || '').includes(`"query":"${typed}"`), typed);
        await page.evaluate(() => Object.assign(window.__benchQuery, { down: null, set: null, seen: null }));
        await field.press('9');
        await page.waitForFunction(() => window.__benchQuery.seen !== null, null, { timeout: 20000 });
        const { down, set, seen } = await page.evaluate(() => window.__benchQuery);
        if (i >= 0) {
            // A page that sets the attribute itself is seen only after.
            answered.push((set ?? seen) - down);
            handled.push(seen - down);
        }
    }
    await context.close();
    return { answered, handled };
}

async function main() {
    const rows = [];
    const row = (what, figure, target = '', verdict = '') => rows.push([what, figure, target, verdict]);
    const within = (ok) => (ok ? 'met' : 'MISSED');

    row('size, gzip -9', '');
    let total = 0;
    for (const name of WIRE_FILES) {
        const bytes = await gzipped(path.join(dist, name));
        total += bytes;
        row(`  ${name}`, `${bytes} B`);
    }
    row('  total', `${total} B`, `≤ ${TARGETS.bytes} B`, within(total <= TARGETS.bytes));

    // The same page without its scripts, served the same way.
    const plain = await mkdtemp(path.join(os.tmpdir(), 'varnolix-plain-'));
    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
    const app = await serve(dist);
    let still;
    try {
        await cp(dist, plain, { recursive: true });
        const html = await readFile(path.join(dist, 'index.html'), 'utf8');
        await writeFile(path.join(plain, 'index.html'), html.replace(/<script\b[^>]*>[\s\S]*?<\/script>\s*/gi, ''));
        still = await serve(plain);

        const link = app.url('/') + '#q=' + encodeURIComponent('粤B12345');
        // One of each first, not counted: the browser's own start.
        await visit(browser, link, ['answered']);
        await visit(browser, still.url('/'), ['load']);
        const answered = [];
        const loaded = [];
        const painted = [];
        const appLoaded = [];
        const appPainted = [];
        for (let i = 0; i < startRuns; i++) {
            const first = await visit(browser, link, ['answered', 'load', 'paint']);
            answered.push(first.answered);
            appLoaded.push(first.load);
            appPainted.push(first.paint);
            const plainMarks = await visit(browser, still.url('/'), ['load', 'paint']);
            loaded.push(plainMarks.load);
            painted.push(plainMarks.paint);
        }
        const ratio = median(answered) / median(loaded);
        row(`start, median of ${startRuns}`, '');
        row('  app: first answer of #q=粤B12345', `${median(answered).toFixed(1)} ms`);
        // Where the app's time goes, for reading the figure above.
        row('  app: load event, first paint', `${median(appLoaded).toFixed(1)}, ${median(appPainted).toFixed(1)} ms`);
        row('  same page, no script: load event', `${median(loaded).toFixed(1)} ms`);
        row('  ratio to the load event', `${ratio.toFixed(2)}×`, `≤ ${TARGETS.startRatio}×`, within(ratio <= TARGETS.startRatio));
        const toPaint = median(answered) / median(painted);
        row('  same page, no script: first paint', `${median(painted).toFixed(1)} ms`);
        row('  ratio to the first paint', `${toPaint.toFixed(2)}×`, `≤ ${TARGETS.startRatio}×`, within(toPaint <= TARGETS.startRatio));

        const { answered: asked, handled } = await formQueries(browser, app.origin);
        row(`search box, a key typed, median of ${queryRuns}`, '');
        const typical = median(asked);
        row('  keydown to answer', `${typical.toFixed(2)} ms`, `≤ ${TARGETS.queryMs} ms`, within(typical <= TARGETS.queryMs));
        row('  slowest', `${Math.max(...asked).toFixed(2)} ms`);
        row('  keydown to the handler’s end', `${median(handled).toFixed(2)} ms`);
    } finally {
        await browser.close();
        await app.close();
        await still?.close();
        await rm(plain, { recursive: true, force: true });
    }

    console.log(`web page: ${dist}; Chromium headless`);
    // Chinese characters take two columns of a terminal.
    const width = (text) => [...text].reduce((sum, c) => sum + (/[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/.test(c) ? 2 : 1), 0);
    const widths = [0, 1, 2].map((column) => Math.max(...rows.map((r) => width(r[column]))));
    for (const r of rows) {
        console.log(r.map((cell, i) => (i < 3 ? cell + ' '.repeat(widths[i] - width(cell)) : cell)).join('  ').trimEnd());
    }
}

await main();
