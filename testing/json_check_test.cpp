// The JSON check accepts what RFC 8259 allows and nothing else.
#include "testing/json_check.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonError, AcceptsJsonInValidUtf8AndNothingElse) {
  for (const char* valid : {"{}", " [ ] ", R"({"a":[1,-2.5e3,true,false,null,"x\u00e9\n"],"b":{}})",
                            "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", "0", "\"\\/\""}) {
    SCOPED_TRACE(valid);
    EXPECT_EQ(testing_support::JsonError(valid), "");
  }
  for (const char* invalid : {"", "{", "{\"a\"}", "[1,]", "\"C\x80\"", "\"\xC3\"", "\"\xED\xA0\x80\"", "01", "\"a\tb\"",
                              "\"\\x41\"", "{} {}", "[1] x", "nul", "\"\\u12\""}) {
    SCOPED_TRACE(invalid);
    EXPECT_NE(testing_support::JsonError(invalid), "");
  }
}

}  // namespace
