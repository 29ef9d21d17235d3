// The 2018 table through the page's two window queries: every line found
// by its abbreviation and letter and by its place, and the window's odd
// answers to partial queries, each list equal to varnolix-lookup's lines.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { mapPool, placeLines, plateLines, tableLines } from './reference.mjs';
import {
    answerLines,
    answerList,
    assertNoProblems,
    followEach,
    fragment,
    openAnswered,
    openServed,
} from './support.mjs';

let session;
let server;
let page;
let table;

before(async () => {
    [{ session, server, page }, table] = await Promise.all([openServed(), tableLines()]);
});

after(async () => {
    await session?.close();
    await server?.close();
});

// Asks the page each query in turn through its deep link, the first at
// load and the rest as changes of fragment, and collects every answer that
// differs from the tool's.
async function mismatches(queries, link, reference) {
    const hashes = queries.map(link);
    const [expected] = await Promise.all([
        mapPool(queries, reference),
        openAnswered(page, server.url('/') + hashes[0]),
    ]);
    const actual = [await answerLines(page), ...(await followEach(page, hashes.slice(1), answerList(page)))];
    return queries
        .map((query, i) => ({ link: decodeURIComponent(hashes[i]), expected: expected[i], actual: actual[i] }))
        .filter(({ expected, actual }) => JSON.stringify(actual) !== JSON.stringify(expected));
}

const distinct = (items, key) => [...new Map(items.map((item) => [key(item), item])).values()];

test('every table line by its abbreviation and letter, upper and lower case', async () => {
    const upper = distinct(table, (line) => line.prefix).map(({ abbreviation, letter }) => [abbreviation, letter]);
    const lower = upper.filter(([, letter]) => letter.toLowerCase() !== letter).map(([a, l]) => [a, l.toLowerCase()]);
    const wrong = await mismatches(
        [...upper, ...lower],
        ([province, letter]) => fragment({ province, letter }),
        ([province, letter]) => plateLines(province, letter),
    );
    assert.deepEqual(wrong, []);
});

test('every table line by its place', async () => {
    const places = [...new Set(table.map((line) => line.region))];
    const wrong = await mismatches(places, (place) => fragment({ place }), placeLines);
    assert.deepEqual(wrong, []);
});

test('partial and unknown plate queries answer as the window does', async () => {
    const queries = [
        ['京', ''], // the abbreviation alone, which also finds 南京
        ['', 'A'], // the letter alone
        ['京', 'Z'],
        ['京', 'AA'],
        ['京', 'ａ'],
        ['粤', ' '],
        ['港', 'A'],
    ];
    const wrong = await mismatches(
        queries,
        ([province, letter]) => fragment({ province, letter }),
        ([province, letter]) => plateLines(province, letter),
    );
    assert.deepEqual(wrong, []);
});

test('partial and unknown places answer as the window does', async () => {
    const places = [' ', '市', 'A', '北京', '东川', '（', '襄阳', '无此地'];
    const wrong = await mismatches(places, (place) => fragment({ place }), placeLines);
    assert.deepEqual(wrong, []);
});

test('no page error, console error or request to another origin', () => {
    assertNoProblems(assert, session.problems);
});
