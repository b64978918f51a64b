#!/bin/bash
# Draws the launcher's icon (corvane.ico, resource id 1): a rounded slate tile with an open
# ring and a play triangle. Needs ImageMagick 6. Run from anywhere; writes beside this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 256x256 xc:none \
    -fill '#1f3a4d' -draw 'roundrectangle 8,8 247,247 44,44' \
    -fill none -stroke '#3f7ea6' -strokewidth 6 -draw 'roundrectangle 11,11 244,244 41,41' \
    -stroke '#f2b233' -strokewidth 26 -draw 'arc 52,52 204,204 40,320' \
    -stroke none -fill '#ffffff' -draw 'polygon 106,84 106,172 178,128' \
    "$work/icon-256.png"

# Small sizes as ImageMagick's bitmap entries; the 256 entry is stored as PNG (as Windows does),
# which keeps the file small.
files=()
for size in 16 20 24 32 40 48 64; do
    convert "$work/icon-256.png" -filter Lanczos -resize "${size}x${size}" "$work/icon-$size.png"
    files+=("$work/icon-$size.png")
done
convert "${files[@]}" "$work/small.ico"
convert "$work/icon-256.png" -strip PNG32:"$work/big.png"
python3 - "$work/small.ico" "$work/big.png" "$here/corvane.ico" <<'PY'
import struct, sys
small = open(sys.argv[1], "rb").read()
big = open(sys.argv[2], "rb").read()
count = struct.unpack_from("<HHH", small, 0)[2]
entries = [list(struct.unpack_from("<BBBBHHII", small, 6 + 16 * i)) for i in range(count)]
images = [small[e[7]:e[7] + e[6]] for e in entries]
entries.append([0, 0, 0, 0, 1, 32, len(big), 0])
images.append(big)
offset = 6 + 16 * len(entries)
out = struct.pack("<HHH", 0, 1, len(entries))
for entry, image in zip(entries, images):
    entry[7] = offset
    out += struct.pack("<BBBBHHII", *entry)
    offset += len(image)
open(sys.argv[3], "wb").write(out + b"".join(images))
PY
echo "wrote $here/corvane.ico"
