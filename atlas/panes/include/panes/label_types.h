// Label type names for the locator: the file "LABEL_TYPE.TXT" found on the data path. The pairs and
// their lookup are the globe view's, shared with the label information pages.
#pragma once

#include "globeview/label_pages.h"

#include <vector>

// Reads `fileName` (resolved on the data path) into `types`; false when it cannot be opened.
bool ReadLabelTypeFile(const char* fileName, std::vector<LabelTypeName>& types);
