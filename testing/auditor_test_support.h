// What the auditor's tests share: digests of test contents, and a dialog that
// ignores the texts a run writes.
#pragma once

#include <string>
#include <string_view>

#include "verify/control_texts.h"

namespace testing_support {

// The MD5 digest text of bytes, as the engine computes it.
std::string Md5Of(std::string_view bytes);

// A dialog whose fields no test looks at.
class IgnoredControlTexts : public auditor::ControlTexts {
 public:
  void SetControlText(int, const std::string&) override {}
};

}  // namespace testing_support
