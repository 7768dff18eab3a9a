// Values from outside made safe for the place of a page where they land.
#pragma once

#include "infopages/html_place.h"

#include <string>
#include <string_view>

// `value` written so that a browser reads it as the data it is at `at`, and so that the page around
// it is read as before: in element text as text (line breaks as <br>), in an attribute value as
// that value, in a script or style as a string's characters, in an address without a scheme of its
// own (only an address that starts the value may bring "http:" or "https:").
std::string EscapeForPlace(std::string_view value, const HtmlPosition& at);
