// The package answers as varnolix-lookup does: every generated row, one at a
// time and in batches, JSON and plain, and the other queries, each against
// the tool's own output for the same text.
import assert from 'node:assert/strict';
import { before, test } from 'node:test';
import { generatedRows, lines, load, run } from './support.mjs';

let varnolix;
let rows;
let input;
let source;
before(async () => {
    varnolix = await load();
    ({ rows, input, source } = await generatedRows());
});

// Fails, naming the first row where they differ, unless `got` holds the
// rows of `wanted`.
function sameRows(got, wanted, what) {
    const at = wanted.findIndex((row, i) => row !== got[i]);
    if (at >= 0 || got.length !== wanted.length) {
        assert.fail(
            at < 0
                ? `${what}: ${got.length} rows against ${wanted.length}`
                : `${what}, row ${at + 1}:\nwanted ${wanted[at]}\ngot    ${got[at]}`,
        );
    }
}

test('lookupRows gives the rows varnolix-lookup - prints, JSON and plain, byte for byte', async () => {
    for (const [form, args] of [
        ['json', ['--json', '-']],
        ['plain', ['-']],
    ]) {
        sameRows(varnolix.lookupRows(rows, form), await lines(args, input), `${form} rows of ${source}`);
    }
});

// Whether `answer` is the object the tool's JSON `row` holds, its keys in
// the same order.
function sameAnswer(answer, row) {
    const text = JSON.stringify(answer);
    return text === row || text === JSON.stringify(JSON.parse(row));
}

test('lookupMany and lookup answer each row as varnolix-lookup --json - does', async () => {
    const wanted = await lines(['--json', '-'], input);
    const many = varnolix.lookupMany(rows);
    assert.equal(many.length, wanted.length);
    const wrong = many.findIndex((answer, i) => !sameAnswer(answer, wanted[i]));
    assert.equal(wrong, -1, `lookupMany, row ${wrong + 1}: ${JSON.stringify(many[wrong])}\nwanted ${wanted[wrong]}`);
    // One at a time, every seventh row and every row that is no UTF-8.
    for (let i = 0; i < rows.length; i++) {
        if (i % 7 === 0 || typeof rows[i] !== 'string') {
            const answer = varnolix.lookup(rows[i]);
            if (!sameAnswer(answer, wanted[i])) {
                assert.fail(`lookup, row ${i + 1}: ${JSON.stringify(answer)}\nwanted ${wanted[i]}`);
            }
        }
    }
});

test('a text the library would read as two lines is answered alone, as the tool answers it as an argument', async () => {
    const texts = ['粤B12345\n京A12345', '粤B12345\r', '\n', '\r', '粤B\r\n', '粤B12345', '', '京A\r1234'];
    const wanted = (await lines(['--json', '--', ...texts])).map((row) => JSON.parse(row));
    assert.deepEqual(varnolix.lookupMany(texts), wanted);
    assert.deepEqual(varnolix.lookupMany(texts.map((text) => new TextEncoder().encode(text))), wanted);
    assert.deepEqual(
        texts.map((text) => varnolix.lookup(text)),
        wanted,
    );
});

test('a lone surrogate is read as U+FFFD, as a browser encodes it', () => {
    assert.deepEqual(varnolix.lookup('\uD800粤B12345'), varnolix.lookup('\uFFFD粤B12345'));
    assert.deepEqual(varnolix.lookup('粤B1234\uDC00'), varnolix.lookup('粤B1234\uFFFD'));
});

test('the batch is answered in chunks that end anywhere: every count of rows around a chunk, and rows of every size', async () => {
    // Long rows fill a chunk in few rows; with the short ones, chunks end
    // on rows of every length.
    const mixed = [];
    for (let i = 0; mixed.length < 3000; i++) {
        mixed.push(i % 7 === 0 ? `粤B${'1'.repeat((i * 37) % 5000)}` : rows[(i * 7919) % rows.length]);
    }
    const wanted = await lines(['--json', '-'], Buffer.concat(mixed.flatMap((row) => [Buffer.from(row), Buffer.from('\n')])));
    sameRows(varnolix.lookupRows(mixed), wanted, 'mixed rows');
});

test('a megabyte row grows the memory and is answered as the tool answers it', async () => {
    const long = '粤B' + '１２３４５'.repeat(70000);
    const [wanted] = await lines(['--json', '-'], long + '\n');
    assert.equal(JSON.stringify(varnolix.lookup(long)), JSON.stringify(JSON.parse(wanted)));
    assert.equal(JSON.stringify(varnolix.lookup('粤B12345')), JSON.stringify(JSON.parse((await lines(['--json', '粤B12345']))[0])));
});

// The tool's --json --plate or --region answer, as the library gives it:
// without the line the window shows where nothing matched.
function library([row]) {
    const answer = JSON.parse(row);
    return answer.status === 'found' ? answer : { ...answer, lines: [] };
}

test('search, today\'s areas and the window\'s queries answer as the tool does', async () => {
    const texts = ['粤B12345', '粤B', '粤', '粵', '沧州', '吉林', '襄阳', '襄樊', '儋州', '420600', '42', '·', '', '不存在', 'X12345'];
    for (const text of texts) {
        assert.deepEqual(varnolix.search(text), JSON.parse((await lines(['--json', '--search', text]))[0]), `search ${text}`);
        assert.deepEqual(
            varnolix.currentAreas(text),
            (await lines(['--json', '--area', text])).map((line) => JSON.parse(line)),
            `currentAreas ${text}`,
        );
        assert.deepEqual(varnolix.queryPlace(text), library(await lines(['--json', '--region', text])), `queryPlace ${text}`);
    }
    for (const [abbreviation, letter] of [['京', 'A'], ['云', 'A'], ['云', 'B'], ['粤', ''], ['', 'A'], ['', ''], ['粵', 'b']]) {
        assert.deepEqual(
            varnolix.queryPlate(abbreviation, letter),
            library(await lines(['--json', '--plate', abbreviation, letter])),
            `queryPlate ${abbreviation} ${letter}`,
        );
    }
});

test('labels, columns, version and data dates are the library\'s', async () => {
    const schema = varnolix.schema();
    for (const codes of Object.values(schema.codes)) {
        for (const [code, words] of Object.entries(codes)) {
            assert.equal(varnolix.label(code), words.label, code);
        }
    }
    for (const text of ['', 'no-such-code', 'New-Energy', '新能源']) {
        assert.equal(varnolix.label(text), undefined, text);
    }
    const { plain, table } = varnolix.columns();
    const [row] = await lines(['粤BD12345']);
    assert.equal(plain.length, row.split('\t').length);
    assert.ok([...plain, ...table].every((name) => schema.fields.some((field) => field.name === name)));

    const [first, ...about] = await lines(['--version']);
    assert.equal(`varnolix-lookup ${varnolix.version()}`, first);
    const dates = varnolix.dataDates();
    for (const date of Object.values(dates)) {
        assert.match(about.join(' '), new RegExp(date));
    }
});

test('the keys that may follow a number are keys of the keyboard, in its order', () => {
    const keyboard = varnolix.keyboard();
    const order = [...keyboard.heads, ...keyboard.serials, ...keyboard.suffixes];
    for (const typed of ['', '粤', '粤B', '粤B1234', '粤B12345', 'WJ', '使', '民航']) {
        const keys = varnolix.keys(typed);
        assert.ok(keys.length > 0, typed);
        const places = keys.map((key) => order.indexOf(key));
        assert.ok(places.every((place, i) => place >= 0 && (i === 0 || place > places[i - 1])), `${typed}: ${keys}`);
    }
    for (const typed of ['#', '粤B123456789', '粤B1234学']) {
        assert.deepEqual(varnolix.keys(typed), [], typed);
    }
});
