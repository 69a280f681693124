// The fuzz targets' dictionaries: the words their inputs are made of (labels,
// names, magic texts, signatures, limits, key armor), taken from the code's
// own constants wherever it states them.
#pragma once

#include <filesystem>

namespace fuzzing {

// Writes DIR/<target>.dict for every target whose input has words (the MD5
// targets' messages have none); scripts/fuzz passes each to its target.
void WriteDictionaries(const std::filesystem::path& dir);

}  // namespace fuzzing
