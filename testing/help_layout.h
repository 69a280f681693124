// The one layout of the tools' --help texts, checked the same way for each.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string_view>

#include "common/exit_status.h"

namespace testing_support {

// Whether help is laid out as every tool's is:
//  - the first line begins "Usage: PROGRAM ", further forms "  or:  PROGRAM ";
//  - an "Options:" section, and as the last section exactly
//    common::ExitStatusSection(statuses);
//  - section headings begin with a capital letter and end in ':', no line
//    is longer than 80 columns and every line ends in '\n'.
::testing::AssertionResult FollowsHelpLayout(std::string_view help, std::string_view program,
                                             std::span<const common::ExitStatus> statuses);

}  // namespace testing_support
