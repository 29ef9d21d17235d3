// Writes schema.d.ts into the npm package's folder: the TypeScript types of
// what the functions answer, made from the built module itself. The codes
// of each family and the fields' meanings and Chinese headings come from
// its schema(); each object's shape (which keys, of which types, which may
// be left out) from its answers to every prefix of the keyboard and to rows
// of every other kind, so that no name is written twice.
// Usage: node declarations.mjs PACKAGE_FOLDER
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const folder = path.resolve(process.argv[2]);
const { load } = await import(pathToFileURL(path.join(folder, 'index.js')).href);
const varnolix = await load();
const schema = varnolix.schema();

// Rows of every kind the grammar answers, beyond those of each prefix.
const others = [
    ...['', '粤1', 'X12345', '京Z1234', '粤BD12345渐变绿', '粤B12345_2'],
    ...['使189001', 'WJ粤1006X', '民航B9016', 'ZB00221'],
];
const keyboard = varnolix.keyboard();
const rows = [
    ...keyboard.heads.flatMap((head) => keyboard.serials.map((serial) => `${head}${serial}12345`)),
    ...others,
];
const answers = varnolix.lookupMany(rows);
const areas = ['1', '2', '3', '4', '5', '6', '7', '8', '9'].flatMap((digit) => varnolix.currentAreas(digit));
const searches = [...others, '粤B12345', '粤B', '粤', '沧州', '襄阳', '儋州', '420600', '·'].map((text) =>
    varnolix.search(text),
);
const queries = [varnolix.queryPlate('京', 'A'), varnolix.queryPlate('云', 'B'), varnolix.queryPlace('沧州')];

// The type of every value in `values`, which sit at `at` (keys joined by
// dots, [] for an array's items): the name `named` gives the place, the
// union of the code family `codes` gives it, else what the values are, an
// object's keys with the comments `docs` gives their places.
function shape(values, at, { named = {}, codes = {}, docs = {} } = {}) {
    const within = { named, codes, docs };
    if (named[at]) {
        return named[at];
    }
    if (codes[at]) {
        const strange = values.find((value) => !Object.hasOwn(schema.codes[codes[at]], value));
        if (strange !== undefined) {
            throw new Error(`declarations: ${JSON.stringify(strange)} at ${at} is no ${codes[at]} code`);
        }
        return `Codes[${JSON.stringify(codes[at])}]`;
    }
    const types = new Set();
    const arrays = values.filter(Array.isArray);
    const objects = values.filter((value) => value !== null && typeof value === 'object' && !Array.isArray(value));
    for (const value of values) {
        if (value === null || typeof value !== 'object') {
            types.add(value === null ? 'null' : typeof value);
        }
    }
    if (arrays.length > 0) {
        const item = shape(arrays.flat(), `${at}[]`, within);
        types.add(item.includes(' ') ? `Array<${item}>` : `${item}[]`);
    }
    if (objects.length > 0) {
        const keys = [...new Set(objects.flatMap(Object.keys))];
        const members = keys.map((key) => {
            const present = objects.filter((object) => key in object);
            const optional = present.length < objects.length ? '?' : '';
            const place = at === '' ? key : `${at}.${key}`;
            const comment = docs[place] ? `/** ${docs[place]} */\n` : '';
            const type = shape(
                present.map((object) => object[key]),
                place,
                within,
            );
            return `${comment}readonly ${key}${optional}: ${type};`;
        });
        types.add(`{\n${members.join('\n')}\n}`);
    }
    if (types.size === 0) {
        throw new Error(`declarations: no value at ${at || 'the top'} to tell its type`);
    }
    return [...types].join(' | ');
}

// An interface of the object shape `type` ({…}), indented.
function declare(name, comment, type) {
    if (!type.startsWith('{')) {
        throw new Error(`declarations: ${name} is no object: ${type}`);
    }
    let depth = 0;
    const body = type
        .split('\n')
        .map((line) => {
            depth -= line.startsWith('}') ? 1 : 0;
            const indented = '    '.repeat(depth) + line;
            depth += line.endsWith('{') ? 1 : 0;
            return indented;
        })
        .join('\n')
        .trim();
    return `/** ${comment} */\nexport interface ${name} ${body}\n`;
}

// The code family each field of an answer carries: one named as the field,
// or as the field without "_code" (error_code holds an error's code), of
// which every sample answer's value is a code; none for a field of text.
const fieldCodes = {};
const fieldDocs = {};
for (const field of schema.fields) {
    const values = answers.filter((answer) => hasPath(answer, field.json)).map((answer) => valueAt(answer, field.json));
    if (values.length === 0) {
        throw new Error(`declarations: no sample answer shows ${field.name}`);
    }
    const family = [field.name, field.name.replace(/_code$/, '')].find(
        (name) => name in schema.codes && values.every((value) => Object.hasOwn(schema.codes[name], value)),
    );
    if (family) {
        fieldCodes[field.json] = family;
    }
    fieldDocs[field.json] = `${field.meaning} (${field.label}).`;
}

function valueAt(object, at) {
    return at.split('.').reduce((inner, key) => inner[key], object);
}

function hasPath(object, at) {
    return at.split('.').every((key) => {
        if (object === null || typeof object !== 'object' || !(key in object)) {
            return false;
        }
        object = object[key];
        return true;
    });
}

const currentValues = [...answers, ...areas].filter((value) => value.current).map((value) => value.current);
// The entries of `places` within the object "current", placed within it.
const withinCurrent = (places) =>
    Object.fromEntries(
        Object.entries(places)
            .filter(([at]) => at.startsWith('current.'))
            .map(([at, value]) => [at.slice('current.'.length), value]),
    );

const codes = Object.entries(schema.codes)
    .map(([family, entries]) => {
        const union = Object.keys(entries).map((code) => JSON.stringify(code));
        return `    readonly ${family}: ${union.join(' | ')};`;
    })
    .join('\n');
const text = [
    '// Written by declarations.mjs from the module this package holds: its',
    "// schema's codes and fields, and the shapes of its answers. Not to be edited.",
    '',
    '/** The codes answers carry, by family, as schema().codes lists them. */',
    `export interface Codes {\n${codes}\n}`,
    '',
    '/** The names of an answer\'s fields, as schema().fields lists them. */',
    `export type FieldName = ${schema.fields.map((field) => JSON.stringify(field.name)).join(' | ')};`,
    '',
    declare(
        'Current',
        'Where a prefix issues plates today, as far as the data know it.',
        shape(currentValues, '', { codes: withinCurrent(fieldCodes), docs: withinCurrent(fieldDocs) }),
    ),
    declare(
        'Answer',
        "The answer to a plate number: varnolix-lookup --json's row. A field is left out where the answer " +
            'has nothing for it.',
        shape(answers, '', { named: { current: 'Current' }, codes: fieldCodes, docs: fieldDocs }),
    ),
    declare(
        'Area',
        "A prefix's area today, as varnolix-lookup --json --area prints it.",
        shape(areas, '', { named: { current: 'Current' } }),
    ),
    declare(
        'SearchAnswer',
        'What a search text asks for and its answer, as varnolix-lookup --json --search prints it.',
        shape(searches, '', { named: { answer: 'Answer', 'areas[]': 'Area' }, codes: { kind: 'query' } }),
    ),
    declare(
        'QueryAnswer',
        "The window's plate or place query: the table lines that answer it.",
        shape(queries, '', { codes: { status: 'status' } }),
    ),
    declare('DataDates', 'The dates of the data answers are made from.', shape([varnolix.dataDates()], '')),
    declare(
        'Keyboard',
        "A plate keyboard's keys, each a text to add to the number typed so far.",
        shape([keyboard], ''),
    ),
].join('\n');
await writeFile(path.join(folder, 'schema.d.ts'), text);
