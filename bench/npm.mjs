// The npm package's lookups in Node.js beside varnolix-lookup's on the same
// rows: lookupMany (each answer parsed into an object) and lookupRows (the
// JSON rows as text) over every row in one call, and `varnolix-lookup --json -`
// reading them from the file, its output thrown away (the whole process,
// timed from outside). With NPM_CAPI (bench/npm_capi.c, built), also the C
// API's varnolix_lookup_many natively over the same rows, the call the
// package makes in WebAssembly (the call alone, timed inside). They take
// turns in ROUNDS rounds; each figure is the median of its runs.
// Usage: node bench/npm.mjs PACKAGE_FOLDER VARNOLIX_LOOKUP ROWS_FILE [ROUNDS [NPM_CAPI]]
import { spawnSync } from 'node:child_process';
import { openSync, closeSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [folder, tool, file, roundsText = '7', capi] = process.argv.slice(2);
const rounds = Number(roundsText);
const { load } = await import(pathToFileURL(path.join(path.resolve(folder), 'index.js')).href);
const varnolix = await load();

// The rows as the package takes them: text, or bytes where a row is not
// UTF-8.
const bytes = readFileSync(file);
const strict = new TextDecoder('utf-8', { fatal: true });
const rows = [];
for (let start = 0; start < bytes.length; ) {
    const found = bytes.indexOf(10, start);
    const end = found < 0 ? bytes.length : found;
    try {
        rows.push(strict.decode(bytes.subarray(start, end)));
    } catch {
        rows.push(new Uint8Array(bytes.subarray(start, end)));
    }
    start = end + 1;
}

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

function native() {
    const input = openSync(file, 'r');
    const start = performance.now();
    const run = spawnSync(tool, ['--json', '-'], { stdio: [input, 'ignore', 'ignore'] });
    const time = performance.now() - start;
    closeSync(input);
    if (run.status !== 0 && run.status !== 1) {
        throw new Error(`varnolix-lookup exited with ${run.status ?? run.signal}`);
    }
    return time;
}

function nativeCapi() {
    const run = spawnSync(capi, [file, '1'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
    if (run.status !== 0) {
        throw new Error(`${capi} exited with ${run.status ?? run.signal}`);
    }
    return Number(run.stdout);
}

function timed(call) {
    const start = performance.now();
    const answers = call();
    const time = performance.now() - start;
    if (answers.length !== rows.length) {
        throw new Error(`${answers.length} answers for ${rows.length} rows`);
    }
    return time;
}

const commands = {
    'varnolix-lookup --json -': native,
    'npm lookupMany (objects)': () => timed(() => varnolix.lookupMany(rows)),
    'npm lookupRows (JSON text)': () => timed(() => varnolix.lookupRows(rows)),
    ...(capi ? { 'C API lookup_many, native': nativeCapi } : {}),
};
const times = Object.fromEntries(Object.keys(commands).map((name) => [name, []]));
// One run of each first, not counted: the page cache, V8's compilation and
// the module's memory.
for (const command of Object.values(commands)) {
    command();
}
for (let round = 0; round < rounds; round++) {
    for (const [name, command] of Object.entries(commands)) {
        times[name].push(command());
    }
}

const base = median(times['varnolix-lookup --json -']);
console.log(`${rows.length} rows of ${path.basename(file)}; Node.js ${process.version}; medians of ${rounds} runs each, taking turns`);
console.log(`${'command'.padEnd(28)} ${'median'.padStart(11)} ${'rows/s'.padStart(11)} ${'fastest'.padStart(11)} ${'× tool'.padStart(8)}`);
for (const [name, runs] of Object.entries(times)) {
    const m = median(runs);
    console.log(
        `${name.padEnd(28)} ${m.toFixed(1).padStart(8)} ms ${(rows.length / m / 1000).toFixed(2).padStart(7)} M/s ${Math.min(...runs)
            .toFixed(1)
            .padStart(8)} ms ${(m / base).toFixed(1).padStart(7)}×`,
    );
}
