// What a careless or hostile visitor gives the page: a megabyte pasted,
// text that is not well-formed UTF-16, control characters, emoji, links
// that are not valid percent-encoding. Each gets an answer (the tool's,
// where the tool can be asked) or a message, in good time, and the page
// goes on answering.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { numberRowFromInput, placeLines, searchRow } from './reference.mjs';
import {
    answerLines,
    answerList,
    assertNoProblems,
    follow,
    fragment,
    openAnswered,
    openServed,
    searchJson,
    submit,
} from './support.mjs';

let session;
let server;
let context;
let page;

before(async () => {
    ({ session, server, context, page } = await openServed({ clipboard: true }));
    await openAnswered(page, server.url('/') + fragment({ q: '粤B12345' }));
});

after(async () => {
    await session?.close();
    await server?.close();
});

// The page still answers a plain link correctly (one that is not the
// address already).
async function stillAnswers() {
    const hashes = ['琼A12345', '琼B12345'].map((q) => [q, fragment({ q })]);
    const [number, hash] = hashes.find(([, hash]) => hash !== new URL(page.url()).hash);
    await follow(page, hash);
    assert.equal(await searchJson(page), await searchRow(number));
}

// Pastes `text` into the field from the clipboard, as Ctrl+V does; with
// `during`, the paste alone runs within it (the clipboard is filled before).
async function paste(label, text, during = (act) => act()) {
    const field = page.getByLabel(label, { exact: true });
    await field.fill('');
    await page.evaluate((text) => navigator.clipboard.writeText(text), text);
    await field.focus();
    await during(() => page.keyboard.press('ControlOrMeta+V'));
    const value = await field.inputValue();
    assert.ok(value.length > 0, 'the paste reached the field');
    return { field, value };
}

const MEGABYTE = 1 << 20;
const megabyteOf = (text) => text.repeat(Math.ceil(MEGABYTE / text.length)).slice(0, MEGABYTE);

// The longest task on the page's main thread while `act` runs, in ms.
async function longestTask(act) {
    await page.evaluate(() => {
        window.longest = 0;
        window.watcher = new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) window.longest = Math.max(window.longest, entry.duration);
        });
        window.watcher.observe({ type: 'longtask' });
    });
    await act();
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
    const longest = await page.evaluate(() => {
        window.watcher.disconnect();
        return window.longest;
    });
    return { longest };
}

test('a megabyte pasted into the search box: the box keeps what it holds, answered at once', async () => {
    let longest = 0;
    const { value } = await paste('车牌号码、前缀、省份、地名或区划代码', megabyteOf('粤B1234'), async (act) => {
        ({ longest } = await longestTask(async () => {
            await act();
            await page.waitForFunction(() => JSON.parse(document.getElementById('json').textContent).query.length > 8);
        }));
    });
    assert.ok(value.length <= 64, `the box holds at most 64 characters, not ${value.length}`);
    await page.waitForFunction((value) => JSON.parse(document.getElementById('json').textContent).query === value, value);
    assert.equal(await searchJson(page), await searchRow(value));
    assert.ok(longest < 100, `no task of 100 ms or more on the main thread (longest ${longest} ms)`);
    await stillAnswers();
});

test('a megabyte pasted as a place', async () => {
    let longest = 0;
    const { field, value } = await paste('地名', megabyteOf('沧州'), async (act) => {
        ({ longest } = await longestTask(act));
    });
    await submit(page, field);
    assert.ok(value.length <= 64, `the field holds at most 64 characters, not ${value.length}`);
    assert.deepEqual(await answerLines(page), await placeLines(value));
    assert.ok(longest < 100, `longest task ${longest} ms`);
    await stillAnswers();
});

// Text with lone surrogates, as a browser's field can hold it: the engine
// reads each as U+FFFD, as a browser encodes it in UTF-8.
const wellFormed = (text) => text.replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, '\ufffd');

test('lone surrogates typed into the search box and the place field', async () => {
    const BOX = '车牌号码、前缀、省份、地名或区划代码';
    const cases = [
        [BOX, '粤B\ud83d12345'],
        [BOX, '\udc00'],
        [BOX, '粤B1234\ud800'],
        [BOX, '沧\ud800州'],
        ['地名', '沧\ud800州'],
        ['地名', '\udfff'],
    ];
    for (const [label, text] of cases) {
        const field = page.getByLabel(label, { exact: true });
        // Set as the field's value directly: a keyboard cannot type half
        // of a character.
        await field.evaluate((input, text) => {
            input.value = text;
            input.dispatchEvent(new Event('input', { bubbles: true }));
        }, text);
        await submit(page, field);
        const what = `${label} ${JSON.stringify(text)}`;
        if (label === BOX) {
            assert.equal(await searchJson(page), await searchRow(wellFormed(text)), what);
        } else {
            assert.deepEqual(await answerLines(page), await placeLines(wellFormed(text)), what);
        }
    }
    await stillAnswers();
});

test('control characters and emoji in number links', async () => {
    const numbers = [
        '粤B\u000712345',
        '粤B\t12345',
        '粤B\n12345',
        '粤B\u001b[31m12345',
        '粤B\u007f12345',
        '粤B\u008512345',
        '粤B\u200b12345',
        '粤B\u202e12345',
        '粤B\u000012345',
        '粤B😀2345',
        '😀',
        '👨‍👩‍👧粤B12345',
        '🇨🇳',
    ];
    for (const number of numbers) {
        await follow(page, fragment({ number }));
        // The tool takes no NUL in an argument; a line of input holds one.
        if (number.includes('\0')) {
            assert.deepEqual(JSON.parse(await searchJson(page)).answer, JSON.parse(await numberRowFromInput(number)));
        } else {
            assert.equal(await searchJson(page), await searchRow(number), JSON.stringify(number));
        }
    }
    await stillAnswers();
});

test('links that are not valid percent-encoding get a message, at load and later', async () => {
    const links = [
        '#number=%E4%ZZ',
        '#place=%',
        '#province=%&letter=A',
        '#area=%E4',
        '#number=%ED%A0%80', // a surrogate's UTF-8 form
        '#number=%C0%AF', // an overlong slash
        '#%ZZ=1&number=粤B12345',
    ];
    for (const link of links) {
        await follow(page, link);
        // A page opened at the link has no earlier answer to show: what
        // it shows is its answer to the link.
        const fresh = await context.newPage();
        await openAnswered(fresh, server.url('/') + link);
        const said = fresh
            .getByRole('alert')
            .or(fresh.getByRole('status'))
            .or(answerList(fresh))
            .or(fresh.locator('#answer'))
            .filter({ visible: true, hasText: /\S/ });
        assert.ok((await said.count()) > 0, `a visible answer or message for ${link}`);
        await fresh.close();
    }
    await stillAnswers();
});

test('fragments that ask nothing leave the page working', async () => {
    for (const link of ['#', '#number', '#=粤B12345', '#nothing=1', '#' + 'x=1&'.repeat(50000)]) {
        await page.evaluate((link) => (location.hash = link), link);
        await stillAnswers();
    }
});

test('no page error, console error or request to another origin', () => {
    assertNoProblems(assert, session.problems);
});
