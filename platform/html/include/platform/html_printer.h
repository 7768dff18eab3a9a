// What is inside the opaque `html::Printer` of a print target: a Qt printer. Only code that links
// Qt's print support includes this (the print layer that sets the printer up, the WebKit backend
// that prints on it, and their tests).
#pragma once

#include "platform/html_host.h"

#include <QPrinter>

namespace html {

struct Printer {
    QPrinter qt{QPrinter::HighResolution};
};

} // namespace html
