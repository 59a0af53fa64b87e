#!/usr/bin/env python3
"""Rewrites the package-kind marker of a built program in place:
set-package-kind.py PROGRAM KIND, KIND being one of DEB_, RPM_, AIMG, MSI_,
NSIS. The program reads the marker's bytes at run time to tell pages which
kind of package it came from; exactly one marker must be present."""

import sys

program, kind = sys.argv[1:3]
prefix = b"__CASEMENT_BUNDLE_TYPE_"
kinds = [b"DEB_", b"RPM_", b"AIMG", b"MSI_", b"NSIS"]
if kind.encode() not in kinds:
    sys.exit(f"unknown package kind {kind}")
with open(program, "rb") as file:
    data = bytearray(file.read())
found = []
at = data.find(prefix)
while at != -1:
    if bytes(data[at + len(prefix):at + len(prefix) + 4]) in kinds:
        found.append(at)
    at = data.find(prefix, at + 1)
if len(found) != 1:
    sys.exit(f"{program}: expected one package-kind marker, found {len(found)}")
at = found[0] + len(prefix)
data[at:at + 4] = kind.encode()
with open(program, "wb") as file:
    file.write(data)
