#!/bin/sh
# The tools that turn a user's text into data read UTF-8 and store the system's Windows-1252; the
# dump tools print UTF-8 again. A character Windows-1252 cannot hold is refused with its place, and
# nothing is written.
#   text-round-trips.sh BIN_FOLDER
set -u
bin=$(cd "$1" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/cli-text.XXXXXX")
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

word='Zürich café'
far='日本'
# "Zürich café" in Windows-1252: ü is 0xFC, é is 0xE9.
word1252=5afc7269636820636166e9
hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
holds1252() { # file what
    case $(hex "$1") in
    *"$word1252"*) ;;
    *) fail "$2: the file lacks the Windows-1252 bytes of '$word'" ;;
    esac
}
# Runs a command that must refuse "日本": status 1, the message with its place, no output file.
refuses() { # what expected-message output command...
    what=$1 message=$2 output=$3
    shift 3
    "$@" > "$dir/out" 2> "$dir/err"
    rc=$?
    [ "$rc" = 1 ] || fail "$what: status $rc, expected 1"
    [ "$(cat "$dir/err")" = "$message" ] || fail "$what: said '$(cat "$dir/err")', expected '$message'"
    [ -z "$output" ] || [ ! -e "$output" ] || fail "$what: wrote $output"
}

# Keyword index: in, out of kwdump, and looked up.
printf '%s\t5\n' "$word" > "$dir/words.tsv"
"$bin/mkkwd" "$dir/words.tsv" "$dir/words.kwd" || fail "mkkwd"
holds1252 "$dir/words.kwd" mkkwd
[ "$("$bin/kwdump" "$dir/words.kwd" | sed -n 2p | cut -f2)" = "$word" ] || fail "kwdump did not print '$word'"
[ "$("$bin/kwdump" -l "$word" "$dir/words.kwd")" = 0 ] || fail "kwdump -l '$word'"
printf 'Paris\t1\n%s\t5\n' "$far" > "$dir/far.tsv"
refuses mkkwd "mkkwd: $dir/far.tsv:2: character U+65E5 has no Windows-1252 form" "$dir/far.kwd" \
    "$bin/mkkwd" "$dir/far.tsv" "$dir/far.kwd"
refuses "kwdump -l" "kwdump: -l: character U+65E5 has no Windows-1252 form" "" \
    "$bin/kwdump" -l "$far" "$dir/words.kwd"

# Bookmarks: the title as the Bookmarks menu shows it.
printf '%s\t0\tglobe\tGLOBE=1\n' "$word" > "$dir/marks.tsv"
"$bin/mkbookmarks" "$dir/marks.tsv" "$dir/BM.BIN" || fail "mkbookmarks"
holds1252 "$dir/BM.BIN" mkbookmarks
printf '%s\t0\tglobe\tGLOBE=1\n' "$far" > "$dir/far-marks.tsv"
refuses mkbookmarks "mkbookmarks: $dir/far-marks.tsv:1: character U+65E5 has no Windows-1252 form" "$dir/far.bin" \
    "$bin/mkbookmarks" "$dir/far-marks.tsv" "$dir/far.bin"

# Label volume: the label's name.
printf '0\t47.37\t8.54\t1\t0\t0x10\t%s\n' "$word" > "$dir/places.tsv"
"$bin/vornik-write" labels "$dir/places.tsv" "$dir/places.vol" > /dev/null || fail "vornik-write"
holds1252 "$dir/places.vol" vornik-write
printf '# places\n0\t35.68\t139.69\t1\t0\t0x10\t%s\n' "$far" > "$dir/far-places.tsv"
refuses vornik-write "vornik-write: $dir/far-places.tsv:2: character U+65E5 has no Windows-1252 form" \
    "$dir/far.vol" "$bin/vornik-write" labels "$dir/far-places.tsv" "$dir/far.vol"

# Label sets hold numbers only; their text is read by the same rule.
printf '# %s\n17: 4 5\n' "$word" > "$dir/sets.txt"
"$bin/mklabelrec" "$dir/sets.txt" "$dir/sets.bin" || fail "mklabelrec with an accented comment"
printf '17: 4 5\n# %s\n' "$far" > "$dir/far-sets.txt"
refuses mklabelrec "mklabelrec: $dir/far-sets.txt:2: character U+65E5 has no Windows-1252 form" "$dir/far-sets.bin" \
    "$bin/mklabelrec" "$dir/far-sets.txt" "$dir/far-sets.bin"

# Compound archive: member names (members are stored byte for byte).
"$bin/make-compound-archive" "$dir/names.arc" "$word=text" || fail "make-compound-archive"
holds1252 "$dir/names.arc" make-compound-archive
refuses make-compound-archive "make-compound-archive: $far=text: character U+65E5 has no Windows-1252 form" \
    "$dir/far.arc" "$bin/make-compound-archive" "$dir/far.arc" "$far=text"

# The save folder's registry value: the folder the atlas will use, under its one name.
mkdir "$dir/atlas"
ATLAS_MACHINE_DIR="$dir/machine" "$bin/seed-save-folder" "$dir/Sävë $word" "$dir/atlas" || fail "seed-save-folder"
[ -d "$dir/Sävë $word" ] || fail "seed-save-folder did not make '$dir/Sävë $word'"
# The registry store keeps its Windows-1252 values as UTF-8 text: the name comes back unchanged
# (not the UTF-8 bytes read as Windows-1252 and encoded again).
grep -qxF "\"savepath\"=sz:\"$dir/Sävë $word\"" "$dir/machine/registry.txt" ||
    fail "seed-save-folder stored: $(grep savepath "$dir/machine/registry.txt")"
refuses seed-save-folder "seed-save-folder: $dir/$far: character U+65E5 has no Windows-1252 form" "$dir/$far" \
    env ATLAS_MACHINE_DIR="$dir/machine2" "$bin/seed-save-folder" "$dir/$far" "$dir/atlas"
[ ! -e "$dir/machine2/registry.txt" ] || fail "seed-save-folder wrote the registry for a refused folder"

[ "$failures" = 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "text round trips hold"
