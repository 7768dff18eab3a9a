/*
 * Converts decimal text to int32. ParseInt32 accepts an optional sign and then one or more digits,
 * with no blanks. StrToInt throws EConvertError on failure, and StrToIntDef returns the given
 * default instead.
 */
#include "platform/vcl/sysutils.h"

#include <optional>

namespace {

std::optional<int32_t> ParseInt32(const std::string& text)
{
    size_t p = 0;
    bool negative = false;
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) {
        negative = text[p] == '-';
        ++p;
    }
    // An empty string or a lone sign is rejected.
    if (p == text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; p < text.size(); ++p) {
        char c = text[p];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Parsing stops once the value passes 2^31, the largest magnitude an int32 can need, so
        // the int64 cannot overflow however many digits follow.
        if (value > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // "2147483648" passes the loop but is refused here, while "-2147483648" becomes INT32_MIN.
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return int32_t(value);
}

} // namespace

int32_t StrToInt(const std::string& text)
{
    if (auto v = ParseInt32(text))
        return *v;
    throw EConvertError("'" + text + "' is not a valid integer value");
}

int32_t StrToIntDef(const std::string& text, int32_t defaultValue) { return ParseInt32(text).value_or(defaultValue); }

std::string IntToStr(int64_t value) { return std::to_string(value); }
