// Label volumes and style volumes through the exported calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "label_volume.h"
#include "platform/files.h"
#include "platform/pictures.h"
#include "styles.h"
#include "volume_handles.h"
#include "vornik_fixture.h"
#include "vornik_writer.h"

namespace vornik_test {

// The object behind a live handle.
template <class T> T& Live(T* handle)
{
    // ObjectOf answers null for any pointer that is not a live handle; throwing turns that into a
    // test failure rather than a null dereference.
    T* object = vornik::ObjectOf(handle);
    if (!object)
        throw std::invalid_argument("not a live handle");
    return *object;
}

// Data, Live, ScratchDir and WriteText sit outside the anonymous namespace, so the other test
// files that call them link to these definitions.
vornik::LabelVolumeData& Data(LabelVolume* handle) { return Live(handle).data; }

// One folder per test process, below TMPDIR, removed when the process ends.
std::string ScratchDir()
{
    struct Scratch {
        Scratch()
        {
            // mkdtemp rewrites the X's in place, so the pattern is passed as a writable buffer.
            std::string pattern = (std::filesystem::temp_directory_path() / "vornik_test_XXXXXX").string();
            made = mkdtemp(pattern.data()) != nullptr;
            // If mkdtemp fails, the temp folder itself is used and made stays false, so the
            // destructor never removes the shared temp folder.
            path = made ? pattern : std::filesystem::temp_directory_path().string();
        }
        ~Scratch()
        {
            // The error_code overload keeps remove_all from throwing while the process exits.
            std::error_code ec;
            if (made)
                std::filesystem::remove_all(path, ec);
        }
        bool made = false;
        std::string path;
    };
    // A function-local static is built on the first call and destroyed when the process ends, so
    // every call returns the same folder.
    static Scratch scratch;
    return scratch.path;
}

std::string WriteText(const std::string& name, const std::string& text)
{
    const std::string path = ScratchDir() + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned; binary mode writes the text unchanged, and a file of the same name is
    // replaced.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

namespace {

// Adds one label with five user strings (the second empty), two longs and three floats, so every
// accessor has something to read; the add reports 0 on success, and returning the handle lets
// calls chain.
LabelVolume* AddSample(LabelVolume* v, const char* name, double lat, double lon, int code, int layer = 0)
{
    const char* strings[5] = {"tmpl.html", "", "&CN", "third", "comment"};
    const long longs[2] = {7, -3};
    const double floats[3] = {1.5, -2.25, 1e300};
    EXPECT_EQ(zeqlibLabelVolumeAddLabel(v, lat, lon, 0.0004, layer, 4, 5, code, name, 5, strings, 2, longs, 3, floats),
              0);
    return v;
}

TEST(LabelVolume, EveryAccessorSurvivesSaveAndCreate)
{
    // A null path gives an empty volume.
    LabelVolume* v = zeqlibLabelVolumeCreate(nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(zeqlibLabelVolumeGetLabelsNumber(v), 0);
    AddSample(v, "Alpha", 0.5, -1.25, 0x3055);
    // Layer 31 is accepted, while 32 is refused further down.
    AddSample(v, "", -1.5, 3.0, 0, 31);
    const std::string path = ScratchDir() + "/roundtrip.vlv";
    ASSERT_EQ(zeqlibLabelVolumeSave(v, path.c_str()), 1);
    LabelVolume* r = zeqlibLabelVolumeCreate(path.c_str());
    ASSERT_NE(r, nullptr);

    // Each check runs on the volume in memory and on the one read back, so a field the save loses
    // fails only on the second.
    for (LabelVolume* vol : {v, r}) {
        SCOPED_TRACE(vol == v ? "original" : "read back");
        ASSERT_EQ(zeqlibLabelVolumeGetLabelsNumber(vol), 2);
        char buf[512];
        // Label numbers start at 1; the name call returns the length plus the terminator, so
        // "Alpha" gives 6, an empty name 1 and a missing label 0.
        EXPECT_EQ(zeqlibLabelGetObjectName(vol, 1, buf, sizeof buf), 6);
        EXPECT_STREQ(buf, "Alpha");
        EXPECT_EQ(zeqlibLabelGetObjectName(vol, 2, buf, sizeof buf), 1); // exists, empty
        EXPECT_STREQ(buf, "");
        EXPECT_DOUBLE_EQ(zeqlibLabelGetObjectLat(vol, 1), 0.5);
        EXPECT_DOUBLE_EQ(zeqlibLabelGetObjectLon(vol, 1), -1.25);
        EXPECT_DOUBLE_EQ(zeqlibLabelGetObjectLat(vol, 2), -1.5);
        EXPECT_EQ(zeqlibLabelGetObjectFontStyleCode(vol, 1), 0x3055);
        EXPECT_EQ(zeqlibLabelGetObjectFontStyleCode(vol, 2), 0);
        EXPECT_EQ(zeqlibLabelGetNumberOfUserStringValues(vol, 1), 5);
        EXPECT_EQ(zeqlibLabelGetNumberOfUserFloatValues(vol, 1), 3);
        // User string indices start at 0: index 2 is "&CN", and index 5, past the five strings,
        // answers 0 and leaves an empty buffer.
        EXPECT_EQ(zeqlibLabelGetUserStringValue(vol, 1, 2, buf, 16), 4);
        EXPECT_STREQ(buf, "&CN");
        EXPECT_GT(zeqlibLabelGetUserStringValue(vol, 1, 1, buf, 16), 0); // empty but present
        EXPECT_EQ(zeqlibLabelGetUserStringValue(vol, 1, 5, buf, 16), 0);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(zeqlibLabelGetUserLongValue(vol, 1, 0), 7);
        EXPECT_EQ(zeqlibLabelGetUserLongValue(vol, 1, 1), -3);
        // Index 2 is past the two longs and answers 0.
        EXPECT_EQ(zeqlibLabelGetUserLongValue(vol, 1, 2), 0);
        EXPECT_DOUBLE_EQ(zeqlibLabelGetUserFloatValue(vol, 1, 1), -2.25);
        // 1e300 comes back exactly, so floats are kept as full doubles.
        EXPECT_DOUBLE_EQ(zeqlibLabelGetUserFloatValue(vol, 1, 2), 1e300);
        // FindNumberOfLabel maps an id to the label's current number; ids 1 and 2 were given out,
        // and 99 never was, so it answers 0.
        EXPECT_EQ(zeqlibLabelVolumeFindNumberOfLabel(vol, 2), 2);
        EXPECT_EQ(zeqlibLabelVolumeFindNumberOfLabel(vol, 99), 0);
        // Out-of-range numbers answer nothing.
        EXPECT_EQ(zeqlibLabelGetObjectName(vol, 3, buf, sizeof buf), 0);
        EXPECT_EQ(zeqlibLabelGetObjectName(vol, 0, buf, sizeof buf), 0);
    }
    zeqlibLabelVolumeDestroy(v);
    zeqlibLabelVolumeDestroy(r);
}

TEST(LabelVolume, StringsAreCutToTheBufferAndAlwaysTerminated)
{
    LabelVolume* v = zeqlibLabelVolumeCreate(nullptr);
    const std::string longName(2000, 'x');
    const char* strings[1] = {longName.c_str()};
    ASSERT_EQ(zeqlibLabelVolumeAddLabel(v, 0, 0, 0, 0, 0, 5, 1, longName.c_str(), 1, strings, 0, nullptr, 0, nullptr),
              0);
    char buf[1024];
    std::memset(buf, '#', sizeof buf);
    // With a 512-byte buffer, the 2000-character name is cut to 511 characters plus the
    // terminator, and the call reports the 512 bytes used; the '#' fill shows buf[512] was never
    // written.
    EXPECT_EQ(zeqlibLabelGetObjectName(v, 1, buf, 512), 512);
    EXPECT_EQ(std::strlen(buf), 511u);
    EXPECT_EQ(buf[512], '#'); // nothing past the size
    EXPECT_EQ(zeqlibLabelGetUserStringValue(v, 1, 0, buf, 16), 16);
    EXPECT_EQ(std::strlen(buf), 15u);
    // A zero size writes nothing and answers 0.
    EXPECT_EQ(zeqlibLabelGetUserStringValue(v, 1, 0, buf, 0), 0);
    zeqlibLabelVolumeDestroy(v);
}

TEST(LabelVolume, RemovalShiftsLaterNumbersAndKeepsIds)
{
    LabelVolume* v = zeqlibLabelVolumeCreate(nullptr);
    for (const char* name : {"one", "two", "three", "four"})
        AddSample(v, name, 0, 0, 1);
    // The four labels got ids 1 to 4 in order, so "three" has id 3.
    const int idOfThree = 3;
    // Removal goes by number, not id; number 9 does not exist and answers 0 with nothing changed.
    EXPECT_EQ(zeqlibLabelVolumeRemoveLabel(v, 2), 1);
    EXPECT_EQ(zeqlibLabelVolumeRemoveLabel(v, 9), 0);
    ASSERT_EQ(zeqlibLabelVolumeGetLabelsNumber(v), 3);
    char buf[64];
    const char* expected[] = {"one", "three", "four"};
    for (int n = 1; n <= 3; ++n) {
        zeqlibLabelGetObjectName(v, n, buf, sizeof buf);
        EXPECT_STREQ(buf, expected[n - 1]);
    }
    // "three" moved from number 3 to 2 but keeps id 3, while id 2 left with "two".
    EXPECT_EQ(zeqlibLabelVolumeFindNumberOfLabel(v, idOfThree), 2);
    EXPECT_EQ(zeqlibLabelVolumeFindNumberOfLabel(v, 2), 0);
    // A label added after a removal never takes an id that was given out.
    AddSample(v, "five", 0, 0, 1);
    // Ids 1, 3 and 4 remain, yet the new label gets id 5, one past the highest given out, and
    // takes number 4 at the end.
    EXPECT_EQ(zeqlibLabelVolumeFindNumberOfLabel(v, 5), 4);
    zeqlibLabelVolumeDestroy(v);
}

TEST(LabelVolume, BadFilesAndBadArgumentsFailCleanly)
{
    LabelVolume* v = zeqlibLabelVolumeCreate(nullptr);
    AddSample(v, "x", 0.1, 0.2, 1);
    // The bytes of a good one-label volume, from which the cut and altered files are made.
    const auto good = vornik::WriteLabelVolume(Data(v));
    // Every cut of a good file is refused.
    for (size_t n = 0; n < good.size(); ++n) {
        // n starts at 0, so the empty file is tried too; n never reaches the full size.
        const std::string cut(good.begin(), good.begin() + ptrdiff_t(n));
        EXPECT_EQ(zeqlibLabelVolumeCreate(WriteText("cut.vlv", cut).c_str()), nullptr) << n;
    }
    EXPECT_EQ(zeqlibLabelVolumeCreate((ScratchDir() + "/missing.vlv").c_str()), nullptr);
    std::string hugeCount(good.begin(), good.end());
    // Two bytes of the good file are overwritten, and the result must be refused as well.
    hugeCount[8] = '\xFF';
    hugeCount[11] = '\x7F';
    EXPECT_EQ(zeqlibLabelVolumeCreate(WriteText("huge.vlv", hugeCount).c_str()), nullptr);

    // Layer 32 is refused, and so are two strings announced with a null array; the count staying
    // at 1 shows a refused add leaves nothing behind.
    EXPECT_NE(zeqlibLabelVolumeAddLabel(v, 0, 0, 0, 32, 0, 5, 1, "bad layer", 0, nullptr, 0, nullptr, 0, nullptr), 0);
    EXPECT_NE(zeqlibLabelVolumeAddLabel(v, 0, 0, 0, 0, 0, 5, 1, "no strings", 2, nullptr, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(zeqlibLabelVolumeGetLabelsNumber(v), 1);
    // Handles that the library did not give out are refused.
    LabelVolume fake{};
    EXPECT_EQ(zeqlibLabelVolumeGetLabelsNumber(&fake), 0);
    zeqlibLabelVolumeDestroy(v);
    // The destroyed handle is refused the same way.
    EXPECT_EQ(zeqlibLabelVolumeGetLabelsNumber(v), 0);
}

// A destroyed volume's handle never names a volume made later, and a handle of one volume type is
// no handle of another.
TEST(LabelVolume, StaleAndForeignHandlesFailAfterNewVolumesWereMade)
{
    LabelVolume* old = zeqlibLabelVolumeCreate(nullptr);
    ASSERT_NE(old, nullptr);
    AddSample(old, "old", 0.1, 0.2, 1);
    zeqlibLabelVolumeDestroy(old);
    // Four rounds check that no new volume comes back at the old address, and that calls through
    // the old handle, a second destroy included, answer 0 and leave the new volume's one label
    // alone.
    for (int n = 0; n < 4; ++n) {
        LabelVolume* made = zeqlibLabelVolumeCreate(nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, old);
        AddSample(made, "new", 0.1, 0.2, 1);
        EXPECT_EQ(zeqlibLabelVolumeGetLabelsNumber(old), 0);
        EXPECT_EQ(zeqlibLabelVolumeFindNumberOfLabel(old, 1), 0);
        EXPECT_EQ(zeqlibLabelVolumeRemoveLabel(old, 1), 0);
        zeqlibLabelVolumeDestroy(old);
        EXPECT_EQ(zeqlibLabelVolumeGetLabelsNumber(made), 1) << "the new volume survives calls on the old handle";
        zeqlibLabelVolumeDestroy(made);
    }
    FontStyleVolume* fonts =
        zeqlibFontStyleVolumeCreateFromTextFile(WriteText("foreign.txt", "12 14 1 #FF8000 3 Arial\n").c_str());
    ASSERT_NE(fonts, nullptr);
    // A font volume passed as a label volume is refused: it counts no labels, and the label
    // destroy leaves it live.
    auto* asLabels = reinterpret_cast<LabelVolume*>(fonts);
    EXPECT_EQ(zeqlibLabelVolumeGetLabelsNumber(asLabels), 0);
    zeqlibLabelVolumeDestroy(asLabels);
    FontStyleParams p{};
    EXPECT_EQ(zeqlibFontStyleVolumeGetFontStyleParameters(fonts, 12, &p), 1) << "still live after the foreign destroy";
    zeqlibFontStyleVolumeDestroy(fonts);
    // After its own destroy, the font handle answers 0.
    EXPECT_EQ(zeqlibFontStyleVolumeGetFontStyleParameters(fonts, 12, &p), 0);
}

TEST(LabelVolume, WriterListBecomesAVolume)
{
    std::string error;
    // Fields are separated by tabs in the order of the header line, which is skipped as a comment;
    // names may hold spaces, the code may be hex, and fields after the name are user strings, the
    // first two here empty.
    auto data = vornik_writer::ParseLabelList("# id lat lon layer icon code name strings\n"
                                              "10\t45\t-90\t3\t2\t0x3055\tNorth Place\t\t\t&CN\n"
                                              "0\t-10.5\t170\t0\t0\t7\tSouth\n",
                                              &error);
    ASSERT_TRUE(data) << error;
    const std::string path = ScratchDir() + "/listed.vlv";
    ASSERT_TRUE(vornik_writer::SaveLabelVolume(path, *data));
    LabelVolume* v = zeqlibLabelVolumeCreate(path.c_str());
    ASSERT_NE(v, nullptr);
    // Id 0 on the second line takes 11, the next after 10.
    EXPECT_EQ(zeqlibLabelVolumeFindNumberOfLabel(v, 10), 1);
    EXPECT_EQ(zeqlibLabelVolumeFindNumberOfLabel(v, 11), 2);
    // Lat and lon go in as degrees and come out as radians: -90 becomes -pi/2.
    EXPECT_NEAR(zeqlibLabelGetObjectLon(v, 1), -kPi / 2, 1e-12);
    EXPECT_EQ(zeqlibLabelGetObjectFontStyleCode(v, 1), 0x3055);
    char buf[16];
    EXPECT_GT(zeqlibLabelGetUserStringValue(v, 1, 2, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "&CN");
    zeqlibLabelVolumeDestroy(v);
    // Latitude 95 is past the pole, so the whole list is refused.
    EXPECT_FALSE(vornik_writer::ParseLabelList("1\t95\t0\t0\t0\t1\tpole beyond\n", &error));
}

TEST(FontStyles, AddGetReplaceRemoveWithHighlightCodes)
{
    FontStyleVolume* f = zeqlibFontStyleVolumeCreateFromTextFile(
        WriteText("fonts.txt", "; code size flags colour extra face\n12 14 1 #FF8000 3 DejaVu Sans\n\n").c_str());
    ASSERT_NE(f, nullptr);
    FontStyleParams p{};
    ASSERT_EQ(zeqlibFontStyleVolumeGetFontStyleParameters(f, 12, &p), 1);
    EXPECT_STREQ(p.face, "DejaVu Sans");
    EXPECT_EQ(p.size, 14);
    EXPECT_EQ(p.styleFlags, 1);
    // "#FF8000" is read as red FF, green 80, blue 00.
    EXPECT_EQ(p.colour, RGB(0xFF, 0x80, 0x00));
    EXPECT_EQ(p.extra, 3);

    struct Case {
        int code;
    } cases[] = {{12 + 0x10000}, {0x3055}, {0x3055 + 0x10000}, {-5}, {0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(zeqlibFontStyleVolumeGetFontStyleParameters(f, c.code, &p), 0);
        EXPECT_EQ(zeqlibFontStyleVolumeAddFontStyle(f, "Arial", 10, 3, 0x0000FF, 0, c.code), 1);
        ASSERT_EQ(zeqlibFontStyleVolumeGetFontStyleParameters(f, c.code, &p), 1);
        EXPECT_EQ(p.colour, 0x0000FFu);
        // Adding under an existing code replaces the style.
        EXPECT_EQ(zeqlibFontStyleVolumeAddFontStyle(f, "Liberation Serif", 20, 0, 0x00FF00, 9, c.code), 1);
        ASSERT_EQ(zeqlibFontStyleVolumeGetFontStyleParameters(f, c.code, &p), 1);
        EXPECT_STREQ(p.face, "Liberation Serif");
        EXPECT_EQ(p.size, 20);
        EXPECT_EQ(p.extra, 9);
        // Removal answers 1 and leaves the code free for the next case.
        EXPECT_EQ(zeqlibFontStyleVolumeRemoveFontStyle(f, c.code), 1);
        EXPECT_EQ(zeqlibFontStyleVolumeGetFontStyleParameters(f, c.code, &p), 0);
    }
    // The base style is untouched by its highlight twin coming and going.
    ASSERT_EQ(zeqlibFontStyleVolumeGetFontStyleParameters(f, 12, &p), 1);
    EXPECT_EQ(p.size, 14);
    // A face longer than the record holds is cut, still terminated.
    zeqlibFontStyleVolumeAddFontStyle(f, std::string(60, 'F').c_str(), 10, 0, 0, 0, 1);
    zeqlibFontStyleVolumeGetFontStyleParameters(f, 1, &p);
    // 31 characters survive, so the face field keeps 31 plus the terminator.
    EXPECT_EQ(std::strlen(p.face), 31u);
    zeqlibFontStyleVolumeDestroy(f);
}

TEST(StyleFiles, MalformedFilesGiveNoHandle)
{
    // Each text is wrong in one way: a colour without '#', no face, a code that is not a number, a
    // face of 36 characters.
    const char* fonts[] = {"12 14 1 FF8000 3 Arial\n", "12 14 1 #FF8000 3\n", "x 14 1 #FF8000 3 Arial\n",
                           ("12 14 1 #FF8000 3 "
                            "ThisFaceNameIsFarTooLongForTheRecord\n")};
    for (const char* text : fonts)
        EXPECT_EQ(zeqlibFontStyleVolumeCreateFromTextFile(WriteText("badfont.txt", text).c_str()), nullptr) << text;
    EXPECT_EQ(zeqlibFontStyleVolumeCreateFromTextFile(nullptr), nullptr);
    // Icon lines give number, picture, frames and the red, green and blue of the transparent
    // colour, so 0 frames and a component of 256 are refused.
    EXPECT_EQ(zeqlibIconVolumeCreateFromTextFile(WriteText("badicon.txt", "1 a.bmp 0 255 0 255\n").c_str()), nullptr);
    EXPECT_EQ(zeqlibIconVolumeCreateFromTextFile(WriteText("badicon.txt", "1 a.bmp 1 256 0 255\n").c_str()), nullptr);
    // Blank-only and comment lines are skipped; an empty line ends the list before a bad line.
    IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(
        WriteText("blanks.txt", " \t\n; note\n2 missing.bmp 1 0 0 0\n\nnot a line at all\n").c_str());
    ASSERT_NE(icons, nullptr);
    // A missing picture does not refuse the volume; only that line's icon is absent.
    EXPECT_EQ(Live(icons).list->Find(2), nullptr) << "the picture is missing";
    zeqlibIconVolumeDestroy(icons);
    // A colour of five hex digits, and an extra field at the end of a filling line, are refused.
    EXPECT_EQ(zeqlibLineStyleVolumeCreateFromTextFile(WriteText("badline.txt", "1 2 0 #00000\n").c_str()), nullptr);
    EXPECT_EQ(zeqlibFillingVolumeCreateFromTextFile(WriteText("badfill.txt", "1 #000000 extra\n").c_str()), nullptr);

    // Files from the writer load back: line style 3 keeps its colour and filling 4 its pattern.
    LineStyleVolume* l = zeqlibLineStyleVolumeCreateFromTextFile(
        WriteText("lines.txt", vornik_writer::LineStyleFile({{3, {2, 1, RGB(1, 2, 3)}}})).c_str());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Live(l).styles.at(3).colour, RGB(1, 2, 3));
    zeqlibLineStyleVolumeDestroy(l);
    FillingVolume* fill = zeqlibFillingVolumeCreateFromTextFile(
        WriteText("fills.txt", vornik_writer::FillingStyleFile({{4, {6, RGB(9, 8, 7)}}})).c_str());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(Live(fill).styles.at(4).pattern, 6);
    zeqlibFillingVolumeDestroy(fill);
}

TEST(StyleFiles, NumbersWithLeadingZerosAreDecimal)
{
    // The icon dialog reads the same icon file with atoi: both must agree on every number.
    FontStyleVolume* f = zeqlibFontStyleVolumeCreateFromTextFile(
        WriteText("zeros.txt", "010 012 01 #000000 09 Arial\n0x10 12 0 #000000 0 Arial\n-010 8 0 #000000 0 Arial\n")
            .c_str());
    ASSERT_NE(f, nullptr);
    struct Case {
        int code, size;
    } cases[] = {{10, 12}, {16, 12}, {-10, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FontStyleParams p{};
        ASSERT_EQ(zeqlibFontStyleVolumeGetFontStyleParameters(f, c.code, &p), 1);
        EXPECT_EQ(p.size, c.size);
    }
    FontStyleParams p{};
    ASSERT_EQ(zeqlibFontStyleVolumeGetFontStyleParameters(f, 10, &p), 1);
    EXPECT_EQ(p.extra, 9);
    EXPECT_EQ(zeqlibFontStyleVolumeGetFontStyleParameters(f, 8, &p), 0);
    zeqlibFontStyleVolumeDestroy(f);

    // "0255" and "008" are read as 255 and 8, and "01" frames as 1.
    auto lines = vornik::ParseIconLines("010 a.bmp 01 0255 008 0\n");
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ(lines->at(0).number, 10);
    EXPECT_EQ(lines->at(0).frames, 1);
    EXPECT_EQ(lines->at(0).transparent, RGB(255, 8, 0));
}

TEST(Icons, FramesMustDivideThePictureWidth)
{
    // 36 pixels make a 12 × 3 picture.
    const std::vector<COLORREF> pixels(12 * 3, RGB(1, 2, 3));
    struct Case {
        int width, frames;
        bool made;
        int frameWidth;
    } cases[] = {{12, 1, true, 12}, {12, 4, true, 3}, {12, 5, false, 0}, {12, 0, false, 0}, {12, 13, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        auto icon = vornik::MakeIcon(pixels, c.width, 3, c.frames, RGB(255, 0, 255));
        ASSERT_EQ(icon.has_value(), c.made);
        if (icon) {
            EXPECT_EQ(icon->frameWidth, c.frameWidth);
        }
    }
    // Pixels that disagree with the stated size are refused.
    EXPECT_FALSE(vornik::MakeIcon(pixels, 12, 4, 1, 0));
}

// A run-length picture of 4 bits, all one colour: a few bytes a row that declare width x height pixels.
void WriteRunLengthPicture(const std::string& name, int width, int height)
{
    // A new 4-bit picture is all one colour, which run-length encoding writes in a few bytes a
    // row.
    auto dib = pictures::Dib::Create(width, height, 4);
    // An ASSERT failing in this void helper returns only from the helper; the calling test carries
    // on.
    ASSERT_TRUE(dib);
    pictures::BmpWriteOptions options;
    options.runLength = true;
    const std::vector<uint8_t> bytes = pictures::WriteBmp(*dib, options);
    ASSERT_FALSE(bytes.empty());
    ASSERT_LT(bytes.size(), 65536u) << "a few kilobytes that decode to megabytes";
    std::filesystem::create_directories(ScratchDir() + "/LABELS");
    std::ofstream(ScratchDir() + "/LABELS/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(Icons, APictureNamedOnManyLinesIsHeldOnce)
{
    // 5376 x 1024 pixels: 22 MB decoded, which a hundred lines would have made 2.2 GB.
    WriteRunLengthPicture("huge.bmp", 5376, 1024);
    std::string list;
    // Odd lines name huge.bmp with 6 frames and black as transparent colour; even lines name
    // HUGE.BMP with 42 frames and magenta.
    for (int i = 1; i <= 100; ++i)
        list += std::to_string(i) + (i % 2 ? " huge.bmp 6 0 0 0\n" : " HUGE.BMP 42 255 0 255\n");
    const uint64_t before = vornik::HeldIconBytes();
    IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(WriteText("many.txt", list).c_str());
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(vornik::HeldIconBytes(), before) << "no picture is read before an icon is asked for";
    // Each line keeps its own frames and transparent colour over the one picture.
    vornik::IconList& l = *Live(icons).list;
    for (int i = 1; i <= 100; ++i)
        ASSERT_NE(l.Find(i), nullptr) << i;
    // After all hundred lookups, exactly one picture of 5376 × 1024 pixels is held.
    EXPECT_EQ(vornik::HeldIconBytes() - before, uint64_t(5376) * 1024 * sizeof(COLORREF));
    // 5376 / 6 = 896 and 5376 / 42 = 128: each line divides the shared width by its own frame
    // count.
    EXPECT_EQ(l.Find(1)->frameWidth, 896);
    EXPECT_EQ(l.Find(2)->frameWidth, 128);
    EXPECT_EQ(l.Find(2)->transparent, RGB(255, 0, 255));
    // Both spellings share one pixel buffer.
    EXPECT_EQ(l.Find(1)->pixels, l.Find(2)->pixels);
    EXPECT_EQ(l.Find(101), nullptr);
    zeqlibIconVolumeDestroy(icons);
    EXPECT_EQ(vornik::HeldIconBytes(), before) << "the pixels go with the last icon that holds them";
}

TEST(Icons, PicturesPastTheLibrarysIconMemoryAreLeftOut)
{
    // Four different pictures of 22 MB: the fourth would pass 64 MB.
    std::string list;
    for (int i = 1; i <= 4; ++i) {
        // Each picture decodes to 5376 × 1024 = 5,505,024 pixels; three fit under kMostIconBytes
        // and the fourth is left out.
        WriteRunLengthPicture("big" + std::to_string(i) + ".bmp", 5376, 1024);
        list += std::to_string(i) + " big" + std::to_string(i) + ".bmp 6 0 0 0\n";
    }
    const uint64_t before = vornik::HeldIconBytes();
    // HeldIconBytes counts the pictures of every live icon volume, so this test needs none left
    // over from others.
    ASSERT_EQ(before, 0u) << "no other icon volume is alive";
    testing::internal::CaptureStderr();
    IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(WriteText("big.txt", list).c_str());
    // On a failed create the capture is ended before ASSERT returns, so stderr is not left
    // captured.
    if (!icons)
        testing::internal::GetCapturedStderr();
    ASSERT_NE(icons, nullptr);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(Live(icons).list->Find(i), nullptr) << i;
    EXPECT_EQ(Live(icons).list->Find(4), nullptr);
    // The refusal is reported once, though icon 4 was asked for twice.
    EXPECT_EQ(Live(icons).list->Find(4), nullptr) << "asked again, told no more";
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_LE(vornik::HeldIconBytes(), vornik::kMostIconBytes);
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find("64 MB"), std::string::npos) << told;
    // A second volume meanwhile gets nothing more.
    IconVolume* more = zeqlibIconVolumeCreateFromTextFile(WriteText("big.txt", list).c_str());
    ASSERT_NE(more, nullptr);
    testing::internal::CaptureStderr();
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(Live(more).list->Find(i), nullptr) << i;
    const std::string toldMore = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(toldMore.begin(), toldMore.end(), '\n'), 1) << toldMore;
    zeqlibIconVolumeDestroy(more);
    zeqlibIconVolumeDestroy(icons);
    // With both volumes gone, every counted byte is released.
    EXPECT_EQ(vornik::HeldIconBytes(), 0u);
}

TEST(Icons, EachVolumeShowsThePicturesAsTheyAreWhenItFirstShowsThem)
{
    std::filesystem::create_directories(ScratchDir() + "/LABELS");
    // Each call overwrites the one picture SWAP.BMP, 2 rows high at the given width.
    auto save = [](int width) {
        auto dib = pictures::Dib::Create(width, 2, 24);
        ASSERT_TRUE(dib);
        ASSERT_TRUE(pictures::SaveBmpFile(ScratchDir() + "/LABELS/SWAP.BMP", *dib));
    };
    const std::string list = WriteText("swap.txt", "1 swap.bmp 1 0 0 0\n2 SWAP.BMP 2 0 0 0\n");
    save(4);
    IconVolume* first = zeqlibIconVolumeCreateFromTextFile(list.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Live(first).list->Find(1), nullptr);
    EXPECT_EQ(Live(first).list->Find(1)->frameWidth, 4);
    // A new picture under the same name: the volume that showed the old one keeps it, for every
    // icon of that picture; a new volume (a new request) shows the new one.
    save(8);
    ASSERT_NE(Live(first).list->Find(2), nullptr);
    // Icon 2 still divides the old 4-pixel picture by its 2 frames, since this volume had already
    // shown that picture.
    EXPECT_EQ(Live(first).list->Find(2)->frameWidth, 2);
    IconVolume* second = zeqlibIconVolumeCreateFromTextFile(list.c_str());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(Live(second).list->Find(1), nullptr);
    EXPECT_EQ(Live(second).list->Find(1)->frameWidth, 8);
    // The second volume reads the 8-pixel picture: 8 for icon 1 and 8 / 2 = 4 for icon 2.
    EXPECT_EQ(Live(second).list->Find(2)->frameWidth, 4);
    zeqlibIconVolumeDestroy(first);
    zeqlibIconVolumeDestroy(second);
    // Removing LABELS leaves later tests in this process without these pictures.
    std::filesystem::remove_all(ScratchDir() + "/LABELS");
}

TEST(Icons, PicturesComeFromTheListsLabelsFolderElseTheOneAbove)
{
    const std::string sub = ScratchDir() + "/sub";
    std::filesystem::create_directories(sub);
    const std::string list = sub + "/icons.txt";
    std::ofstream(list) << "1 pic.bmp 1 0 0 0\n";
    auto save = [](const std::string& folder, int width) {
        std::filesystem::create_directories(folder + "/LABELS");
        auto dib = pictures::Dib::Create(width, 2, 24);
        ASSERT_TRUE(dib);
        ASSERT_TRUE(pictures::SaveBmpFile(folder + "/LABELS/PIC.BMP", *dib));
    };
    // The folder above gets a 4-pixel picture and the list's own folder an 8-pixel one, so the
    // width shows which was read.
    save(ScratchDir(), 4);
    save(sub, 8);
    struct Case {
        bool subLabels;
        int width; // 0: no icon
    } cases[] = {{true, 8}, {false, 4}};
    for (const Case& c : cases) {
        // The cases run in order: the second removes the list folder's LABELS, which the first
        // needed.
        if (!c.subLabels)
            std::filesystem::remove_all(sub + "/LABELS");
        IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(list.c_str());
        ASSERT_NE(icons, nullptr);
        const vornik::Icon* icon = Live(icons).list->Find(1);
        ASSERT_NE(icon, nullptr) << c.subLabels;
        EXPECT_EQ(icon->frameWidth, c.width) << c.subLabels;
        zeqlibIconVolumeDestroy(icons);
    }
    std::filesystem::remove_all(ScratchDir() + "/LABELS");
    // With neither LABELS folder left, the volume is still made but icon 1 is absent.
    IconVolume* none = zeqlibIconVolumeCreateFromTextFile(list.c_str());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(Live(none).list->Find(1), nullptr) << "no LABELS folder holds the picture";
    zeqlibIconVolumeDestroy(none);
    std::filesystem::remove_all(sub);
}

} // namespace
} // namespace vornik_test

// This test stands outside both namespaces and uses only the writer, none of the helpers above.
TEST(LabelList, NumbersWithLeadingZerosAreDecimal)
{
    std::string error;
    // Fields are id 07, lat 10, lon 20, layer 010, icon 09, font code 0x10 and the name.
    auto data = vornik_writer::ParseLabelList("07\t10\t20\t010\t09\t0x10\tHarbour\n", &error);
    ASSERT_TRUE(data) << error;
    ASSERT_EQ(data->Count(), 1);
    // Labels in the parsed data are numbered from 1.
    const auto* label = data->At(1);
    EXPECT_EQ(label->id, 7);
    EXPECT_EQ(label->layer, 10);
    EXPECT_EQ(label->icon, 9);
    EXPECT_EQ(label->fontStyleCode, 16);
    EXPECT_EQ(label->name, "Harbour");
}
