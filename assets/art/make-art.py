#!/usr/bin/env python3
"""Render assets/art/emblem.svg into the icon and logo bitmaps that the
executable embeds, check them, and write them into assets/.

    python3 assets/art/make-art.py            regenerate and verify
    python3 assets/art/make-art.py --check    only verify the files in assets/
    python3 assets/art/make-art.py --out DIR  write somewhere else

Needs rsvg-convert (Debian package librsvg2-bin); everything else is the
Python standard library. Output is byte-for-byte reproducible: no timestamps,
fixed zlib level, deterministic PNG filter choice.
"""

import argparse
import shutil
import struct
import subprocess
import sys
import zlib
from pathlib import Path

ASSETS = Path(__file__).resolve().parent.parent
SVG = ASSETS / "art" / "emblem.svg"

ICON_NAME = "Velmora.ico"
# Order matters: the directory is written in this order and images follow it.
ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
PNG_ICON_SIZE = 256  # the one size stored as PNG; the rest are DIBs

LOGO_SIZES = (56, 70, 84, 112)
# Must match the header band the logo sits in, or a seam shows.
LOGO_BG = (26, 29, 27)
# The emblem is rendered at this fraction of the logo square. Together with
# the few pixels of air inside the SVG itself that gives roughly a 13% margin.
LOGO_EMBLEM_FRACTION = 0.80
LOGO_MARGIN_RANGE = (0.10, 0.18)

PNG_SIG = b"\x89PNG\r\n\x1a\n"
PNG_LEVEL = 9

TOOLS = {"rsvg-convert": "librsvg2-bin"}


class ArtError(Exception):
    pass


def require_tools():
    missing = [pkg for tool, pkg in TOOLS.items() if shutil.which(tool) is None]
    if missing:
        print("make-art: missing tools; install them with:", file=sys.stderr)
        print("    apt-get install -y " + " ".join(sorted(set(missing))), file=sys.stderr)
        sys.exit(2)


# --- PNG --------------------------------------------------------------------

def png_chunks(data):
    """Yield (type, payload) for each chunk, checking CRCs on the way."""
    if data[:8] != PNG_SIG:
        raise ArtError("not a PNG file")
    pos = 8
    while pos < len(data):
        if pos + 12 > len(data):
            raise ArtError("truncated PNG chunk header")
        length, ctype = struct.unpack(">I4s", data[pos:pos + 8])
        end = pos + 8 + length
        if end + 4 > len(data):
            raise ArtError("truncated PNG chunk %r" % ctype)
        payload = data[pos + 8:end]
        (crc,) = struct.unpack(">I", data[end:end + 4])
        if zlib.crc32(ctype + payload) != crc:
            raise ArtError("bad CRC in PNG chunk %r" % ctype)
        yield ctype, payload
        pos = end + 4
        if ctype == b"IEND":
            if pos != len(data):
                raise ArtError("data after PNG IEND")
            return
    raise ArtError("PNG has no IEND")


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter_rows(raw, width, height, bpp):
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise ArtError("PNG image data has %d bytes, expected %d"
                       % (len(raw), height * (stride + 1)))
    out = bytearray(height * stride)
    prev = bytearray(stride)
    for y in range(height):
        base = y * (stride + 1)
        ftype = raw[base]
        line = bytearray(raw[base + 1:base + 1 + stride])
        if ftype == 0:
            pass
        elif ftype == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif ftype == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 0xFF
        elif ftype == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif ftype == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                upleft = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, prev[i], upleft)) & 0xFF
        else:
            raise ArtError("unknown PNG filter type %d in row %d" % (ftype, y))
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return bytes(out)


def decode_png(data):
    """Decode an 8-bit RGBA, non-interlaced PNG to (width, height, rgba)."""
    ihdr = None
    idat = []
    for ctype, payload in png_chunks(data):
        if ctype == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", payload)
        elif ctype == b"IDAT":
            idat.append(payload)
    if ihdr is None:
        raise ArtError("PNG has no IHDR")
    width, height, depth, ctype, comp, filt, interlace = ihdr
    if (depth, ctype) != (8, 6):
        raise ArtError("PNG is depth %d colour type %d; only 8-bit RGBA is handled"
                       % (depth, ctype))
    if comp or filt or interlace:
        raise ArtError("PNG uses an unsupported compression, filter or interlace method")
    raw = zlib.decompress(b"".join(idat))
    return width, height, unfilter_rows(raw, width, height, 4)


def _filter_row(ftype, line, prev, bpp):
    if ftype == 0:
        return bytes(line)
    n = len(line)
    out = bytearray(n)
    for i in range(n):
        left = line[i - bpp] if i >= bpp else 0
        up = prev[i]
        if ftype == 1:
            pred = left
        elif ftype == 2:
            pred = up
        elif ftype == 3:
            pred = (left + up) >> 1
        else:
            pred = _paeth(left, up, prev[i - bpp] if i >= bpp else 0)
        out[i] = (line[i] - pred) & 0xFF
    return bytes(out)


def _png_chunk(ctype, payload):
    return (struct.pack(">I", len(payload)) + ctype + payload
            + struct.pack(">I", zlib.crc32(ctype + payload)))


def encode_png(width, height, rgba):
    """Minimal RGBA PNG: IHDR, IDAT, IEND and nothing that varies between runs.

    Tries each fixed filter and a per-row choice, keeping the smallest
    stream; ties go to the earlier strategy so the result is stable.
    """
    stride = width * 4
    rows = [rgba[y * stride:(y + 1) * stride] for y in range(height)]
    filtered = {}
    for ftype in range(5):
        prev = bytes(stride)
        out = []
        for line in rows:
            out.append(_filter_row(ftype, line, prev, 4))
            prev = line
        filtered[ftype] = out

    def signed_cost(row):
        return sum(b if b < 128 else 256 - b for b in row)

    strategies = [[f] * height for f in range(5)]
    strategies.append([min(range(5), key=lambda f: signed_cost(filtered[f][y]))
                       for y in range(height)])
    best = None
    for choice in strategies:
        raw = b"".join(bytes([f]) + filtered[f][y] for y, f in enumerate(choice))
        packed = zlib.compress(raw, PNG_LEVEL)
        if best is None or len(packed) < len(best):
            best = packed
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (PNG_SIG + _png_chunk(b"IHDR", ihdr) + _png_chunk(b"IDAT", best)
            + _png_chunk(b"IEND", b""))


# --- rendering --------------------------------------------------------------

def render(size):
    """Rasterise the emblem at size x size; returns straight-alpha RGBA bytes."""
    proc = subprocess.run(
        ["rsvg-convert", "-f", "png", "-w", str(size), "-h", str(size), str(SVG)],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if proc.returncode != 0:
        raise ArtError("rsvg-convert failed for %d px: %s"
                       % (size, proc.stderr.decode(errors="replace").strip()))
    width, height, rgba = decode_png(proc.stdout)
    if (width, height) != (size, size):
        raise ArtError("rsvg-convert gave %dx%d for %d px" % (width, height, size))
    # Colour under zero alpha is invisible but still lands in the files;
    # clearing it keeps the output independent of renderer leftovers.
    px = bytearray(rgba)
    for i in range(3, len(px), 4):
        if px[i] == 0:
            px[i - 3:i] = b"\0\0\0"
    return bytes(px)


# --- ICO --------------------------------------------------------------------

def mask_stride(size):
    return ((size + 31) // 32) * 4


def icon_dib(size, rgba):
    """32-bpp icon DIB: header, bottom-up BGRA rows, then the 1-bpp AND mask."""
    xor = bytearray()
    mask = bytearray()
    mstride = mask_stride(size)
    for y in reversed(range(size)):
        row = rgba[y * size * 4:(y + 1) * size * 4]
        mrow = bytearray(mstride)
        for x in range(size):
            r, g, b, a = row[x * 4:x * 4 + 4]
            xor += bytes((b, g, r, a))
            if a == 0:
                mrow[x >> 3] |= 0x80 >> (x & 7)
        mask += mrow
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def build_ico(images):
    """images: list of (size, payload) in directory order."""
    offset = 6 + 16 * len(images)
    directory = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    for size, payload in images:
        dim = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32,
                                 len(payload), offset)
        offset += len(payload)
    return bytes(directory) + b"".join(p for _, p in images)


# --- BMP --------------------------------------------------------------------

def bmp_stride(size):
    return (size * 3 + 3) & ~3


def composite_logo(size, emblem_size, rgba):
    """Flatten the emblem, centred, onto an opaque LOGO_BG square; RGB rows."""
    pixels = [list(LOGO_BG) for _ in range(size * size)]
    off = (size - emblem_size) // 2
    for y in range(emblem_size):
        for x in range(emblem_size):
            i = (y * emblem_size + x) * 4
            a = rgba[i + 3]
            if a == 0:
                continue
            dst = pixels[(y + off) * size + x + off]
            for c in range(3):
                dst[c] = (rgba[i + c] * a + LOGO_BG[c] * (255 - a) + 127) // 255
    return pixels


def build_bmp(size, pixels):
    stride = bmp_stride(size)
    data = bytearray()
    for y in reversed(range(size)):
        row = bytearray()
        for r, g, b in pixels[y * size:(y + 1) * size]:
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        data += row
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(data),
                       2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    return header + info + bytes(data)


def logo_emblem_size(size):
    # Even, like every logo size, so the emblem centres on whole pixels.
    return int(round(size * LOGO_EMBLEM_FRACTION / 2)) * 2


# --- verification -------------------------------------------------------------
# These read the bytes back without using the writers above, so a slip in a
# writer shows up here rather than in the executable.

def verify_ico(data):
    if len(data) < 6:
        raise ArtError("icon shorter than its header")
    reserved, itype, count = struct.unpack("<HHH", data[:6])
    if (reserved, itype) != (0, 1):
        raise ArtError("icon header reserved/type are %d/%d" % (reserved, itype))
    if count != len(ICON_SIZES):
        raise ArtError("icon has %d images, expected %d" % (count, len(ICON_SIZES)))
    expect_offset = 6 + 16 * count
    for n, size in enumerate(ICON_SIZES):
        w, h, colours, res, planes, bits, nbytes, offset = struct.unpack(
            "<BBBBHHII", data[6 + 16 * n:6 + 16 * (n + 1)])
        where = "icon image %d (%d px)" % (n, size)
        dim = 0 if size >= 256 else size
        if (w, h) != (dim, dim):
            raise ArtError("%s: directory says %dx%d" % (where, w, h))
        if (colours, res, planes, bits) != (0, 0, 1, 32):
            raise ArtError("%s: colours/reserved/planes/bits are %d/%d/%d/%d"
                           % (where, colours, res, planes, bits))
        if offset != expect_offset:
            raise ArtError("%s: offset %d, expected %d" % (where, offset, expect_offset))
        blob = data[offset:offset + nbytes]
        if len(blob) != nbytes:
            raise ArtError("%s: runs past end of file" % where)
        expect_offset += nbytes
        if size == PNG_ICON_SIZE:
            verify_icon_png(blob, size, where)
        else:
            verify_icon_dib(blob, size, where)
    if expect_offset != len(data):
        raise ArtError("icon has %d stray bytes at the end" % (len(data) - expect_offset))


def verify_icon_png(blob, size, where):
    kinds = [ctype for ctype, _ in png_chunks(blob)]
    if kinds != [b"IHDR", b"IDAT", b"IEND"]:
        raise ArtError("%s: PNG chunks are %s" % (where, [k.decode() for k in kinds]))
    width, height, rgba = decode_png(blob)
    if (width, height) != (size, size):
        raise ArtError("%s: PNG is %dx%d" % (where, width, height))
    check_icon_pixels(rgba, size, where)


def verify_icon_dib(blob, size, where):
    (hsize, width, height, planes, bits, comp, image_size,
     _, _, used, important) = struct.unpack("<IiiHHIIiiII", blob[:40])
    if (hsize, width, height, planes, bits, comp) != (40, size, 2 * size, 1, 32, 0):
        raise ArtError("%s: header size/width/height/planes/bits/compression are %s"
                       % (where, (hsize, width, height, planes, bits, comp)))
    if used or important:
        raise ArtError("%s: unexpected colour table counts" % where)
    xor_len = size * size * 4
    mstride = mask_stride(size)
    if len(blob) != 40 + xor_len + mstride * size:
        raise ArtError("%s: %d bytes, expected %d"
                       % (where, len(blob), 40 + xor_len + mstride * size))
    if image_size not in (0, xor_len + mstride * size):
        raise ArtError("%s: biSizeImage is %d" % (where, image_size))
    xor = blob[40:40 + xor_len]
    mask = blob[40 + xor_len:]
    rgba = bytearray(xor_len)
    for row in range(size):  # stored bottom-up
        y = size - 1 - row
        for x in range(size):
            b, g, r, a = xor[(row * size + x) * 4:(row * size + x) * 4 + 4]
            rgba[(y * size + x) * 4:(y * size + x) * 4 + 4] = bytes((r, g, b, a))
            bit = (mask[row * mstride + (x >> 3)] >> (7 - (x & 7))) & 1
            if bit != (a == 0):
                raise ArtError("%s: mask bit %d at (%d,%d) but alpha is %d"
                               % (where, bit, x, y, a))
        pad = mask[row * mstride + (size + 7) // 8:(row + 1) * mstride]
        if any(pad):
            raise ArtError("%s: mask row %d has non-zero padding" % (where, row))
    check_icon_pixels(bytes(rgba), size, where)


def check_icon_pixels(rgba, size, where):
    corners = [(0, 0), (size - 1, 0), (0, size - 1), (size - 1, size - 1)]
    for x, y in corners:
        if rgba[(y * size + x) * 4 + 3] != 0:
            raise ArtError("%s: corner (%d,%d) is not transparent" % (where, x, y))
    opaque = sum(1 for i in range(3, len(rgba), 4) if rgba[i] == 255)
    if opaque < size * size // 5:
        raise ArtError("%s: only %d opaque pixels; did the emblem render?" % (where, opaque))


def verify_bmp(data, size):
    """Returns the emblem's margin as a fraction of the side."""
    where = "logo%d.bmp" % size
    stride = (size * 3 + 3) // 4 * 4
    expect_len = 54 + stride * size
    if len(data) != expect_len:
        raise ArtError("%s: %d bytes, expected %d" % (where, len(data), expect_len))
    magic, file_size, r1, r2, off_bits = struct.unpack("<2sIHHI", data[:14])
    if (magic, file_size, r1, r2, off_bits) != (b"BM", expect_len, 0, 0, 54):
        raise ArtError("%s: file header is %s" % (where, (magic, file_size, r1, r2, off_bits)))
    (hsize, width, height, planes, bits, comp, image_size,
     _, _, used, important) = struct.unpack("<IiiHHIIiiII", data[14:54])
    if (hsize, width, height, planes, bits, comp, used, important) != \
            (40, size, size, 1, 24, 0, 0, 0):
        raise ArtError("%s: info header is %s" % (where, (hsize, width, height, planes,
                                                        bits, comp, used, important)))
    if image_size not in (0, stride * size):
        raise ArtError("%s: biSizeImage is %d" % (where, image_size))

    def pixel(x, y):
        i = 54 + (size - 1 - y) * stride + x * 3
        b, g, r = data[i:i + 3]
        return (r, g, b)

    for row in range(size):
        if any(data[54 + row * stride + size * 3:54 + (row + 1) * stride]):
            raise ArtError("%s: row padding is not zero" % where)
    inked = [(x, y) for y in range(size) for x in range(size) if pixel(x, y) != LOGO_BG]
    if not inked:
        raise ArtError("%s: nothing but background" % where)
    left = min(x for x, _ in inked)
    right = size - 1 - max(x for x, _ in inked)
    top = min(y for _, y in inked)
    bottom = size - 1 - max(y for _, y in inked)
    margin = min(left, right, top, bottom)
    if margin < 1:
        raise ArtError("%s: emblem touches the border" % where)
    lo, hi = LOGO_MARGIN_RANGE
    if not lo <= margin / size <= hi:
        raise ArtError("%s: margin %d px is %.0f%% of the side, outside %d-%d%%"
                       % (where, margin, 100 * margin / size, 100 * lo, 100 * hi))
    return margin / size


# --- driver -----------------------------------------------------------------

def output_names():
    return [ICON_NAME] + ["logo%d.bmp" % s for s in LOGO_SIZES]


def generate():
    images = []
    for size in ICON_SIZES:
        rgba = render(size)
        if size == PNG_ICON_SIZE:
            images.append((size, encode_png(size, size, rgba)))
        else:
            images.append((size, icon_dib(size, rgba)))
    files = {ICON_NAME: build_ico(images)}
    for size in LOGO_SIZES:
        inner = logo_emblem_size(size)
        files["logo%d.bmp" % size] = build_bmp(size, composite_logo(size, inner, render(inner)))
    return files


def verify(files):
    """Checks every file; returns one summary line per file."""
    lines = []
    ico = files[ICON_NAME]
    verify_ico(ico)
    png_len = struct.unpack("<I", ico[6 + 16 * ICON_SIZES.index(PNG_ICON_SIZE) + 8:][:4])[0]
    lines.append("%-14s %7d bytes  %d images (%s px), %d px PNG is %d bytes"
                 % (ICON_NAME, len(ico), len(ICON_SIZES),
                    ",".join(str(s) for s in ICON_SIZES), PNG_ICON_SIZE, png_len))
    for size in LOGO_SIZES:
        name = "logo%d.bmp" % size
        margin = verify_bmp(files[name], size)
        lines.append("%-14s %7d bytes  %dx%d 24-bit, emblem margin %.1f%%"
                     % (name, len(files[name]), size, size, 100 * margin))
    lines.append("%-14s %7d bytes" % ("total", sum(len(b) for b in files.values())))
    return lines


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="verify the existing files instead of regenerating them")
    parser.add_argument("--out", type=Path, default=ASSETS,
                        help="directory to write to (default: %(default)s)")
    args = parser.parse_args(argv)

    try:
        if args.check:
            files = {}
            for name in output_names():
                path = args.out / name
                if not path.is_file():
                    raise ArtError("%s is missing" % path)
                files[name] = path.read_bytes()
            summary = verify(files)
        else:
            require_tools()
            files = generate()
            summary = verify(files)  # nothing is written unless all of it passes
            args.out.mkdir(parents=True, exist_ok=True)
            for name, blob in files.items():
                path = args.out / name
                if not path.is_file() or path.read_bytes() != blob:
                    path.write_bytes(blob)
    except ArtError as err:
        print("make-art: %s" % err, file=sys.stderr)
        return 1
    print("make-art: %s %s" % ("checked" if args.check else "wrote", args.out))
    for line in summary:
        print("  " + line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
