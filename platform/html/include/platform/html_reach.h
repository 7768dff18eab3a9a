// How far local documents reach: the folders they may read below. Programs name them once their
// data paths are known; the WebKit host's loader asks before it reads a local file.
#pragma once

#include <string>
#include <vector>

namespace html {

// Local documents read only below these folders (native paths). With none named, any local file.
void SetLocalDocumentFolders(std::vector<std::string> nativeFolders);
// Whether a local document may read this native path: it lies below one of the folders (after
// symbolic links and ".." are resolved), or none are named.
bool LocalDocumentMayRead(const std::string& nativePath);

} // namespace html
