// Varnolix in JavaScript: where a Chinese vehicle licence plate comes from.
// The types of the answers are in schema.d.ts, written from the library's
// own schema when the package is built.
import type { Answer, Area, Codes, DataDates, FieldName, Keyboard, QueryAnswer, SearchAnswer } from './schema.js';

export type {
    Answer,
    Area,
    Codes,
    Current,
    DataDates,
    FieldName,
    Keyboard,
    QueryAnswer,
    SearchAnswer,
} from './schema.js';

/** A plate number or other text: a string, or its bytes as UTF-8 (which need not be valid UTF-8). */
export type Text = string | Uint8Array;

/** Every field of an answer and every code an answer carries, with their English texts and Chinese labels. */
export interface Schema {
    readonly fields: ReadonlyArray<{
        readonly name: FieldName;
        /** Where JSON holds it: "current.status" within the object "current". */
        readonly json: string;
        readonly meaning: string;
        /** Its heading for people, in Chinese. */
        readonly label: string;
    }>;
    readonly codes: {
        readonly [Family in keyof Codes]: Readonly<Record<Codes[Family], { readonly text: string; readonly label: string }>>;
    };
}

/** The functions of one instance of the WebAssembly module. */
export interface Varnolix {
    /**
     * The answer to one plate number as people write it (粤B12345, 粤b, 粤B·12345, 粤Ｂ１２３４５ …):
     * the fields of varnolix-lookup --json's row. A text that is no plate number is answered too,
     * as invalid with its reason.
     */
    lookup(number: Text): Answer;
    /** The answers to many plate numbers, one per text, in order, each as lookup() gives it. */
    lookupMany(numbers: Iterable<Text>): Answer[];
    /**
     * The rows varnolix-lookup prints for the numbers, one per number without its line break:
     * JSON (--json, the default) or the plain row's tab-separated columns.
     */
    lookupRows(numbers: Iterable<Text>, form?: 'json' | 'plain'): string[];
    /**
     * What a search box's text asks for (a plate number, a prefix, a province, a place, an area, a
     * division code) and its answer.
     */
    search(text: Text): SearchAnswer;
    /** Today's areas that a place, a former name or the beginning of a division code names; [] when none is named. */
    currentAreas(query: Text): Area[];
    /**
     * The Chinese label of a code an answer carries ("new-energy" gives 新能源); undefined for a text
     * that is no such code.
     */
    label(code: Text): string | undefined;
    /** Every field of an answer and every code, with their meanings and Chinese labels. */
    schema(): Schema;
    /** The names of the plain row's columns, and of the columns a table gains, in their order. */
    columns(): { plain: FieldName[]; table: FieldName[] };
    /** The keys of a plate keyboard. */
    keyboard(): Keyboard;
    /**
     * The keys of keyboard() that may come after the number typed so far, in the keyboard's order; []
     * after a text no plate number begins with.
     */
    keys(typed: Text): string[];
    /** The window's plate query: the table lines that hold the prefix (none when nothing matched). */
    queryPlate(abbreviation: Text, letter: Text): QueryAnswer;
    /** The window's place query: every table line that mentions the place. */
    queryPlace(place: Text): QueryAnswer;
    /** The library's version, MAJOR.MINOR.YYYYMMDD: the last part is the 2018 table's date. */
    version(): string;
    /** The dates of the data answers are made from. */
    dataDates(): DataDates;
}

export interface LoadOptions {
    /**
     * The WebAssembly module, where it is not varnolix.wasm beside index.js: its URL, a Response
     * (streamed where the server sends application/wasm), its bytes or the compiled module.
     */
    wasm?: string | URL | Response | BufferSource | WebAssembly.Module;
}

/**
 * Resolves to the functions once the WebAssembly module is compiled and started. Without options
 * every call shares one instance; with `wasm` each call makes its own.
 */
export function load(options?: LoadOptions): Promise<Varnolix>;

/** A failure of the library itself (no memory, an internal error), not an answer. */
export class VarnolixError extends Error {
    /** The C API's varnolix_result. */
    readonly result: number;
}
