// Region data: the reader's checks, and the window region a shaper gives its form.
#include "launcher/region_data.h"

#include "launcher/text_utils.h"

#include "platform/test_machine.h"
#include "platform/user_headless.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace launcher;

namespace {

// A region record of rectangles (left, top, right, bottom).
std::vector<uint8_t> Record(const std::vector<RECT>& rects)
{
    // For kTwoRects, the bound works out to (0, 0, 30, 15), the union of both rectangles.
    RGNDATAHEADER h{};
    h.dwSize = sizeof(RGNDATAHEADER);
    h.iType = RDH_RECTANGLES;
    h.nCount = DWORD(rects.size());
    h.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    RECT bound{};
    // Starting the union from the first rectangle keeps an empty default rectangle out of the
    // bound; no rectangles give an all-zero bound.
    if (!rects.empty())
        bound = rects[0];
    for (const RECT& r : rects)
        UnionRect(&bound, &bound, &r);
    h.rcBound = bound;
    std::vector<uint8_t> bytes(sizeof h + rects.size() * sizeof(RECT));
    std::memcpy(bytes.data(), &h, sizeof h);
    if (!rects.empty())
        std::memcpy(bytes.data() + sizeof h, rects.data(), rects.size() * sizeof(RECT));
    return bytes;
}

// The stored form: length, check byte, record.
std::vector<uint8_t> File(const std::vector<uint8_t>& record)
{
    // Layout: a 4-byte length in native byte order, one check byte, then the record.
    std::vector<uint8_t> bytes(5 + record.size());
    const int32_t n = int32_t(record.size());
    std::memcpy(bytes.data(), &n, 4);
    // The check is an XOR over only the low 16 bits' worth of bytes; a 65539-byte record is
    // checked over its first 3 bytes.
    bytes[4] = XorChecksum(record.data(), uint16_t(record.size() & 0xFFFF));
    if (!record.empty())
        std::memcpy(bytes.data() + 5, record.data(), record.size());
    return bytes;
}

// The position is reset to 0 so the loader reads from the start; an empty vector gives an empty
// stream.
TMemoryStream StreamOf(const std::vector<uint8_t>& bytes)
{
    TMemoryStream m;
    if (!bytes.empty())
        m.Write(bytes.data(), int64_t(bytes.size()));
    m.SetPosition(0);
    return m;
}

// Stands in for the real region setter. It records each call and which probe points lay in the
// region handed over, then deletes that region.
struct RecordingRegions : IWindowRegionSetter {
    struct Call {
        HWND window;
        bool hadRegion;
        bool redraw;
        std::vector<POINT> inside; // probe points that lie in the region
    };
    std::vector<POINT> probes;
    std::vector<Call> calls;
    // A null region means "no region", and its `inside` list stays empty.
    int SetRegion(HWND window, HRGN region, bool redraw) override
    {
        Call c{window, region != nullptr, redraw, {}};
        for (POINT p : probes)
            if (region && PtInRegion(region, p.x, p.y))
                c.inside.push_back(p);
        if (region)
            DeleteObject(region);
        calls.push_back(c);
        return 1;
    }
};

struct FakeForm : IShapedForm {
    // An arbitrary non-null value, only compared and never used as a real window.
    HWND handle = reinterpret_cast<HWND>(0x1234);
    bool visible = true;
    HWND WindowHandle() override { return handle; }
    bool FormVisible() override { return visible; }
};

// Right and bottom edges are exclusive, so (9,4) is inside the first rectangle and (10,4) is not.
const std::vector<RECT> kTwoRects = {{0, 0, 10, 5}, {20, 5, 30, 15}};

} // namespace

TEST(RegionData, FixturesLoadOrFailCleanly)
{
    struct Fixture {
        const char* name;
        std::vector<uint8_t> bytes;
        bool valid;
        int32_t size;
    };
    // Flipping the lowest bit of the check byte makes the checksum fail.
    std::vector<uint8_t> wrongCheck = File(Record(kTwoRects));
    wrongCheck[4] ^= 0x01;
    std::vector<uint8_t> longer = File(Record(kTwoRects));
    longer.push_back(0);
    std::vector<uint8_t> shorter = File(Record(kTwoRects));
    shorter.pop_back();
    // Four 0xFF bytes read as length -1.
    std::vector<uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // "empty with a check byte" fails because the XOR of no bytes is 0, so only a check byte of 0
    // fits an empty record.
    const Fixture fixtures[] = {
        {"empty", {0, 0, 0, 0, 0}, true, 0},
        {"two rectangles", File(Record(kTwoRects)), true, int32_t(Record(kTwoRects).size())},
        {"nothing", {}, false, 0},
        {"four bytes", {0, 0, 0, 0}, false, 0},
        {"wrong check byte", wrongCheck, false, 0},
        {"one byte too many", longer, false, 0},
        {"one byte short", shorter, false, 0},
        {"negative length", negative, false, 0},
        {"empty with a check byte", {0, 0, 0, 0, 7}, false, 0},
    };
    for (const Fixture& f : fixtures) {
        TRegionData data;
        // A failed load must not keep this old size: invalid fixtures expect size 0.
        data.SetSize(3); // something to lose
        int changes = 0;
        data.OnChange = [&changes](TRegionData&) { ++changes; };
        TMemoryStream stream = StreamOf(f.bytes);
        if (f.valid) {
            EXPECT_NO_THROW(data.LoadFromStream(stream)) << f.name;
        } else {
            try {
                data.LoadFromStream(stream);
                ADD_FAILURE() << f.name << " loaded";
            } catch (const EInvalidRegionData& e) {
                EXPECT_EQ(e.Message, "Region data is either invalid or corrupt");
            }
        }
        EXPECT_EQ(data.Size(), f.size) << f.name;
        // OnChange fires once on each successful load and never on a failed one.
        EXPECT_EQ(changes, f.valid ? 1 : 0) << f.name;
        if (f.valid) {
            // Stored keeps the exact bytes read, header and check byte included.
            EXPECT_EQ(data.Stored(), f.bytes) << f.name;
        }
    }
}

// Form streaming's side: one binary property "Data" whose reader loads and whose writer stores the
// stream layout.
TEST(RegionData, DefinesOneStoredDataProperty)
{
    // Captures the reader and writer callbacks so the test can call them directly.
    struct RecordingFiler : TFiler {
        std::vector<std::string> names;
        std::function<void(TStream&)> read, write;
        bool hasData = false;
        void DefineBinaryProperty(const std::string& name, const std::function<void(TStream&)>& readData,
                                  const std::function<void(TStream&)>& writeData, bool has) override
        {
            names.push_back(name);
            read = readData;
            write = writeData;
            hasData = has;
        }
    };
    const std::vector<uint8_t> file = File(Record(kTwoRects));
    TRegionData data;
    RecordingFiler empty;
    data.DefineProperties(empty);
    EXPECT_EQ(empty.names, std::vector<std::string>{"Data"});
    // With no data loaded, the property reports nothing to store.
    EXPECT_FALSE(empty.hasData);

    TMemoryStream in = StreamOf(file);
    // The captured reader loads into `data`, the same as LoadFromStream would.
    empty.read(in);
    EXPECT_EQ(data.Stored(), file);
    RecordingFiler loaded;
    data.DefineProperties(loaded);
    EXPECT_TRUE(loaded.hasData);
    TMemoryStream out;
    // The writer gives back the same bytes that were read.
    loaded.write(out);
    ASSERT_EQ(out.Size(), int64_t(file.size()));
    std::vector<uint8_t> written(file.size());
    out.SetPosition(0);
    out.ReadBuffer(written.data(), int64_t(written.size()));
    EXPECT_EQ(written, file);
}

TEST(RegionData, CheckByteCountsOnlyTheLow16BitsOfTheLength)
{
    // 65536 + 3 bytes: the check covers the first 3 only.
    std::vector<uint8_t> record(65536 + 3, 0x5A);
    // 0x01 ^ 0x02 ^ 0x04 = 0x07, the XOR of the first three bytes, which is the only part the
    // check covers.
    record[0] = 0x01;
    record[1] = 0x02;
    record[2] = 0x04;
    record[70] = 0x33; // changes the XOR of all bytes, not that of the first three
    uint8_t all = 0;
    for (uint8_t b : record)
        all ^= b;
    // Makes sure the whole-record XOR differs from 0x07, so the two checks really disagree.
    ASSERT_NE(all, 0x07);
    std::vector<uint8_t> bytes(5 + record.size());
    const int32_t n = int32_t(record.size());
    std::memcpy(bytes.data(), &n, 4);
    bytes[4] = 0x07;
    std::memcpy(bytes.data() + 5, record.data(), record.size());
    TRegionData data;
    TMemoryStream good = StreamOf(bytes);
    EXPECT_NO_THROW(data.LoadFromStream(good));
    EXPECT_EQ(data.Size(), n);
    // A check byte computed over all 65539 bytes is rejected, and the failure leaves the data
    // empty.
    bytes[4] = all;
    TMemoryStream whole = StreamOf(bytes);
    EXPECT_THROW(data.LoadFromStream(whole), EInvalidRegionData);
    EXPECT_EQ(data.Size(), 0);
}

TEST(RegionData, ReadsFromTheStreamPositionAndFromFiles)
{
    TestMachine machine;
    const std::vector<uint8_t> file = File(Record(kTwoRects));
    const std::string path = machine.write("shape.rgn", std::string(file.begin(), file.end()));
    TRegionData data;
    data.LoadFromFile(path);
    EXPECT_EQ(data.Size(), int32_t(Record(kTwoRects).size()));
    // A missing file raises the file-open error, not the region-data error.
    EXPECT_THROW(data.LoadFromFile(machine.dataDir() + "/none.rgn"), EFOpenError);
    // The size test uses the whole stream: a record after a prefix does not fill it.
    std::vector<uint8_t> prefixed = {9, 9};
    prefixed.insert(prefixed.end(), file.begin(), file.end());
    TMemoryStream stream = StreamOf(prefixed);
    // Reading starts at offset 2. The size test still counts those two leading bytes, so the
    // length no longer matches and the load fails.
    stream.SetPosition(2);
    EXPECT_THROW(data.LoadFromStream(stream), EInvalidRegionData);
}

TEST(FormShaper, AppliesTheRegionWhileActive)
{
    RecordingRegions regions;
    // Probes near both rectangles' edges: (10,4), (15,3) and (30,14) fall outside the region.
    regions.probes = {{1, 1}, {9, 4}, {10, 4}, {15, 3}, {25, 10}, {29, 14}, {30, 14}};
    FakeForm form;
    TFormShaper shaper(&form, regions);
    const std::vector<uint8_t> file = File(Record(kTwoRects));

    // Loading into an inactive shaper applies "no region" (the window stays rectangular).
    TMemoryStream s1 = StreamOf(file);
    // Inactive: loading still calls the setter, but with no region.
    shaper.RegionData().LoadFromStream(s1);
    ASSERT_EQ(regions.calls.size(), 1u);
    EXPECT_FALSE(regions.calls[0].hadRegion);

    // Activating applies the loaded region at once, with a redraw because the form is visible.
    shaper.SetActive(true);
    ASSERT_EQ(regions.calls.size(), 2u);
    EXPECT_TRUE(regions.calls[1].hadRegion);
    EXPECT_EQ(regions.calls[1].window, form.handle);
    EXPECT_TRUE(regions.calls[1].redraw);
    const std::vector<POINT> expected = {{1, 1}, {9, 4}, {25, 10}, {29, 14}};
    EXPECT_EQ(regions.calls[1].inside, expected);

    // A hidden form gets its region without a redraw; a failed load leaves the window alone.
    form.visible = false;
    TMemoryStream s2 = StreamOf(file);
    shaper.RegionData().LoadFromStream(s2);
    ASSERT_EQ(regions.calls.size(), 3u);
    EXPECT_FALSE(regions.calls[2].redraw);
    // Three bytes cannot hold a length field. The load throws before any setter call.
    TMemoryStream bad = StreamOf({1, 2, 3});
    EXPECT_THROW(shaper.RegionData().LoadFromStream(bad), EInvalidRegionData);
    EXPECT_EQ(regions.calls.size(), 3u);

    // Empty data and data that is no region record both remove the region.
    TMemoryStream empty = StreamOf({0, 0, 0, 0, 0});
    shaper.RegionData().LoadFromStream(empty);
    EXPECT_FALSE(regions.calls.back().hadRegion);
    const std::vector<uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8};
    // A valid stored form whose 8-byte payload is no region record still loads, but it removes the
    // region.
    TMemoryStream junkStream = StreamOf(File(junk));
    shaper.RegionData().LoadFromStream(junkStream);
    EXPECT_FALSE(regions.calls.back().hadRegion);

    // Another component going away, or the form being inserted, keeps the form; once the form is
    // removed nothing is applied.
    FakeForm other;
    // Removing some other component, or inserting the form, must not detach the shaper from the
    // form; Apply still reaches the setter once.
    shaper.Notification(&other, opRemove);
    shaper.Notification(&form, opInsert);
    const size_t before = regions.calls.size();
    shaper.Apply();
    EXPECT_EQ(regions.calls.size(), before + 1);
    // Once the form itself is removed, Apply does nothing.
    shaper.Notification(&form, opRemove);
    shaper.Apply();
    EXPECT_EQ(regions.calls.size(), before + 1);
}

TEST(FormShaper, ShapesARealWindow)
{
    user::headless::Start(200, 100);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ShapedForm";
    ASSERT_NE(RegisterClass(&wc), 0);
    struct Form : IShapedForm {
        HWND hwnd;
        HWND WindowHandle() override { return hwnd; }
        bool FormVisible() override { return IsWindowVisible(hwnd) != 0; }
    } form;
    form.hwnd = CreateWindowEx(0, "ShapedForm", "Window", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(form.hwnd, nullptr);

    // Built without a setter, so the region goes to the real window.
    TFormShaper shaper(&form);
    TMemoryStream s = StreamOf(File(Record(kTwoRects)));
    shaper.RegionData().LoadFromStream(s);
    shaper.SetActive(true);
    // An empty region for GetWindowRgn to fill.
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(form.hwnd, got), ERROR);
    HRGN want = CreateRectRgn(0, 0, 10, 5);
    HRGN second = CreateRectRgn(20, 5, 30, 15);
    CombineRgn(want, want, second, RGN_OR);
    // The window's region must equal the union of the two rectangles.
    EXPECT_TRUE(EqualRgn(got, want));

    TMemoryStream empty = StreamOf({0, 0, 0, 0, 0});
    shaper.RegionData().LoadFromStream(empty);
    // Loading empty data takes the region off, so GetWindowRgn finds none.
    EXPECT_EQ(GetWindowRgn(form.hwnd, got), ERROR); // rectangular again

    // Frees every region created here and the window before the headless screen stops.
    DeleteObject(got);
    DeleteObject(want);
    DeleteObject(second);
    DestroyWindow(form.hwnd);
    user::headless::Stop();
}
