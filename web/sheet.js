// The spreadsheet part of the page, loaded at the first file given (the
// one-file page has it inside): a table annotated by the table engine in
// its worker, started at the first file; the page only shows what the
// engine reports.
'use strict';

// eslint-disable-next-line no-unused-vars
var VarnolixSheet = (function () {
    const $ = (id) => document.getElementById(id);
    const make = (tag, text = '') => {
        const node = document.createElement(tag);
        node.textContent = text;
        return node;
    };
    const sheet = $('sheet');
    let worker = null;
    let running = false;
    let download = '';
    let runs = 0;

    function show(id, shown) {
        $(id).hidden = !shown;
    }

    function finished(report, file) {
        const error = report.error;
        $('sheet-message').textContent = error ? error.message : '';
        show('sheet-message', !!error);
        $('sheet-counts').textContent = report.countsText;
        show('sheet-counts', report.rows > 0 || !error);
        $('sheet-notices').replaceChildren(...report.notices.map((notice) => make('li', notice.message)));
        show('sheet-notices', report.notices.length > 0);
        if (file.byteLength > 0) {
            download = URL.createObjectURL(new Blob([file], { type: report.type }));
            const link = $('sheet-download');
            link.href = download;
            link.download = report.name;
            $('sheet-out-name').textContent = report.name;
        }
        show('sheet-save', file.byteLength > 0);
        const summary = report.summary;
        $('sheet-summary').tHead.rows[0].replaceChildren(...summary.columns.map((column) => {
            const th = make('th', column.label);
            th.scope = 'col';
            return th;
        }));
        $('sheet-summary').tBodies[0].replaceChildren(...summary.rows.map((fields) => {
            const tr = make('tr');
            tr.append(...fields.map((field) => make('td', field)));
            return tr;
        }));
        show('sheet-summary', summary.rows.length > 0);
    }

    // Ends a run: with the engine's report and file, or with why there is
    // none (the engine could not be loaded or run).
    function ended(report, file, failure) {
        running = false;
        show('sheet-working', false);
        show('sheet-progress', false);
        if (failure) {
            worker?.terminate();
            worker = null;
            $('sheet-message').textContent = '表格引擎无法运行：' + failure;
            show('sheet-message', true);
        } else {
            finished(report, file);
        }
        sheet.dataset.done = ++runs;
    }

    function annotate(file) {
        if (!file) return;
        if (worker && running) {
            worker.terminate(); // a new file replaces the one running
            worker = null;
        }
        if (!worker) {
            try {
                // The one-file page, opened from disk, can start no worker
                // from a file: it has the worker's text inside it.
                worker = typeof VarnolixTablesWorker === 'string'
                    ? new Worker(URL.createObjectURL(new Blob([VarnolixTablesWorker], { type: 'text/javascript' }))) // eslint-disable-line no-undef
                    : new Worker('tables-worker.js');
            } catch (error) {
                return ended(null, null, error.message);
            }
            worker.onmessage = ({ data }) => {
                if ('progress' in data) $('sheet-rows').textContent = data.progress;
                else ended(data.report, data.file, data.failed);
            };
            worker.onerror = (event) => {
                event.preventDefault();
                ended(null, null, event.message || event.type);
            };
        }
        if (download) URL.revokeObjectURL(download);
        download = '';
        ['sheet-message', 'sheet-counts', 'sheet-notices', 'sheet-save', 'sheet-summary'].forEach((id) => show(id, false));
        $('sheet-working-name').textContent = file.name;
        $('sheet-rows').textContent = '0';
        show('sheet-working', true);
        show('sheet-progress', true);
        running = true;
        const started = worker;
        file.arrayBuffer().then(
            (bytes) => {
                if (worker !== started) return; // replaced while it was read
                started.postMessage({ bytes, name: file.name, field: $('sheet-field').value.trim(), sheet: $('sheet-name').value.trim() }, [bytes]);
            },
            (error) => worker === started && ended(null, null, error.message),
        );
    }

    return { annotate };
})();
