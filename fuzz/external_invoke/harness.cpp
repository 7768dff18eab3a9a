// The scripting object of the HTML pages, called through IDispatch::Invoke as a page's script calls
// it: the input is a series of calls, each a member id, a call kind and up to five arguments of any
// automation type (numbers of every width, texts of any bytes, booleans, empty, null, errors, null
// objects, references to numbers and to variants), in argument order reversed as automation passes
// them. Every call answers an HRESULT; its result is cleared.
#include "panes/dhtml_external.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/user_headless.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes read from the input, zeros past its end.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    template <class T> T Value()
    {
        T v{};
        uint8_t bytes[sizeof(T)] = {};
        for (uint8_t& b : bytes)
            b = Byte();
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    std::string Text()
    {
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

// The places a by-reference argument points at, alive for the whole call.
struct References {
    LONG number = 0;
    double real = 0;
    VARIANT variant{};
    BSTR text = nullptr;
    ~References()
    {
        VariantClear(&variant);
        SysFreeString(text);
    }
};

void MakeArgument(Input& in, VARIANT& v, References& refs)
{
    switch (in.Byte() % 16) {
    case 0: v.vt = VT_EMPTY; break;
    case 1: v.vt = VT_NULL; break;
    case 2: v.vt = VT_I2; v.iVal = in.Value<SHORT>(); break;
    case 3: v.vt = VT_I4; v.lVal = in.Value<LONG>(); break;
    case 4: v.vt = VT_R4; v.fltVal = in.Value<float>(); break;
    case 5: v.vt = VT_R8; v.dblVal = in.Value<double>(); break;
    case 6: v.vt = VT_BSTR; v.bstrVal = com::BstrFromAnsi(in.Text()); break;
    case 7: v.vt = VT_BOOL; v.boolVal = in.Byte() & 1 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case 8: v.vt = VT_ERROR; v.scode = in.Value<LONG>(); break;
    case 9: v.vt = VT_DISPATCH; v.pdispVal = nullptr; break;
    case 10: v.vt = VT_UNKNOWN; v.punkVal = nullptr; break;
    case 11: v.vt = VT_I8; v.llVal = in.Value<LONGLONG>(); break;
    case 12: v.vt = VT_UI1; v.bVal = in.Byte(); break;
    case 13:
        refs.number = in.Value<LONG>();
        v.vt = VT_I4 | VT_BYREF;
        v.plVal = &refs.number;
        break;
    case 14:
        VariantClear(&refs.variant);
        refs.variant.vt = VT_BSTR;
        refs.variant.bstrVal = com::BstrFromAnsi(in.Text());
        v.vt = VT_VARIANT | VT_BYREF;
        v.pvarVal = &refs.variant;
        break;
    default:
        refs.real = in.Value<double>();
        v.vt = VT_R8 | VT_BYREF;
        v.pdblVal = &refs.real;
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (user::headless::Start(320, 240), true);
    (void)ready;
    CDHTMLExternal external;
    IDispatch* dispatch = external.GetIDispatch(FALSE);
    if (!dispatch)
        __builtin_trap();
    Input in(data, size);
    constexpr WORD kKinds[] = {DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT,
                               DISPATCH_METHOD | DISPATCH_PROPERTYGET};
    for (int call = 0; call < 16 && !in.Done(); ++call) {
        const DISPID id = DISPID(in.Byte() % 48) - 2;
        const WORD kind = kKinds[in.Byte() % 4];
        const UINT count = in.Byte() % 6;
        VARIANT args[5];
        References refs[5];
        for (UINT k = 0; k < count; ++k)
            MakeArgument(in, args[k], refs[k]);
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params;
        params.rgvarg = count ? args : nullptr;
        params.cArgs = count;
        if (kind == DISPATCH_PROPERTYPUT && count > 0) {
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
        }
        VARIANT result{};
        EXCEPINFO exception;
        UINT argError = 0;
        dispatch->Invoke(id, IID_NULL, 0, kind, &params, &result, &exception, &argError);
        VariantClear(&result);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        for (UINT k = 0; k < count; ++k)
            VariantClear(&args[k]);
    }
    return 0;
}
