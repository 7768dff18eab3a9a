// The globe view's diagnostic lines.
#include "globeview/diagnostics.h"

#include <cstdio>
#include <string>

namespace globeview {

void ReportProblem(std::string_view subject, std::string_view what)
{
    std::string line;
    line.reserve(subject.size() + what.size() + 3);
    // Builds "subject: what" plus a newline in one buffer, e.g. "scales: missing", and writes it
    // with a single fwrite.
    line.append(subject).append(": ").append(what).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace globeview
