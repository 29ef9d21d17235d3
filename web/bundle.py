#!/usr/bin/env python3
"""Puts the page together from its sources and the compiled engine.

Makes DIST, the folder a web server serves (the page, its script and style,
the engine's .js and .wasm, the service worker with its cache list, the web
app manifest and the icons), and SINGLE, one HTML file with its style,
scripts and WebAssembly inside, that works when opened from disk, where a
browser fetches nothing and runs no service worker.

The table engine is for the page's worker: DIST has it beside the worker's
script, and SINGLE has the worker's script, the engine and its WebAssembly
inside it as one text (VarnolixTablesWorker), which the page starts as a
worker from a blob: URL, since a page opened from disk can start no worker
from a file.

The page's own scripts and style are minified with esbuild (Debian's
package) on the way; the engine's script comes minified from Emscripten.

Usage: bundle.py SOURCES ENGINE_JS ENGINE_WASM TABLES_JS TABLES_WASM
                 INLINE_TABLES_JS VERSION ICONS ESBUILD DIST SINGLE
  SOURCES  the web/ folder
  ICONS    a folder of icon files for the manifest (copied to DIST/icons)
  ESBUILD  the esbuild program
"""
import base64
from html import escape as html_escape
import hashlib
import json
import pathlib
import re
import shutil
import subprocess
import sys

# The page's own files, copied as they are; index.html names them.
PAGE_FILES = ["index.html", "varnolix.css", "engine.js", "app.js", "sheet.js", "tables-worker.js", "manifest.webmanifest"]
# The script the page's own scripts start from, before which SINGLE defines
# the worker's text.
FIRST_PAGE_SCRIPT = '<script src="engine.js"></script>'


def inline(html: str, sources: dict, icon: bytes, worker: str) -> str:
    """Returns the page with each stylesheet and script it links, its icon
    and the text of its worker put inside it, and without what only a
    served page has (the manifest link, the engine's preload, the touch icon)."""
    if FIRST_PAGE_SCRIPT not in html:
        raise SystemExit("bundle.py: index.html has no " + FIRST_PAGE_SCRIPT)
    # JSON is a JavaScript string; "</" written "<\/" and "<!--" written
    # "<\u0021--" keep the script's end tag and comments out of it.
    text = json.dumps(worker, ensure_ascii=False).replace("</", "<\\/").replace("<!--", "<\\u0021--")
    html = html.replace(FIRST_PAGE_SCRIPT, "<script>\nvar VarnolixTablesWorker = " + text + ";\n</script>\n" + FIRST_PAGE_SCRIPT)

    def style(match):
        return "<style>\n" + sources[match.group(1)] + "</style>"

    def script(match):
        # A script's text may not hold "</script"; the page's do not, and
        # the engine's is JavaScript with its WebAssembly as base64.
        text = sources[match.group(1)]
        if "</script" in text.lower():
            raise SystemExit(f"bundle.py: {match.group(1)} holds </script and cannot be put inline")
        return "<script>\n" + text + "</script>"

    html, styles = re.subn(r'<link rel="stylesheet" href="([^"]+)">', style, html)
    html, scripts = re.subn(r'<script src="([^"]+)"></script>', script, html)
    html = re.sub(r'\s*<link rel="(manifest|preload|apple-touch-icon)"[^>]*>', "", html)
    icon_url = "data:image/svg+xml;base64," + base64.b64encode(icon).decode("ascii")
    html, icons = re.subn(r'(<link rel="icon" href=")[^"]+(")', lambda m: m.group(1) + icon_url + m.group(2), html)
    if styles == 0 or scripts == 0 or icons == 0:
        raise SystemExit("bundle.py: index.html links no stylesheet, no script or no icon")
    return html


def minified(esbuild: str, name: str, text: str) -> str:
    """Returns the script or style `text` (of the file `name`) minified."""
    loader = "css" if name.endswith(".css") else "js"
    done = subprocess.run([esbuild, "--minify", "--loader=" + loader, "--target=es2020,chrome90,safari14"],
                          input=text, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        raise SystemExit(f"bundle.py: esbuild could not minify {name}:\n{done.stderr}")
    return done.stdout


# Prints what the engine's page_about() gives, run under Node.js: the
# engine's script is Emscripten's minimal runtime, which takes the
# WebAssembly from its caller.
ABOUT_SCRIPT = """
const fs = require('fs');
const [script, wasm] = process.argv.slice(1);
const create = new Function(fs.readFileSync(script, 'utf8') + '; return createVarnolixEngine;')();
create({ wasm: fs.readFileSync(wasm) }).then((engine) => {
    const heap = engine.HEAPU8;
    const start = engine._page_about();
    let end = start;
    while (heap[end] !== 0) end++;
    process.stdout.write(Buffer.from(heap.subarray(start, end)));
});
"""


def about(engine_js: str, engine_wasm: str) -> dict:
    """Returns the engine's own account of the page's fixed texts."""
    done = subprocess.run(["node", "-e", ABOUT_SCRIPT, engine_js, engine_wasm], capture_output=True, check=False)
    if done.returncode != 0:
        raise SystemExit("bundle.py: the engine would not run under Node.js:\n" + done.stderr.decode())
    return json.loads(done.stdout.decode("utf-8"))


def with_provinces(html: str, provinces: list) -> str:
    """Returns the page with the window's province list as buttons in its
    grid, so that the grid takes its room before the engine has loaded."""
    empty = '<div id="provinces" role="toolbar" aria-label="选择省份"></div>'
    if empty not in html:
        raise SystemExit("bundle.py: index.html has no empty " + empty)
    buttons = "".join(f'<button type="button" tabindex="-1">{html_escape(name)}</button>' for name in provinces)
    return html.replace(empty, empty.replace("></div>", ">" + buttons + "</div>"))


def main(argv):
    if len(argv) != 12:
        raise SystemExit(__doc__)
    (sources, engine_js, engine_wasm, tables_js, tables_wasm, inline_tables_js, version, icons, esbuild,
     dist, single) = argv[1:]
    sources, icons, dist, single = map(pathlib.Path, (sources, icons, dist, single))

    if dist.exists():
        shutil.rmtree(dist)
    (dist / "icons").mkdir(parents=True)
    texts = {}
    provinces = about(engine_js, engine_wasm)["provinces"]
    for name in PAGE_FILES:
        text = (sources / name).read_text(encoding="utf-8")
        if name.endswith((".css", ".js")):
            text = texts[name] = minified(esbuild, name, text)
        if name == "index.html":
            text = with_provinces(text, provinces)
        (dist / name).write_text(text, encoding="utf-8")
    shutil.copyfile(engine_js, dist / "varnolix-engine.js")
    shutil.copyfile(engine_wasm, dist / "varnolix-engine.wasm")
    shutil.copyfile(tables_js, dist / "varnolix-tables.js")
    shutil.copyfile(tables_wasm, dist / "varnolix-tables.wasm")
    for icon in sorted(icons.iterdir()):
        shutil.copyfile(icon, dist / "icons" / icon.name)

    # The worker caches every file, and the folder's own address, which
    # serves index.html; its cache's name changes with any file's content.
    files = sorted(p.relative_to(dist).as_posix() for p in dist.rglob("*") if p.is_file())
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (dist / name).read_bytes())
    worker = (sources / "sw.js").read_text(encoding="utf-8")
    worker = worker.replace("@CACHE_NAME@", f"{version}-{digest.hexdigest()[:12]}")
    worker = worker.replace("@FILES@", json.dumps(["./"] + files))
    (dist / "sw.js").write_text(minified(esbuild, "sw.js", worker), encoding="utf-8")

    # The one-file page: the engine's WebAssembly as base64 before its
    # script, for engine.js to find instead of fetching it.
    wasm = base64.b64encode(pathlib.Path(engine_wasm).read_bytes()).decode("ascii")
    texts["varnolix-engine.js"] = (f'var VarnolixEngineWasm = "{wasm}";\n' +
                                   pathlib.Path(engine_js).read_text(encoding="utf-8"))
    worker = pathlib.Path(inline_tables_js).read_text(encoding="utf-8") + "\n" + texts["tables-worker.js"]
    page = with_provinces((sources / "index.html").read_text(encoding="utf-8"), provinces)
    # The served page fetches sheet.js at the first file; this one has it.
    page = page.replace('<script src="app.js"></script>', '<script src="sheet.js"></script>\n<script src="app.js"></script>')
    single.write_text(inline(page, texts, (icons / "varnolix.svg").read_bytes(), worker), encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv)
