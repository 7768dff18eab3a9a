// region-seeds DIR: writes RGNDATA records (little-endian, as region files carry them) into DIR:
// a valid record of a few rectangles, overlapping and empty rectangles, a longer header, and
// records that must be refused (short, count past the end, wrong type).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes the value little-endian, lowest byte first.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

struct Rect {
    int32_t left, top, right, bottom;
};

// The layout is header size, type, rectangle count, rectangle byte size, then the bounding
// rectangle, zero padding up to headerSize, and 16 bytes per rectangle.
std::vector<uint8_t> Record(const std::vector<Rect>& rects, uint32_t headerSize = 32, uint32_t type = 1,
                            int32_t extraCount = 0)
{
    std::vector<uint8_t> out;
    Put32(out, headerSize);
    Put32(out, type);
    // extraCount raises the count without adding rectangles; with 5 the window record claims 8
    // rectangles but holds 3.
    Put32(out, uint32_t(int32_t(rects.size()) + extraCount));
    Put32(out, uint32_t(rects.size() * 16));
    // Only right and bottom grow, so left and top stay 0; for the window rectangles the bound is
    // 0, 0, 40, 34.
    Rect bound{0, 0, 0, 0};
    for (const Rect& r : rects) {
        bound.right = r.right > bound.right ? r.right : bound.right;
        bound.bottom = r.bottom > bound.bottom ? r.bottom : bound.bottom;
    }
    for (int32_t v : {bound.left, bound.top, bound.right, bound.bottom})
        Put32(out, uint32_t(v));
    // With headerSize 48, 16 zero bytes follow the 32 already written; with 32, nothing is added.
    while (out.size() < headerSize)
        out.push_back(0);
    for (const Rect& r : rects)
        for (int32_t v : {r.left, r.top, r.right, r.bottom})
            Put32(out, uint32_t(v));
    return out;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A failed close also counts as a failed write, since buffered bytes may not have reached the
    // file.
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: region-seeds DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    const std::vector<Rect> window = {{0, 0, 40, 4}, {2, 4, 38, 30}, {0, 30, 40, 34}};
    // The && chain stops at the first failed write, so the later seeds are not written.
    bool ok = Write(dir + "/window.rgn", Record(window)) &&
              Write(dir + "/overlapping.rgn", Record({{0, 0, 10, 10}, {5, 5, 15, 15}, {3, 3, 3, 9}})) &&
              Write(dir + "/header48.rgn", Record(window, 48)) && Write(dir + "/empty.rgn", Record({})) &&
              Write(dir + "/count-past-end.rgn", Record(window, 32, 1, 5)) &&
              Write(dir + "/wrong-type.rgn", Record(window, 32, 2));
    std::vector<uint8_t> shortRecord = Record(window);
    // Twenty bytes keep the four count fields and only the first value of the bounding rectangle.
    shortRecord.resize(20);
    ok = ok && Write(dir + "/short.rgn", shortRecord);
    if (!ok) {
        std::fprintf(stderr, "region-seeds: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
