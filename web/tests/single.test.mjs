// The one-file page opened from disk: it answers links, and annotates
// spreadsheets in a worker it starts from its own text, with everything it
// needs inside itself, asking for no other file and nothing from a network.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { annotatedFile, plateLines, searchRow } from './reference.mjs';
import {
    annotateFile,
    answerLines,
    assertNoProblems,
    downloadFile,
    follow,
    fragment,
    searchJson,
    openAnswered,
    openBrowser,
    paths,
} from './support.mjs';
import { readWorkbook } from './xlsx.mjs';

let session;
const file = pathToFileURL(paths.single).href;
const exports = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../tests/fixtures/exports');

before(async () => {
    session = await openBrowser();
});

after(async () => {
    await session?.close();
});

test('from file:// it answers a number link and a plate link', async () => {
    // The file itself and what it holds (data: URLs); nothing else.
    const allowed = (url) => url.split('#')[0] === file || url.startsWith('data:') || url.startsWith('blob:');
    const context = await session.context(allowed);
    const page = await context.newPage();
    await openAnswered(page, file + fragment({ number: '粤B12345' }));
    assert.equal(await searchJson(page), await searchRow('粤B12345'));
    await follow(page, fragment({ province: '云', letter: 'A' }));
    assert.deepEqual(await answerLines(page), await plateLines('云', 'A'));
    await context.close();
});

test('from file:// a spreadsheet is annotated by the engine inside the file', async () => {
    const allowed = (url) => url.split('#')[0] === file || url.startsWith('data:') || url.startsWith('blob:');
    const context = await session.context(allowed);
    const page = await context.newPage();
    await page.goto(file);
    for (const [name, output, options] of [
        ['gb18030.csv', 'gb18030-varnolix.csv', ['--encoding', 'auto']],
        ['register.xlsx', 'register-varnolix.xlsx', []],
    ]) {
        const input = path.join(exports, name);
        assert.equal((await annotateFile(page, input)).message, null, name);
        const [got, expected] = await Promise.all([downloadFile(page), annotatedFile(input, output, options)]);
        assert.equal(got.name, output);
        if (name.endsWith('.xlsx')) {
            assert.deepEqual(readWorkbook(got.bytes), readWorkbook(expected), name);
        } else {
            assert.ok(got.bytes.equals(expected), name);
        }
    }
    await context.close();
});

test('no page error, console error or request beyond the file', () => {
    assertNoProblems(assert, session.problems);
});
