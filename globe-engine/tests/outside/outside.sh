#!/bin/sh
# Installs the engine from the build folder into a fresh prefix, builds a program outside the project
# against it with pkg-config, as C and as C++, and checks the pixels it renders.
#   outside.sh BUILD_FOLDER MAKE_GLOBE "EXTRA COMPILER FLAGS"
set -eu
build=$1 makeglobe=$2 extra=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/zeq-outside.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$dir/prefix" --component engine > "$dir/install.log" || fail "install"
prefix=$dir/prefix
[ -e "$prefix/lib/libzeq.so.1" ] || fail "no libzeq.so.1"
[ -e "$prefix/lib/atlas/libplatform_base.so" ] || fail "platform libraries not in the private folder"
[ ! -e "$prefix/lib/libplatform_base.so" ] || fail "a platform library in the shared folder"
[ -e "$prefix/lib/cmake/zeq/zeqConfig.cmake" ] || fail "no CMake package file"
readelf -d "$prefix/lib/libzeq.so.1" | grep -q 'SONAME.*libzeq.so.1' || fail "soname"
readelf -d "$prefix/lib/libzeq.so.1" | grep -q 'R.*PATH.*\$ORIGIN/atlas' || fail "libzeq finds its platform libraries"
! readelf -d "$prefix/lib/libzeq.so.1" | grep 'R.*PATH' | grep -q "$build" || fail "libzeq points into the build folder"

# A model of one colour: the centre of the frame shows it, the corner stays clear.
printf 'P6\n4 2\n255\n' > "$dir/red.ppm"
i=0
while [ $i -lt 8 ]; do printf '\340\040\040' >> "$dir/red.ppm"; i=$((i + 1)); done
"$makeglobe" --picture "$dir/red.ppm" --tiles 4x2 --step 16 --mesh 4 "$dir/red.zeq" || fail "make-globe"

flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs zeq) || fail "pkg-config"
for lang in c c++; do
    if [ $lang = c ]; then
        compile="cc -std=c99 -x c"
    else
        compile="c++ -std=c++11 -x c++"
    fi
    # shellcheck disable=SC2086
    $compile -Wall -Wextra -pedantic -Werror $extra "$here/outside.c" -x none $flags -o "$dir/outside-$lang" \
        || fail "building as $lang"
    pixels=$(LD_LIBRARY_PATH="$prefix/lib" "$dir/outside-$lang" "$dir/red.zeq") || fail "running the $lang program"
    set -- $pixels
    [ "$1" -gt 180 ] && [ "$2" -lt 80 ] && [ "$3" -lt 80 ] || fail "$lang: centre pixel $1 $2 $3 is not the model's red"
    [ "$4" = 0 ] && [ "$5" = 0 ] && [ "$6" = 0 ] || fail "$lang: corner pixel $4 $5 $6 is not clear"
done
echo "outside programs render through the installed engine"
