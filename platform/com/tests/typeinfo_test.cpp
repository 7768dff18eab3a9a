// Type libraries made from descriptions: what a description that does not hold together gives, how
// members without a help string of their own are described, and that the objects outlive it; and
// module resources' pictures from hexadecimal rows.
#include "platform/com.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using com::ComPtr;

// Four distinct identifiers. In the first test kEvents is never declared as an interface, so a
// class naming it refers to a type the library lacks.
constexpr GUID kLib = com::Guid("{11111111-2222-3333-4444-555555555555}");
constexpr IID kFace = com::Guid("{11111111-2222-3333-4444-555555555556}");
constexpr IID kEvents = com::Guid("{11111111-2222-3333-4444-555555555557}");
constexpr CLSID kClass = com::Guid("{11111111-2222-3333-4444-555555555558}");

// Turns a BSTR out-parameter into a std::string and frees it, so each returned string is released
// once. A null BSTR gives an empty string.
std::string Take(BSTR s)
{
    std::string text = s ? com::AnsiFromBstr(s) : std::string();
    SysFreeString(s);
    return text;
}

TEST(TypeLib, AClassNamingAnInterfaceTheLibraryLacksIsRefused)
{
    com::TypeLibraryDesc d{"Lib", kLib, 1, 0, 0, "help", {{"IFace", kFace, false, "IFace Interface", nullptr}}, {}};
    // The class names kEvents as its default source, which no interface in d declares.
    // CreateTypeLib therefore returns E_INVALIDARG and leaves lib null.
    d.classes = {{"Thing", kClass, "Thing Class", kFace, kEvents}};
    ComPtr<ITypeLib> lib;
    EXPECT_EQ(com::CreateTypeLib(d, lib.Receive()), E_INVALIDARG);
    EXPECT_FALSE(lib);
    d.classes[0].defaultSource = IID_NULL; // a class without events
    ASSERT_EQ(com::CreateTypeLib(d, lib.Receive()), S_OK);
    // The interface and the class, at indices 0 and 1, so index 2 is out of range.
    EXPECT_EQ(lib->GetTypeInfoCount(), 2u);
    ComPtr<ITypeInfo> none;
    EXPECT_EQ(lib->GetTypeInfo(2, none.Receive()), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(lib->GetTypeInfoOfGuid(kEvents, none.Receive()), TYPE_E_ELEMENTNOTFOUND);
    // DescribedTypeInfo answers DISP_E_BADINDEX here, not the type library's
    // TYPE_E_ELEMENTNOTFOUND.
    EXPECT_EQ(com::DescribedTypeInfo(d, kFace, 1, none.Receive()), DISP_E_BADINDEX);
}

TEST(TypeLib, TheObjectsKeepTheirOwnCopyOfTheDescription)
{
    auto members = std::make_unique<std::vector<com::DispMember>>();
    members->push_back(com::EventMember(7, "Rang", {com::DispParam("times", VT_I4)}));
    members->push_back(com::EventMember(8, "Stopped", {}, VT_EMPTY, "event that has its own words"));
    auto d = std::make_unique<com::TypeLibraryDesc>(com::TypeLibraryDesc{
        "Lib", kLib, 2, 1, 0, "help", {{"Bells", kEvents, true, "Bells Interface", members.get()}}, {}});
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(com::TypeInfoOf(*d, kEvents, info.Receive()), S_OK);
    // The type info was taken while both existed. From here on it must read only what it holds
    // itself.
    d.reset();
    members.reset();

    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // Two functions for the two events, and version 2.1 from the description's numbers.
    EXPECT_EQ(attr->cFuncs, 2);
    EXPECT_EQ(attr->wTypeFlags & TYPEFLAG_FDUAL, 0);
    EXPECT_EQ(attr->wMajorVerNum, 2);
    EXPECT_EQ(attr->wMinorVerNum, 1);
    info->ReleaseTypeAttr(attr);
    BSTR doc = nullptr;
    ASSERT_EQ(info->GetDocumentation(7, nullptr, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(doc), "method Rang");
    ASSERT_EQ(info->GetDocumentation(8, nullptr, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(doc), "event that has its own words");
    // Member id 9 was never declared.
    EXPECT_EQ(info->GetDocumentation(9, nullptr, &doc, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
    BSTR names[1] = {};
    UINT got = 0;
    // A buffer of one, so only the member's name fits and the parameter name "times" is not
    // returned.
    ASSERT_EQ(info->GetNames(7, names, 1, &got), S_OK); // room for the name only
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(Take(names[0]), "Rang");
    FUNCDESC* desc = nullptr;
    // Index 0 is Rang, the first member pushed. It takes one VT_I4 parameter and reports a VT_VOID
    // result.
    ASSERT_EQ(info->GetFuncDesc(0, &desc), S_OK);
    ASSERT_EQ(desc->cParams, 1);
    EXPECT_EQ(desc->lprgelemdescParam[0].tdesc.vt, VT_I4);
    EXPECT_EQ(desc->elemdescFunc.tdesc.vt, VT_VOID);
    info->ReleaseFuncDesc(desc);
}

TEST(ModuleResources, PicturesComeFromRowsOfHexDigits)
{
    // Each hex digit is one pixel index and each string one row. "0F" then "A1" gives a 2 x 2
    // picture with indices 0, 15, 10, 1 under id 5.
    const com::BitmapResource b = com::BitmapFromRows(5, {"0F", "A1"});
    EXPECT_EQ(b.width, 2);
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(b.indices, (std::vector<uint8_t>{0, 15, 10, 1}));
    // Rows of unequal length, a digit that is not hex, and no rows at all each give an empty
    // picture.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"00", "0"}, {"0G"}, {}}) {
        const com::BitmapResource none = com::BitmapFromRows(6, bad);
        EXPECT_EQ(none.width, 0);
        EXPECT_TRUE(none.indices.empty());
    }
    EXPECT_EQ(com::StandardPaletteColour(15), 0xFFFFFFu);
    // Index 15 is white. Index 16 gives 0.
    EXPECT_EQ(com::StandardPaletteColour(16), 0u);
    // No entries in the first part, one string under id 3, and the bitmap b, found by its id 5.
    com::ModuleResources r{{}, {{3, "three"}}, {b}};
    EXPECT_EQ(*r.FindString(3), "three");
    // Lookups return pointers into the resources, and null for an id that is not there.
    EXPECT_EQ(r.FindString(4), nullptr);
    EXPECT_EQ(r.FindBitmap(5), &r.bitmaps[0]);
}

} // namespace
