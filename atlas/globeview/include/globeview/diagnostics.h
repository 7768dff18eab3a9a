// The globe view's one diagnostic channel: what it could not read or write and carried on without,
// one line on the standard error stream, "subject: what". The user sees the consequence (a missing
// globe, labels that are not shown); the line tells an installer why.
#pragma once

#include <string_view>

namespace globeview {

// Writes "subject: what" and a line end to the standard error stream in one write.
void ReportProblem(std::string_view subject, std::string_view what);

} // namespace globeview
