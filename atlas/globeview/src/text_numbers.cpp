// Number conversions of outside texts: leading-number rules without out-of-range surprises.
#include "globeview/text_numbers.h"

#include <climits>
#include <cstdlib>
#include <string>

namespace globeview {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

} // namespace

// Skips leading whitespace, takes an optional sign and stops at the first non-digit, so text
// without digits gives 0. The value is capped at INT_MAX + 1 while reading, so long digit runs
// cannot overflow and "-2147483648" still reaches INT_MIN; results clamp to the int range.
int Atoi(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

double Atof(std::string_view text)
{
    // The copy gives strtod a terminated string, since a string_view need not end in one.
    std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

bool StrtodWhole(std::string_view text, double& value)
{
    std::string copy(text);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    // True only when strtod consumed every character; leading whitespace is accepted, trailing
    // text is not.
    return end == copy.c_str() + copy.size();
}

} // namespace globeview
