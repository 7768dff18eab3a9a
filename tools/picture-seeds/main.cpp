// picture-seeds BMP-FOLDER JPEG-FOLDER
//
// Writes small pictures in every layout the BMP reader knows (each depth, both row orders, every
// header size, run-length encoding, bit fields) and a few JPEG pictures (colour, grey,
// progressive) into the two folders: the seed corpora of fuzz/bmp and fuzz/jpeg. The output is the
// same on every run, so the committed corpora can be made again and compared.
#include "platform/files.h"
#include "platform/pictures.h"

#include <cstdio>
#include <string>

using namespace pictures;

namespace {

// A small picture with a run, an alternation and a few distinct pixels in every row.
Dib Sample(int32_t width, int32_t height, int bitCount, bool topDown, bool rgb565 = false)
{
    Dib dib = *Dib::Create(width, height, bitCount, topDown);
    if (rgb565) {
        dib.redMask = 0xF800;
        dib.greenMask = 0x07E0;
        dib.compression = BI_BITFIELDS;
    }
    uint32_t state = 12345u + uint32_t(bitCount);
    for (size_t i = 0; i < dib.colors.size(); ++i)
        dib.colors[i] = RGBQUAD{BYTE(i * 37), BYTE(255 - i * 11), BYTE(i * 5), 0};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            COLORREF c = x < width / 3       ? RGB(200, 40, BYTE(y * 30))
                         : x < 2 * width / 3 ? ((x & 1) ? RGB(10, 250, 10) : RGB(250, 250, 250))
                                             : COLORREF(state >> 8);
            dib.SetPixel(x, y, c);
        }
    return dib;
}

bool Write(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string path = folder + "/" + name;
    if (bytes.empty() || !files::WriteAll(path, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "picture-seeds: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture-seeds BMP-FOLDER JPEG-FOLDER\n");
        return 2;
    }
    const std::string bmp = argv[1], jpeg = argv[2];
    if (!files::CreateDirectories(bmp) || !files::CreateDirectories(jpeg)) {
        std::fprintf(stderr, "picture-seeds: cannot create the folders\n");
        return 1;
    }
    struct BmpSeed {
        const char* name;
        int bits;
        bool topDown;
        bool rgb565;
        BmpWriteOptions options;
    };
    const BmpSeed bmpSeeds[] = {
        {"1bit.bmp", 1, false, false, {40, false}},
        {"4bit-core.bmp", 4, false, false, {12, false}},
        {"4bit-rle.bmp", 4, false, false, {40, true}},
        {"8bit-rle.bmp", 8, false, false, {40, true}},
        {"16bit-555-topdown.bmp", 16, true, false, {108, false}},
        {"16bit-565-bitfields.bmp", 16, false, true, {40, false}},
        {"24bit-core.bmp", 24, false, false, {12, false}},
        {"24bit-topdown-header124.bmp", 24, true, false, {124, false}},
        {"32bit-header56.bmp", 32, false, false, {56, false}},
    };
    bool ok = true;
    for (const BmpSeed& s : bmpSeeds) {
        ok = Write(bmp, s.name, WriteBmp(Sample(7, 3, s.bits, s.topDown, s.rgb565), s.options)) && ok;
    }
    struct JpegSeed {
        const char* name;
        int32_t width, height;
        JpegWriteOptions options;
    };
    const JpegSeed jpegSeeds[] = {
        {"colour.jpg", 16, 8, {75, false, false}},
        {"grey.jpg", 9, 7, {75, true, false}},
        {"progressive.jpg", 16, 16, {50, false, true}},
    };
    for (const JpegSeed& s : jpegSeeds)
        ok = Write(jpeg, s.name, EncodeJpeg(Sample(s.width, s.height, 24, false), s.options)) && ok;
    return ok ? 0 : 1;
}
