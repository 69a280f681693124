/*
 * Checks ResultText against a table of every code from 0 to 13, plus 14 and -1, the codes just
 * outside that range, which must both give the success text.
 */
#include "verify/result_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace auditor {
namespace {

TEST(ResultText, TextsOfTheThirteenCodes) {
  const std::map<VerifyResult, std::string> texts = {
      {0, "SUCCES!!!"},
      {1, "FAIL !!! CHECKSUM FILE IS NOT FOUND"},
      {2, "FAIL !!! KERNEL(NK) FILE IS NOT FOUND"},
      {3, "FAIL !!! EBOOT FILE IS NOT FOUND"},
      {4, "FAIL !!! SBOOT FILE IS NOT FOUND"},
      {5, "FAIL !!! IPL FILE IS NOT FOUND"},
      {6, "FAIL !!! MERGED FILE IS NOT FOUND"},
      {7, "FAIL !!! FIRMLOADER FILE IS NOT FOUND"},
      {8, "FAIL !!! KERNEL's CHECKSUM IS DIFFERENCE"},
      {9, "FAIL !!! EBOOT's CHECKSUM IS DIFFERENCE"},
      {10, "FAIL !!! SBOOT's CHECKSUM IS DIFFERENCE"},
      {11, "FAIL !!! IPL's CHECKSUM IS DIFFERENCE"},
      {12, "FAIL !!! MERGED's CHECKSUM IS DIFFERENCE"},
      {13, "FAIL !!! FIRMLOADER's CHECKSUM IS DIFFERENCE"},
      {14, "SUCCES!!!"},
      {-1, "SUCCES!!!"},
  };
  // The code is streamed on failure so a mismatch names the entry that broke.
  for (const auto& [code, text] : texts) EXPECT_EQ(ResultText(code), text) << code;
}

}  // namespace
}  // namespace auditor
