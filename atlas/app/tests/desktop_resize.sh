#!/bin/sh
# The atlas on a real X server follows what the desktop does to its window: shown maximised on a
# 1024x768 Xvfb screen, then resized to 900x700 from outside (as a window manager or a user's tool
# does), its frame, splitter panes and status bar are laid out again in the new size.
#   desktop_resize.sh ORVISTO [SHOTS_FOLDER]   (SHOTS_FOLDER keeps the two screenshots)
set -u
orvisto=$1 keep=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
pixel() { python3 "$here/../../../scripts/png_pixel.py" "$1" "$2" "$3"; }
command -v xvfb-run > /dev/null || { echo "desktop_resize: xvfb-run is missing"; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/desktop-resize.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/data" "$dir/cwd" "$dir/xdg" "$dir/machine" "$dir/run"
chmod 700 "$dir/run"
# The globe beside a page, a page under the globe, the status bar below.
cat > "$dir/data/LayOut.txt" <<'LAYOUT'
APPLICATION(NAME="Orvisto Demo");
LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ COLS(W1=640);
  SPLITTER(ROWS=2, COLS=1){ ROWS(H1=400); PANE(TYPE=GLOBE, ID=0); PANE(TYPE=HTML, ID=1); }
  PANE(TYPE=HTML, ID=2); } }
LAYOUT
# Screenshots of the composed screen: once started, and well after the resize.
printf '5000 screenshot %s\n16000 screenshot %s\n17000 close\n' "$dir/start.png" "$dir/resized.png" > "$dir/script.txt"
cat > "$dir/run.sh" <<RUN
cd "$dir/cwd"
ATLAS_DISPLAY=qt QT_QPA_PLATFORM=xcb ATLAS_MACHINE_DIR="$dir/machine" XDG_DATA_HOME="$dir/xdg" \\
  XDG_RUNTIME_DIR="$dir/run" ATLAS_DIALOG_LOG="$dir/dialogs.log" ATLAS_INPUT_SCRIPT="$dir/script.txt" \\
  "$orvisto" --data "$dir/data" > "$dir/out.txt" 2>&1 &
pid=\$!
i=0
while [ ! -s "$dir/start.png" ] && [ \$i -lt 600 ]; do sleep 0.1; i=\$((i + 1)); done
python3 "$here/x_resize.py" 900 700 > "$dir/resize.txt" 2>&1
wait \$pid
echo \$? > "$dir/status"
RUN
xvfb-run -a -s "-screen 0 1024x768x24" sh "$dir/run.sh"
[ -z "$keep" ] || cp "$dir/start.png" "$dir/resized.png" "$keep/" 2> /dev/null

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
[ "$(cat "$dir/status" 2> /dev/null)" = 0 ] || fail "Orvisto ended with $(cat "$dir/status" 2> /dev/null): $(tail -3 "$dir/out.txt")"
[ -s "$dir/start.png" ] && [ -s "$dir/resized.png" ] || { fail "no screenshots"; exit 1; }
grep -q '1024x768 -> 900x700' "$dir/resize.txt" || fail "the maximised frame was not 1024x768: $(cat "$dir/resize.txt")"
desktop="0 128 128" face="192 192 192"
# Started: the frame fills the screen, its status bar on the bottom rows.
[ "$(pixel "$dir/start.png" 1010 400)" != "$desktop" ] || fail "start: the frame does not reach the right edge"
[ "$(pixel "$dir/start.png" 500 758)" = "$face" ] || fail "start: no status bar at the bottom ($(pixel "$dir/start.png" 500 758))"
# Resized: the desktop shows right of and below 900x700; the status bar and the panes moved up and in.
[ "$(pixel "$dir/resized.png" 950 400)" = "$desktop" ] || fail "resized: the frame still covers x 950"
[ "$(pixel "$dir/resized.png" 500 730)" = "$desktop" ] || fail "resized: the frame still covers y 730"
[ "$(pixel "$dir/resized.png" 500 690)" = "$face" ] || fail "resized: no status bar at the new bottom ($(pixel "$dir/resized.png" 500 690))"
[ "$(pixel "$dir/resized.png" 500 758)" = "$desktop" ] || fail "resized: the old status bar is still there"
# The right pane ends inside the new frame: its right edge, the frame's border, is left of x 900.
[ "$(pixel "$dir/resized.png" 880 400)" = "$(pixel "$dir/start.png" 1000 400)" ] ||
    fail "resized: the right pane does not reach the new right edge ($(pixel "$dir/resized.png" 880 400))"
[ "$failures" = 0 ] || exit 1
echo "the atlas followed the resize"
