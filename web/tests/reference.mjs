// The terminal tool varnolix-lookup, the reference the page is held to: the
// page shows what the tool prints for the same query, line for line.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { paths } from './support.mjs';

// Runs the tool; resolves to {stdout, code} whatever its exit status (1 when
// something was not found, 2 for an invalid input: answers all the same).
export function lookup(args, { input } = {}) {
    return new Promise((resolve, reject) => {
        const child = execFile(paths.lookup, args, { encoding: 'utf8', maxBuffer: 1 << 28 }, (error, stdout) => {
            if (error && typeof error.code !== 'number') {
                reject(error);
            } else {
                resolve({ stdout, code: error ? error.code : 0 });
            }
        });
        // The tool reads standard input only for `-`, and may be gone
        // before anything is written.
        child.stdin.on('error', () => {});
        child.stdin.end(input ?? '');
    });
}

function lines(text) {
    return text.split('\n').filter((line, i, all) => line !== '' || i < all.length - 1);
}

// Runs `task` over `items` with a few at a time: the tool answers one query
// per run, and the table asks for over a thousand.
export async function mapPool(items, task, width = 8) {
    const results = new Array(items.length);
    let next = 0;
    async function worker() {
        while (next < items.length) {
            const i = next++;
            results[i] = await task(items[i], i);
        }
    }
    await Promise.all(Array.from({ length: Math.min(width, items.length) }, worker));
    return results;
}

// The window's plate query, as lines.
export async function plateLines(abbreviation, letter) {
    return lines((await lookup(['--plate', abbreviation, letter])).stdout);
}

// The window's place query, as lines.
export async function placeLines(place) {
    return lines((await lookup(['--region', place])).stdout);
}

// The JSON rows of whole plate numbers, one string per number, in order.
export async function numberRows(numbers) {
    const { stdout } = await lookup(['--json', '--', ...numbers]);
    const rows = lines(stdout);
    if (rows.length !== numbers.length) {
        throw new Error(`varnolix-lookup gave ${rows.length} rows for ${numbers.length} numbers`);
    }
    return rows;
}

// A number's JSON row read from standard input, for inputs too long for
// an argument.
export async function numberRowFromInput(number) {
    const rows = lines((await lookup(['--json', '-'], { input: number + '\n' })).stdout);
    if (rows.length !== 1) {
        throw new Error(`varnolix-lookup gave ${rows.length} rows for one number`);
    }
    return rows[0];
}

// The search box's answer to `text`, as varnolix-lookup --json --search
// prints it, without the line break.
export async function searchRow(text) {
    const rows = lines((await lookup(['--json', '--search', text])).stdout);
    if (rows.length !== 1) {
        throw new Error(`varnolix-lookup gave ${rows.length} rows for one search`);
    }
    return rows[0];
}

// The keys of the plate keyboard that may follow `text`.
export async function keysAfter(text) {
    return JSON.parse((await lookup(['--json', '--keys', text])).stdout);
}

// Today's areas for a name or division code: parsed JSON objects.
export async function areas(query) {
    return lines((await lookup(['--json', '--area', query])).stdout).map((line) => JSON.parse(line));
}

// The 395 table lines with what the page's two 2018 queries take to find
// each: {line, prefix, abbreviation, letter, region}. The region is the
// line's own part of its prefix's region field (a prefix's lines' regions
// joined by " / ", in line order).
export async function tableLines() {
    const table = lines((await lookup(['--list'])).stdout);
    const prefixes = [...new Set(table.map((line) => [...line].slice(0, 2).join('')))];
    const rows = (await numberRows(prefixes)).map((row) => JSON.parse(row));
    const regions = new Map(prefixes.map((prefix, i) => [prefix, rows[i].region.split(' / ')]));
    const seen = new Map();
    return table.map((line) => {
        const [abbreviation, letter] = [...line];
        const prefix = abbreviation + letter;
        const index = seen.get(prefix) ?? 0;
        seen.set(prefix, index + 1);
        const region = regions.get(prefix)[index];
        if (region === undefined) {
            throw new Error(`no region for line ${index + 1} of ${prefix}`);
        }
        return { line, prefix, abbreviation, letter, region };
    });
}

// What the tool writes for a table or workbook file `input`, annotated
// with its plates in the field named 车牌号, to an output named as `output`
// is (so a workbook for .xlsx): the file's bytes. `options` go before
// --input.
export async function annotatedFile(input, output, options = []) {
    const folder = await mkdtemp(path.join(tmpdir(), 'varnolix-'));
    try {
        const written = path.join(folder, output);
        const { code } = await lookup(['--field', '车牌号', ...options, '--input', input, '--output', written]);
        if (code > 2) {
            throw new Error(`varnolix-lookup could not annotate ${input} (exit ${code})`);
        }
        return await readFile(written);
    } finally {
        await rm(folder, { recursive: true, force: true });
    }
}

// The rows of the tool's summary by province of the same table: [province,
// code, rows] each, as text.
export async function provinceRows(input, options = []) {
    const { stdout } = await lookup(['--field', '车牌号', ...options, '--input', input, '--summary-by', 'province']);
    return lines(stdout)
        .slice(1)
        .map((line) => line.split('\t'));
}
