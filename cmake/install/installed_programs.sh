#!/usr/bin/env bash
# Installs the programs and the engine from build folder $1 into a scratch prefix, then checks that
# every installed program and library finds its libraries inside the prefix and that the installed
# atlas runs on a sample atlas made by the installed sample tool.
set -euo pipefail
build=$(cd "$1" && pwd)
prefix=$(mktemp -d "${TMPDIR:-/tmp}/atlas-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "installed_programs: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --component programs >/dev/null
cmake --install "$build" --prefix "$prefix" --component engine >/dev/null
unset LD_LIBRARY_PATH

for program in Orvisto launcher introreel autorun make-sample-atlas zeq-render pgdump mkkwd; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
# Every ELF file resolves every library, and none from the build folder.
while IFS= read -r file; do
  head -c 4 "$file" | grep -q ELF || continue
  deps=$(ldd "$file") || fail "ldd failed on ${file#"$prefix"/}"
  if grep -q 'not found' <<<"$deps"; then
    fail "${file#"$prefix"/} misses a library: $(grep 'not found' <<<"$deps" | head -1)"
  fi
  if grep -qF "$build" <<<"$deps"; then
    fail "${file#"$prefix"/} loads from the build folder: $(grep -F "$build" <<<"$deps" | head -1)"
  fi
done < <(find "$prefix/bin" "$prefix/lib" -type f)

version=$("$prefix/bin/zeq-render" --version)
grep -q '0\.1\.0' <<<"$version" || fail "zeq-render --version printed '$version'"

"$prefix/bin/make-sample-atlas" --tiny "$prefix/atlas" 2>/dev/null
# A fresh account: an empty home, no XDG_DATA_HOME, no machine folder and so no registry value.
mkdir -m 0755 "$prefix/home"
# The atlas reads plnx.ini from its current folder, as the demo runs it.
(cd "$prefix/atlas" && env -u XDG_DATA_HOME -u ATLAS_MACHINE_DIR HOME="$prefix/home" XDG_RUNTIME_DIR="$prefix" \
  ATLAS_DIALOG_LOG="$prefix/dialogs.log" QT_QPA_PLATFORM=offscreen \
  timeout 120 "$prefix/bin/Orvisto" --display offscreen --data "$prefix/atlas" --screenshot "$prefix/shot.png" \
  >/dev/null 2>"$prefix/stderr") || fail "the installed Orvisto failed: $(tail -5 "$prefix/stderr")"
# The per-user data folder was made for its user alone, and the save folder below it.
for folder in .local .local/share; do
  mode=$(stat -c %a "$prefix/home/$folder" 2>/dev/null) || fail "no $folder in the fresh home"
  [ "$mode" = 700 ] || fail "$folder has mode $mode, not 700"
done
[ -d "$prefix/home/.local/share/SAMPLE DATA/SAMPLE ATLAS" ] ||
  fail "no save folder under the fresh home: $(find "$prefix/home" -maxdepth 4 -type d | tr '\n' ' ')"
[ "$(head -c 4 "$prefix/shot.png" | tail -c 3)" = PNG ] || fail "no screenshot"
# The title page runs on the HTML engine and opens the Earth in pane 0: the page's background
# colour on the right, the globe (not the black sky) in the middle of the left pane.
pixel() { python3 "$(dirname "$0")/../../scripts/png_pixel.py" "$prefix/shot.png" "$1" "$2"; }
[ "$(pixel 860 300)" = "16 32 58" ] || fail "the title page is not drawn: $(pixel 860 300) at (860, 300)"
globe=$(pixel 380 400)
read -r r g b <<<"$globe"
[ $((r + g + b)) -gt 150 ] || fail "no globe in pane 0: $globe at (380, 400)"
# The sample atlas holds a globe: nothing was reported in a message box.
if [ -s "$prefix/dialogs.log" ]; then
  fail "the installed Orvisto reported: $(cat "$prefix/dialogs.log")"
fi
echo "installed_programs: $(find "$prefix" -type f | wc -l) files installed; the atlas ran from $prefix"
