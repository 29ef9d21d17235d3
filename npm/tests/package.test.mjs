// The package as a program gets it from npm: what the tarball holds, and
// its module loaded each way it can be given.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';
import { load, run } from './support.mjs';
import * as varnolixModule from 'varnolix';

const folder = path.dirname(createRequire(import.meta.url).resolve('varnolix/package.json'));
const manifest = JSON.parse(await readFile(path.join(folder, 'package.json'), 'utf8'));

test('the package depends on nothing and is versioned as the library is', async () => {
    for (const field of ['dependencies', 'peerDependencies', 'optionalDependencies', 'bundleDependencies']) {
        assert.equal(manifest[field], undefined, field);
    }
    // npm's versions allow no leading zero in a part: 1.01.x is 1.1.x.
    const varnolix = await load();
    assert.equal(manifest.version, varnolix.version().split('.').map(Number).join('.'));
    assert.equal((await run(['--version'])).toString().split('\n')[0], `varnolix-lookup ${varnolix.version()}`);
});

test('the module exports load and the error class, and nothing else', () => {
    assert.deepEqual(Object.keys(varnolixModule).sort(), ['VarnolixError', 'load']);
});

test('load() shares one instance; load({wasm}) makes one of a URL, bytes, a Response or a compiled module', async () => {
    assert.equal(await load(), await load());
    const file = new URL('varnolix.wasm', pathToFileURL(folder + path.sep));
    const bytes = await readFile(file);
    const sources = [
        file,
        file.href,
        bytes,
        new Uint8Array(bytes).buffer,
        new Response(bytes, { headers: { 'Content-Type': 'application/wasm' } }),
        new Response(bytes),
        await WebAssembly.compile(bytes),
    ];
    const shared = await load();
    for (const wasm of sources) {
        const own = await load({ wasm });
        assert.notEqual(own, shared);
        assert.deepEqual(own.lookup('粤B12345'), shared.lookup('粤B12345'));
    }
});

test('a module that cannot be loaded rejects, and the shared instance still loads after', async () => {
    await assert.rejects(load({ wasm: new URL('no-such.wasm', pathToFileURL(folder + path.sep)) }), /ENOENT/);
    await assert.rejects(load({ wasm: new Uint8Array([0, 97, 115, 109, 9, 9, 9, 9]) }), WebAssembly.CompileError);
    await assert.rejects(load({ wasm: new Response('gone', { status: 404 }) }), /404/);
    assert.equal((await load()).lookup('粤B12345').status, 'found');
});

test('a text that is neither a string nor bytes is refused, and the instance answers after', async () => {
    const varnolix = await load();
    for (const call of [() => varnolix.lookup(12345), () => varnolix.lookupMany(['粤B12345', null]), () => varnolix.search({})]) {
        assert.throws(call, TypeError);
    }
    assert.throws(() => varnolix.lookupRows(['粤B12345'], 'xml'), TypeError);
    assert.equal(varnolix.lookupMany(['粤B12345', '京A12345']).length, 2);
    assert.deepEqual(varnolix.lookupMany([]), []);
    assert.deepEqual(varnolix.lookupMany(new Set(['粤B12345'])), [varnolix.lookup('粤B12345')]);
});
