// Text to floating-point number with a decimal separator, as the user's locale writes numbers.
#pragma once

#include <optional>
#include <string>

// The decimal separator of the user's LC_NUMERIC (from the environment, whatever the process's own
// C locale has been set to); '.' when the locale cannot be had.
char LocaleDecimalSeparator();

// An optional sign, digits with at most one decimal separator (the given one; any other separator
// makes it no number) and an optional exponent; surrounding blanks are allowed. Correctly rounded.
// nullopt for anything else, including infinities and values out of range.
std::optional<double> TryStrToFloat(const std::string& text, char decimalSeparator);
// As TryStrToFloat with the locale's separator; raises EConvertError naming the text.
double StrToFloat(const std::string& text);
double StrToFloat(const std::string& text, char decimalSeparator);
