// What every test of the page shares: where the built page and the tool
// are, a headless Chromium that records every page error, console error
// and request to a foreign origin, and the page's ways of answering.
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './server.mjs';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

export const paths = {
    dist: path.resolve(process.env.VARNOLIX_DIST || path.join(repo, 'build-web/web/dist')),
    single: path.resolve(process.env.VARNOLIX_SINGLE || path.join(repo, 'build-web/web/varnolix.html')),
    lookup: path.resolve(process.env.VARNOLIX_LOOKUP || path.join(repo, 'build-web-tool/cli/varnolix-lookup')),
    shots: path.resolve(process.env.VARNOLIX_SHOTS || path.join(repo, 'build-web/web/shots')),
};

// How long one answer may take before the page counts as hung.
export const ANSWER_TIMEOUT = 10000;

// A browser whose contexts report every page error, console error and
// request outside `allowed(url)` into `problems`, for a test file's last
// check.
export async function openBrowser() {
    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
    const problems = [];
    function watch(page) {
        page.on('pageerror', (error) => problems.push(`page error at ${page.url()}: ${error.message}`));
        page.on('console', (message) => {
            if (message.type() === 'error') {
                problems.push(`console error at ${page.url()}: ${message.text()}`);
            }
        });
    }
    return {
        browser,
        problems,
        // A fresh context; `allowed` says which request URLs may leave the
        // page (its own origin, for a served page).
        async context(allowed, options = {}) {
            const context = await browser.newContext(options);
            context.on('page', watch);
            context.on('request', (request) => {
                if (!allowed(request.url())) {
                    problems.push(`request to ${request.url()}`);
                }
            });
            return context;
        },
        close: () => browser.close(),
    };
}

// For a page served from `origin`: only its own requests.
export const sameOrigin = (origin) => (url) => new URL(url).origin === origin;

// A browser and the built page served from its folder, with one tab open in
// a context that may reach the page's own origin only (and, with
// `clipboard`, the clipboard): {session, server, context, page}.
export async function openServed({ clipboard = false } = {}) {
    const [session, server] = await Promise.all([openBrowser(), serve(paths.dist)]);
    const context = await session.context(sameOrigin(server.origin));
    if (clipboard) {
        await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
    }
    return { session, server, context, page: await context.newPage() };
}

// The fragment of a deep link: #key=value&…, each part percent-encoded.
export function fragment(fields) {
    return (
        '#' +
        Object.entries(fields)
            .map(([key, value]) => `${key}=${encodeURIComponent(value)}`)
            .join('&')
    );
}

// The page's answer count (data-answered on <html>), '' before the first.
export function answered(page) {
    return page.evaluate(() => document.documentElement.dataset.answered ?? '');
}

// Opens `url` afresh and waits for its first answer (a deep link's).
export async function openAnswered(page, url) {
    // From the same page, a new fragment alone would not load it again.
    if (page.url().split('#')[0] === url.split('#')[0]) {
        await page.goto('about:blank');
    }
    await page.goto(url);
    await page.waitForFunction(() => document.documentElement.dataset.answered, null, { timeout: ANSWER_TIMEOUT });
    return answered(page);
}

// Follows a deep link within the loaded page (a change of fragment only)
// and waits, in the page, until the answer count changes; resolves to the
// new count, rejects when no answer comes within the time allowed.
export function follow(page, hash) {
    return page.evaluate(
        ([hash, timeout]) =>
            new Promise((resolve, reject) => {
                const root = document.documentElement;
                const before = root.dataset.answered;
                const observer = new MutationObserver(() => {
                    if (root.dataset.answered !== before) {
                        observer.disconnect();
                        clearTimeout(timer);
                        resolve(root.dataset.answered);
                    }
                });
                const timer = setTimeout(() => {
                    observer.disconnect();
                    reject(new Error(`no answer to ${hash} within ${timeout} ms`));
                }, timeout);
                observer.observe(root, { attributes: true, attributeFilter: ['data-answered'] });
                location.hash = hash;
            }),
        [hash, ANSWER_TIMEOUT],
    );
}

// Follows each deep link in turn within the loaded page, all in one call
// to it (a thousand links in seconds), and resolves to what `target` (a
// locator of an answer list or of the JSON) shows after each: a list's
// items' texts, or the element's text. The element must stay the same
// one; the reading is checked once against the accessible one.
export async function followEach(page, hashes, target) {
    const element = await target.elementHandle({ timeout: ANSWER_TIMEOUT });
    const shown = await page.evaluate(
        async ([hashes, element, timeout]) => {
            const list = ['UL', 'OL'].includes(element.tagName) || element.getAttribute('role') === 'list';
            const read = () =>
                list
                    ? [...element.querySelectorAll('li, [role=listitem]')]
                          .filter((item) => item.parentElement.closest('ul, ol, [role=list]') === element)
                          .map((item) => item.textContent)
                    : element.textContent;
            const root = document.documentElement;
            const shown = [];
            for (const hash of hashes) {
                const before = root.dataset.answered;
                await new Promise((resolve, reject) => {
                    const timer = setTimeout(() => {
                        observer.disconnect();
                        reject(new Error(`no answer to ${hash} within ${timeout} ms`));
                    }, timeout);
                    const observer = new MutationObserver(() => {
                        if (root.dataset.answered !== before) {
                            observer.disconnect();
                            clearTimeout(timer);
                            resolve();
                        }
                    });
                    observer.observe(root, { attributes: true, attributeFilter: ['data-answered'] });
                    location.hash = hash;
                });
                if (!element.isConnected) {
                    throw new Error(`the answer's element left the page after ${hash}`);
                }
                shown.push(read());
            }
            return shown;
        },
        [hashes, element, ANSWER_TIMEOUT],
    );
    const accessible = await (Array.isArray(shown.at(-1))
        ? target.getByRole('listitem').allTextContents()
        : target.textContent());
    if (JSON.stringify(accessible) !== JSON.stringify(shown.at(-1))) {
        throw new Error(`the page's answer read two ways: ${JSON.stringify([accessible, shown.at(-1)])}`);
    }
    return shown;
}

// Presses Enter in `locator` (a field) and waits for the answer.
export async function submit(page, locator) {
    const before = await answered(page);
    await locator.press('Enter');
    await page.waitForFunction((before) => document.documentElement.dataset.answered !== before, before, {
        timeout: ANSWER_TIMEOUT,
    });
}

// The answers, as the page names them: the 2018 queries' list, the search
// box's answer (its headline, its sentences, and the JSON behind the
// 开发者 disclosure) and its list of prefixes where several answer.
export const answerList = (page) => page.getByRole('list', { name: '查询结果', exact: true });
export const searchBox = (page) => page.getByRole('searchbox', { name: '车牌号码、前缀、省份、地名或区划代码', exact: true });
export const searchPre = (page) => page.locator('#json');
export const areaList = (page) => page.getByRole('list', { name: '号牌前缀', exact: true });

export const answerLines = (page) => answerList(page).getByRole('listitem').allTextContents();
export const searchJson = (page) => searchPre(page).textContent({ timeout: ANSWER_TIMEOUT });

// What the box's answer shows people: {headline, sentences}.
export async function boxAnswer(page) {
    return page.evaluate(() => ({
        headline: document.getElementById('headline').textContent,
        sentences: [...document.getElementById('sentences').children].map((item) => item.textContent),
    }));
}

// Types `text` into the search box key by key, as a keyboard does, and
// waits until the page has answered the whole of it.
export async function typeSearch(page, text) {
    const box = searchBox(page);
    await box.fill('');
    await box.pressSequentially(text);
    await page.waitForFunction(
        (text) => {
            try {
                return JSON.parse(document.getElementById('json').textContent).query === text;
            } catch {
                return false;
            }
        },
        text,
        { timeout: ANSWER_TIMEOUT },
    );
}

// Fails listing every page error, console error and foreign request seen.
export function assertNoProblems(assert, problems) {
    assert.deepEqual(problems, [], 'page errors, console errors or requests to another origin');
}

// The spreadsheet part of the page: the file field, and what a run shows.
const sheetSection = (page) => page.getByRole('region', { name: '表格批量查询', exact: true });

// How long a spreadsheet of a hundred thousand rows may take, start to end,
// before the page counts as hung.
export const SHEET_TIMEOUT = 120000;

// The number of runs the page has finished (data-done on its section).
const sheetRuns = (page) => page.evaluate(() => document.getElementById('sheet').dataset.done ?? '');

// Gives the page's file field `file` (a path, or {name, mimeType, buffer})
// and waits until its run is over. Resolves to what the page then shows:
// {message, counts, notices, columns, rows (the summary's cells), link (the
// download's text, or null)}.
export async function annotateFile(page, file) {
    const before = await sheetRuns(page);
    await page.getByLabel('表格文件', { exact: true }).setInputFiles(file);
    await page.waitForFunction((before) => (document.getElementById('sheet').dataset.done ?? '') !== before, before, {
        timeout: SHEET_TIMEOUT,
    });
    return sheetShown(page);
}

// What the spreadsheet part shows, the visible parts only.
export async function sheetShown(page) {
    const section = sheetSection(page);
    const status = section.getByRole('status');
    const visible = async (locator) => ((await locator.isVisible()) ? (await locator.textContent()).trim() : null);
    const table = section.getByRole('table', { name: '按省份统计', exact: true });
    const link = section.getByRole('link');
    return {
        message: await visible(status.locator('#sheet-message')),
        counts: await visible(status.locator('#sheet-counts')),
        notices: (await status.locator('#sheet-notices').isVisible()) ? await status.getByRole('listitem').allTextContents() : [],
        columns: (await table.isVisible()) ? await table.getByRole('columnheader').allTextContents() : [],
        rows: (await table.isVisible())
            ? await table.locator('tbody tr').evaluateAll((rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent)))
            : [],
        link: await visible(link),
    };
}

// The file the page offers: {name, bytes}.
export async function downloadFile(page) {
    const [download] = await Promise.all([
        page.waitForEvent('download'),
        sheetSection(page).getByRole('link').click(),
    ]);
    return { name: download.suggestedFilename(), bytes: await readFile(await download.path()) };
}
