/*
 * Tests file and memory streams and integer parsing. TFileStream opens names through the test
 * machine's path mapping, so a path in other letter case finds the written file.
 */
#include "platform/vcl/classes.h"

#include "platform/test_machine.h"

#include <gtest/gtest.h>

// Seeking -2 from the end of 10 bytes gives 8, and a 3-byte read there has only 2 bytes and throws
// EReadError. A missing file and a folder both throw EFOpenError.
TEST(Streams, FileStreamReadsThroughThePathMapper)
{
    TestMachine machine;
    std::string path = machine.write("Data/File.BIN", "0123456789");
    TFileStream f(machine.dataDir() + "/data/file.bin", fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(f.Size(), 10);
    char buffer[4];
    f.ReadBuffer(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(f.Position(), 4);
    EXPECT_EQ(f.Seek(-2, soFromEnd), 8);
    EXPECT_THROW(f.ReadBuffer(buffer, 3), EReadError);
    EXPECT_THROW(TFileStream(machine.dataDir() + "/none", fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(machine.dataDir(), fmOpenRead), EFOpenError);
}

// A negative seek from the start returns -1. Read returns only the 2 bytes that remain. Writing at
// 10 grows a 6-byte stream to 11.
TEST(Streams, MemoryStreamAndCopy)
{
    TestMachine machine;
    std::string path = machine.write("m.bin", "abcdef");
    TMemoryStream m;
    m.LoadFromFile(path);
    EXPECT_EQ(m.Size(), 6);
    EXPECT_EQ(m.Position(), 0);
    EXPECT_EQ(m.Seek(-1, soFromBeginning), -1);
    TMemoryStream copy;
    EXPECT_EQ(copy.CopyFrom(m, 0), 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.Memory()), 6), "abcdef");
    m.SetPosition(4);
    char buffer[8];
    EXPECT_EQ(m.Read(buffer, 8), 2);
    m.Seek(10, soFromBeginning);
    m.Write("z", 1);
    EXPECT_EQ(m.Size(), 11);
}

// StrToInt accepts the whole 32-bit range and a leading "+", but rejects overflow and trailing
// characters. StrToIntDef gives the default on failure and accepts leading zeros.
TEST(SysUtils, StrToInt)
{
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(StrToInt("+12"), 12);
    EXPECT_THROW(StrToInt("2147483648"), EConvertError);
    EXPECT_THROW(StrToInt("1x"), EConvertError);
    EXPECT_EQ(StrToIntDef("x", 9), 9);
    EXPECT_EQ(StrToIntDef("0042", 9), 42);
}
