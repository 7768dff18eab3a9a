// Writes PG parse trees back as text that the reader reads to the same tree.
#pragma once

#include "pgformat/pg_format.h"

#include <string>
#include <vector>

namespace pgwriter {

// The shortest decimal text with a point that the reader scans back to exactly `value`, or, when no
// text of up to 9 decimals scans back exactly, the one that scans back nearest; empty when the value
// cannot be written (not finite, or its magnitude is 2^31 or more).
std::string FormatReal(float value);
// A string value as an unquoted identifier when the reader would take it as one, else quoted.
// False when the text holds a double quote (the format has no escapes).
bool FormatString(const std::string& value, std::string& out);
bool IsIdentifier(const std::string& name);

// Appends the blocks, indented by depth. False (with a reason) when a name is not an identifier,
// a string holds a double quote, or a real cannot be written.
bool WritePG(const std::vector<PGObject>& objects, std::string& out, std::string* error = nullptr);
bool WritePGParams(const std::vector<PGParam>& params, std::string& out, std::string* error = nullptr);

} // namespace pgwriter
