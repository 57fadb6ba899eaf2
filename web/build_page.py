#!/usr/bin/env python3
"""Writes the one self-contained page: the template with its style, the
vendored zip library, the worker's source and the WebAssembly module (in
base64) put inline, and a Content-Security-Policy that allows exactly those
two inline blocks by their hashes.

usage: build_page.py WEB_FOLDER MODULE.wasm OUT.html"""
import base64
import hashlib
import json
import sys


def script_literal(text):
    # JSON is a JavaScript string literal; "</" must not end the script element.
    return json.dumps(text).replace("</", "<\\/")


def csp_hash(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def main(web, wasm_path, out_path):
    read = lambda name: open(f"{web}/{name}", encoding="utf-8").read()
    with open(wasm_path, "rb") as f:
        wasm = base64.b64encode(f.read()).decode()
    style = read("page.css")
    script = "\n".join(
        [
            # fflate's readable CommonJS build, whose exports become the global fflate.
            "const fflate = (function (exports) {\n" + read("vendor/fflate.js") + "\nreturn exports;\n})({});",
            "const WASM_BASE64 = " + script_literal(wasm) + ";",
            "const WORKER_SOURCE = " + script_literal(read("worker.js")) + ";",
            read("page.js"),
        ]
    )
    # The worker, started from a blob: URL, runs under this policy too:
    # 'wasm-unsafe-eval' lets both compile the module; nothing may be fetched.
    csp = "; ".join(
        [
            "default-src 'none'",
            f"script-src {csp_hash(script)} 'wasm-unsafe-eval'",
            f"style-src {csp_hash(style)}",
            "worker-src blob:",
            "media-src blob:",
            "img-src 'none'",
            "connect-src 'none'",
            "base-uri 'none'",
            "form-action 'none'",
        ]
    )
    page = read("page.html")
    for key, value in (("@CSP@", csp), ("@STYLE@", style), ("@SCRIPT@", script)):
        assert page.count(key) == 1, key
        page = page.replace(key, value)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.split("\n\n")[1])
    main(*sys.argv[1:])
