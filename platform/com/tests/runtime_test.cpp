/*
 * Tests the in-process COM runtime on a TestMachine. A class factory built around CreateBag is
 * registered with CoRegisterClassObject, and CoCreateInstance finds it with no registry entry
 * until its cookie is revoked. The built-in font class is created without registration, and
 * CoInitialize and OleInitialize calls nest by count. A second group checks that com::Object
 * survives references taken inside OnFinalRelease and runs its destructor once.
 */
#include "test_objects.h"

#include "platform/test_machine.h"

#include <gtest/gtest.h>

using com::ComPtr;

namespace {

// Creation function for the factory. It refuses an outer object; otherwise it makes a PropertyBag
// and answers the requested interface from it, so an IID the bag lacks gives E_NOINTERFACE.
HRESULT CreateBag(IUnknown* outer, REFIID riid, void** out)
{
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return com::PropertyBag::Make()->QueryInterface(riid, out);
}

TEST(Runtime, ClassObjectsRegisteredInProcessComeFirstUntilRevoked)
{
    TestMachine machine;
    constexpr CLSID clsid = com::Guid("{5D0C3B7A-2E41-4F5B-8C6D-7E8F9A0B1C2D}");
    ComPtr<IClassFactory> factory;
    ASSERT_EQ((com::Object<IClassFactory>::Create<com::ClassFactory>(nullptr, IID_IClassFactory, factory.ReceiveVoid(),
                                                                     &CreateBag, nullptr)),
              S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(clsid, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    ComPtr<IPropertyBag> bag;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyBag, bag.ReceiveVoid()), S_OK);
    EXPECT_TRUE(bag);
    ComPtr<IStream> wrong;
    // The failure comes from the bag's QueryInterface passing through the factory, not from the
    // class lookup.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IStream, wrong.ReceiveVoid()), E_NOINTERFACE);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    // A cookie works only once; revoking it a second time is refused.
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyBag, bag.ReceiveVoid()),
              REGDB_E_CLASSNOTREG);
    // The two counts are factory's own reference and this AddRef; a third would mean the class
    // table still held a reference.
    EXPECT_EQ(factory->AddRef(), 2u); // the table let go of its reference
    factory->Release();

    // A revoked cookie never names a registration made later.
    DWORD again = 0;
    ASSERT_EQ(CoRegisterClassObject(clsid, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &again), S_OK);
    // A new registration gets a fresh cookie, so the stale cookie cannot revoke it.
    EXPECT_NE(again, cookie);
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyBag, bag.ReceiveVoid()), S_OK);
    EXPECT_EQ(CoRevokeClassObject(again), S_OK);
}

TEST(Runtime, TheFontClassNeedsNoRegistration)
{
    TestMachine machine;
    ComPtr<IFontDisp> font;
    ASSERT_EQ(CoCreateInstance(CLSID_StdFont, nullptr, CLSCTX_INPROC_SERVER, IID_IFontDisp, font.ReceiveVoid()), S_OK);
    com::Variant r;
    // A property get with no arguments; the font answers 400 as a VT_I2.
    EXPECT_EQ(com::InvokeById(font.Get(), DISPID_FONT_WEIGHT, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "I2:400");
    ComPtr<IUnknown> aggregated;
    // Any non-null IUnknown can serve as the outer object; the font class refuses aggregation.
    auto outer = com::PropertyBag::Make();
    EXPECT_EQ(
        CoCreateInstance(CLSID_StdFont, outer.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown, aggregated.ReceiveVoid()),
        CLASS_E_NOAGGREGATION);
}

TEST(Runtime, InitialisationIsCounted)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // COM is already initialised on this thread, so OleInitialize answers S_FALSE but still
    // counts. Each call is paired with its own uninitialise; after both, the count is back at zero
    // and CoInitializeEx starts afresh with S_OK.
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    OleUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
}

} // namespace

namespace {

// Hands itself out during its own final release, as a sink might when told its object is going.
class SelfReferencing final : public com::Object<IPersist> {
public:
    explicit SelfReferencing(int* destroyed) : destroyed_(destroyed) {}
    ~SelfReferencing() override { ++*destroyed_; }
    HRESULT GetClassID(CLSID* c) override
    {
        *c = CLSID_NULL;
        return S_OK;
    }

protected:
    // Runs when the count reaches zero. Wrapping this in ComPtr and asking for IUnknown raise the
    // count and drop it back to zero, which must not start a second deletion.
    void OnFinalRelease() override
    {
        ComPtr<IPersist> again(this); // AddRef and Release while going must not delete twice
        ComPtr<IUnknown> other = again.As<IUnknown>();
    }

private:
    int* destroyed_;
};

TEST(Object, ReferencesTakenDuringTheFinalReleaseDoNotDeleteTwice)
{
    int destroyed = 0;
    {
        auto p = comtest::Make<SelfReferencing>(&destroyed);
        // Make adopts its single AddRef, so the count is 1 here.
        EXPECT_EQ(p->RefCount(), 1u);
    }
    // The destructor ran exactly once when p left scope.
    EXPECT_EQ(destroyed, 1);
}

} // namespace
