// The page as someone uses it with a keyboard: the search box answered as
// it is typed, each 2018 form on Enter, as their links are; the address
// written so that the link gives the same answer again; the answer copied;
// and the recent queries kept and cleared.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { placeLines, plateLines, searchRow } from './reference.mjs';
import {
    answerLines,
    answered,
    assertNoProblems,
    fragment,
    openAnswered,
    openServed,
    searchBox,
    searchJson,
    submit,
    typeSearch,
} from './support.mjs';

let session;
let server;
let context;
let page;

before(async () => {
    ({ session, server, context, page } = await openServed({ clipboard: true }));
    await page.goto(server.url('/'));
});

after(async () => {
    await session?.close();
    await server?.close();
});

// Each 2018 form: what is typed into which field, the field Enter is
// pressed in, the link the page must write, and the answer as the tool
// gives it.
const FORMS = [
    {
        name: 'plate, Enter in the abbreviation',
        typed: { 省份简称: '冀', 号牌字母: 'j' },
        enter: '省份简称',
        link: { province: '冀', letter: 'j' },
        expected: () => plateLines('冀', 'j'),
        shown: answerLines,
    },
    {
        name: 'plate, Enter in the letter',
        typed: { 省份简称: '云', 号牌字母: 'A' },
        enter: '号牌字母',
        link: { province: '云', letter: 'A' },
        expected: () => plateLines('云', 'A'),
        shown: answerLines,
    },
    {
        name: 'place',
        typed: { 地名: '沧州' },
        enter: '地名',
        link: { place: '沧州' },
        expected: () => placeLines('沧州'),
        shown: answerLines,
    },
];

test('the search box answers as it is typed, without Enter, and writes its link', async () => {
    const text = '鄂f·12345';
    await typeSearch(page, text);
    assert.equal(await searchJson(page), await searchRow(text));
    const written = Object.fromEntries(new URLSearchParams(new URL(page.url()).hash.slice(1)));
    assert.deepEqual(written, { q: text }, 'the address written');
    const again = await context.newPage();
    await openAnswered(again, page.url());
    assert.equal(await searchJson(again), await searchRow(text));
    assert.equal(await searchBox(again).inputValue(), text);
    await again.close();
});

for (const form of FORMS) {
    test(`typed into the form: ${form.name}`, async () => {
        for (const [label, text] of Object.entries(form.typed)) {
            const field = page.getByLabel(label, { exact: true });
            await field.fill('');
            // Typed key by key, as a keyboard does (an input method's
            // characters arrive as inserted text).
            await field.pressSequentially(text);
        }
        await submit(page, page.getByLabel(form.enter, { exact: true }));
        const expected = await form.expected();
        assert.deepEqual(await form.shown(page), expected);

        const written = Object.fromEntries(new URLSearchParams(new URL(page.url()).hash.slice(1)));
        assert.deepEqual(written, form.link, 'the address written');

        // The written address, opened afresh, answers the same.
        const again = await context.newPage();
        await openAnswered(again, page.url());
        assert.deepEqual(await form.shown(again), expected);
        await again.close();
    });
}

test('a link opened at load is the first answer, and each answer counts one more', async () => {
    const fresh = await context.newPage();
    assert.equal(await openAnswered(fresh, server.url('/') + fragment({ q: '粤B12345' })), '1');
    await fresh.getByLabel('地名', { exact: true }).fill('沧州');
    await submit(fresh, fresh.getByLabel('地名', { exact: true }));
    assert.ok(Number(await answered(fresh)) >= 2);
    await fresh.close();
});

test('复制 copies the answer in words and its link, not JSON; 分享 without a share sheet copies the link', async () => {
    await openAnswered(page, server.url('/') + fragment({ q: '鄂F12345' }));
    await page.evaluate(() => navigator.clipboard.writeText(''));
    await page.getByRole('button', { name: '复制', exact: true }).click();
    await page.waitForFunction(() => navigator.clipboard.readText().then((text) => text !== ''));
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const row = JSON.parse(await searchRow('鄂F12345'));
    assert.ok(copied.startsWith(row.people.headline + '\n' + row.people.sentences[0]), copied);
    assert.ok(copied.trim().endsWith('#q=' + encodeURIComponent('鄂F12345')), copied);
    assert.ok(!copied.includes('{'), 'no JSON copied');

    await page.evaluate(() => {
        Object.defineProperty(navigator, 'share', { value: undefined, configurable: true });
        return navigator.clipboard.writeText('');
    });
    await page.getByRole('button', { name: '分享', exact: true }).click();
    await page.waitForFunction(() => navigator.clipboard.readText().then((text) => text !== ''));
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(link, server.url('/') + fragment({ q: '鄂F12345' }));
    // The link opens the same answer.
    const shared = await context.newPage();
    await openAnswered(shared, link);
    assert.equal(await searchJson(shared), await searchRow('鄂F12345'));
    await shared.close();
});

test('recent queries are kept across visits and 清除记录 forgets them', async () => {
    const number = '琼F·67890';
    await page.goto(server.url('/'));
    await typeSearch(page, number);
    const kept = () => page.evaluate(() => localStorage.getItem('varnolix.recent') ?? '');
    // Kept once the typing pauses, not letter by letter.
    await page.waitForFunction((number) => (localStorage.getItem('varnolix.recent') ?? '').includes(number), number);
    assert.ok(!(await kept()).includes('"琼F·6789"'), 'not each letter typed');

    // A later visit without a link lists it.
    await page.goto(server.url('/'));
    await page.waitForFunction((number) => document.getElementById('recent').innerText.includes(number), number);

    await page.getByRole('button', { name: '清除记录', exact: true }).click();
    assert.ok(!(await kept()).includes(number), 'forgotten in localStorage');
    await page.reload();
    const text = await page.evaluate(() => document.getElementById('recent').innerText);
    assert.ok(!text.includes(number), 'no longer listed after 清除记录');
});

test('no page error, console error or request to another origin', () => {
    assertNoProblems(assert, session.problems);
});
