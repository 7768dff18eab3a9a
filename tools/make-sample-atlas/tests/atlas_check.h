// Reads a whole sample atlas back with the project's own readers and checks that its files agree
// with each other. Every failure is a GoogleTest failure naming the file.
#pragma once

#include <string>

namespace sample_test {

enum class Variant { Tiny, Full };

void CheckAtlas(const std::string& root, Variant variant);

// Differences between two trees (names and bytes), one line each; empty when identical.
std::string CompareTrees(const std::string& a, const std::string& b);

std::string ScratchDir(const std::string& name);

} // namespace sample_test
