#!/usr/bin/env python3
"""Writes a C++ source holding the built-in files, each packed with a small LZ77 coder.

The logos are mostly flat background, so packing takes them to about a tenth of their
size. The unpacker is src/platform/assets.cpp.

Packed form, a sequence of tokens:
  0x00-0x7F  n: a run of n+1 literal bytes follows
  0x80-0xFF  n: copy (n & 0x7F) + 3 bytes from `offset` bytes back; a 16-bit
                little-endian offset (1..65535) follows
Usage: embed.py OUT ROOT NAME...
"""
import sys

MIN, MAX, WINDOW = 3, 0x7F + 3, 0xFFFF


def pack(data: bytes) -> bytes:
    out = bytearray()
    lits = bytearray()
    heads = {}  # 3-byte key -> positions, newest last

    def flush():
        for i in range(0, len(lits), 128):
            chunk = lits[i:i + 128]
            out.append(len(chunk) - 1)
            out.extend(chunk)
        lits.clear()

    def remember(p):
        if p + MIN <= len(data):
            heads.setdefault(data[p:p + MIN], []).append(p)

    i = 0
    while i < len(data):
        best_len, best_off = 0, 0
        for p in reversed(heads.get(data[i:i + MIN], [])[-64:]):
            if i - p > WINDOW:
                break
            n = 0
            while n < MAX and i + n < len(data) and data[p + n] == data[i + n]:
                n += 1
            if n > best_len:
                best_len, best_off = n, i - p
                if n == MAX:
                    break
        if best_len >= MIN:
            flush()
            out.append(0x80 | (best_len - MIN))
            out.extend(best_off.to_bytes(2, "little"))
            for k in range(best_len):
                remember(i + k)
            i += best_len
        else:
            lits.append(data[i])
            remember(i)
            i += 1
    flush()
    return bytes(out)


def main():
    out_path, root, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    lines = ["// Generated from the files under assets/; do not edit.",
             '#include "assets_data.h"', "", "namespace {"]
    table = []
    for i, name in enumerate(names):
        data = open(f"{root}/{name}", "rb").read()
        packed = pack(data)
        body = ",".join(str(b) for b in packed)
        lines.append(f"const unsigned char file{i}[] = {{{body}}};")
        table.append(f'    {{"{name}", file{i}, {len(packed)}, {len(data)}}},')
    lines += ["} // namespace", "", "const PackedFile packedFiles[] = {", *table, "};",
              f"const int packedFileCount = {len(names)};", ""]
    text = "\n".join(lines)
    try:
        if open(out_path).read() == text:
            return
    except OSError:
        pass
    open(out_path, "w").write(text)


main()
