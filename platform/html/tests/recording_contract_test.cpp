// The host contract on the recording backend, with the recording driver playing the pages.
#include "html_contract.h"

#include "platform/html_recording.h"
#include "platform/user_headless.h"

#include <cstdio>

namespace htmltest {
namespace {

// Parses the few argument forms the contract writes: numbers and '...' strings with \uXXXX.
std::vector<com::Variant> ParseArgs(const std::string& text)
{
    // `"2, 3"` gives `I4` 2 and `I4` 3. `"30000000000, 1"` gives `R8` 3e10 and `I4` 1. An empty
    // string gives no arguments at all.
    std::vector<com::Variant> args;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ','))
            ++i;
        if (i >= text.size())
            break;
        if (text[i] == '\'') {
            std::u16string s;
            for (++i; i < text.size() && text[i] != '\''; ++i) {
                if (text[i] == '\\' && text[i + 1] == 'u') {
                    s += char16_t(std::stoi(text.substr(i + 2, 4), nullptr, 16));
                    i += 5;
                } else {
                    s += char16_t(static_cast<unsigned char>(text[i]));
                }
            }
            // Steps past the closing quote.
            ++i;
            args.push_back(com::Variant::Text(s));
        } else {
            size_t end = text.find(',', i);
            double v = std::stod(text.substr(i, end - i));
            // The range test comes before the cast, so only values that fit a `LONG` are
            // converted. 21.5 fails the equality and stays a double.
            bool whole = v >= -2147483648.0 && v <= 2147483647.0 && v == double(LONG(v));
            args.push_back(whole ? com::Variant::I4(LONG(v)) : com::Variant::R8(v));
            // With no comma left, the number ran to the end of the text and parsing stops.
            i = end == std::string::npos ? text.size() : end;
        }
    }
    return args;
}

// Imitates the script's `String()` for the result types the contract sees. A string comes back
// from the code page as UTF-8, and `%.15g` prints 43.0 as `"43"`.
std::string ScriptString(const com::Variant& v)
{
    switch (v.vt) {
    case VT_EMPTY:
        return "undefined";
    case VT_I4:
        return std::to_string(v.lVal);
    case VT_BOOL:
        return v.boolVal ? "true" : "false";
    case VT_BSTR:
        return ansi::ToUtf8(com::AnsiFromBstr(v.bstrVal));
    case VT_R8: {
        char b[32];
        std::snprintf(b, sizeof b, "%.15g", v.dblVal);
        return b;
    }
    default:
        return "?";
    }
}

struct RecordingDriver {
    static void Start() { user::headless::Start(640, 480); }
    static void Stop() { user::headless::Stop(); }
    static html::HtmlHostPtr Create(HWND parent, html::HtmlHostEvents* events)
    {
        return html::CreateHtmlHost(html::HostKind::Recording, parent, RECT{0, 0, 320, 240}, 0xE900, events);
    }
    static void Settle(html::HtmlHost* host)
    {
        // Acts only on a recording host with a load in progress. It defines the page functions and
        // frames of the page being loaded, matched on its location, then ends the load. A null
        // host only pumps the queue.
        if (auto* r = html::RecordingHost::From(host); r && r->Busy()) {
            // The page loads: its frames first, with the page functions the files define.
            for (const FixturePage& p : Pages()) {
                if (r->LocationUrl() != std::string("Q:\\") + p.file)
                    continue;
                r->DefinePageFunction("Twice", [](std::optional<double> x, com::Variant* out) {
                    *out = com::Variant::R8(x.value_or(0) * 2);
                    return S_OK;
                });
                r->DefinePageFunction("Hello", [](std::optional<double>, com::Variant* out) {
                    *out = com::Variant::Ansi("hi");
                    return S_OK;
                });
                r->DefinePageFunction("Boom", [](std::optional<double>, com::Variant*) { return E_FAIL; });
                r->SetFrames(p.frames);
            }
            // `FinishLoad` posts the completion; the `Pump` below delivers it, so events have
            // arrived when `Settle` returns.
            r->FinishLoad();
        }
        user::headless::Pump();
    }
    static void Click(html::HtmlHost* host, const std::string& href, const std::string& frame)
    {
        html::RecordingHost::From(host)->ClickHref(href, frame);
    }
    static std::string CallExternal(html::HtmlHost* host, const std::string& member, const std::string& jsArgs)
    {
        com::Variant result;
        std::string error;
        HRESULT hr = html::RecordingHost::From(host)->CallExternal(member, ParseArgs(jsArgs), &result, &error);
        // On failure the text is `"error:"` followed by the host's message, which is the form the
        // contract checks with `rfind("error:", 0)`.
        return FAILED(hr) ? "error:" + error : ScriptString(result);
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Recording, HostContract, RecordingDriver);

} // namespace
} // namespace htmltest
