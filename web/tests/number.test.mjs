// Whole plate numbers through links, the older #number= and the search
// box's #q=: a few hundred of every kind and spelling, made from the
// table's own prefixes, each answered with exactly what varnolix-lookup
// --json --search prints for it (the answer row, and the same in plain
// Chinese); and every other kind of search text the same way.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { mapPool, searchRow, tableLines } from './reference.mjs';
import {
    assertNoProblems,
    followEach,
    fragment,
    openAnswered,
    openServed,
    searchJson,
    searchPre,
} from './support.mjs';

let session;
let server;
let page;
let prefixes;

before(async () => {
    let table;
    [{ session, server, page }, table] = await Promise.all([openServed(), tableLines()]);
    prefixes = [...new Set(table.map((line) => line.prefix))];
});

after(async () => {
    await session?.close();
    await server?.close();
});

// A small seeded generator: the same numbers on every run.
function generator(seed) {
    let state = seed >>> 0;
    const next = () => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const pick = (items) => items[Math.floor(next() * items.length)];
    const run = (alphabet, count) => Array.from({ length: count }, () => pick(alphabet)).join('');
    return { next, pick, run };
}

const DIGITS = '0123456789';
const LETTERS = 'ABCDEFGHJKLMNPQRSTUVWXYZ';
const SERIAL = LETTERS + DIGITS;
const ENERGY = 'DABCEFGHJK';

// Plate numbers of every shape the tool tells apart, and spellings of them
// that people type or paste.
function plateNumbers() {
    const { next, pick, run } = generator(20180115);
    const prefix = () => pick(prefixes);
    const abbreviation = () => [...prefix()][0];
    const shapes = [
        () => prefix() + run(SERIAL, 5), // regular
        () => prefix() + run(DIGITS, 5),
        () => prefix() + pick(ENERGY) + run(SERIAL, 1) + run(DIGITS, 4), // small new-energy
        () => prefix() + run(DIGITS, 5) + pick('DF'), // large new-energy
        () => prefix() + run(SERIAL, 4) + '挂',
        () => prefix() + run(SERIAL, 4) + '学',
        () => prefix() + run(SERIAL, 4) + '警',
        () => '粤Z' + run(SERIAL, 4) + pick(['港', '澳']),
        () => prefix() + run(SERIAL, 4) + '领',
        () => '使' + run(DIGITS, 6),
        () => 'WJ' + abbreviation() + run(DIGITS, 4) + pick(SERIAL),
        () => '民航' + pick(LETTERS) + run(DIGITS, 4),
        () => pick(['Z', 'V', 'K', 'B']) + pick(LETTERS) + run(DIGITS, 5),
        () => prefix() + run(DIGITS, 4) + pick(['试', '超', '应急']),
        () => prefix(), // a prefix alone
        () => abbreviation() + pick('IO') + run(DIGITS, 5),
    ];
    // Spellings: as written, full-width, separated, lower case, or broken.
    const fullWidth = (text) =>
        text.replace(/[0-9A-Za-z]/g, (c) => String.fromCharCode(c.charCodeAt(0) + 0xfee0));
    const separated = (text) => {
        const chars = [...text];
        const at = Math.min(2, chars.length);
        return chars.slice(0, at).join('') + pick(['·', '⋅', '-', ' ', '•', '．']) + chars.slice(at).join('');
    };
    const spellings = [
        (text) => text,
        (text) => text,
        fullWidth,
        separated,
        (text) => text.toLowerCase(),
        (text) => separated(fullWidth(text.toLowerCase())),
        (text) => text.slice(0, Math.max(1, Math.floor(next() * text.length))), // cut short
        (text) => text + run(SERIAL, 1 + Math.floor(next() * 3)), // too long
        (text) => pick(['港', '台', 'X', '1', '京京']) + [...text].slice(1).join(''), // not an abbreviation
    ];
    const numbers = new Set();
    while (numbers.size < 400) {
        numbers.add(pick(spellings)(pick(shapes)()));
    }
    // What a link's encoding must carry through unchanged.
    for (const text of ['粤B12345', '粤B&12345', '粤B=12345', '粤B+12345', '粤B%4112345', '粤B#12345', '粤B?1=2']) {
        numbers.add(text);
    }
    return [...numbers].filter((text) => text.trim() === text && text !== '' && !text.startsWith('-'));
}

// Shows each link's answer and compares it with the tool's for `texts`.
async function differences(texts, name) {
    const hashes = texts.map((text) => fragment({ [name]: text }));
    const [expected] = await Promise.all([mapPool(texts, searchRow), openAnswered(page, server.url('/') + hashes[0])]);
    const actual = [await searchJson(page), ...(await followEach(page, hashes.slice(1), searchPre(page)))];
    return texts
        .map((text, i) => ({ text, expected: expected[i], actual: actual[i] }))
        .filter(({ expected, actual }) => expected !== actual);
}

test('a few hundred plate numbers show what varnolix-lookup --json --search prints', async () => {
    const numbers = plateNumbers();
    assert.deepEqual(await differences(numbers.filter((_, i) => i % 2 === 0), 'number'), []);
    assert.deepEqual(await differences(numbers.filter((_, i) => i % 2 === 1), 'q'), []);
});

test('places, today’s names, former names, codes and provinces answer as the tool does', async () => {
    const texts = [
        '襄阳', '420600', '襄樊', '儋州', '苏州', '沧州', '46', '东川', '巢湖', '北京', '无此地', '粤', '粵', '广东',
        '吉林', '999999', '  ', '粤B',
    ];
    assert.deepEqual(await differences(texts.slice(0, 9), 'area'), []);
    assert.deepEqual(await differences(texts.slice(9), 'q'), []);
});

test('no page error, console error or request to another origin', () => {
    assertNoProblems(assert, session.problems);
});
