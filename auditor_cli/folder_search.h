// The folders one image-auditor command verifies.
#pragma once

#include <string>
#include <vector>

namespace auditor {

// folder as an absolute path, as the dialog's working directory would be: a
// relative one is taken from the current folder.
std::string AbsoluteFolder(const std::string& folder);

// The folders to verify for the DIRs given (none: the current folder), each
// made absolute, in the order given. With recursive, each DIR stands for every
// folder under it (itself included) that holds a manifest name, in sorted
// order, without following links to folders; a DIR with none stands for itself.
std::vector<std::string> FoldersToVerify(const std::vector<std::string>& given, bool recursive);

}  // namespace auditor
