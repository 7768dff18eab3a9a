// The earlier token-by-token reader with its textual put-back, kept to check the single-pass
// reader against: same blocks, same messages, same rows.
#pragma once

#include "pgformat/pg_format.h"

#include <string_view>
#include <vector>

void ReferenceReadPG(std::string_view text, std::vector<PGObject>& objects);
int ReferenceReadPGParamText(std::vector<PGParam>& params, std::string_view text);
