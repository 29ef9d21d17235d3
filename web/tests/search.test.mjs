// The search box as people use it, on a phone (360×740, touch) and on a
// desktop (1280×800): what each kind of text is taken for and the headline
// it gets; the plate keyboard typing a number alone, its keys enabled as
// the library says; the map's dot at the seat; the sentence a screen
// reader hears; the Tab stops to the answer; and the older links.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { keysAfter, placeLines, plateLines, searchRow } from './reference.mjs';
import {
    ANSWER_TIMEOUT,
    answerLines,
    assertNoProblems,
    boxAnswer,
    fragment,
    openAnswered,
    openBrowser,
    paths,
    sameOrigin,
    searchBox,
    searchJson,
    typeSearch,
} from './support.mjs';
import { serve } from './server.mjs';

const SIZES = [
    { name: 'phone', viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true },
    { name: 'desktop', viewport: { width: 1280, height: 800 } },
];

// Texts of every kind, the kind the library takes each for and the
// headline people read first.
const CASES = [
    ['粤B12345', 'plate-number', '粤B · 广东省深圳市'],
    ['粤b·123 45', 'plate-number', '粤B · 广东省深圳市'],
    ['粤BD12345', 'plate-number', '粤B · 广东省深圳市'],
    ['鄂F12345', 'plate-number', '鄂F · 湖北省襄阳市'],
    ['粤B', 'plate-prefix', '粤B · 广东省深圳市'],
    ['琼F', 'plate-prefix', '琼F · 海南省儋州市'],
    ['粤', 'province', '粤 · 广东省：25 个号牌前缀'],
    ['沧州', 'place', '沧州：2 个号牌前缀'],
    ['襄阳', 'area', '鄂F · 湖北省襄阳市'],
    ['襄樊', 'place', '鄂F · 湖北省襄阳市'],
    ['420600', 'division-code', '鄂F · 湖北省襄阳市'],
    ['使189001', 'plate-number', '使馆号牌'],
    ['WJ粤1006X', 'plate-number', '武警号牌'],
    ['ZB00221', 'plate-number', '军队号牌'],
    ['无此地', 'plate-number', '没有找到“无此地”'],
];

let session;
let server;

before(async () => {
    [session, server] = await Promise.all([openBrowser(), serve(paths.dist)]);
});

after(async () => {
    await session?.close();
    await server?.close();
});

for (const size of SIZES) {
    describe(`at ${size.viewport.width}×${size.viewport.height}`, () => {
        let context;
        let page;

        before(async () => {
            const { name, ...options } = size; // eslint-disable-line no-unused-vars
            context = await session.context(sameOrigin(server.origin), options);
            page = await context.newPage();
            await page.goto(server.url('/'));
            await page.waitForFunction(() => document.getElementById('keyboard').children.length > 0);
        });

        test('each kind of text: its kind, its headline, and the tool’s answer', async () => {
            const wrong = [];
            for (const [text, kind, headline] of CASES) {
                await typeSearch(page, text);
                const json = await searchJson(page);
                const shown = await boxAnswer(page);
                const parsed = JSON.parse(json);
                if (parsed.kind !== kind || shown.headline !== headline || json !== (await searchRow(text))) {
                    wrong.push({ text, kind: parsed.kind, headline: shown.headline });
                }
                // Only this query's answer is on the page.
                assert.deepEqual(await answerLines(page), [], text);
            }
            assert.deepEqual(wrong, []);
        });

        test('the box and its answer’s headline are in the first screen', async () => {
            await typeSearch(page, '鄂F12345');
            const height = size.viewport.height;
            for (const locator of [searchBox(page), page.locator('#headline'), page.locator('#sentences li').first()]) {
                const box = await locator.boundingBox();
                assert.ok(box && box.y >= 0 && box.y + box.height <= height, `${await locator.textContent()} at ${JSON.stringify(box)}`);
            }
        });

        test('the map marks the seat of the answer', async () => {
            const seats = { 鄂F: [3207, 11215], 琼F: [1950, 10958], 粤B: [2255, 11405] };
            for (const [prefix, [lat, lon]] of Object.entries(seats)) {
                await typeSearch(page, prefix);
                const row = JSON.parse(await searchRow(prefix));
                assert.deepEqual([row.answer.current.seat.lat, row.answer.current.seat.lon], [lat / 100, lon / 100]);
                const marks = await page.locator('#marks circle').evaluateAll((circles) =>
                    circles.map((circle) => ({
                        prefix: circle.dataset.prefix,
                        lat: Number(circle.dataset.lat),
                        lon: Number(circle.dataset.lon),
                        inside: (() => {
                            const box = circle.getBoundingClientRect();
                            const map = circle.ownerSVGElement.getBoundingClientRect();
                            return box.left >= map.left && box.right <= map.right && box.top >= map.top && box.bottom <= map.bottom;
                        })(),
                    })),
                );
                assert.deepEqual(marks, [{ prefix, lat, lon, inside: true }]);
                // And a dot of the map's own at the same point, among its
                // province's, which are drawn stronger.
                const own = await page.locator(`#dots circle[data-lat="${lat}"][data-lon="${lon}"]`).getAttribute('class');
                assert.equal(own, 'p');
            }
        });

        test('a screen reader hears each kind of answer once, as one sentence, and reads it in the tree', async () => {
            for (const text of ['鄂F12345', '粤B', '沧州', '襄阳', '420600', '使189001', '无此地']) {
                await typeSearch(page, text);
                const row = JSON.parse(await searchRow(text));
                const sentence = [row.people.headline, ...row.people.sentences].join('。').replace(/。。/g, '。');
                await page.waitForFunction((sentence) => document.getElementById('live').textContent === sentence, sentence, {
                    timeout: ANSWER_TIMEOUT,
                });
                // The answer as the accessibility tree gives it: a heading,
                // its sentences, each prefix's own headline where several
                // answer, and no JSON, which is behind its closed disclosure.
                assert.equal(await page.getByRole('heading', { level: 2, name: row.people.headline, exact: true }).count(), 1, text);
                const snapshot = await page.locator('#answer').ariaSnapshot();
                const heard = [row.people.headline, ...row.people.sentences];
                if (row.areas.length > 1) heard.push(...row.areas.map((area) => area.people.headline));
                for (const words of heard) {
                    assert.ok(snapshot.includes(words), `${text}: ${words} in ${snapshot}`);
                }
                assert.ok(!snapshot.includes('"query"'), `${text}: no JSON read out`);
            }
            assert.equal(await page.locator('#live').getAttribute('aria-live'), 'polite');
        });

        test('from the top, Tab reaches the answer in at most 12 stops, the keyboard one of them', async () => {
            await typeSearch(page, '粤B12345');
            await page.evaluate(() => {
                document.activeElement?.blur();
                window.scrollTo(0, 0);
            });
            await page.keyboard.press('Tab');
            let stops = 1;
            const inAnswer = () => page.evaluate(() => document.getElementById('answer').contains(document.activeElement));
            const inKeyboard = () => page.evaluate(() => document.getElementById('keyboard').contains(document.activeElement));
            let keyboardStops = 0;
            while (!(await inAnswer()) && stops <= 40) {
                keyboardStops += (await inKeyboard()) ? 1 : 0;
                await page.keyboard.press('Tab');
                stops += 1;
            }
            assert.ok(stops <= 12, `${stops} Tab stops to the answer`);
            assert.ok(keyboardStops <= 1, `${keyboardStops} stops in the keyboard`);
        });
    });
}

describe('the plate keyboard on a phone', () => {
    let page;

    before(async () => {
        const context = await session.context(sameOrigin(server.origin), SIZES[0]);
        page = await context.newPage();
        await page.goto(server.url('/'));
        await page.waitForFunction(() => document.getElementById('keyboard').children.length > 0);
    });

    const key = (text) => page.locator('#keyboard button:not([hidden])').filter({ hasText: new RegExp(`^${text}$`) });
    // The keys that may be pressed now, by their text.
    const enabled = () => page.locator('#keyboard button[data-key]:not([hidden]):not([disabled])').allTextContents();
    const visible = () => page.locator('#keyboard button[data-key]:not([hidden])').allTextContents();

    test('粤, then B, then A12345 with the keyboard alone reach the answer', async () => {
        await searchBox(page).fill('');
        await searchBox(page).dispatchEvent('input');
        await key('粤').tap();
        // Provinces first, then letters and digits, by themselves.
        assert.ok((await visible()).includes('B'));
        for (const text of ['B', 'A', '1', '2', '3', '4', '5']) {
            await key(text).tap();
        }
        assert.equal(await searchBox(page).inputValue(), '粤BA12345');
        await page.waitForFunction(() => JSON.parse(document.getElementById('json').textContent || '{}').query === '粤BA12345');
        assert.equal(await searchJson(page), await searchRow('粤BA12345'));
        assert.equal((await boxAnswer(page)).headline, '粤B · 广东省深圳市');
        // Backspace takes the last character away.
        await page.locator('#key-back').tap();
        assert.equal(await searchBox(page).inputValue(), '粤BA1234');
    });

    test('the keys that can be pressed are those the library says may follow', async () => {
        const wrong = [];
        for (const text of ['', '粤', '粤B', '粤B1234', '粤Z1234', '粤B12345', 'WJ', '使', '挂']) {
            await searchBox(page).fill(text);
            await page.waitForFunction((text) => JSON.parse(document.getElementById('json').textContent || '{"query":""}').query === text || text === '', text);
            await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
            const may = await keysAfter(text);
            const shown = await visible();
            const expected = may.filter((key) => shown.includes(key));
            const actual = await enabled();
            if (JSON.stringify(actual) !== JSON.stringify(expected)) wrong.push({ text, expected, actual });
        }
        assert.deepEqual(wrong, []);
    });

    test('the keys are at least 44 by 44 pixels, and the keyboard is one Tab stop moved in by arrow keys', async () => {
        const sizes = await page.locator('#keyboard button:not([hidden])').evaluateAll((keys) =>
            keys.map((key) => [key.getBoundingClientRect().width, key.getBoundingClientRect().height]),
        );
        assert.ok(sizes.every(([width, height]) => width >= 44 && height >= 44), JSON.stringify(sizes));
        await searchBox(page).fill('');
        await searchBox(page).dispatchEvent('input');
        await page.waitForFunction(() => document.getElementById('keyboard').dataset.page === 'heads');
        const stops = await page.locator('#keyboard button[tabindex="0"]').count();
        assert.equal(stops, 1);
        await page.locator('#keyboard button[tabindex="0"]').focus();
        const first = await page.evaluate(() => document.activeElement.textContent);
        await page.keyboard.press('ArrowRight');
        const second = await page.evaluate(() => document.activeElement.textContent);
        assert.notEqual(first, second);
        assert.equal(await page.locator('#keyboard button[tabindex="0"]').count(), 1);
        assert.equal(await page.evaluate(() => document.activeElement.tabIndex), 0);
    });
});

describe('older links open the same answers', () => {
    let context;

    before(async () => {
        context = await session.context(sameOrigin(server.origin), SIZES[1]);
    });

    test('#number= and #area= in the box, #province=&letter= and #place= as the window answers them', async () => {
        const page = await context.newPage();
        for (const [fields, text] of [
            [{ number: '鄂F12345' }, '鄂F12345'],
            [{ area: '420600' }, '420600'],
            [{ q: '襄阳' }, '襄阳'],
        ]) {
            await openAnswered(page, server.url('/') + fragment(fields));
            assert.equal(await searchBox(page).inputValue(), text);
            assert.equal(await searchJson(page), await searchRow(text));
        }
        // The 2018 plate query, stale: a link to today's answer under it.
        await openAnswered(page, server.url('/') + fragment({ province: '鄂', letter: 'F' }));
        assert.deepEqual(await answerLines(page), await plateLines('鄂', 'F'));
        assert.ok(await page.locator('#answer').isHidden(), 'one answer at a time');
        const newer = page.getByRole('link', { name: /^今日数据：鄂F · 湖北省襄阳市/ });
        await newer.click();
        await page.waitForFunction(() => JSON.parse(document.getElementById('json').textContent || '{}').query === '鄂F');
        assert.equal((await boxAnswer(page)).headline, '鄂F · 湖北省襄阳市');
        // A place the 2018 table lacks: its apology, and today's answer.
        await openAnswered(page, server.url('/') + fragment({ place: '襄阳' }));
        assert.deepEqual(await answerLines(page), await placeLines('襄阳'));
        assert.equal(await page.getByRole('link', { name: /^今日数据：鄂F · 湖北省襄阳市/ }).count(), 1);
        // A prefix the table lacks: empty in 2018, known today.
        await openAnswered(page, server.url('/') + fragment({ province: '琼', letter: 'F' }));
        assert.deepEqual(await answerLines(page), await plateLines('琼', 'F'));
        assert.equal(await page.getByRole('link', { name: /^今日数据：琼F · 海南省儋州市/ }).count(), 1);
        // A line as it stands today: no such link.
        await openAnswered(page, server.url('/') + fragment({ province: '粤', letter: 'B' }));
        assert.equal(await page.locator('#newer').isHidden(), true);
        await page.close();
    });
});

test('no page error, console error or request to another origin', () => {
    assertNoProblems(assert, session.problems);
});
