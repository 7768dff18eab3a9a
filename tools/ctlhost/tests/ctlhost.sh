#!/bin/sh
# ctlhost end to end on Qt's offscreen platform: registers both modules into a scratch machine
# folder, drags the globe and clicks a row of the list, and checks the events it prints.
#   ctlhost.sh CTLHOST LIBZEQ OKLAMO_MODULE MAKE_GLOBE MKKWD
set -eu
ctlhost=$1 zeq=$2 oklamo=$3 makeglobe=$4 mkkwd=$5
dir=$(mktemp -d "${TMPDIR:-/tmp}/ctlhost.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export ATLAS_MACHINE_DIR="$dir/machine" QT_QPA_PLATFORM=offscreen ATLAS_SCREEN=640x480
mkdir -p "$ATLAS_MACHINE_DIR"

"$ctlhost" register "$zeq" > "$dir/out" || fail "registering libzeq"
grep -q "^registered " "$dir/out" || fail "no registration message"
"$ctlhost" register "$oklamo" > /dev/null || fail "registering OklamoObjects"
"$ctlhost" register "$dir/missing.so" 2> "$dir/err" && fail "a missing module registered"
grep -q "cannot load" "$dir/err" || fail "no message for a missing module"
"$ctlhost" Nothing.Here --display offscreen 2> "$dir/err" && fail "an unknown ProgID was hosted"
rc=0
"$ctlhost" ZeqView.ZeqView --display offscreen --size 0x0 2> "$dir/err" || rc=$?
[ $rc = 2 ] || fail "bad size accepted ($rc)"

# --describe reads every member and event through the type information, with help strings.
"$ctlhost" --describe ZeqView.ZeqView > "$dir/zeq.describe" || fail "describing the globe control"
for want in 'class ZeqControl "ZeqControl Class"' 'interface IZeqControl "IZeqControl Interface"' \
    'events _IZEQCtlEvents "_IZEQCtlEvents Interface"'; do
    grep -qF "$want" "$dir/zeq.describe" || fail "describe lacks '$want': $(cat "$dir/zeq.describe")"
done
[ "$(grep -c '^  ' "$dir/zeq.describe")" = 27 ] || fail "the globe control has 25 members and 2 events"
grep -Eq '^  method +1 LoadFromFile +params 1  "method LoadFromFile"$' "$dir/zeq.describe" || fail "LoadFromFile"
grep -Eq '^  propget +24 user_float +params 1  "property get_user_float"$' "$dir/zeq.describe" || fail "user_float"
grep -Eq '^  propput +28 cross_size +params 1  "property cross_size"$' "$dir/zeq.describe" || fail "cross_size"
grep -Eq '^  event +1 identification_event +params 2 ' "$dir/zeq.describe" || fail "identification_event"
"$ctlhost" --describe OklamoObjects.OklamoLList > "$dir/list.describe" || fail "describing the list control"
[ "$(grep -c '^  ' "$dir/list.describe")" = 30 ] || fail "the list control has 28 members and 2 events"
grep -Eq '^  propget +-501 BackColor +params 0  "property BackColor"$' "$dir/list.describe" || fail "BackColor"
grep -Eq '^  propget +7 CatalogType +params 1  "property CatalogType"$' "$dir/list.describe" || fail "CatalogType"
grep -Eq '^  method +10 SelectString +params 1  "method SelectString"$' "$dir/list.describe" || fail "SelectString"
grep -Eq '^  event +1 LListSelChange +params 0  "method LListSelCHange"$' "$dir/list.describe" || fail "LListSelChange"
grep -Eq '^  event +2 LListDblClick +params 0  "method LListDblClick"$' "$dir/list.describe" || fail "LListDblClick"
"$ctlhost" --describe Nothing.Here 2> "$dir/err" && fail "an unknown ProgID was described"

"$makeglobe" --pattern noise --tiles 8x4 --step 16 --mesh 4 "$dir/globe.zeq" > /dev/null || fail "make-globe"
# A drag to the right turns the globe east of -90 (where a latitude put aims it): the release prints
# the new angles once. How far depends on how many steps the loop makes before the release (it
# steps as fast as it draws), so the pointer moves only 2 pixels: a turn of half a circle would
# take about 25,000 frames in the half second the button is held, and a tenth of a degree 14.
"$ctlhost" ZeqView.ZeqView --display offscreen --size 160x160 "call:LoadFromFile($dir/globe.zeq)" latitude=20 \
    call:redraw --do "drag:80,80,82,80" > "$dir/globe.out" 2> "$dir/globe.err" || fail "hosting the globe"
grep -q "^call LoadFromFile -> 0x00000000" "$dir/globe.out" || fail "LoadFromFile: $(cat "$dir/globe.out")"
[ "$(grep -c '^navigation_event' "$dir/globe.out")" = 1 ] || fail "one navigation_event: $(cat "$dir/globe.out")"
line=$(grep '^navigation_event' "$dir/globe.out")
echo "$line" | grep -q "longitude=" || fail "the event shows no new longitude: $line"
lon=$(echo "$line" | sed 's/.*longitude=\([-0-9.e]*\).*/\1/')
awk "BEGIN { exit !($lon > -89.9 && $lon < 90) }" || fail "longitude $lon did not move east from -90"

printf 'Cities\tParis\t1\nCities\tLisbon\t2\nCities\tRome\t3\nRivers\tSeine\t4\n' > "$dir/list.tsv"
"$mkkwd" -c "$dir/list.tsv" "$dir/list.kwd" || fail "mkkwd"
# The data file comes through the property bag; a click on the second row selects it, and with
# --events the site hears that the control became UI active and took the focus, before the event.
"$ctlhost" OklamoObjects.OklamoLList --display offscreen --size 200x120 "DataFile=$dir/list.kwd" call:ItemCount \
    --events --do "click:30,18" > "$dir/list.out" 2> "$dir/list.err" || fail "hosting the list"
grep -q "^call ItemCount -> 0x00000000 3" "$dir/list.out" || fail "ItemCount: $(cat "$dir/list.out")"
grep -q "^LListSelChange SelectedItem=1" "$dir/list.out" || fail "row click: $(cat "$dir/list.out")"
order=$(grep -E '^(site OnUIActivate|site OnFocus\(1\)|LListSelChange)' "$dir/list.out" | cut -c1-20 | tr '\n' ';')
[ "$order" = "site OnUIActivate;site OnFocus(1);LListSelChange Selec;" ] || fail "notices: $(cat "$dir/list.out")"
grep -q "^advise OnClose" "$dir/list.out" || fail "no close notice: $(cat "$dir/list.out")"
echo "ctlhost hosts both controls"
