// A TypeScript program on the package, compiled with every check on by
// scripts/npm.sh and never run: the declarations must take what the
// functions take and give the types of what they answer, and refuse what
// is wrong (each @ts-expect-error line must be an error).
import { load, VarnolixError, type Answer, type Codes, type FieldName } from 'varnolix';

const varnolix = await load({ wasm: new URL('./varnolix.wasm', import.meta.url) });
const answer: Answer = varnolix.lookup('粤B12345');
const kind: Codes['kind'] | undefined = answer.kind;
const area: string | undefined = answer.current?.area;
const since: number | undefined = answer.current?.since;
const lat: number | undefined = answer.current?.seat?.lat;
const many: Answer[] = varnolix.lookupMany(new Set(['粤B12345', new Uint8Array([0xff])]));
const rows: string[] = varnolix.lookupRows(['粤B12345'], 'plain');
const label: string | undefined = varnolix.label(answer.status);
const names: FieldName[] = varnolix.columns().plain;
const headline: string | undefined = varnolix.search('襄阳').people?.headline;
const prefixes: string[] = varnolix.currentAreas('42').map((found) => found.prefix);
const family: string = varnolix.schema().codes.kind['new-energy'].label;
const lines: string[] = [...varnolix.queryPlate('京', 'A').lines, ...varnolix.queryPlace('沧州').lines];
const dates: string = varnolix.dataDates().table + varnolix.version() + varnolix.keys('粤B').join('');
const heads: string[] = varnolix.keyboard().heads;
const error: number = new VarnolixError().result;

// @ts-expect-error: an answer has no such field
answer.plate;
// @ts-expect-error: a status is one of its codes
const status: 'found' = answer.status;
// @ts-expect-error: an energy is no kind
const energy: Codes['kind'] | undefined = answer.energy;
// @ts-expect-error: rows come in two forms
varnolix.lookupRows(['粤B12345'], 'xml');
// @ts-expect-error: a number is no text
varnolix.lookup(12345);
// @ts-expect-error: a schema's codes are those of their family
varnolix.schema().codes.kind['battery-electric'];

export { kind, area, since, lat, many, rows, label, names, headline, prefixes, family, lines, dates, heads, error, status, energy };
