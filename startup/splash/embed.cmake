# Writes a C++ source that holds a file's bytes: cmake -DINPUT=... -DOUTPUT=... -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Made at build time from the splash picture; not edited by hand.\n"
  "#include \"startup/splash.h\"\n\nnamespace {\nconst uint8_t kSplash[] = {\n${bytes}\n};\n}\n\n"
  "namespace startup {\nstd::span<const uint8_t> EmbeddedSplashJpeg() { return {kSplash, sizeof kSplash}; }\n}\n")
