// The page as someone uses it with a keyboard: each form answered on Enter
// as its deep link is, the address written so that the link gives the
// same answer again, the answer copied, and the recent queries kept and
// cleared.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { areas, numberRows, placeLines, plateLines } from './reference.mjs';
import {
    answerLines,
    answered,
    areaItems,
    assertNoProblems,
    fragment,
    numberJson,
    openAnswered,
    openServed,
    submit,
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

// Today's areas as the tool gives them, in the form the page's items are
// checked against: each item names its prefix, and its area and division
// code where there is one.
async function areaFacts(query) {
    return (await areas(query)).map(({ prefix, current }) => [prefix, current.area, current.code].filter(Boolean));
}
const itemFacts = (items, facts) => items.map((item, i) => (facts[i] ?? []).filter((fact) => item.includes(fact)));

// Each form: what is typed into which field, the field Enter is pressed
// in, the link the page must write, and the answer as the tool gives it.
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
    {
        name: 'number, with a separator and lower case',
        typed: { 号牌号码: '鄂f·12345' },
        enter: '号牌号码',
        link: { number: '鄂f·12345' },
        expected: async () => (await numberRows(['鄂f·12345']))[0],
        shown: numberJson,
    },
    {
        name: 'today, by division code',
        typed: { 今日地名或区划代码: '420600' },
        enter: '今日地名或区划代码',
        link: { area: '420600' },
        expected: () => areaFacts('420600'),
        shown: async (page) => itemFacts(await areaItems(page), await areaFacts('420600')),
    },
];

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
    assert.equal(await openAnswered(fresh, server.url('/') + fragment({ number: '粤B12345' })), '1');
    await fresh.getByLabel('地名', { exact: true }).fill('沧州');
    await submit(fresh, fresh.getByLabel('地名', { exact: true }));
    assert.ok(Number(await answered(fresh)) >= 2);
    await fresh.close();
});

test('复制 puts the answer shown on the clipboard', async () => {
    await openAnswered(page, server.url('/') + fragment({ province: '云', letter: 'A' }));
    await page.evaluate(() => navigator.clipboard.writeText(''));
    await page.getByRole('button', { name: '复制', exact: true }).click();
    await page.waitForFunction(() => navigator.clipboard.readText().then((text) => text !== ''));
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    for (const line of await plateLines('云', 'A')) {
        assert.ok(copied.includes(line), `the clipboard holds ${line}: ${copied}`);
    }
});

test('recent queries are kept across visits and 清除记录 forgets them', async () => {
    const number = '琼F·67890';
    await page.goto(server.url('/'));
    const field = page.getByLabel('号牌号码', { exact: true });
    await field.fill(number);
    await submit(page, field);
    const kept = () => page.evaluate(() => localStorage.getItem('varnolix.recent') ?? '');
    assert.ok((await kept()).includes(number), 'kept in localStorage');

    // A later visit without a link lists it.
    await page.goto(server.url('/'));
    await page.waitForFunction((number) => document.body.innerText.includes(number), number);

    await page.getByRole('button', { name: '清除记录', exact: true }).click();
    assert.ok(!(await kept()).includes(number), 'forgotten in localStorage');
    await page.reload();
    const text = await page.evaluate(() => document.body.innerText);
    assert.ok(!text.includes(number), 'no longer listed after 清除记录');
});

test('no page error, console error or request to another origin', () => {
    assertNoProblems(assert, session.problems);
});
