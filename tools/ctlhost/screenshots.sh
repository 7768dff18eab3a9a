#!/bin/sh
# Screenshots of ctlhost with each control under Xvfb: the globe made from the NASA picture (or a
# procedural planet without it), dragged a little, and the list on tzdata's city and country names
# after a search, a click and two keys.
#   screenshots.sh BIN_FOLDER LIB_FOLDER OUTPUT_FOLDER
set -eu
bin=$1 lib=$2 out=$3
mkdir -p "$out"
dir=$(mktemp -d "${TMPDIR:-/tmp}/ctlhost-shots.XXXXXX")
trap 'rm -rf "$dir"' EXIT
export ATLAS_MACHINE_DIR="$dir/machine"
mkdir -p "$ATLAS_MACHINE_DIR"
"$bin/ctlhost" register "$lib/libzeq.so" > /dev/null
"$bin/ctlhost" register "$lib/OklamoObjects.so" > /dev/null

picture=/usr/share/xplanet/images/earth.jpg
if [ -r "$picture" ]; then
    "$bin/make-globe" --picture "$picture" --tiles 16x8 --step 64 --mesh 8 "$dir/earth.zeq"
else
    "$bin/make-globe" --pattern noise --tiles 16x8 --step 64 --mesh 8 "$dir/earth.zeq"
fi
# On a screen 660 pixels high a 600-pixel control shows the whole globe.
xvfb-run -a -s "-screen 0 900x660x24" "$bin/ctlhost" ZeqView.ZeqView --size 600x600 \
    "call:LoadFromFile($dir/earth.zeq)" latitude=35 longitude=10 cross=1 cross_color=255 cross_size=8 call:redraw \
    --do "drag:300,300,340,300" --screenshot "$out/ctlhost-globe.png"

{
    awk -F'\t' '!/^#/ { n = split($3, a, "/"); c = a[n]; gsub("_", " ", c); print "Cities\t" c "\t" NR }' \
        /usr/share/zoneinfo/zone1970.tab
    awk -F'\t' '!/^#/ { print "Countries\t" $1 "\t" NR }' /usr/share/zoneinfo/iso3166.tab
} > "$dir/cities.tsv"
"$bin/mkkwd" -c "$dir/cities.tsv" "$dir/cities.kwd"
xvfb-run -a -s "-screen 0 640x400x24" "$bin/ctlhost" OklamoObjects.OklamoLList --size 260x220 \
    "DataFile=$dir/cities.kwd" call:Catalogs "call:SelectString(Lisb)" --do "click:40,60;key:DOWN;key:DOWN" \
    --screenshot "$out/ctlhost-list.png"
