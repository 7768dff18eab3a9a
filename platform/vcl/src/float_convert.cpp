// StrToFloat: the separator becomes '.', then the standard library's correctly rounded conversion.
#include "platform/vcl/float_convert.h"

#include "platform/vcl/sysutils.h"

#include <charconv>
#include <cmath>
#include <langinfo.h>
#include <locale.h>

char LocaleDecimalSeparator()
{
    // Reads the numeric category of the user's environment locale; if that locale cannot be
    // created, '.' is used.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    // Only a one-character radix is taken; an empty or longer one falls back to '.'.
    char separator = radix && radix[0] && !radix[1] ? radix[0] : '.';
    freelocale(user);
    return separator;
}

std::optional<double> TryStrToFloat(const std::string& text, char decimalSeparator)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::nullopt;
    // Only blanks and tabs are trimmed. A leading '+' is removed because from_chars does not
    // accept one.
    size_t end = text.find_last_not_of(" \t") + 1;
    std::string s = text.substr(begin, end - begin);
    if (!s.empty() && s[0] == '+')
        s.erase(0, 1);
    // Only digits, one sign, the separator and an exponent may appear; no "inf", "nan" or hex.
    size_t separators = 0;
    for (char& c : s) {
        // The given separator becomes '.', and any other '.' or ',' rejects the text. With ',' as
        // the separator, "1,5" gives 1.5 and "1.5" fails.
        if (c == decimalSeparator) {
            c = '.';
            ++separators;
        } else if (c == '.' || c == ',') {
            return std::nullopt;
        } else if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E')) {
            return std::nullopt;
        }
    }
    if (separators > 1 || s.empty())
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // The whole text must be consumed, so "1e" and "1-2" both stop after "1" and fail.
    // Out-of-range values fail through ec.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double StrToFloat(const std::string& text, char decimalSeparator)
{
    if (auto v = TryStrToFloat(text, decimalSeparator))
        return *v;
    throw EConvertError("'" + text + "' is not a valid floating point value");
}

// The separator is read from the locale anew on each call.
double StrToFloat(const std::string& text) { return StrToFloat(text, LocaleDecimalSeparator()); }
