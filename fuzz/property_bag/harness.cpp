// A container's property bag given to the controls' IPersistPropertyBag::Load: the input is a series
// of properties, each a name (one of the controls' or any text) and a value of any automation type.
// What loads saves into a new bag that loads into a second control, which saves the same names.
#include "oklamo/llist_control.h"
#include "platform/com/bstr.h"
#include "platform/com/stream.h"
#include "platform/com/variant.h"
#include "zeq/zeq_control_object.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Factory = HRESULT (*)(com::ModuleCounter*, IUnknown*, REFIID, void**);

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Reads the input front to back; past its end every byte reads as zero, so values and texts can
// always be built, and Done() ends the property loop.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Fills T's bytes one at a time in input order and copies them in, so any bit pattern reaches
    // the controls, NaNs for the floating types included; a short tail is padded with zeros.
    template <class T> T Value()
    {
        uint8_t bytes[sizeof(T)] = {};
        for (uint8_t& b : bytes)
            b = Byte();
        T v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    std::string Text()
    {
        // The first byte gives the length modulo 64, so a text holds 0 to 63 characters, fewer if
        // the input runs out; a length byte of 200 gives 200 % 64 = 8.
        size_t length = Byte() % 64;
        std::string text;
        for (size_t i = 0; i < length && !Done(); ++i)
            text += char(Byte());
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

const char* const kNames[] = {"Appearance", "BackColor", "Font",  "ForeColor", "DataFile", "Enabled",
                              "BorderStyle", "_ExtentX", "_ExtentY", "Caption",  "Text"};

com::Variant MakeValue(Input& in)
{
    com::Variant v;
    // One byte picks among ten variant types: 0 leaves the variant as com::Variant builds it, 8
    // gives a dispatch with a null pointer, and 9 a float.
    switch (in.Byte() % 10) {
    case 0: break;
    case 1: v.vt = VT_NULL; break;
    case 2: v.vt = VT_I2; v.iVal = in.Value<SHORT>(); break;
    case 3: v.vt = VT_I4; v.lVal = in.Value<LONG>(); break;
    case 4: v.vt = VT_UI4; v.ulVal = in.Value<ULONG>(); break;
    case 5: v.vt = VT_R8; v.dblVal = in.Value<double>(); break;
    case 6: v.vt = VT_BSTR; v.bstrVal = com::BstrFromAnsi(in.Text()); break;
    case 7: v.vt = VT_BOOL; v.boolVal = in.Byte() & 1 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case 8: v.vt = VT_DISPATCH; v.pdispVal = nullptr; break;
    default: v.vt = VT_R4; v.fltVal = in.Value<float>(); break;
    }
    return v;
}

// Asks the factory for the property-bag interface with no module counter and no outer object; the
// caller checks the pointer before using it.
com::ComPtr<IPersistPropertyBag> NewControl(Factory create)
{
    com::ComPtr<IPersistPropertyBag> p;
    create(nullptr, nullptr, IPersistPropertyBag::kIID, p.ReceiveVoid());
    return p;
}

// Only a bag the first control accepts is checked further: its save must load into a fresh
// control, and both saves must hold the same property names, though their values are not compared.
void LoadSaveLoad(Factory create, IPropertyBag* bag)
{
    com::ComPtr<IPersistPropertyBag> first = NewControl(create);
    if (!first || FAILED(first->Load(bag, nullptr)))
        return;
    com::ComPtr<com::PropertyBag> saved = com::PropertyBag::Make();
    Check(SUCCEEDED(first->Save(saved.Get(), TRUE, TRUE)));
    com::ComPtr<IPersistPropertyBag> second = NewControl(create);
    Check(SUCCEEDED(second->Load(saved.Get(), nullptr)));
    com::ComPtr<com::PropertyBag> again = com::PropertyBag::Make();
    Check(SUCCEEDED(second->Save(again.Get(), TRUE, TRUE)));
    Check(again->Names() == saved->Names());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    com::ComPtr<com::PropertyBag> bag = com::PropertyBag::Make();
    // At most 24 properties are written, and a name may repeat; a pick byte below 200 indexes
    // kNames (13 % 11 = 2 gives Font), while a higher one makes the name free text.
    for (int k = 0; k < 24 && !in.Done(); ++k) {
        const uint8_t pick = in.Byte();
        const std::string name = pick < 200 ? kNames[pick % std::size(kNames)] : in.Text();
        com::Variant value = MakeValue(in);
        std::u16string wide;
        // Each byte widens to one UTF-16 unit by its unsigned value, so bytes above 127 become
        // U+0080 to U+00FF rather than negative units.
        for (char c : name)
            wide += char16_t(uint8_t(c));
        bag->Write(wide.c_str(), &value);
    }
    // The same bag goes to both controls, and each control type loads it into its own fresh
    // instances.
    LoadSaveLoad(&oklamo::COklamoLList::CreateInstance, bag.Get());
    LoadSaveLoad(&zeqcontrol::ZeqControlObject::CreateInstance, bag.Get());
    return 0;
}
