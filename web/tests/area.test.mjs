// Today's areas through #area= links: one item per prefix, in the tool's
// order, each naming its prefix and, where the tool has them, today's area
// and its division code.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { areas } from './reference.mjs';
import {
    areaItems,
    areaList,
    assertNoProblems,
    followEach,
    fragment,
    openAnswered,
    openServed,
} from './support.mjs';

let session;
let server;
let page;

before(async () => {
    ({ session, server, page } = await openServed());
});

after(async () => {
    await session?.close();
    await server?.close();
});

test('today’s areas by name, former name and division code', async () => {
    const queries = [
        '襄阳', // renamed: 鄂F
        '420600',
        '襄樊', // the former name
        '儋州', // a prefix the 2018 table lacks: 琼F
        '沧州', // two prefixes
        '46', // a province's codes
        '东川', // merged
        '巢湖', // dissolved: no area today
        '北京',
        '无此地', // none
    ];
    const hashes = queries.map((area) => fragment({ area }));
    const [expected] = await Promise.all([
        Promise.all(queries.map(areas)),
        openAnswered(page, server.url('/') + hashes[0]),
    ]);
    const shown = [await areaItems(page), ...(await followEach(page, hashes.slice(1), areaList(page)))];
    const wrong = [];
    for (const [i, query] of queries.entries()) {
        const facts = expected[i].map(({ prefix, current }) => [prefix, current.area, current.code].filter(Boolean));
        const items = shown[i];
        const missing = items.map((item, j) => (facts[j] ?? []).filter((fact) => !item.includes(fact)));
        if (items.length !== facts.length || missing.some((list) => list.length > 0)) {
            wrong.push({ query, expected: facts, shown: items });
        }
    }
    assert.deepEqual(wrong, []);
    // Not an empty comparison: the tool does know these.
    assert.ok(expected[0].some((area) => area.prefix === '鄂F') && expected[3].some((area) => area.prefix === '琼F'));
});

test('no page error, console error or request to another origin', () => {
    assertNoProblems(assert, session.problems);
});
