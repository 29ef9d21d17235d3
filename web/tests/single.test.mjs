// The one-file page opened from disk: it answers links with everything it
// needs inside itself, asking for no other file and nothing from a network.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { numberRows, plateLines } from './reference.mjs';
import { answerLines, assertNoProblems, follow, fragment, numberJson, openAnswered, openBrowser, paths } from './support.mjs';

let session;
const file = pathToFileURL(paths.single).href;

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
    assert.equal(await numberJson(page), (await numberRows(['粤B12345']))[0]);
    await follow(page, fragment({ province: '云', letter: 'A' }));
    assert.deepEqual(await answerLines(page), await plateLines('云', 'A'));
    await context.close();
});

test('no page error, console error or request beyond the file', () => {
    assertNoProblems(assert, session.problems);
});
