// JPEG tile decoding into RGB565 texels: the shared decompressor, the memory source manager and
// the packing of decoded samples.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace zeq {

// Decode flags: bits 0-1 choose the packing, bits 2-3 the inverse DCT.
constexpr unsigned kPackTruncate = 0;
constexpr unsigned kPackDither = 1;
constexpr unsigned kDctFast = 1;

extern const uint8_t DitherMatrix4x4[4][4]; // [x mod 4][y mod 4]

// The dithering packing of one scanline of four bytes a pixel (R, G, B, unused), by the widest
// packing loop the processor has.
void PackDitheredRgbx(const uint8_t* rgbx, int width, int y, uint16_t* out);
// The truncating packing of such a scanline.
void PackTruncatedRgbx(const uint8_t* rgbx, int width, uint16_t* out);

// The packing loops by instruction set, all giving the same texels: a plain one for any
// processor, eight pixels a step in SSE2 registers, sixteen in AVX2 ones. The widest available
// is chosen once; the tests run each.
enum class PackingLoop { Plain, Sse2, Avx2 };
bool PackingLoopAvailable(PackingLoop loop);
// The same packings by a chosen loop; an unavailable one falls back to a narrower one.
void PackDitheredRgbx(const uint8_t* rgbx, int width, int y, uint16_t* out, PackingLoop loop);
void PackTruncatedRgbx(const uint8_t* rgbx, int width, uint16_t* out, PackingLoop loop);

struct TileErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// A decompressor with its error manager and a reference count. Each thread that decodes uses one
// of its own; the one-tile path (LoadTile) uses the process's default decoder.
struct TileDecoder {
    jpeg_decompress_struct* cinfo = nullptr;
    TileErrorManager error{};
    jpeg_progress_mgr progress{};
    int refCount = 0;

    TileDecoder() = default;
    TileDecoder(const TileDecoder&) = delete;
    TileDecoder& operator=(const TileDecoder&) = delete;
    ~TileDecoder();
};

// Reference count of a decompressor: 0 when none exists.
int TileDecoderRefCount(const TileDecoder& decoder);
// 0, or 1 when the decompressor could not be created.
int AcquireTileDecoder(TileDecoder& decoder);
void ReleaseTileDecoder(TileDecoder& decoder);

// Decodes a three-component JPEG stream into `texels` (rows `pitchTexels` apart). The image must
// be exactly expectedWidth x expectedHeight. 0 on success, 1 when the decode failed: texels written
// until then stay, the rest is left as it was. Requires an acquired decoder, which stays acquired
// either way. Streams of more than 100 scans fail.
int DecodeTile(TileDecoder& decoder, const uint8_t* jpeg, size_t count, uint16_t* texels, int pitchTexels,
               unsigned flags, int expectedWidth, int expectedHeight);

// The same on the process's default decoder.
int TileDecoderRefCount();
int AcquireTileDecoder();
void ReleaseTileDecoder();
int DecodeTile(const uint8_t* jpeg, size_t count, uint16_t* texels, int pitchTexels, unsigned flags, int expectedWidth,
               int expectedHeight);

// The memory source manager, exposed for tests that drive a decompressor of their own.
constexpr size_t kSourceChunk = 4096;
// Allocates the manager (and its buffer) in the decompressor's permanent pool on first use.
void InstallTileMemorySource(j_decompress_ptr cinfo);
void SetTileMemorySourceBuffer(j_decompress_ptr cinfo, const uint8_t* bytes, size_t count);

} // namespace zeq
