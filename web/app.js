// The page around the engine: it takes a query from the search box, its
// keyboard, the 2018 forms or the address and shows the engine's answer, as
// text, never as markup. What a text is, what it answers and in which
// words, and which keys may follow, are all the engine's.
'use strict';

(function () {
    const $ = (id) => document.getElementById(id);
    const make = (tag, text = '') => {
        const node = document.createElement(tag);
        node.textContent = text;
        if (tag === 'button') node.type = 'button';
        return node;
    };
    const SVG = 'http://www.w3.org/2000/svg';

    // Each query's fields, named alike in the address and as input ids: the
    // search box, and the 2018 table's two queries.
    const FIELDS = { q: ['q'], plate: ['province', 'letter'], place: ['place'] };
    // Older addresses, answered by the search box now.
    const OLD = ['number', 'area'];
    const NAMES = { q: '', plate: '2018 按车牌', place: '2018 按地名' };
    const LONGEST = 1000; // longer queries stay out of the address and the recent list
    const RECENT = 'varnolix.recent';
    const SAY_AFTER = 700; // ms of quiet typing before an answer is read out

    let engine = null;
    let answers = 0;
    let shareText = '';
    let spoken = ''; // the box's answer as one sentence, for the live region
    let recent = [];
    let shown = location.hash; // the address last answered or written
    let sayTimer = 0;
    let said = '';
    const waiting = [];
    const notice = $('notice');
    const box = $('q');
    const keyboard = $('keyboard');
    const province = $('province');
    const provinces = $('provinces');
    const live = $('live');

    function tell(message) {
        notice.textContent = message;
        notice.hidden = false;
        notice.scrollIntoView({ block: 'nearest' });
    }

    // One sentence for the live region, read once when the typing stops.
    function say(text, now) {
        clearTimeout(sayTimer);
        const speak = () => {
            if (text !== said) live.textContent = said = text;
        };
        if (now) speak();
        else sayTimer = setTimeout(speak, SAY_AFTER);
    }

    // A map of the prefectures' seats as dots, no borders: x east, y north,
    // scaled at 35°N, hundredths of a degree in.
    const WEST = 7300;
    const NORTH = 5400;
    const SCALE = 0.082;
    const SQUEEZE = 0.82;
    function dot(group, lat, lon, radius, className) {
        const circle = document.createElementNS(SVG, 'circle');
        circle.setAttribute('cx', ((lon - WEST) * SCALE * SQUEEZE).toFixed(1));
        circle.setAttribute('cy', ((NORTH - lat) * SCALE).toFixed(1));
        circle.setAttribute('r', radius);
        if (className) circle.setAttribute('class', className);
        circle.dataset.lat = lat;
        circle.dataset.lon = lon;
        group.append(circle);
        return circle;
    }

    let seatDots = [];
    let lastMarks = [[], ''];
    function drawSeats() {
        const group = $('dots');
        const seen = new Set();
        seatDots = [];
        for (const [prefix, lat, lon] of engine.about.seats) {
            const key = lat + ',' + lon;
            if (seen.has(key)) continue;
            seen.add(key);
            seatDots.push([prefix[0], dot(group, lat, lon, 3)]);
        }
        mark(...lastMarks);
    }

    // Marks the seats of `areas` and their provinces' other seats.
    function mark(areas, headline) {
        lastMarks = [areas, headline];
        const marks = $('marks');
        marks.replaceChildren();
        const marked = areas.filter((area) => area.current && area.current.seat);
        const abbreviations = new Set(marked.map((area) => area.prefix[0]));
        for (const [abbreviation, circle] of seatDots) circle.classList.toggle('p', abbreviations.has(abbreviation));
        for (const area of marked) {
            const seat = area.current.seat;
            const circle = dot(marks, Math.round(seat.lat * 100), Math.round(seat.lon * 100), 7);
            circle.dataset.prefix = area.prefix;
        }
        $('map').hidden = marked.length === 0;
        $('map-label').textContent = '地图：' + headline + (marked.length === 1 ? '，圆点为驻地' : '');
    }

    function clearTable() {
        $('lines').replaceChildren();
        $('newer').hidden = true;
    }

    // The box's answer, the only one shown.
    function showSearch(answer) {
        const region = $('answer');
        clearTable();
        $('json').textContent = answer.json;
        if (answer.kind === 'nothing') {
            region.hidden = true;
            shareText = spoken = '';
            return;
        }
        const people = answer.people;
        $('headline').textContent = people.headline;
        $('sentences').replaceChildren(...people.sentences.map((sentence) => make('li', sentence)));
        const many = answer.areas.length > 1;
        $('answer-areas').replaceChildren(...(many ? answer.areas.map((area) => {
            const li = make('li');
            li.append(make('b', area.people.headline), ...area.people.sentences.map((sentence) => make('span', sentence + ' ')));
            const lines = make('span', area.table.join('；'));
            lines.className = 'old';
            if (area.table.length) li.append(lines);
            return li;
        }) : []));
        const row = answer.answer;
        const lines = row ? row.lines : many ? [] : answer.areas.flatMap((area) => area.table);
        $('answer-lines').replaceChildren(...lines.map((line) => make('li', line)));
        const areas = row ? (row.prefix && row.current ? [{ prefix: row.prefix, current: row.current }] : []) : answer.areas;
        mark(areas, people.headline);
        region.hidden = false;
        shareText = [people.headline, ...people.sentences].join('\n');
        spoken = [people.headline, ...people.sentences].join('。').replace(/。。/g, '。');
        say(spoken);
    }

    // A 2018 query as the window answers it, and where today's data know
    // better (a renamed area, a prefix the table lacks, a place it does not
    // name), a link to today's answer.
    function showLines(answer, text) {
        $('answer').hidden = true;
        $('lines').replaceChildren(...answer.lines.map((line) => make('li', line)));
        const today = engine.search(text);
        const areas = today.areas.filter((area) => area.current && area.current.area);
        const stale = answer.status !== 'found' || areas.some((area) => area.current.status !== 'current');
        const newer = stale && areas.length > 0 && today.people ? '今日数据：' + today.people.headline : '';
        $('newer').hidden = !newer;
        if (newer) {
            const link = $('newer-link');
            link.textContent = newer + ' ›';
            link.href = '#q=' + encodeURIComponent(text);
        }
        shareText = answer.lines.join('\n');
        say([...answer.lines, newer].filter(Boolean).join('；'), true);
    }

    const ASK = {
        q: (v) => showSearch(engine.search(v[0])),
        plate: (v) => showLines(engine.plate(...v), v.join('')),
        place: (v) => showLines(engine.place(v[0]), v[0]),
    };

    // `from`: 'form' (typed or tapped), 'link' (no query: an unreadable
    // one) or 'recent'.
    function ask(query, from) {
        if (!engine) return waiting.push([query, from]);
        notice.hidden = true;
        try {
            if (!query) {
                tell('链接中的查询无法读取。');
            } else {
                ASK[query.k](query.v);
                document.documentElement.dataset.answered = ++answers;
                if (query.k !== 'q' || query.v[0].trim()) remember(query);
                writeAddress(query, from);
                if (from === 'recent' && query.k !== 'q') $('table').scrollIntoView();
                return;
            }
        } catch (error) {
            tell('查询出错：' + error);
        }
        document.documentElement.dataset.answered = ++answers;
    }

    function fill(query) {
        FIELDS[query.k].forEach((id, i) => ($(id).value = query.v[i]));
        pressed();
        if (query.k === 'q') keys();
    }

    function follow() {
        const values = {};
        try {
            for (const part of location.hash.slice(1).split('&')) {
                const [name, ...value] = part.split('=');
                values[decodeURIComponent(name)] = decodeURIComponent(value.join('='));
            }
        } catch {
            return ask(null, 'link');
        }
        const old = OLD.find((name) => name in values);
        if (old) values.q = values[old];
        const k = Object.keys(FIELDS).find((key) => FIELDS[key].some((name) => name in values));
        if (k) {
            const query = { k, v: FIELDS[k].map((name) => (values[name] || '').slice(0, $(name).maxLength)) };
            fill(query);
            ask(query, 'link');
        }
    }

    // The address holds the query shown: typing replaces it, so that the
    // back button leaves the page rather than stepping through letters.
    function writeAddress(query, from) {
        let hash = '';
        try {
            hash = '#' + FIELDS[query.k].map((name, i) => name + '=' + encodeURIComponent(query.v[i])).join('&');
        } catch {
            // A lone surrogate has no UTF-8 form, and so no link.
        }
        if (hash.length > LONGEST || hash === '#q=') hash = '';
        if (from === 'link' && hash !== location.hash) return; // an older address is kept as it came
        shown = hash;
        if (hash === location.hash) return;
        history.replaceState(null, '', location.pathname + location.search + hash);
    }

    window.addEventListener('hashchange', () => {
        if (location.hash !== shown) {
            shown = location.hash;
            follow();
        }
    });

    // Answers as the box changes, once a frame.
    let frame = 0;
    function typed() {
        if (frame) return;
        frame = requestAnimationFrame(() => {
            frame = 0;
            keys();
            ask({ k: 'q', v: [box.value] }, 'form');
        });
    }
    box.addEventListener('input', typed);
    $('search-form').addEventListener('submit', (event) => {
        event.preventDefault();
        ask({ k: 'q', v: [box.value] }, 'form');
        say(spoken, true);
    });
    for (const k of ['plate', 'place']) {
        $(k + '-form').addEventListener('submit', (event) => {
            event.preventDefault();
            ask({ k, v: FIELDS[k].map((id) => $(id).value) }, 'form');
        });
    }

    // A toolbar of buttons is one Tab stop: the arrow keys, Home and End
    // move within it, over the keys that may be pressed.
    function roving(bar) {
        bar.addEventListener('keydown', (event) => {
            const all = [...bar.querySelectorAll('button:not([disabled])')];
            const at = all.indexOf(document.activeElement);
            if (at < 0) return;
            const top = all[0].offsetTop;
            const columns = Math.max(1, all.findIndex((button) => button.offsetTop !== top));
            const step = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: columns, ArrowUp: -columns }[event.key];
            let to = step === undefined ? -1 : Math.min(all.length - 1, Math.max(0, at + step));
            if (event.key === 'Home') to = 0;
            if (event.key === 'End') to = all.length - 1;
            if (to < 0) return;
            event.preventDefault();
            all[to].focus();
        });
        bar.addEventListener('focusin', (event) => settle(bar, event.target));
    }

    // Leaves one button of `bar` in the Tab order: `current`, or the first
    // that may be pressed.
    function settle(bar, current) {
        const all = [...bar.querySelectorAll('button')];
        const chosen = current && !current.disabled && all.includes(current) ? current : all.find((button) => !button.disabled);
        for (const button of all) button.tabIndex = button === chosen ? 0 : -1;
    }

    roving(keyboard);
    roving(provinces);

    // The plate keyboard: the heads (provinces and other issuers) first,
    // then letters, digits and suffixes, switching as the number grows;
    // only the keys the engine says may follow can be pressed.
    let page = 'heads';
    let chosenPage = '';
    function keys() {
        if (!engine) return;
        const may = new Set(engine.keys(box.value));
        const board = engine.about.keyboard;
        const serial = [...board.serials, ...board.suffixes].some((key) => may.has(key));
        page = chosenPage || (box.value.trim() === '' || (!serial && board.heads.some((key) => may.has(key))) ? 'heads' : 'serials');
        keyboard.dataset.page = page;
        const focused = keyboard.contains(document.activeElement) ? document.activeElement : null;
        for (const button of keyboard.children) {
            const key = button.dataset.key;
            if (button.dataset.page) button.hidden = button.dataset.page !== page;
            if (key !== undefined) button.disabled = !may.has(key);
        }
        settle(keyboard, focused && !focused.hidden ? focused : null);
    }

    function buildKeyboard() {
        const board = engine.about.keyboard;
        const key = (text, pageName) => {
            const button = make('button', text);
            button.dataset.key = text;
            button.dataset.page = pageName;
            if (text.length > 1) button.className = 'wide';
            return button;
        };
        const toggle = make('button', '省份/字母');
        toggle.className = 'wide';
        toggle.id = 'key-page';
        const back = make('button', '⌫');
        back.id = 'key-back';
        back.setAttribute('aria-label', '退格');
        keyboard.replaceChildren(
            ...board.heads.map((text) => key(text, 'heads')),
            ...[...board.serials, ...board.suffixes].map((text) => key(text, 'serials')),
            toggle,
            back,
        );
        keyboard.addEventListener('click', (event) => {
            const button = event.target.closest('button');
            if (!button || button.disabled) return;
            if (button === toggle) {
                chosenPage = page === 'heads' ? 'serials' : 'heads';
            } else {
                chosenPage = '';
                box.value = button === back ? [...box.value].slice(0, -1).join('') : (box.value + button.dataset.key).slice(0, box.maxLength);
                ask({ k: 'q', v: [box.value] }, 'form');
            }
            keys();
            if (button.disabled || button.hidden) settle(keyboard, null), keyboard.querySelector('[tabindex="0"]')?.focus();
        });
        keys();
    }

    function pressed() {
        for (const button of provinces.children) button.setAttribute('aria-pressed', button.textContent === province.value);
    }
    province.addEventListener('input', pressed);
    provinces.addEventListener('click', (event) => {
        if (event.target.type !== 'button') return;
        province.value = event.target.textContent;
        pressed();
        $('letter').focus();
    });

    // Recent queries stay in this browser, or in the page where it stores
    // nothing (private windows, some pages opened from disk).
    function keep() {
        try {
            localStorage.setItem(RECENT, JSON.stringify(recent));
        } catch {
            // in the page only
        }
        $('recent').replaceChildren(...recent.map((query) => {
            const li = make('li');
            const button = make('button', (NAMES[query.k] + ' ' + query.v.join('')).trim());
            button.addEventListener('click', () => {
                fill(query);
                ask(query, 'recent');
            });
            li.append(button);
            return li;
        }));
        $('recent-none').hidden = recent.length > 0;
    }

    // The box answers as it is typed: its query is kept once the typing
    // pauses, not at every letter.
    let keepTimer = 0;
    function remember(query) {
        clearTimeout(keepTimer);
        const text = JSON.stringify(query);
        if (text.length > LONGEST) return;
        keepTimer = setTimeout(() => {
            recent = [query, ...recent.filter((other) => JSON.stringify(other) !== text)].slice(0, 10);
            keep();
        }, query.k === 'q' ? 1500 : 0);
    }

    try {
        recent = JSON.parse(localStorage.getItem(RECENT))
            .map((q) => (OLD.includes(q.k) ? { k: 'q', v: q.v } : q))
            .filter((q) => Object.hasOwn(FIELDS, q.k) && q.v.length === FIELDS[q.k].length && q.v.every((s) => typeof s === 'string'))
            .slice(0, 10);
    } catch {
        // none, or none readable
    }
    keep();

    $('clear').addEventListener('click', () => {
        recent = [];
        keep();
    });

    let quiet;
    const status = (message) => {
        $('copied').textContent = message;
        clearTimeout(quiet);
        quiet = setTimeout(() => ($('copied').textContent = ''), 2000);
    };

    function copy(text, done) {
        return Promise.resolve()
            .then(() => navigator.clipboard.writeText(text))
            .catch(() => {
                // No clipboard API (an address that is not secure, an old browser).
                const area = make('textarea', text);
                area.style.cssText = 'position:fixed;top:0;opacity:0';
                document.body.append(area);
                area.select();
                const copied = document.execCommand('copy');
                area.remove();
                done.focus();
                if (!copied) throw copied;
            });
    }

    // The link that opens this answer: the page's address with the query.
    const address = () => location.href.split('#')[0] + shown;

    $('copy').addEventListener('click', (event) => {
        copy(shareText + '\n' + address(), event.target).then(() => status('已复制'), () => status('无法复制'));
    });
    $('share').addEventListener('click', (event) => {
        const data = { title: $('headline').textContent, text: shareText, url: address() };
        if (navigator.share && /^https?:$/.test(location.protocol)) {
            navigator.share(data).catch(() => {});
        } else {
            copy(address(), event.target).then(() => status('链接已复制'), () => status('无法复制'));
        }
    });

    // A paste longer than a field holds is cut to what it holds before it
    // reaches the field: a browser that took a megabyte in to cut it there
    // would hold up the page.
    document.addEventListener('paste', (event) => {
        const field = event.target;
        if (!(field instanceof HTMLInputElement) || field.maxLength < 0 || !event.clipboardData) return;
        const text = event.clipboardData.getData('text/plain');
        const start = field.selectionStart ?? field.value.length;
        const end = field.selectionEnd ?? start;
        const room = field.maxLength - field.value.length + (end - start);
        if (text.length <= room) return;
        event.preventDefault();
        let kept = text.slice(0, Math.max(0, room));
        if (/[\ud800-\udbff]$/.test(kept)) kept = kept.slice(0, -1); // no half of a character
        field.setRangeText(kept, start, end, 'end');
        field.dispatchEvent(new Event('input', { bubbles: true }));
    });

    // Installing as an app, where the browser offers it.
    let installing = null;
    window.addEventListener('beforeinstallprompt', (event) => {
        event.preventDefault();
        installing = event;
        $('install').hidden = false;
    });
    $('install').addEventListener('click', () => {
        installing?.prompt();
        installing = null;
        $('install').hidden = true;
    });

    // A spreadsheet, annotated by the code of sheet.js, fetched at the
    // first file given.
    const sheetFile = $('sheet-file');
    const drop = $('sheet-drop');
    let sheetCode = null;
    function annotate(file) {
        if (!file) return;
        sheetCode ??= typeof VarnolixSheet === 'object'
            ? Promise.resolve()
            : new Promise((resolve, reject) => {
                const script = make('script');
                script.src = 'sheet.js';
                script.onload = resolve;
                script.onerror = () => reject(new Error('sheet.js'));
                document.head.append(script);
            });
        sheetCode.then(
            () => VarnolixSheet.annotate(file), // eslint-disable-line no-undef
            (error) => {
                sheetCode = null;
                $('sheet-message').textContent = '表格引擎无法运行：' + error.message;
                $('sheet-message').hidden = false;
            },
        );
    }

    sheetFile.addEventListener('change', () => {
        annotate(sheetFile.files[0]);
        sheetFile.value = ''; // the same file chosen again runs again
    });
    drop.addEventListener('click', () => sheetFile.click());
    drop.addEventListener('dragover', (event) => {
        event.preventDefault();
        drop.classList.add('over');
    });
    drop.addEventListener('dragleave', () => drop.classList.remove('over'));
    drop.addEventListener('drop', (event) => {
        event.preventDefault();
        drop.classList.remove('over');
        annotate(event.dataTransfer.files[0]);
    });


    follow();

    Promise.resolve()
        .then(() => VarnolixEngine.load())
        .then((loaded) => {
            engine = loaded;
            $('status').textContent = engine.about.status;
            $('dates').textContent = engine.about.datesText;
            // The page is built with the list in it; it is made here only
            // where it is not.
            if (!provinces.children.length) provinces.replaceChildren(...engine.about.provinces.map((name) => make('button', name)));
            settle(provinces, null);
            province.value = province.value || engine.about.provinces[0];
            pressed();
            // A link's answer first; the map's dots and the keyboard, whose
            // room is kept, just after.
            waiting.splice(0).forEach((args) => ask(...args));
            setTimeout(() => {
                drawSeats();
                buildKeyboard();
            });
        }, () => {
            $('status').textContent = '查询引擎无法载入，请刷新页面重试。';
        });

    // Offline after the first visit; a page opened from disk has no worker.
    window.addEventListener('load', () => {
        if (/^https?:$/.test(location.protocol)) navigator.serviceWorker?.register('sw.js').catch(() => {});
    });
})();
