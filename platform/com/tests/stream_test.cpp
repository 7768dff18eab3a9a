/*
 * Tests the storage objects: memory streams from CreateStreamOnHGlobal and their clones, file
 * streams opened through the TestMachine path mapper, WriteVariant and ReadVariant on a stream,
 * the case-insensitive PropertyBag, and the memory IStorage. Results are read back through
 * StreamContent, Stat and Describe. Damaged input must fail and leave the output variable
 * untouched.
 */
#include "test_objects.h"

#include "platform/com/storage.h"
#include "platform/test_machine.h"

#include <gtest/gtest.h>

using com::ComPtr;
using com::Variant;

namespace {

TEST(MemoryStream, ReadsWritesSeeksAndClones)
{
    ComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.Receive()), S_OK);
    ULONG n = 0;
    ASSERT_EQ(s->Write("hello world", 11, &n), S_OK);
    EXPECT_EQ(n, 11u);
    LARGE_INTEGER to{};
    to.QuadPart = 6;
    ULARGE_INTEGER pos{};
    ASSERT_EQ(s->Seek(to, STREAM_SEEK_SET, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 6u);
    // From position 6 only 5 of the 11 bytes remain, so the read returns n = 5.
    char buf[16] = {};
    EXPECT_EQ(s->Read(buf, 16, &n), S_OK); // a short read is no error
    EXPECT_EQ(std::string(buf, n), "world");
    to.QuadPart = -100;
    // From position 11, a move of -100 lands before the start and is refused.
    EXPECT_EQ(s->Seek(to, STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
    to.QuadPart = 3;
    ASSERT_EQ(s->Seek(to, STREAM_SEEK_END, &pos), S_OK); // past the end: a later write fills with zeros
    s->Write("!", 1, &n);
    STATSTG st;
    ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
    // The end at 11 plus 3 gives 14; the one-byte write makes the size 15, with bytes 11 to 13
    // zero.
    EXPECT_EQ(st.cbSize.QuadPart, 15u);

    ComPtr<IStream> clone;
    ASSERT_EQ(s->Clone(clone.Receive()), S_OK);
    to.QuadPart = 0;
    clone->Seek(to, STREAM_SEEK_SET, nullptr);
    clone->Write("J", 1, &n); // shares the bytes, not the position
    // StreamContent returns bytes from the start even though s is positioned at 15.
    EXPECT_EQ(com::StreamContent(s.Get())[0], 'J');
    ULARGE_INTEGER size{};
    size.QuadPart = 5;
    ASSERT_EQ(s->SetSize(size), S_OK);
    std::vector<uint8_t> all = com::StreamContent(s.Get());
    // Truncating "Jello world", the zeros and "!" to 5 bytes leaves "Jello".
    EXPECT_EQ(std::string(all.begin(), all.end()), "Jello");

    int block = 0;
    // An address that did not come from GlobalAlloc is refused.
    EXPECT_EQ(CreateStreamOnHGlobal(&block, FALSE, s.Receive()), E_INVALIDARG);
}

TEST(MemoryStream, StartsWithTheBytesOfAGlobalBlockAndFreesItWithTheLastClone)
{
    const char text[] = "<html>from text</html>";
    // GMEM_FIXED lets the handle serve directly as the pointer for memcpy; the size leaves out the
    // terminating NUL.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof text - 1);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, text, sizeof text - 1);
    ComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, s.Receive()), S_OK);
    std::vector<uint8_t> all = com::StreamContent(s.Get());
    EXPECT_EQ(std::string(all.begin(), all.end()), "<html>from text</html>");
    ComPtr<IStream> clone;
    ASSERT_EQ(s->Clone(clone.Receive()), S_OK);
    // Releasing the first stream must not free the block; the block is freed only when the last
    // stream sharing it is released.
    s.Reset();
    EXPECT_EQ(GlobalSize(block), SIZE_T(sizeof text - 1)) << "a clone still holds the block";
    clone.Reset();
    EXPECT_EQ(GlobalSize(block), SIZE_T(0)) << "freed with the last stream";

    // Without deleteOnRelease the caller keeps the block.
    HGLOBAL kept = GlobalAlloc(GMEM_ZEROINIT, 3);
    ASSERT_EQ(CreateStreamOnHGlobal(kept, FALSE, s.Receive()), S_OK);
    EXPECT_EQ(com::StreamContent(s.Get()), (std::vector<uint8_t>{0, 0, 0}));
    s.Reset();
    // GlobalFree returns null on success, which shows the stream left the block to the caller.
    EXPECT_EQ(GlobalFree(kept), nullptr);
    // A block freed already is refused like any other memory.
    EXPECT_EQ(CreateStreamOnHGlobal(kept, FALSE, s.Receive()), E_INVALIDARG);
    EXPECT_EQ(s.Get(), nullptr);
}

TEST(FileStream, GoesThroughThePathMapper)
{
    TestMachine m;
    // The mixed-case name is deliberate; it is opened below under a lower-case spelling.
    std::string path = m.dataDir() + "/Saved.BIN";
    ComPtr<IStream> s;
    // STGM_READ never creates a file, so a missing file fails; STGM_CREATE makes it.
    EXPECT_EQ(SHCreateStreamOnFileA(path.c_str(), STGM_READ, s.Receive()), STG_E_FILENOTFOUND);
    ASSERT_EQ(SHCreateStreamOnFileA(path.c_str(), STGM_READWRITE | STGM_CREATE, s.Receive()), S_OK);
    ULONG n = 0;
    ASSERT_EQ(s->Write("abcdef", 6, &n), S_OK);
    s.Reset();
    // Another case of the name finds the same file.
    std::string other = m.dataDir() + "/saved.bin";
    ASSERT_EQ(SHCreateStreamOnFileA(other.c_str(), STGM_READ, s.Receive()), S_OK);
    STATSTG st;
    ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 6u);
    char buf[8] = {};
    EXPECT_EQ(s->Read(buf, 8, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "abcdef");
    // The stream was opened with STGM_READ, so writes are refused.
    EXPECT_EQ(s->Write("x", 1, &n), STG_E_ACCESSDENIED);
}

TEST(VariantStream, ValuesRoundTripAndDamageIsRefused)
{
    const std::vector<Variant> values = {
        Variant(),
        Variant::Null(),
        Variant::I2(-2),
        Variant::I4(123456),
        Variant::UI4(0x80000005u),
        Variant::R4(1.5f),
        Variant::R8(-0.125),
        Variant::Bool(true),
        Variant::Cy(80000),
        Variant::Ansi("Caf\xE9"),
        Variant::Ansi(""),
        Variant::Error(DISP_E_PARAMNOTFOUND),
    };
    ComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.Receive()), S_OK);
    // The values are written back to back, so each read has to consume exactly one encoding for
    // the next to line up.
    for (const Variant& v : values)
        ASSERT_EQ(com::WriteVariant(s.Get(), v), S_OK);
    // VT_BSTR with a null bstrVal, as opposed to Ansi(""), which holds an empty string.
    Variant nullText;
    nullText.vt = VT_BSTR;
    ASSERT_EQ(com::WriteVariant(s.Get(), nullText), S_OK);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    for (const Variant& v : values) {
        Variant back;
        ASSERT_EQ(com::ReadVariant(s.Get(), &back), S_OK);
        EXPECT_EQ(back.vt, v.vt);
        EXPECT_EQ(comtest::Describe(back), comtest::Describe(v));
    }
    Variant back;
    ASSERT_EQ(com::ReadVariant(s.Get(), &back), S_OK);
    EXPECT_EQ(back.vt, VT_BSTR);
    EXPECT_EQ(back.bstrVal, nullptr);                             // null stays distinct from empty
    EXPECT_EQ(com::ReadVariant(s.Get(), &back), STG_E_READFAULT); // at the end

    // A text whose length runs past the stream, an odd length, an unknown type, a cut number.
    const std::vector<std::vector<uint8_t>> damaged = {
        {VT_BSTR, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},
        {VT_BSTR, 0, 3, 0, 0, 0, 'a', 0, 'b'},
        {0x40, 0},
        {VT_R8, 0, 1, 2, 3},
        // an object of any class but the font's
        {VT_DISPATCH, 0, 0x10, 0x2A, 0x1C, 0x3F, 0x7E, 0x5B, 0x2D, 0x4C, 0x9E, 0x4F, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E,
         0x60},
        // a font whose own data is cut
        {VT_DISPATCH, 0,    0x03, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11,
         0x9D,        0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51, 1,    0},
    };
    // Each damaged byte run gets its own stream. out starts as I4:5, so a partial decode that
    // touched it would show.
    for (const auto& bytes : damaged) {
        ComPtr<IStream> d;
        ASSERT_EQ(com::CreateStreamOnMemory(bytes.data(), bytes.size(), d.Receive()), S_OK);
        Variant out = Variant::I4(5);
        EXPECT_TRUE(FAILED(com::ReadVariant(d.Get(), &out)));
        EXPECT_EQ(comtest::Describe(out), "I4:5"); // left as it was
    }
}

TEST(VariantStream, OnlyFontObjectsAreWritten)
{
    ComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.Receive()), S_OK);
    auto bag = com::PropertyBag::Make(); // persistable, but not a font
    EXPECT_EQ(com::WriteVariant(s.Get(), Variant::Unknown(bag.Get())), DISP_E_BADVARTYPE);
    EXPECT_EQ(com::WriteVariant(s.Get(), Variant::Unknown(nullptr)), S_OK); // a null object is fine
}

TEST(PropertyBag, NamesIgnoreCaseAndReadsCoerce)
{
    auto bag = com::PropertyBag::Make();
    Variant v = Variant::I4(42);
    ASSERT_EQ(bag->Write(u"Level", &v), S_OK);
    Variant w = Variant::Ansi("x");
    ASSERT_EQ(bag->Write(u"LEVEL", &w), S_OK); // replaces, keeping the first spelling
    EXPECT_EQ(bag->Names(), (std::vector<std::u16string>{u"Level"}));
    Variant out;
    // out starts as VT_EMPTY, so the stored type comes back without coercion.
    ASSERT_EQ(bag->Read(u"level", &out, nullptr), S_OK);
    EXPECT_EQ(comtest::Describe(out), "BSTR:x");
    Variant number;
    // Asking for VT_I4 makes Read coerce, and "x" is not a number, so it fails with
    // DISP_E_TYPEMISMATCH.
    number.vt = VT_I4;
    EXPECT_EQ(bag->Read(u"level", &number, nullptr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bag->Read(u"missing", &out, nullptr), E_INVALIDARG);
    EXPECT_EQ(bag->Write(nullptr, &v), E_POINTER);
}

TEST(MemoryStorage, StreamsByNameShareTheirBytes)
{
    ComPtr<IStorage> storage;
    ASSERT_EQ(com::CreateMemoryStorage(storage.Receive()), S_OK);
    ComPtr<IStream> made;
    ASSERT_EQ(storage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE, 0, 0, made.Receive()), S_OK);
    ULONG n = 0;
    ASSERT_EQ(made->Write("abc", 3, &n), S_OK);
    // Opened again: the same bytes, from the start, with a position of its own.
    ComPtr<IStream> opened;
    ASSERT_EQ(storage->OpenStream(u"Contents", nullptr, STGM_READ, 0, opened.Receive()), S_OK);
    char got[4] = {};
    ASSERT_EQ(opened->Read(got, 3, &n), S_OK);
    EXPECT_EQ(std::string(got, n), "abc");
    ComPtr<IStream> again;
    // Without STGM_CREATE, an existing name is not replaced.
    EXPECT_EQ(storage->CreateStream(u"Contents", STGM_READWRITE, 0, 0, again.Receive()), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(storage->OpenStream(u"Other", nullptr, STGM_READ, 0, again.Receive()), STG_E_FILENOTFOUND);
    // Replacing starts empty; destroying removes the name.
    ASSERT_EQ(storage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE, 0, 0, again.Receive()), S_OK);
    EXPECT_TRUE(com::StreamContent(again.Get()).empty());
    EXPECT_EQ(storage->DestroyElement(u"Contents"), S_OK);
    EXPECT_EQ(storage->DestroyElement(u"Contents"), STG_E_FILENOTFOUND);
    // A new storage's class is IID_NULL until SetClass is called.
    EXPECT_EQ(com::StorageClass(storage.Get()), IID_NULL);
    ASSERT_EQ(storage->SetClass(IID_IStorage), S_OK);
    EXPECT_EQ(com::StorageClass(storage.Get()), IID_IStorage);
    ComPtr<IStorage> sub;
    // Only streams can be created inside this storage; nested storages are refused.
    EXPECT_EQ(storage->CreateStorage(u"Sub", STGM_CREATE, 0, 0, sub.Receive()), E_NOTIMPL);
}

} // namespace
