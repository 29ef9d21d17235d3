// Varnolix in JavaScript: where a Chinese vehicle licence plate comes from,
// answered by the library varnolix-lookup is built on, compiled to
// WebAssembly. Every answer is the C API's own text (include/varnolix/
// varnolix.h), parsed: the same fields, codes and labels as
// varnolix-lookup --json prints, with no copy of them here.
import createVarnolix from './varnolix.js';

// varnolix_result and varnolix_form, as the C header numbers them.
const OK = 0;
const BUFFER_TOO_SMALL = 1;
const NOT_FOUND = 3;
const OUT_OF_MEMORY = 4;
const FORMS = { json: 0, plain: 1 };

// How many UTF-16 units of plate numbers go to the library in one call of
// lookupMany: large enough that the calls cost nothing beside the answers,
// small enough that the answers of one call stay a few megabytes.
const CHUNK_UNITS = 1 << 18;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// A failure of the library itself (no memory, an internal error), not an
// answer: a text that is no plate number is answered, as invalid.
class VarnolixError extends Error {
    constructor(text, result) {
        super(`varnolix: ${text}`);
        this.name = 'VarnolixError';
        this.result = result;
    }
}

// Resolves to the WebAssembly instance of `source` (a URL, a Response, the
// module's bytes or a compiled module) with `imports`: streamed from a web
// server, read from disk for a file: URL.
async function instantiate(source, imports) {
    if (source instanceof WebAssembly.Module) {
        return WebAssembly.instantiate(source, imports);
    }
    if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) {
        return (await WebAssembly.instantiate(source, imports)).instance;
    }
    let response = source;
    if (typeof Response === 'undefined' || !(source instanceof Response)) {
        const url = new URL(source, import.meta.url);
        if (url.protocol === 'file:') {
            const { readFile } = await import('node:fs/promises');
            return (await WebAssembly.instantiate(await readFile(url), imports)).instance;
        }
        response = await fetch(url, { credentials: 'same-origin' });
    }
    if (!response.ok) {
        throw new Error(`varnolix: cannot load ${response.url || 'the WebAssembly module'}: HTTP ${response.status}`);
    }
    // Streaming compilation needs the server to say what the bytes are.
    if ((response.headers.get('Content-Type') ?? '').split(';')[0].trim() === 'application/wasm') {
        return (await WebAssembly.instantiateStreaming(response, imports)).instance;
    }
    return (await WebAssembly.instantiate(await response.arrayBuffer(), imports)).instance;
}

// The functions over one instance of the Emscripten module `module`.
function bind(module) {
    // The memory's bytes, a new view each time the memory has grown.
    const bytes = () => module.HEAPU8;

    const allocate = (size) => {
        const pointer = module._malloc(size);
        if (pointer === 0) {
            throw new VarnolixError(constant(module._varnolix_result_text(OUT_OF_MEMORY)), OUT_OF_MEMORY);
        }
        return pointer;
    };
    const needed = allocate(4);
    // One input and one output buffer, kept and grown: one call at a time.
    let input = 0;
    let inputSize = 0;
    let output = 0;
    let outputSize = 0;
    const room = (size) => {
        if (size > inputSize) {
            const grown = Math.max(size, inputSize * 2, 4096);
            module._free(input);
            input = 0;
            inputSize = 0;
            input = allocate(grown);
            inputSize = grown;
        }
    };

    // Writes the texts one after another into the input; returns the bytes
    // of each. Strings go in as UTF-8 (a lone surrogate as U+FFFD), bytes as
    // they are.
    function put(texts) {
        // A UTF-16 unit takes at most three bytes of UTF-8.
        room(texts.reduce((sum, text) => sum + (typeof text === 'string' ? text.length * 3 : checked(text).length), 0));
        const heap = bytes();
        let at = input;
        return texts.map((text) => {
            let written;
            if (typeof text === 'string') {
                written = encoder.encodeInto(text, heap.subarray(at, input + inputSize)).written;
            } else {
                heap.set(text, at);
                written = text.length;
            }
            at += written;
            return written;
        });
    }

    // Calls the C API function `name` with `args` and the output buffer;
    // returns its answer's text, or undefined for VARNOLIX_NOT_FOUND.
    function answer(name, ...args) {
        let result = module[name](...args, output, outputSize, needed);
        if (result === BUFFER_TOO_SMALL) {
            // With room to spare, so that the next answer, a little longer,
            // is not made twice.
            const size = Math.max(new DataView(module.HEAPU8.buffer).getUint32(needed, true), outputSize * 2);
            module._free(output);
            output = 0;
            outputSize = 0;
            output = allocate(size);
            outputSize = size;
            result = module[name](...args, output, outputSize, needed);
        }
        if (result === NOT_FOUND) {
            return undefined;
        }
        if (result !== OK) {
            throw new VarnolixError(constant(module._varnolix_result_text(result)), result);
        }
        const size = new DataView(module.HEAPU8.buffer).getUint32(needed, true) - 1;
        return decoder.decode(bytes().subarray(output, output + size));
    }

    // A NUL-terminated text the library keeps.
    function constant(pointer) {
        const heap = bytes();
        return decoder.decode(heap.subarray(pointer, heap.indexOf(0, pointer)));
    }

    const lines = (text) => (text === '' ? [] : text.slice(0, -1).split('\n'));

    function form(name) {
        if (!Object.hasOwn(FORMS, name)) {
            throw new TypeError(`varnolix: a row's form is 'json' or 'plain', not ${String(name)}`);
        }
        return FORMS[name];
    }

    // The rows of `numbers` in `chosen` (a form's number), given to `take` a
    // chunk at a time as one text, each row ending in a line break. A text
    // the library would read as more than one line (one with a line feed,
    // or one ending in a carriage return) is answered alone.
    function eachChunk(numbers, chosen, take) {
        let chunk = [];
        let units = 0;
        let strings = true;
        const flush = () => {
            if (chunk.length === 0) {
                return;
            }
            const texts = strings ? [chunk.join('\n') + '\n'] : chunk.flatMap((text) => [text, '\n']);
            const length = put(texts).reduce((sum, size) => sum + size, 0);
            take(answer('_varnolix_lookup_many', input, length, chosen));
            chunk = [];
            units = 0;
            strings = true;
        };
        for (const number of numbers) {
            const string = typeof number === 'string';
            if (string ? number.includes('\n') || number.endsWith('\r') : alone(number)) {
                flush();
                const [length] = put([number]);
                take(answer('_varnolix_lookup', input, length, chosen) + '\n');
                continue;
            }
            chunk.push(number);
            strings &&= string;
            units += number.length + 1;
            if (units >= CHUNK_UNITS) {
                flush();
            }
        }
        flush();
    }

    // The answer of the C API function `name` to one text.
    const text = (name) => (value) => {
        const [length] = put([value]);
        return answer(name, input, length);
    };
    const searchText = text('_varnolix_search');
    const areasText = text('_varnolix_areas');
    const labelText = text('_varnolix_label');
    const keysText = text('_varnolix_keys');
    const placeText = text('_varnolix_query_place');

    return {
        // The answer to one plate number as people write it (粤B12345, 粤b,
        // 粤B·12345, 粤Ｂ１２３４５ …): the fields of varnolix-lookup --json's
        // row. A text that is no plate number is answered too, as invalid
        // with its reason.
        lookup(number) {
            const [length] = put([number]);
            return JSON.parse(answer('_varnolix_lookup', input, length, FORMS.json));
        },
        // The answers to many plate numbers, one per text, in order: each as
        // lookup() gives it.
        lookupMany(numbers) {
            const answers = [];
            // A chunk's rows parsed as one array: faster than row by row.
            eachChunk(numbers, FORMS.json, (rows) => {
                for (const parsed of JSON.parse(`[${rows.slice(0, -1).replaceAll('\n', ',')}]`)) {
                    answers.push(parsed);
                }
            });
            return answers;
        },
        // The rows varnolix-lookup prints for the numbers, one text per
        // number without its line break: JSON (--json) or the plain row's
        // tab-separated columns.
        lookupRows(numbers, rowForm = 'json') {
            const rows = [];
            eachChunk(numbers, form(rowForm), (text) => {
                for (const row of lines(text)) {
                    rows.push(row);
                }
            });
            return rows;
        },
        // What a search box's text asks for and its answer, as
        // varnolix-lookup --json --search prints it: {query, kind, answer,
        // people, areas, lines}.
        search: (query) => JSON.parse(searchText(query)),
        // Today's areas that a place, a former name or the beginning of a
        // division code names, as varnolix-lookup --json --area prints
        // them; [] when none is named.
        currentAreas: (query) => lines(areasText(query)).map((line) => JSON.parse(line)),
        // The Chinese label of a code an answer carries (new-energy gives
        // 新能源); undefined for a text that is no such code.
        label: (code) => labelText(code),
        // Every field of an answer with its meaning and Chinese heading, and
        // every code by family with its English text and Chinese label:
        // {fields: [{name, json, meaning, label}], codes: {family: {code:
        // {text, label}}}}.
        schema: () => JSON.parse(constant(module._varnolix_schema())),
        // The names of the plain row's columns, and of the columns a table
        // gains, in their order.
        columns: () => ({
            plain: constant(module._varnolix_plain_columns()).split('\t'),
            table: constant(module._varnolix_table_columns()).split('\t'),
        }),
        // The keys of a plate keyboard: {heads, serials, suffixes}, each key
        // a text to add to the number typed so far.
        keyboard: () => JSON.parse(constant(module._varnolix_keyboard())),
        // The keys of keyboard() that may come after `typed`, in the
        // keyboard's order; [] after a text no plate number begins with.
        keys: (typed) => JSON.parse(keysText(typed)),
        // The window's plate query: {input, status, lines}, the table lines
        // that hold the prefix (none when nothing matched).
        queryPlate(abbreviation, letter) {
            const [first, second] = put([abbreviation, letter]);
            return JSON.parse(answer('_varnolix_query_plate', input, first, input + first, second));
        },
        // The window's place query in the same form: every line that
        // mentions the place.
        queryPlace: (place) => JSON.parse(placeText(place)),
        // The library's version, MAJOR.MINOR.YYYYMMDD: the last part is the
        // 2018 table's date.
        version: () => constant(module._varnolix_version()),
        // The dates of the data answers are made from: {table, prefixList,
        // divisionList, newestAddition}.
        dataDates: () => JSON.parse(constant(module._varnolix_data_dates())),
    };
}

// Returns `text`, which is no string, where it is bytes.
function checked(text) {
    if (!(text instanceof Uint8Array)) {
        const what = text === null ? 'null' : typeof text;
        throw new TypeError(`varnolix: a text is a string or a Uint8Array of UTF-8, not ${what}`);
    }
    return text;
}

// Bytes with a line feed, or ending in a carriage return.
function alone(number) {
    return checked(number).includes(10) || number[number.length - 1] === 13;
}

let shared;

// Resolves to the functions above once the WebAssembly module is compiled
// and started. Without options every call shares one instance, loaded from
// varnolix.wasm beside this file; `wasm` gives the module from elsewhere: a
// URL, a Response, its bytes or a compiled WebAssembly.Module.
export function load(options = {}) {
    if (options.wasm === undefined && shared !== undefined) {
        return shared;
    }
    const source = options.wasm ?? new URL('./varnolix.wasm', import.meta.url);
    const loading = new Promise((resolve, reject) => {
        createVarnolix({
            instantiateWasm(imports, receive) {
                instantiate(source, imports).then(receive, reject);
                return {};
            },
        }).then((module) => resolve(bind(module)), reject);
    });
    if (options.wasm === undefined) {
        shared = loading;
        loading.catch(() => (shared = undefined));
    }
    return loading;
}

export { VarnolixError };
