// The first byte chooses the reader, the rest is its input:
//   0: a registry script, parsed and checked (the registry is not touched);
//   1: a stream of persisted values, read one after the other until one fails;
//   2: a font object's persisted form, loaded into a new font object.
#include "platform/com.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    if (mode == 0) {
        std::string error;
        com::CheckRegistryScript(std::string_view(reinterpret_cast<const char*>(body), length),
                                 {{"MODULE", "/opt/x.so"}}, &error);
        return 0;
    }
    com::ComPtr<IStream> stream;
    if (FAILED(com::CreateStreamOnMemory(body, length, stream.Receive())))
        return 0;
    if (mode == 1) {
        for (int i = 0; i < 64; ++i) {
            com::Variant v;
            if (FAILED(com::ReadVariant(stream.Get(), &v)))
                break;
            com::Variant text;
            VariantChangeType(&text, &v, VARIANT_ALPHABOOL, VT_BSTR);
        }
    } else if (mode == 2) {
        com::ComPtr<IPersistStream> font;
        if (SUCCEEDED(CoCreateInstance(CLSID_StdFont, nullptr, CLSCTX_INPROC_SERVER, IPersistStream::kIID,
                                       font.ReceiveVoid())) &&
            SUCCEEDED(font->Load(stream.Get()))) {
            com::ComPtr<IFont> f = font.As<IFont>();
            com::Bstr name;
            f->get_Name(name.Receive());
        }
    }
    return 0;
}
