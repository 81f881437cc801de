#!/usr/bin/env python3
"""Assembles the web site: copies the given files into SITE_DIR (flat, by their names) and
fills in the service worker's list of files and its version, a hash of every file's bytes, so
that a new build replaces what browsers cached of the old one.

    assemble_site.py SITE_DIR FILE...
"""
import hashlib
import json
import pathlib
import shutil
import sys

WORKER = "sw.js"


def main(site_dir: str, files: list[str]) -> None:
    site = pathlib.Path(site_dir)
    if site.exists():
        shutil.rmtree(site)
    site.mkdir(parents=True)
    names = []
    for name in files:
        source = pathlib.Path(name)
        if source.name in names:
            sys.exit(f"assemble_site: two files named {source.name}")
        shutil.copyfile(source, site / source.name)
        names.append(source.name)
    if WORKER not in names:
        sys.exit(f"assemble_site: no {WORKER} among the files")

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
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
