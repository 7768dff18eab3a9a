#!/bin/sh
# Runs every user tool as a user would and checks the shared conventions: exit status, which
# stream gets what, and failure messages of the form "TOOL: FILE: REASON".
#   conventions.sh VERSION BIN_FOLDER
set -u
version=$1 bin=$(cd "$2" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/cli-conventions.XXXXXX")
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs a command; leaves its status in $rc and its streams in $dir/out and $dir/err.
run() {
    "$@" > "$dir/out" 2> "$dir/err"
    rc=$?
}
expect() { # what status stdout stderr   (stdout/stderr: "empty", "any", or a grep pattern)
    what=$1 status=$2 want_out=$3 want_err=$4
    [ "$rc" = "$status" ] || fail "$what: status $rc, expected $status ($(head -c 200 "$dir/err"))"
    for stream in out err; do
        eval "want=\$want_$stream"
        case $want in
        any) ;;
        empty) [ ! -s "$dir/$stream" ] || fail "$what: std$stream not empty: $(head -c 200 "$dir/$stream")" ;;
        *) grep -q -- "$want" "$dir/$stream" || fail "$what: std$stream lacks '$want': $(head -c 200 "$dir/$stream")" ;;
        esac
    done
}

# Fixtures: a good and a broken input per kind, with accented names.
mkdir "$dir/a folder"
printf 'Paris\t5\nLisbon\tpos:38.7:-9.1\n' > "$dir/liste-é.tsv"
printf 'Paris\tnot-a-number\n' > "$dir/broken.tsv"
printf 'LAYOUT(NAME=main)\n{ PANE(TYPE=globe, ID=0); }\n' > "$dir/mise-en-page-ü.txt"
printf 'X(A=1\n\n' > "$dir/broken.txt"
printf '17: 4 5 6\n18:\n19\n' > "$dir/étiquettes.txt"
printf 'seventeen\n' > "$dir/broken-labels.txt"
printf '0\t48.85\t2.35\t1\t0\t0x10\tParis\n' > "$dir/lieux-ö.tsv"
printf '0\tnorth\t2.35\t1\t0\t0\tParis\n' > "$dir/broken-places.tsv"
printf 'Paris\t0\tglobe\t48.85 2.35\n' > "$dir/signets-à.tsv"
printf 'just a title\n' > "$dir/broken-bookmarks.tsv"
printf 'P6\n2 1\n255\n\000\000\377\000\377\000' > "$dir/image-ñ.ppm"
printf 'P6\n2 1\n255\n\000' > "$dir/broken.ppm"
printf 'not a keyword index at all, not at all, not at all, not at all\n' > "$dir/broken.kwd"
printf 'not a globe model\n' > "$dir/broken.zeq"
"$bin/mkkwd" "$dir/liste-é.tsv" "$dir/index-é.kwd" || fail "fixture index"
"$bin/make-globe" --tiles 4x2 --step 16 --mesh 4 "$dir/globe-ü.zeq" || fail "fixture globe"

# tool | arguments with IN (the input) and OUT (an output file) | good input | broken input | output
# suffix ("" when the tool prints to standard output).
table="mkkwd|IN OUT|liste-é.tsv|broken.tsv|.kwd
kwdump|IN|index-é.kwd|broken.kwd|
pgdump|IN|mise-en-page-ü.txt|broken.txt|
pgfmt|IN OUT|mise-en-page-ü.txt|broken.txt|.txt
mklabelrec|IN OUT|étiquettes.txt|broken-labels.txt|.bin
vornik-write|labels IN OUT|lieux-ö.tsv|broken-places.tsv|.vol
mkbookmarks|IN OUT|signets-à.tsv|broken-bookmarks.tsv|.bin
make-globe|--tiles 4x2 --step 16 --mesh 4 --picture IN OUT|image-ñ.ppm|broken.ppm|.zeq
zeq-render|--size 32x24 IN OUT|globe-ü.zeq|broken.zeq|.png
make-compound-archive|OUT A=@IN|liste-é.tsv||.bin"

# Expands the argument template: IN and OUT become the given names (which may hold spaces).
invoke() { # tool template in out
    tool=$1 template=$2 in=$3 out=$4
    set --
    for word in $template; do
        case $word in
        IN) set -- "$@" "$in" ;;
        OUT) set -- "$@" "$out" ;;
        A=@IN) set -- "$@" "A=@$in" ;;
        *) set -- "$@" "$word" ;;
        esac
    done
    run "$bin/$tool" "$@"
}

echo "$table" | while IFS='|' read -r tool template good broken suffix; do
    run "$bin/$tool"
    expect "$tool without arguments" 2 empty "^usage: $tool"
    run "$bin/$tool" --help
    expect "$tool --help" 0 "^usage: $tool" empty
    run "$bin/$tool" --version
    expect "$tool --version" 0 "^$tool $version\$" empty

    output="$dir/sortie-é$suffix"
    [ -n "$suffix" ] || output=""
    invoke "$tool" "$template" "$dir/missing-é.txt" "$output"
    expect "$tool on a missing file" 1 empty "^$tool: $dir/missing-é.txt: No such file or directory\$"
    invoke "$tool" "$template" "$dir/a folder" "$output"
    expect "$tool on a folder" 1 empty "^$tool: $dir/a folder: Is a directory\$"
    if [ -n "$broken" ]; then
        invoke "$tool" "$template" "$dir/$broken" "$output"
        expect "$tool on a broken file" 1 empty "^$tool: $dir/$broken: ."
    fi
    if [ -n "$output" ]; then
        [ ! -e "$output" ] || fail "$tool left an output after a failure"
        invoke "$tool" "$template" "$dir/$good" "$dir/no such folder/x$suffix"
        expect "$tool on an unwritable output" 1 empty "^$tool: $dir/no such folder/x$suffix: No such file or directory\$"
    fi

    invoke "$tool" "$template" "$dir/$good" "$output"
    if [ -n "$output" ]; then
        expect "$tool on good input with accented names" 0 any empty
        [ -s "$output" ] || fail "$tool did not write '$output' under its own name"
        rm -f "$output"
    else
        expect "$tool on good input with accented names" 0 . empty
    fi
    [ -z "$(find "$dir" -name '*.tmp-*')" ] || fail "$tool left a temporary file"
    echo "$failures" > "$dir/failures"
done
failures=$(cat "$dir/failures" 2> /dev/null || echo 1)

# An option is never a file name, and nothing named like one is written.
(cd "$dir" && "$bin/make-compound-archive" --help > /dev/null && [ ! -e "$dir/--help" ]) || fail "make-compound-archive --help"
run "$bin/kwdump" --bogus "$dir/index-é.kwd"
expect "kwdump with an unknown option" 2 empty "unknown"

# "-" is the standard stream where a tool reads or writes one.
printf 'Rome\t7\n' | "$bin/mkkwd" - - > "$dir/piped.kwd" || fail "mkkwd through pipes"
run "$bin/kwdump" "$dir/piped.kwd"
expect "kwdump of a piped index" 0 "Rome	7" empty
run sh -c "printf 'X(A=1);\n' | '$bin/pgdump' -"
expect "pgdump from standard input" 0 "A = int 1" empty
run "$bin/zeq-render" --size 16x16 "$dir/globe-ü.zeq" -
expect "zeq-render to standard output" 0 "PNG" empty

# The faults users met: each value named in the message, each refused before anything is written.
run "$bin/zeq-render" --distance 0.5 "$dir/globe-ü.zeq" "$dir/x.png"
expect "zeq-render --distance 0.5" 2 empty "'0.5'"
run "$bin/zeq-render" --fov 0 "$dir/globe-ü.zeq" "$dir/x.png"
expect "zeq-render --fov 0" 2 empty "--fov: '0'"
run "$bin/zeq-render" "$dir/globe-ü.zeq" "$dir/x.jpg"
expect "zeq-render to a .jpg name" 2 empty "png"
[ ! -e "$dir/x.jpg" ] || fail "zeq-render wrote x.jpg"
run "$bin/make-globe" --quality 1000 "$dir/q.zeq"
expect "make-globe --quality 1000" 2 empty "--quality: '1000'"
run "$bin/kwdump" -c "$dir/index-é.kwd"
expect "kwdump -c on an index without catalogs" 1 empty "^kwdump: $dir/index-é.kwd: "

# The atlas-making and seed tools share the usage conventions.
for tool in make-sample-atlas sample-render seed-save-folder make-format-seeds; do
    run "$bin/$tool"
    expect "$tool without arguments" 2 empty "^usage: $tool"
    run "$bin/$tool" --help
    expect "$tool --help" 0 "^usage: $tool" empty
    run "$bin/$tool" --version
    expect "$tool --version" 0 "^$tool $version\$" empty
done
run "$bin/make-format-seeds" "$dir/liste-é.tsv"
expect "make-format-seeds given a file" 1 empty "^make-format-seeds: $dir/liste-é.tsv: Not a directory\$"
run "$bin/make-format-seeds" "$dir/new/fuzz"
expect "make-format-seeds given a missing folder" 1 empty "No such file or directory"
[ ! -e "$dir/new" ] || fail "make-format-seeds created the folder it was given"
run "$bin/make-format-seeds" "$dir/a folder"
expect "make-format-seeds given a folder" 0 empty empty
[ -s "$dir/a folder/kwdindex/corpus/catalogs.kwd" ] || fail "make-format-seeds wrote no catalog seed"
run "$bin/sample-render" --lat north "$dir" 1 "$dir/x.png"
expect "sample-render --lat north" 2 empty "--lat: 'north'"

# The programs answer --help and --version without a display and without reading any data: run
# with no display at all, in an empty folder with an empty home, they print and make nothing.
mkdir "$dir/home" "$dir/here"
for program in Orvisto launcher introreel autorun ctlhost wm-demo html-demo; do
    for option in --help --version; do
        (cd "$dir/here" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u ATLAS_DISPLAY \
            -u ATLAS_MACHINE_DIR -u XDG_DATA_HOME HOME="$dir/home" "$bin/$program" "$option" \
            > "$dir/out" 2> "$dir/err")
        rc=$?
        case $option in
        --help) expect "$program --help without a display" 0 "^usage: $program" empty ;;
        *) expect "$program --version without a display" 0 "^$program $version\$" empty ;;
        esac
    done
done
made=$(find "$dir/home" "$dir/here" -mindepth 1)
[ -z "$made" ] || fail "--help or --version made: $made"

# The tools that write a folder or a picture never take an option for its name.
for option in --help --version --bogus; do
    (cd "$dir/here" && "$bin/make-launcher-sample" "$option" > /dev/null 2>&1)
    (cd "$dir/here" && "$bin/make-splash" "$option" > /dev/null 2>&1)
done
made=$(find "$dir/here" -mindepth 1)
[ -z "$made" ] || fail "an option made a file or folder: $made"
for tool in make-launcher-sample make-splash; do
    run "$bin/$tool" --help
    expect "$tool --help" 0 "^usage: $tool" empty
    run "$bin/$tool" --version
    expect "$tool --version" 0 "^$tool $version\$" empty
    run "$bin/$tool" --bogus
    expect "$tool with an unknown option" 2 empty "unknown option --bogus"
done
run "$bin/sample-render" "$dir/no atlas-é" 1 "$dir/x.png"
expect "sample-render on a missing folder" 1 empty "^sample-render: $dir/no atlas-é: No such file or directory\$"
[ ! -e "$dir/x.png" ] || fail "sample-render wrote a picture of a missing atlas"

[ "$failures" = 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "tool conventions hold"
