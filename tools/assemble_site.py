#!/usr/bin/env python3
"""Assembles the web site: copies the given files into SITE_DIR (flat, by their names), writes
the calculator's controls into index.html, and fills in the service worker's list of files and
its version, a hash of every file's bytes, so that a new build replaces what browsers cached of
the old one.

    assemble_site.py [--controls NODE PROGRAM] SITE_DIR FILE...

With --controls, NODE runs PROGRAM (the window's start-up over the HTML backend), whose output
takes the place of index.html's <!--@CONTROLS@--> line.
"""
import hashlib
import json
import pathlib
import shutil
import subprocess
import sys

WORKER = "sw.js"
PAGE = "index.html"
CONTROLS = "<!--@CONTROLS@-->"


def write_controls(page: pathlib.Path, node: str, program: str) -> None:
    html = page.read_text(encoding="utf-8")
    if CONTROLS not in html:
        sys.exit(f"assemble_site: {PAGE} lacks {CONTROLS}")
    run = subprocess.run([node, program], capture_output=True, text=True, encoding="utf-8")
    if run.returncode != 0 or not run.stdout.strip():
        sys.exit(f"assemble_site: {program} failed ({run.returncode}): {run.stderr}")
    page.write_text(html.replace(CONTROLS, run.stdout.strip()), encoding="utf-8")


def main(args: list[str]) -> None:
    controls = None
    if args[:1] == ["--controls"]:
        controls, args = args[1:3], args[3:]
    if len(args) < 2:
        sys.exit(__doc__)
    site = pathlib.Path(args[0])
    if site.exists():
        shutil.rmtree(site)
    site.mkdir(parents=True)
    names = []
    for name in args[1:]:
        source = pathlib.Path(name)
        if source.name in names:
            sys.exit(f"assemble_site: two files named {source.name}")
        shutil.copyfile(source, site / source.name)
        names.append(source.name)
    if WORKER not in names:
        sys.exit(f"assemble_site: no {WORKER} among the files")
    if controls:
        write_controls(site / PAGE, *controls)

    cached = sorted(n for n in names if n != WORKER)
    digest = hashlib.sha256()
    for name in cached + [WORKER]:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes() + b"\0")
    worker = (site / WORKER).read_text(encoding="utf-8")
    for placeholder in ('"@SITE_VERSION@"', '["@SITE_FILES@"]'):
        if placeholder not in worker:
            sys.exit(f"assemble_site: {WORKER} lacks {placeholder}")
    # The page's own address ("./") is cached too: it is what a visitor opens.
    worker = worker.replace('"@SITE_VERSION@"', json.dumps(digest.hexdigest()[:16]))
    worker = worker.replace('["@SITE_FILES@"]', json.dumps(["./"] + cached))
    (site / WORKER).write_text(worker, encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv[1:])
