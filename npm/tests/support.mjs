// What the package's tests share: the package as a program that installed
// it imports it, the terminal tool it is held to, and the rows both answer.
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

export { load } from 'varnolix';

// varnolix-lookup, built natively from the same sources.
export const tool = process.env.VARNOLIX_LOOKUP;
if (!tool) {
    throw new Error('VARNOLIX_LOOKUP names no varnolix-lookup (scripts/npm.sh sets it)');
}

// Runs the tool with `args` and `input` on its standard input; resolves to
// its output as bytes whatever its exit status (1 when something was not
// found: answers all the same).
export function run(args, input = '') {
    return new Promise((resolve, reject) => {
        const child = execFile(tool, args, { encoding: 'buffer', maxBuffer: 1 << 30 }, (error, stdout) => {
            if (error && (typeof error.code !== 'number' || error.code > 1)) {
                reject(error);
            } else {
                resolve(stdout);
            }
        });
        child.stdin.on('error', () => {});
        child.stdin.end(input);
    });
}

// The lines of the tool's output, as text.
export async function lines(args, input) {
    const text = (await run(args, input)).toString('utf8');
    return text === '' ? [] : text.slice(0, -1).split('\n');
}

// The rows to answer both ways, those the tool's own tests answer
// (print_generated_rows, in VARNOLIX_ROWS), as the package takes them: a
// string for each row that is UTF-8, its bytes for one that is not; and the
// same rows as the tool reads them, each ending in a line feed.
export async function generatedRows() {
    const file = process.env.VARNOLIX_ROWS;
    if (!file) {
        throw new Error('VARNOLIX_ROWS names no file of rows (scripts/npm.sh writes one)');
    }
    const input = await readFile(file);
    const strict = new TextDecoder('utf-8', { fatal: true });
    const rows = [];
    for (let start = 0; start < input.length; ) {
        const found = input.indexOf(10, start);
        const end = found < 0 ? input.length : found;
        const row = input.subarray(start, end);
        try {
            rows.push(strict.decode(row));
        } catch {
            rows.push(new Uint8Array(row));
        }
        start = end + 1;
    }
    return { rows, input, source: path.basename(file) };
}
