// The lookup library in WebAssembly, behind plain functions of the page's
// strings: the page's only way to an answer. Each answer is the library's
// own JSON text (the same text varnolix-lookup --json prints), parsed, with
// the text itself kept for the developer's view.
'use strict';

// eslint-disable-next-line no-unused-vars
var VarnolixEngine = (function () {
    function bind(module) {
        const decoder = new TextDecoder();

        // Puts the strings' UTF-16 units one after another into the
        // engine's input.
        function put(...texts) {
            const units = texts.reduce((sum, text) => sum + text.length, 0);
            const at = module._page_input(units) / 2;
            const heap = module.HEAPU16; // after the call: memory may have grown
            let i = at;
            for (const text of texts) {
                for (let j = 0; j < text.length; ++j) {
                    heap[i++] = text.charCodeAt(j);
                }
            }
        }

        function answer(pointer) {
            const size = module._page_output_size();
            return decoder.decode(module.HEAPU8.subarray(pointer, pointer + size));
        }

        function terminated(pointer) {
            const heap = module.HEAPU8;
            let end = pointer;
            while (heap[end] !== 0) {
                ++end;
            }
            return decoder.decode(heap.subarray(pointer, end));
        }

        function withJson(json) {
            const parsed = JSON.parse(json);
            parsed.json = json;
            return parsed;
        }

        return {
            // {version, status (the window's status line), provinces (the
            // window's province list), dates (of the data), datesText (the
            // same for people), keyboard ({heads, serials, suffixes}: the
            // plate keyboard's keys), seats ([prefix, latitude, longitude],
            // in hundredths of a degree)}.
            about: JSON.parse(terminated(module._page_about())),
            // The window's plate query: {input, status, lines, json}; lines
            // as the window lists them (the not-found message alone when
            // nothing matched).
            plate(abbreviation, letter) {
                put(abbreviation, letter);
                return withJson(answer(module._page_plate(abbreviation.length, letter.length)));
            },
            // The window's place query, in the same form.
            place(text) {
                put(text);
                return withJson(answer(module._page_region(text.length)));
            },
            // Whatever a person types into the search box: {query, kind,
            // answer (a number's or prefix's row), people ({headline,
            // sentences}), areas, lines, json}, as varnolix-lookup --json
            // --search prints it.
            search(text) {
                put(text);
                return withJson(answer(module._page_search(text.length)));
            },
            // The keys of the plate keyboard that may come after `text`.
            keys(text) {
                put(text);
                return JSON.parse(answer(module._page_keys(text.length)));
            },
        };
    }

    // The engine's WebAssembly: inside the one-file page, as base64, or
    // beside the page.
    function wasm() {
        // eslint-disable-next-line no-undef
        if (typeof VarnolixEngineWasm === 'string') return Promise.resolve(Uint8Array.from(atob(VarnolixEngineWasm), (c) => c.charCodeAt(0)));
        return fetch('varnolix-engine.wasm').then((response) => {
            if (!response.ok) throw new Error('varnolix-engine.wasm: ' + response.status);
            return response.arrayBuffer();
        });
    }

    return {
        // Resolves to the engine once its WebAssembly is compiled.
        // eslint-disable-next-line no-undef
        load: () => wasm().then((bytes) => createVarnolixEngine({ wasm: bytes })).then(bind),
    };
})();
