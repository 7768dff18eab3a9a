/*
 * Checks the engine's JPEG tile decoder against libjpeg itself: a picture is encoded, LibjpegRgb
 * decodes it with the library, EngineDecode decodes it through zeq::DecodeTile, and every texel
 * must equal zeq_test::ReferencePack applied to the library's RGB at that pixel. The low two flag
 * bits choose the packing (0 truncated, 1 dithered), and LibjpegRgb reads bits 2 and 3 as the DCT
 * method, so both sides decode the same way. The packing loops are also called directly, the tile
 * memory source is driven by hand through its libjpeg callbacks with an error manager that
 * longjmps, and every AcquireTileDecoder is paired with a ReleaseTileDecoder so the reference
 * count is back at zero after each decode.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine_fixture.h"
#include "globe_writer.h"
#include "model.h"
#include "tile_decoder.h"

#include <jerror.h>

namespace {

using globe_writer::Picture;

// Each channel is a ramp plus a little noise and wraps through the uint8_t cast; for example red
// at x = 36 can reach 36*7 + 8 = 260, which stores as 4.
Picture NoisePicture(int w, int h, uint32_t seed)
{
    Picture p(w, h);
    // Seeded, so equal seeds give equal pictures, and both passes of a test decode the same image.
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            // Smooth ramps plus noise: every low-bit pattern occurs, and JPEG keeps some of it.
            p.Set(x, y, uint8_t(x * 7 + rng() % 9), uint8_t(y * 5 + rng() % 5), uint8_t((x + y) * 3 + rng() % 17));
    return p;
}

// libjpeg's own RGB output for the stream, with the method the flags choose.
std::vector<uint8_t> LibjpegRgb(const std::vector<uint8_t>& jpeg, unsigned flags, int* w, int* h)
{
    // jpeg_std_error's default error_exit ends the program, so a stream the library cannot decode
    // stops the test run here instead of returning.
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Flags 4 and 5 give (flags >> 2) & 3 == 1 and the fast integer DCT; 0 and 1 give the slow
    // integer DCT, matching what the engine is asked for.
    cinfo.dct_method = ((flags >> 2) & 3) == 1 ? JDCT_IFAST : JDCT_ISLOW;
    // RGB output makes grey and YCbCr streams both come out as three bytes a pixel, which is what
    // ReferencePack takes.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *w = int(cinfo.output_width);
    *h = int(cinfo.output_height);
    std::vector<uint8_t> rgb(size_t(*w) * size_t(*h) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // The buffer is packed with no row padding, so row y starts at y * w * 3; one scanline is
        // read a call.
        JSAMPROW row = rgb.data() + size_t(cinfo.output_scanline) * size_t(*w) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

// Decodes through the engine's path into a buffer with the tile pitch; guard texels after it.
std::vector<uint16_t> EngineDecode(const std::vector<uint8_t>& jpeg, int w, int h, unsigned flags, int* result)
{
    // TilePitch gives bytes; halving gives the row stride in 16-bit texels.
    const int pitch = zeq::TilePitch(w) / 2;
    // Eight zero texels past the last row, plus each row's padding, start at zero so tests can see
    // whether the decoder wrote outside the image.
    std::vector<uint16_t> texels(size_t(pitch) * size_t(h) + 8, 0);
    // The decoder must be acquired before DecodeTile; the count check after the release confirms
    // the pair was balanced.
    EXPECT_EQ(zeq::AcquireTileDecoder(), 0);
    *result = zeq::DecodeTile(jpeg.data(), jpeg.size(), texels.data(), pitch, flags, w, h);
    zeq::ReleaseTileDecoder();
    EXPECT_EQ(zeq::TileDecoderRefCount(), 0);
    return texels;
}

// The parameter is the whole flags word passed to both decoders.
class DecodeFlags : public ::testing::TestWithParam<unsigned> {};

// The texels are the packing rules applied to libjpeg's own RGB output with the chosen transform.
TEST_P(DecodeFlags, TexelsArePackedLibjpegOutput)
{
    const unsigned flags = GetParam();
    for (bool progressive : {false, true}) {
        const Picture pic = NoisePicture(37, 29, 5);
        // The same picture is encoded at quality 85 as a baseline stream and as a progressive one.
        const auto jpeg = globe_writer::EncodeJpeg(pic, {85, progressive, globe_writer::JpegColour::YCbCr});
        int w = 0, h = 0;
        const auto rgb = LibjpegRgb(jpeg, flags, &w, &h);
        int result = -1;
        const auto texels = EngineDecode(jpeg, 37, 29, flags, &result);
        ASSERT_EQ(result, 0);
        const int pitch = zeq::TilePitch(37) / 2;
        int mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
                // flags & 3 is the packing; x and y pick the dither cell, so the check covers
                // position as well as colour.
                const uint16_t want = zeq_test::ReferencePack(p[0], p[1], p[2], x, y, flags & 3);
                mismatches += texels[size_t(y) * size_t(pitch) + size_t(x)] != want;
            }
        EXPECT_EQ(mismatches, 0) << "flags " << flags << (progressive ? " progressive" : " baseline");
        // The padding texel of each row (37 is odd) is never written.
        for (int y = 0; y < h; ++y)
            EXPECT_EQ(texels[size_t(y) * size_t(pitch) + 37], 0);
    }
}

// Full-resolution and subsampled colour, and grey: the packings give the rules applied to the
// library's own RGB output.
TEST_P(DecodeFlags, SampledAndGreyStreamsArePackedLibjpegOutput)
{
    const unsigned flags = GetParam();
    // 67 by 35 is not a multiple of 8 or 16 in either direction, so every sampling leaves partial
    // blocks on the right and bottom.
    const Picture pic = NoisePicture(67, 35, 9);
    // Luma sampling factors: rows come out of the library in groups of v rows (two a call at
    // most), so 1x3 gives calls that end inside a group.
    struct Stream {
        const char* what;
        int components, h, v;
    } streams[] = {{"4:4:4", 3, 1, 1}, {"4:2:0", 3, 2, 2}, {"4:2:2", 3, 2, 1},
                   {"4:4:0", 3, 1, 2}, {"1x3", 3, 1, 3},   {"grey", 1, 1, 1}};
    for (const Stream& st : streams) {
        jpeg_compress_struct c{};
        jpeg_error_mgr err{};
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &out, &size);
        c.image_width = 67;
        c.image_height = 35;
        // The input is always three-byte RGB; for grey, jpeg_set_colorspace makes the library
        // store one component.
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // jpeg_set_defaults resets colour space, quality and sampling, so it must come before the
        // three settings after it.
        jpeg_set_defaults(&c);
        if (st.components == 1)
            jpeg_set_colorspace(&c, JCS_GRAYSCALE);
        jpeg_set_quality(&c, 80, TRUE);
        // Only the first component's factors change; the chroma components keep their defaults, so
        // the ratio between them gives the named subsampling.
        c.comp_info[0].h_samp_factor = st.h;
        c.comp_info[0].v_samp_factor = st.v;
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            // libjpeg's row type is not const; jpeg_write_scanlines only reads the row.
            JSAMPROW row = const_cast<uint8_t*>(pic.At(0, int(c.next_scanline)));
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        const std::vector<uint8_t> jpeg(out, out + size);
        // jpeg_mem_dest allocated the output with malloc, so it is copied into the vector and
        // released with free.
        std::free(out);

        int w = 0, h = 0;
        const auto rgb = LibjpegRgb(jpeg, flags, &w, &h);
        int result = -1;
        const auto texels = EngineDecode(jpeg, 67, 35, flags, &result);
        ASSERT_EQ(result, 0) << st.what;
        const int pitch = zeq::TilePitch(67) / 2;
        int mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
                mismatches += texels[size_t(y) * size_t(pitch) + size_t(x)] !=
                              zeq_test::ReferencePack(p[0], p[1], p[2], x, y, flags & 3);
            }
        EXPECT_EQ(mismatches, 0) << st.what << " flags " << flags;
    }
}

// Both packings with both DCT methods; flags 2, 3, 6 and 7 carry undefined packings and are tested
// apart.
INSTANTIATE_TEST_SUITE_P(Flags, DecodeFlags, ::testing::Values(0u, 1u, 4u, 5u));

// Each four-byte packing loop against the rules, for every value of each channel at every column
// phase and row, with widths that end on every remainder after the last group of sixteen and of
// eight, and rows shorter than one group.
TEST(Packing, VectorisedLoopsEqualTheRules)
{
    const struct {
        zeq::PackingLoop loop;
        const char* name;
    } loops[] = {
        {zeq::PackingLoop::Plain, "plain"}, {zeq::PackingLoop::Sse2, "sse2"}, {zeq::PackingLoop::Avx2, "avx2"}};
#if defined(__x86_64__)
    // SSE2 is part of every x86-64 processor, so on that target it must never be skipped.
    EXPECT_TRUE(zeq::PackingLoopAvailable(zeq::PackingLoop::Sse2));
#endif
    for (const auto& l : loops) {
        // Loops the processor lacks are skipped instead of failing.
        if (!zeq::PackingLoopAvailable(l.loop))
            continue;
        for (unsigned packing : {0u, 1u})
            for (int width : {256, 255, 254, 253, 252, 251, 250, 249, 248, 247, 241, 15, 8, 7, 4, 3, 2, 1}) {
                std::vector<uint8_t> rgbx(size_t(width) * 4);
                // One texel past the row is preset to 0xABCD and must survive, which catches a
                // vector loop storing a whole group past the width.
                std::vector<uint16_t> out(size_t(width) + 1, 0xABCD);
                // Four rows cover every row of the 4x4 dither matrix.
                for (int y = 0; y < 4; ++y) {
                    for (int channel = 0; channel < 3; ++channel) {
                        for (int shift = 0; shift < 4; ++shift) {
                            for (int x = 0; x < width; ++x) {
                                uint8_t* p = &rgbx[size_t(x) * 4];
                                // The two fixed channels take 11, 48, 85 and 122 as shift goes 0
                                // to 3, while the chosen channel runs through its values.
                                p[0] = p[1] = p[2] = uint8_t(37 * shift + 11);
                                p[channel] = uint8_t((x + shift * 64) & 255);
                                p[3] = uint8_t(x * 91); // the unused byte changes nothing
                            }
                            if (packing == 1)
                                zeq::PackDitheredRgbx(rgbx.data(), width, y, out.data(), l.loop);
                            else
                                zeq::PackTruncatedRgbx(rgbx.data(), width, out.data(), l.loop);
                            for (int x = 0; x < width; ++x) {
                                const uint8_t* p = &rgbx[size_t(x) * 4];
                                // ASSERT stops at the first mismatch so a bad loop reports one
                                // pixel instead of thousands.
                                ASSERT_EQ(out[size_t(x)], zeq_test::ReferencePack(p[0], p[1], p[2], x, y, packing))
                                    << l.name << " packing " << packing << " width " << width << " x " << x << " y "
                                    << y;
                            }
                            ASSERT_EQ(out[size_t(width)], 0xABCD) << l.name << " wrote past the row, width " << width;
                        }
                    }
                }
            }
    }
}

namespace {

// Three-byte pixels to the decoder's four-byte layout (the unused byte set, which changes nothing).
void Widen(const std::vector<uint8_t>& rgb, std::vector<uint8_t>& rgbx)
{
    // Stops at whichever buffer ends first, so a shorter four-byte buffer is filled only as far as
    // it reaches.
    for (size_t x = 0; 3 * x < rgb.size() && 4 * x < rgbx.size(); ++x) {
        std::memcpy(&rgbx[4 * x], &rgb[3 * x], 3);
        // The fourth byte gets a fixed nonzero value, to show it does not reach the packed texel.
        rgbx[4 * x + 3] = 0x5A;
    }
}

// Calls the overloads without a loop argument, the ones the decoder uses; any packing other than 1
// takes the truncating path.
void Pack(const std::vector<uint8_t>& rgbx, int width, int y, unsigned packing, std::vector<uint16_t>& out)
{
    if (packing == 1)
        zeq::PackDitheredRgbx(rgbx.data(), width, y, out.data());
    else
        zeq::PackTruncatedRgbx(rgbx.data(), width, out.data());
}

} // namespace

// The entry points the decoder calls (the widest loop the processor has) against the rules.
TEST(Packing, DefaultLoopEqualsTheRules)
{
    std::vector<uint8_t> rgb(256 * 3);
    std::vector<uint8_t> rgbx(256 * 4);
    std::vector<uint16_t> out(256);
    for (unsigned packing : {0u, 1u}) {
        for (int y = 0; y < 4; ++y) {
            for (int channel = 0; channel < 3; ++channel) {
                for (int shift = 0; shift < 4; ++shift) {
                    // Every value of one channel at every column phase, the others fixed.
                    for (int x = 0; x < 256; ++x) {
                        rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = uint8_t(37 * shift + 11);
                        rgb[3 * x + channel] = uint8_t((x + shift * 64) & 255);
                    }
                    // Widened again after each change of the three-byte pixels, since the packer
                    // only sees the four-byte copy.
                    Widen(rgb, rgbx);
                    Pack(rgbx, 256, y, packing, out);
                    for (int x = 0; x < 256; ++x)
                        ASSERT_EQ(out[x],
                                  zeq_test::ReferencePack(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2], x, y, packing))
                            << "packing " << packing << " x " << x << " y " << y;
                }
            }
        }
    }
}

TEST(Packing, DitherNeverRaisesPastTheTopAndWhiteStaysWhite)
{
    // All-white input: with every channel at 255, no dither cell may change the texel from 0xFFFF.
    std::vector<uint8_t> rgb(8 * 3, 255);
    std::vector<uint8_t> rgbx(8 * 4);
    std::vector<uint16_t> out(8);
    for (int y = 0; y < 4; ++y) {
        Widen(rgb, rgbx);
        Pack(rgbx, 8, y, 1, out);
        for (uint16_t t : out)
            EXPECT_EQ(t, 0xFFFF);
    }
    // 0xF9..0xFF in red and blue, 0xFD..0xFF in green, never wrap to a dark value.
    for (int c = 0xF8; c <= 0xFF; ++c) {
        for (int x = 0; x < 4; ++x) {
            // Only four columns are packed; with y from 0 to 3 they reach all sixteen dither
            // cells.
            rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = uint8_t(c);
        }
        for (int y = 0; y < 4; ++y) {
            Widen(rgb, rgbx);
            Pack(rgbx, 4, y, 1, out);
            for (int x = 0; x < 4; ++x) {
                // Red keeps the top field value 31: 0xF8 to 0xFF all mask to 0xF8, and a raise of
                // a full field stays at the mask.
                EXPECT_EQ(out[x] >> 11, 31);
                // For c = 0xFB, green masks to 62 and is raised to 63 when 2*3 = 6 exceeds the
                // cell; from 0xFC on the field is already full at 63.
                EXPECT_EQ((out[x] >> 5) & 63,
                          c >= 0xFC ? 63 : ((c & 0xFC) >> 2) + (2 * (c & 3) > zeq::DitherMatrix4x4[x][y]));
            }
        }
    }
}

// Flags 2, 3, 6 and 7 are packings 2 and 3 with either DCT; every texel, guards included, must
// still be zero, whatever the result code.
TEST(Packing, UndefinedPackingWritesNothing)
{
    const auto jpeg = globe_writer::EncodeJpeg(NoisePicture(8, 8, 1));
    for (unsigned flags : {2u, 3u, 6u, 7u}) {
        int result = -1;
        const auto texels = EngineDecode(jpeg, 8, 8, flags, &result);
        for (uint16_t t : texels)
            ASSERT_EQ(t, 0) << "flags " << flags;
    }
}

// ---- the memory source ------------------------------------------------------------------------

struct JumpError {
    // pub must stay the first member, because the callbacks cast cinfo->err straight back to
    // JumpError.
    jpeg_error_mgr pub;
    jmp_buf jump;
    int warnings = 0;
};

// Jumps back to the setjmp on jump, so a test must call setjmp before any call that can raise an
// error.
void TestErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<JumpError*>(cinfo->err)->jump, 1); }
// libjpeg passes negative levels for warnings; those are counted, and every message is kept off
// the output.
void TestEmit(j_common_ptr cinfo, int level)
{
    if (level < 0)
        ++reinterpret_cast<JumpError*>(cinfo->err)->warnings;
}

class MemorySource : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The error manager is installed before jpeg_create_decompress, which already reports
        // through it, and the engine's memory source after it.
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = TestErrorExit;
        err.pub.emit_message = TestEmit;
        jpeg_create_decompress(&cinfo);
        zeq::InstallTileMemorySource(&cinfo);
    }
    void TearDown() override { jpeg_destroy_decompress(&cinfo); }

    // The sizes of successive fills until the end marker is handed out.
    std::vector<size_t> Fills(const std::vector<uint8_t>& bytes)
    {
        // init_source runs after the buffer is set, so each call of Fills starts from the first
        // byte of the given bytes.
        zeq::SetTileMemorySourceBuffer(&cinfo, bytes.data(), bytes.size());
        (*cinfo.src->init_source)(&cinfo);
        std::vector<size_t> sizes;
        // Ten fills at most, so a source that never ends its stream cannot hang the test.
        for (int i = 0; i < 10; ++i) {
            (*cinfo.src->fill_input_buffer)(&cinfo);
            sizes.push_back(cinfo.src->bytes_in_buffer);
            const JOCTET* b = cinfo.src->next_input_byte;
            // Stops at a two-byte buffer holding 0xFF 0xD9 after a warning, the end marker
            // supplied once the real bytes are used up.
            if (sizes.back() == 2 && b[0] == 0xFF && b[1] == 0xD9 && err.warnings > 0)
                break;
        }
        return sizes;
    }

    jpeg_decompress_struct cinfo{};
    // warnings is not reset between Fills calls, so only the first count in a test is checked.
    JumpError err{};
};

TEST_F(MemorySource, DeliversWholeChunksThenTheRemainderThenAnEndMarker)
{
    // 8193 bytes is two 4096-byte chunks, as the expected sizes show, plus one byte.
    std::vector<uint8_t> bytes(8193);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31);
    // A stream of exactly two chunks has no remainder fill: 4096, 4096, then the two-byte marker.
    EXPECT_EQ(Fills(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8192)), (std::vector<size_t>{4096, 4096, 2}));
    EXPECT_EQ(err.warnings, 1);
    // The extra byte comes out as a one-byte fill before the marker.
    EXPECT_EQ(Fills(bytes), (std::vector<size_t>{4096, 4096, 1, 2}));
    EXPECT_EQ(Fills(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10)), (std::vector<size_t>{10, 2}));
}

TEST_F(MemorySource, EmptyStreamIsAFatalError)
{
    const std::vector<uint8_t> none;
    // A zero-length buffer; its data pointer may be null and must not be read.
    zeq::SetTileMemorySourceBuffer(&cinfo, none.data(), 0);
    (*cinfo.src->init_source)(&cinfo);
    // setjmp returns 0 on the direct call; the error's longjmp returns 1 and skips the FAIL.
    if (setjmp(err.jump) == 0) {
        (*cinfo.src->fill_input_buffer)(&cinfo);
        FAIL() << "an empty stream must raise an error";
    }
    // The error code is stored in the error manager before error_exit runs, so it can be read
    // after the jump.
    EXPECT_EQ(cinfo.err->msg_code, JERR_INPUT_EMPTY);
}

TEST_F(MemorySource, SkipCrossesChunkBoundaries)
{
    std::vector<uint8_t> bytes(10000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i ^ (i >> 8));
    zeq::SetTileMemorySourceBuffer(&cinfo, bytes.data(), bytes.size());
    (*cinfo.src->init_source)(&cinfo);
    (*cinfo.src->fill_input_buffer)(&cinfo);
    (*cinfo.src->skip_input_data)(&cinfo, 0);
    EXPECT_EQ(cinfo.src->bytes_in_buffer, 4096u);
    (*cinfo.src->skip_input_data)(&cinfo, 5000); // into the second chunk
    EXPECT_EQ(cinfo.src->bytes_in_buffer, 4096u - (5000 - 4096));
    EXPECT_EQ(*cinfo.src->next_input_byte, bytes[5000]);
    (*cinfo.src->skip_input_data)(&cinfo, 4000); // into the remainder
    EXPECT_EQ(*cinfo.src->next_input_byte, bytes[9000]);
    EXPECT_EQ(cinfo.src->bytes_in_buffer, 10000u - 9000u);
}

// The stream with its last scan repeated until it holds `scans` scans (a progressive stream
// accepts the repeats, each one a full pass over the coefficients).
std::vector<uint8_t> WithScans(const std::vector<uint8_t>& jpeg, int scans)
{
    std::vector<size_t> starts;
    // Entropy-coded data stuffs a zero after each 0xFF, so 0xFF 0xDA occurs only at a
    // start-of-scan marker.
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            starts.push_back(i);
    // Copies the stream without its last two bytes, taken to be the end marker, which is added
    // back after the repeats.
    std::vector<uint8_t> out(jpeg.begin(), jpeg.end() - 2);
    // Appends the last scan, from its marker up to the end marker, until the count reaches scans;
    // a stream already at or past it gains nothing.
    for (int k = int(starts.size()); k < scans; ++k)
        out.insert(out.end(), jpeg.begin() + ptrdiff_t(starts.back()), jpeg.end() - 2);
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

TEST(TileDecode, ProgressiveStreamsStopAfterAHundredScans)
{
    const Picture pic = NoisePicture(24, 16, 7);
    const auto jpeg = globe_writer::EncodeJpeg(pic, {85, true, globe_writer::JpegColour::YCbCr});
    int reference = -1;
    // The unmodified stream, decoded alone, gives the texels the reuse check compares against.
    const auto whole = EngineDecode(jpeg, 24, 16, 0, &reference);
    ASSERT_EQ(reference, 0);
    for (int scans : {100, 101, 2000}) {
        int result = -1;
        EngineDecode(WithScans(jpeg, scans), 24, 16, 0, &result);
        // 100 scans still decode; 101 and 2000 are refused with result 1.
        EXPECT_EQ(result, scans <= 100 ? 0 : 1) << scans;
    }
    // A refused stream leaves the decoder acquired and usable for the next tile.
    const auto bomb = WithScans(jpeg, 500);
    // Same size as whole, guard texels included, so the comparison covers them too.
    std::vector<uint16_t> texels(whole.size(), 0);
    ASSERT_EQ(zeq::AcquireTileDecoder(), 0);
    EXPECT_EQ(zeq::DecodeTile(bomb.data(), bomb.size(), texels.data(), zeq::TilePitch(24) / 2, 0, 24, 16), 1);
    // The refusal does not release the decoder; the count is still the one acquire.
    EXPECT_EQ(zeq::TileDecoderRefCount(), 1);
    EXPECT_EQ(zeq::DecodeTile(jpeg.data(), jpeg.size(), texels.data(), zeq::TilePitch(24) / 2, 0, 24, 16), 0);
    zeq::ReleaseTileDecoder();
    // The second decode writes every texel the first wrote, so nothing from the refused stream
    // remains.
    EXPECT_EQ(texels, whole);
}

TEST(TileDecode, StreamWithoutEndMarkerStillDecodesWhole)
{
    const Picture pic = NoisePicture(24, 16, 9);
    const auto jpeg = globe_writer::EncodeJpeg(pic);
    ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    // The same stream with its end marker removed.
    const std::vector<uint8_t> cut(jpeg.begin(), jpeg.end() - 2);
    int full = -1, shortened = -1;
    const auto a = EngineDecode(jpeg, 24, 16, 5, &full);
    // Flags 5, dithered with the fast DCT, must give identical texels with and without the marker.
    const auto b = EngineDecode(cut, 24, 16, 5, &shortened);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(shortened, 0);
    EXPECT_EQ(a, b);
}

TEST(TileDecode, LargeStreamCrossesManyChunks)
{
    const Picture pic = NoisePicture(200, 120, 3);
    const auto jpeg = globe_writer::EncodeJpeg(pic, {100, false, globe_writer::JpegColour::YCbCr});
    // Quality 100 on a 200 by 120 noise picture makes the stream span more than three source
    // chunks; the assert checks that before relying on it.
    ASSERT_GT(jpeg.size(), 3 * zeq::kSourceChunk);
    int w, h, result = -1;
    const auto rgb = LibjpegRgb(jpeg, 0, &w, &h);
    const auto texels = EngineDecode(jpeg, 200, 120, 0, &result);
    ASSERT_EQ(result, 0);
    int mismatches = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // Rows are indexed at 200 texels, so this relies on the pitch for width 200 being
            // exactly 200 texels.
            mismatches += texels[size_t(y) * 200 + size_t(x)] != zeq_test::ReferencePack(p[0], p[1], p[2], x, y, 0);
        }
    EXPECT_EQ(mismatches, 0);
}

// Images that do not fit the record, or cannot come out as RGB, are refused without writing past
// the buffer; a grey image is converted.
TEST(TileDecode, RefusesWhatDoesNotFitAndConvertsGrey)
{
    const Picture pic = NoisePicture(16, 16, 4);
    int result = -1;
    // A 16 by 16 image is refused for an 8 by 16 record and, below, for a 16 by 32 one, so a size
    // mismatch either way is refused.
    EngineDecode(globe_writer::EncodeJpeg(pic), 8, 16, 0, &result);
    EXPECT_EQ(result, 1);
    EngineDecode(globe_writer::EncodeJpeg(pic), 16, 32, 0, &result);
    EXPECT_EQ(result, 1);
    // A CMYK stream cannot come out as RGB and is refused.
    EngineDecode(globe_writer::EncodeJpeg(pic, {90, false, globe_writer::JpegColour::Cmyk}), 16, 16, 0, &result);
    EXPECT_EQ(result, 1);
    const auto grey = EngineDecode(globe_writer::EncodeJpeg(pic, {90, false, globe_writer::JpegColour::Grayscale}), 16,
                                   16, 0, &result);
    EXPECT_EQ(result, 0);
    for (int i = 0; i < 16; ++i) {
        const uint16_t t = grey[size_t(i) * 16 + size_t(i)];
        // With truncating packing and red equal to green, the 5-bit red field equals the top five
        // bits of the 6-bit green field.
        EXPECT_EQ(t >> 11, ((t >> 5) & 63) >> 1) << i; // grey: red and green agree
    }
    // 300 bytes of 0x42 have no JPEG start marker.
    std::vector<uint8_t> garbage(300, 0x42);
    EngineDecode(garbage, 16, 16, 0, &result);
    EXPECT_EQ(result, 1);
}

TEST(TileDecoderCount, AcquireAndReleaseCount)
{
    EXPECT_EQ(zeq::TileDecoderRefCount(), 0);
    EXPECT_EQ(zeq::AcquireTileDecoder(), 0);
    EXPECT_EQ(zeq::AcquireTileDecoder(), 0);
    EXPECT_EQ(zeq::TileDecoderRefCount(), 2);
    zeq::ReleaseTileDecoder();
    EXPECT_EQ(zeq::TileDecoderRefCount(), 1);
    zeq::ReleaseTileDecoder();
    EXPECT_EQ(zeq::TileDecoderRefCount(), 0);
    // A release at zero leaves the count at zero instead of going negative.
    zeq::ReleaseTileDecoder();
    EXPECT_EQ(zeq::TileDecoderRefCount(), 0);
}

} // namespace
