#!/bin/sh
# The sample atlas commands end to end: make the tiny atlas, refuse a bad run without touching it,
# render it, seed a save folder, and write the bookmark seeds.
# Usage: commands.sh MAKE_SAMPLE_ATLAS SAMPLE_RENDER SEED_SAVE_FOLDER MKBOOKMARKS
set -eu
make=$1 render=$2 seed=$3 mkbookmarks=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/sample-commands.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$make" --tiny "$work/atlas" > "$work/out.txt" || fail "tiny run"
grep -q "files" "$work/out.txt" || fail "no summary"
[ -f "$work/atlas/LayOut.txt" ] && [ -f "$work/atlas/EARTH/E_HI.ZEQ" ] || fail "tree incomplete"

# A run that cannot finish leaves the tree as it was and says so.
if "$make" --tiny --sample "$work/nowhere" "$work/atlas" 2> "$work/err.txt"; then fail "bad run succeeded"; fi
grep -q "left as it was" "$work/err.txt" || fail "no message for the bad run"
[ -f "$work/atlas/LayOut.txt" ] || fail "bad run touched the tree"
if "$make" 2> /dev/null; then fail "no arguments accepted"; fi

"$render" --size 160x120 "$work/atlas" 3 "$work/nova.png" > /dev/null || fail "render"
head -c 8 "$work/nova.png" | od -An -c | grep -q "P   N   G" || fail "not a PNG"
"$render" --bmp "$work/atlas/legend.bmp" "$work/legend.png" || fail "legend"

ATLAS_MACHINE_DIR="$work/machine" "$seed" "$work/save" "$work/atlas" || fail "seed"
cmp -s "$work/save/BM.BIN" "$work/atlas/BM.BIN" || fail "BM.BIN not seeded"
grep -q "\"savepath\"=sz:\"$work/save\"" "$work/machine/registry.txt" || fail "savepath not set"

"$mkbookmarks" --seeds "$work/seeds" || fail "bookmark seeds"
[ -s "$work/seeds/sample.bin" ] || fail "no sample seed"
echo ok
