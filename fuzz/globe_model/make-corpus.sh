#!/usr/bin/env bash
# Rebuilds the seed corpus of the globe model harness with the make-globe writer.
# usage: fuzz/globe_model/make-corpus.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
tool="$build/bin/make-globe"
out="$here/corpus"
rm -rf "$out"
mkdir -p "$out"
"$tool" --fixture octahedron "$out/octahedron.zeq"
"$tool" --fixture quad "$out/quad.zeq"
"$tool" --tiles 2x1 --step 8 --mesh 2 --quality 50 "$out/tiny-globe.zeq"
"$tool" --tiles 3x2 --step 4 --mesh 2 --quality 30 --progressive --pattern noise "$out/progressive-globe.zeq"
for broken in unknown-tile-id texel-outside-tile jpeg-larger-than-record cmyk-jpeg grayscale-jpeg jpeg-without-end \
              corner-out-of-range tile-data-past-end; do
  "$tool" --broken "$broken" "$out/$broken.zeq"
done
