#!/bin/sh
# Runs the data tools on small inputs and checks what they print and write.
set -eu
mkkwd=$1 kwdump=$2 pgdump=$3 pgfmt=$4 makeglobe=$5 render=$6
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Keyword index: sorted without regard to case and accents, searched by prefix.
printf 'Paris\tpos:48.85:2.35\nlondon\t5\nLisbon\t6\n' > "$dir/list.tsv"
"$mkkwd" "$dir/list.tsv" "$dir/idx.kwd"
"$kwdump" "$dir/idx.kwd" > "$dir/dump.txt"
grep -q '^count 3$' "$dir/dump.txt" || fail "kwdump count"
[ "$(sed -n 2p "$dir/dump.txt" | cut -f2)" = Lisbon ] || fail "first keyword"
[ "$(sed -n 3p "$dir/dump.txt" | cut -f2-3)" = "$(printf 'london\t5')" ] || fail "second keyword and value"
[ "$("$kwdump" -l LON "$dir/idx.kwd")" = 1 ] || fail "lower bound of LON"

# PG text: the formatter's output parses to the same tree; a broken text names its row.
printf 'LAYOUT(NAME=main)\n{ PANE(TYPE=globe, ID=0); WINDOW(NAME="Info", X=1.5); }\n' > "$dir/layout.txt"
"$pgdump" "$dir/layout.txt" > "$dir/tree1.txt"
"$pgfmt" "$dir/layout.txt" "$dir/formatted.txt"
"$pgdump" "$dir/formatted.txt" > "$dir/tree2.txt"
cmp -s "$dir/tree1.txt" "$dir/tree2.txt" || fail "pgfmt changed the tree"
grep -q 'ID = int 0' "$dir/tree1.txt" || fail "pgdump tree"
printf 'X(A=1\n\n' > "$dir/bad.txt"
if "$pgdump" "$dir/bad.txt" > "$dir/err.txt" 2>&1; then fail "broken text accepted"; fi
grep -q "^pgdump: $dir/bad.txt: row 1: " "$dir/err.txt" || fail "parse error row"

# Globe model: written, then drawn to a PNG.
"$makeglobe" --pattern checker --tiles 4x2 --step 16 --mesh 4 "$dir/g.zeq"
"$render" --size 64x48 "$dir/g.zeq" "$dir/g.png"
[ "$(head -c 8 "$dir/g.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "zeq-render PNG"

echo "tool round trips passed"
