/*
 * Tests that BMP, JPEG and PNG files are saved and loaded through drive-letter paths that the path
 * mapper points at a test machine's data directory. Each test maps drive P first and unmaps it at
 * the end. The load tests also check that a missing file and a file holding other data fail with
 * different PictureError values.
 */
#include "platform/pictures.h"

#include "platform/files.h"
#include "platform/path_mapper.h"
#include "platform/test_machine.h"

#include "pictures_fixture.h"

#include <gtest/gtest.h>

namespace pictures {
namespace {

using testing::PatternDib;

// Pictures are read and written through the path mapper: Windows-form paths, any letter case.
TEST(PicturesFiles, ReadAndWriteThroughThePathMapper)
{
    TestMachine machine;
    paths::SetDrive('P', machine.dataDir());
    ASSERT_TRUE(files::CreateDirectories("P:\\Labels"));

    Dib dib = PatternDib(9, 4, 8, false);
    ASSERT_TRUE(SaveBmpFile("P:\\Labels\\Icon.bmp", dib));
    PictureError error = PictureError::none;
    // The name differs in case from the one saved, so the load only works if the mapper matches
    // names regardless of case.
    std::optional<Dib> back = LoadBmpFile("p:\\LABELS\\ICON.BMP", &error);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->bits, dib.bits);

    // JPEG is lossy, so only the decoded width is compared, not the bits.
    std::vector<uint8_t> jpeg = EncodeJpeg(PatternDib(9, 4, 24, false));
    ASSERT_TRUE(files::WriteAll("P:\\labels\\splash.jpg", jpeg.data(), jpeg.size()));
    std::optional<Dib> picture = LoadJpegFile("P:\\LABELS\\Splash.JPG", &error);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 9);

    ASSERT_TRUE(SavePngFile("P:\\labels\\dump.png", dib));
    // The file is read by its host path, which uses the directory's lower-case name.
    std::optional<std::vector<uint8_t>> png = files::ReadAll(machine.dataDir() + "/labels/dump.png");
    ASSERT_TRUE(png.has_value());
    // Byte-for-byte equality shows that SavePngFile writes exactly what EncodePng returns.
    EXPECT_EQ(*png, EncodePng(dib));

    paths::SetDrive('P', "");
}

TEST(PicturesFiles, MissingAndWrongFilesFailWithTheirReason)
{
    TestMachine machine;
    paths::SetDrive('P', machine.dataDir());
    PictureError error = PictureError::none;
    EXPECT_FALSE(LoadBmpFile("P:\\nothing.bmp", &error).has_value());
    // A file that does not exist reports cannotRead, not badFormat.
    EXPECT_EQ(error, PictureError::cannotRead);
    EXPECT_FALSE(LoadJpegFile("P:\\nothing.jpg", &error).has_value());
    EXPECT_EQ(error, PictureError::cannotRead);

    // This file can be read but holds no picture, so both loaders must report badFormat.
    machine.write("text.bmp", "not a picture at all");
    EXPECT_FALSE(LoadBmpFile("P:\\TEXT.BMP", &error).has_value());
    EXPECT_EQ(error, PictureError::badFormat);
    // The JPEG loader is given the .bmp name on purpose; its result depends on the bytes, not on
    // the extension.
    EXPECT_FALSE(LoadJpegFile("P:\\TEXT.BMP", &error).has_value());
    EXPECT_EQ(error, PictureError::badFormat);
    paths::SetDrive('P', "");
}

} // namespace
} // namespace pictures
