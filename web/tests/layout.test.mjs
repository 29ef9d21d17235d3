// How the page reads: on a phone's width and a desktop's, nothing wider
// than the screen; every field named for a screen reader; the page in
// Chinese; every text at least 4.5:1 against what is behind it, light and
// dark; no violation axe finds; no layout shift as it loads.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';
import { serve } from './server.mjs';
import { assertNoProblems, follow, fragment, openAnswered, openBrowser, paths, sameOrigin } from './support.mjs';

let session;
let server;

before(async () => {
    [session, server] = await Promise.all([openBrowser(), serve(paths.dist), mkdir(paths.shots, { recursive: true })]);
});

after(async () => {
    await session?.close();
    await server?.close();
});

// A page at `width`×800 (a phone's, with touch, at 360) that has shown
// the longest kinds of answer, and shows a number's.
async function answeredPage(width, options = {}) {
    const phone = width < 600 ? { hasTouch: true, isMobile: true } : {};
    const context = await session.context(sameOrigin(server.origin), { viewport: { width, height: 800 }, ...phone, ...options });
    const page = await context.newPage();
    await openAnswered(page, server.url('/') + fragment({ q: '46' }));
    await follow(page, fragment({ place: '东川' }));
    await follow(page, fragment({ q: '鄂F12345' }));
    return page;
}

// The width the page takes beyond its window, after each link.
const overflow = (page) => page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);

test('at 360 and 1280 pixels wide nothing is wider than the window', async () => {
    for (const width of [360, 1280]) {
        const page = await answeredPage(width);
        await page.screenshot({ path: path.join(paths.shots, `page-${width}x800.png`), fullPage: true });
        const wider = [];
        for (const [what, link] of [
            ['every answer', null],
            ['a long word in a number', fragment({ q: '粤B' + 'W'.repeat(60) })],
            ['a place of brackets, which no line break may split', fragment({ place: '（'.repeat(60) })],
            ['a province’s many prefixes', fragment({ q: '粤' })],
            ['a message instead of an answer', '#q=%ZZ'],
        ]) {
            if (link) {
                await follow(page, link);
            }
            const by = await overflow(page);
            if (by > 0) {
                wider.push(`${what}: ${by} px wider`);
            }
        }
        assert.deepEqual(wider, [], `at ${width} px`);
        await page.context().close();
    }
});

test('the page is in Chinese and every control has an accessible name', async () => {
    const page = await answeredPage(1280);
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'zh-CN');
    for (const name of ['省份简称', '号牌字母', '地名', '车牌号码、前缀、省份、地名或区划代码']) {
        const field = page.getByLabel(name, { exact: true });
        assert.equal(await field.count(), 1, name);
        assert.ok(await field.isEditable(), `${name} is a field`);
    }
    // Every control in the accessibility tree, by the browser's own names.
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const controls = new Set(['textbox', 'searchbox', 'combobox', 'spinbutton', 'checkbox', 'radio', 'slider', 'switch', 'button', 'listbox']);
    const unnamed = nodes
        .filter((node) => !node.ignored && controls.has(node.role?.value) && !node.name?.value?.trim())
        .map((node) => node.role.value);
    assert.deepEqual(unnamed, []);
    await page.context().close();
});

// Every element with text of its own (and every field's value or
// placeholder) that shows: its colour composited over the backgrounds
// behind it, and the WCAG contrast ratio of the two.
function contrasts() {
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 1;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    // Any CSS colour to sRGB bytes, painted over the layers before it.
    const paint = (layers) => {
        context.clearRect(0, 0, 1, 1);
        for (const layer of layers) {
            context.fillStyle = layer;
            context.fillRect(0, 0, 1, 1);
        }
        return [...context.getImageData(0, 0, 1, 1).data.slice(0, 3)];
    };
    const luminance = (rgb) => {
        const [r, g, b] = rgb.map((v) => {
            const c = v / 255;
            return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const dark =
        getComputedStyle(document.documentElement).colorScheme.includes('dark') &&
        matchMedia('(prefers-color-scheme: dark)').matches;
    const canvasColour = dark ? 'rgb(18, 18, 18)' : 'rgb(255, 255, 255)';
    const found = [];
    for (const element of document.querySelectorAll('body *')) {
        const style = getComputedStyle(element);
        if (style.visibility !== 'visible' || element.getClientRects().length === 0 || element.matches(':disabled')) {
            continue;
        }
        const field = element.matches('input, textarea');
        let colour = style.color;
        let text = [...element.childNodes]
            .filter((node) => node.nodeType === Node.TEXT_NODE)
            .map((node) => node.textContent)
            .join('')
            .trim();
        if (field) {
            text = element.value || element.placeholder;
            if (!element.value) {
                colour = getComputedStyle(element, '::placeholder').color;
            }
        }
        if (!text) {
            continue;
        }
        const behind = [canvasColour];
        for (let node = element; node; node = node.parentElement) {
            behind.splice(1, 0, getComputedStyle(node).backgroundColor);
        }
        const [lighter, darker] = [luminance(paint(behind)), luminance(paint([...behind, colour]))].sort((a, b) => b - a);
        found.push({ text: text.slice(0, 20), tag: element.localName, ratio: (lighter + 0.05) / (darker + 0.05) });
    }
    return found;
}

test('every text has a contrast of at least 4.5:1, light and dark', async () => {
    for (const [width, colorScheme] of [[1280, 'light'], [1280, 'dark'], [360, 'light'], [360, 'dark']]) {
        const page = await answeredPage(width, { colorScheme });
        for (const link of [null, fragment({ q: '沧州' }), '#q=%ZZ']) {
            if (link) {
                await follow(page, link);
            }
            const found = await page.evaluate(contrasts);
            // The check sees the page's texts: labels, buttons, and an
            // answer's headline.
            assert.ok(found.some((f) => f.tag === 'label') && found.some((f) => f.tag === 'button'));
            assert.ok(link === '#q=%ZZ' || found.some((f) => f.tag === 'h2'));
            const low = found.filter((f) => f.ratio < 4.5).map((f) => `${f.tag} “${f.text}” ${f.ratio.toFixed(2)}:1`);
            assert.deepEqual(low, [], `${width} ${colorScheme}${link ? ' after ' + link : ''}`);
        }
        await page.context().close();
    }
});

const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

test('axe finds no violation, on a phone and a desktop, light and dark, with each kind of answer', async () => {
    const violations = [];
    for (const [width, colorScheme] of [[360, 'light'], [360, 'dark'], [1280, 'light'], [1280, 'dark']]) {
        const page = await answeredPage(width, { colorScheme });
        for (const link of [null, fragment({ q: '沧州' }), fragment({ province: '鄂', letter: 'F' }), '#q=%ZZ']) {
            if (link) {
                await follow(page, link);
            }
            await page.addScriptTag({ path: axeSource });
            const found = await page.evaluate(() => window.axe.run(document).then((result) => result.violations));
            for (const violation of found) {
                violations.push(`${width} ${colorScheme} ${link ?? ''}: ${violation.id} ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
            }
        }
        await page.context().close();
    }
    assert.deepEqual(violations, []);
});

test('nothing moves as the page loads: the keyboard’s room is kept from the start', async () => {
    for (const size of [{ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true }, { viewport: { width: 1280, height: 800 } }]) {
    const context = await session.context(sameOrigin(server.origin), size);
    const page = await context.newPage();
    await page.addInitScript(() => {
        window.shifted = 0;
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.shifted += entry.value;
        }).observe({ type: 'layout-shift', buffered: true });
    });
    await page.goto(server.url('/'));
    await page.waitForFunction(() => document.getElementById('keyboard').children.length > 0);
    await page.waitForTimeout(500);
    const shifted = await page.evaluate(() => window.shifted);
    assert.ok(shifted <= 0.02, `layout shift ${shifted} at ${size.viewport.width}`);
    await context.close();
    }
});

test('no page error, console error or request to another origin', () => {
    assertNoProblems(assert, session.problems);
});
