/*
 * Checks that a text is exactly one JSON value in valid UTF-8 with a recursive-descent scanner
 * over a string_view. JsonChecker keeps one cursor, pos_, that every method advances. Value
 * dispatches on the first byte to Members, String, Literal or Number, and Members calls Value back
 * for each element, with depth_ counting the nesting. The first failure records its message and
 * byte offset in error_, and every caller then returns false at once. Check returns that first
 * message, or an empty string when the whole text was consumed.
 */
#include "testing/json_check.h"

#include <cstddef>

namespace testing_support {
namespace {

class JsonChecker {
 public:
  explicit JsonChecker(std::string_view text) : text_(text) {}

  // Leading and trailing white space are skipped, and anything left after the value fails: for "{}
  // {}" the value ends at byte 2, the space is skipped, and the failure is reported at byte 3.
  std::string Check() {
    SkipSpace();
    if (!Value()) return error_;
    SkipSpace();
    if (pos_ != text_.size()) Fail("text after the value");
    return error_;
  }

 private:
  // Only the first failure is kept, and later calls on the unwinding path leave error_ as it is.
  // Returning false lets callers write return Fail(...).
  bool Fail(const std::string& what) {
    if (error_.empty()) error_ = what + " at byte " + std::to_string(pos_);
    return false;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  // Past the end Peek yields '\0', which no branch accepts, so running out of text fails wherever
  // a character was expected.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++pos_;
  }
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return Fail("unknown word");
    pos_ += word.size();
    return true;
  }
  bool Digits() {
    const std::size_t start = pos_;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos_;
    // At least one digit is required; the || calls Fail only when none was read.
    return pos_ > start || Fail("digit expected");
  }
  // Follows JSON's number shape. A lone leading 0 takes no more digits, so "01" stops after the 0
  // and Check then fails on the trailing 1.
  bool Number() {
    if (Peek() == '-') ++pos_;
    if (Peek() == '0') {
      ++pos_;
    } else if (!Digits()) {
      return false;
    }
    if (Peek() == '.') {
      ++pos_;
      if (!Digits()) return false;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++pos_;
      if (Peek() == '+' || Peek() == '-') ++pos_;
      if (!Digits()) return false;
    }
    return true;
  }
  // One UTF-8 sequence of two to four bytes at pos_.
  bool Utf8Sequence() {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text_[pos_ + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Second-byte bounds follow the standard UTF-8 limits: narrower for E0 and F0 (overlong
    // forms), ED (surrogates, as "\xED\xA0\x80" in the tests) and F4 (beyond U+10FFFF). Later
    // continuation bytes always take 0x80 to 0xBF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return Fail("a byte that begins no UTF-8 sequence");
    }
    // The length check comes first, so byte() never reads past the text. A lead byte followed by a
    // non-continuation byte, as "\xC3" followed by the closing quote, fails here.
    if (text_.size() - pos_ < length || byte(1) < low || byte(1) > high) return Fail("invalid UTF-8");
    for (std::size_t i = 2; i < length; ++i) {
      if (byte(i) < 0x80 || byte(i) > 0xBF) return Fail("invalid UTF-8");
    }
    pos_ += length;
    return true;
  }
  bool String() {
    ++pos_;  // the opening quote
    for (;;) {
      if (AtEnd()) return Fail("unterminated string");
      const auto c = static_cast<unsigned char>(Peek());
      if (c == '"') {
        ++pos_;
        return true;
      }
      // Raw bytes below 0x20, such as a tab, must be escaped in JSON.
      if (c < 0x20) return Fail("a control character in a string");
      if (c >= 0x80) {
        if (!Utf8Sequence()) return false;
        continue;
      }
      ++pos_;
      // After a backslash, pos_ already points at the escape letter.
      if (c != '\\') continue;
      const char escape = Peek();
      ++pos_;
      if (escape == 'u') {
        for (int i = 0; i < 4; ++i, ++pos_) {
          const char h = Peek();
          if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'))) {
            return Fail("bad \\u escape");
          }
        }
      } else if (std::string_view("\"\\/bfnrt").find(escape) == std::string_view::npos || escape == '\0') {
        return Fail("bad escape");
      }
    }
  }
  // Parses an array or, when object is true, an object; close is its closing bracket. An empty
  // container is accepted only right after the opening bracket. A comma before the close, as in
  // "[1,]", therefore hands ']' to Value, which fails it as a missing digit.
  bool Members(char close, bool object) {
    ++pos_;  // the opening bracket
    SkipSpace();
    if (Peek() == close) {
      ++pos_;
      return true;
    }
    for (;;) {
      SkipSpace();
      if (object) {
        if (Peek() != '"') return Fail("a member name expected");
        if (!String()) return false;
        SkipSpace();
        if (Peek() != ':') return Fail("':' expected");
        ++pos_;
        SkipSpace();
      }
      if (!Value()) return false;
      SkipSpace();
      if (Peek() == close) {
        ++pos_;
        return true;
      }
      if (Peek() != ',') return Fail("',' expected");
      ++pos_;
    }
  }
  bool Value() {
    // The limit bounds the recursion between Value and Members, so deeply nested input fails with
    // a message instead of exhausting the stack.
    if (++depth_ > 500) return Fail("nested too deeply");
    bool ok = false;
    switch (Peek()) {
      case '{':
        ok = Members('}', true);
        break;
      case '[':
        ok = Members(']', false);
        break;
      case '"':
        ok = String();
        break;
      case 't':
        ok = Literal("true");
        break;
      case 'f':
        ok = Literal("false");
        break;
      case 'n':
        ok = Literal("null");
        break;
      default:
        // Anything else, including the '\0' of an empty text, is tried as a number and fails with
        // "digit expected".
        ok = Number();
    }
    --depth_;
    return ok;
  }

  // Only views the caller's text, which must outlive the checker; JsonError keeps it alive for its
  // single Check call.
  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  std::string error_;
};

}  // namespace

std::string JsonError(std::string_view text) { return JsonChecker(text).Check(); }

}  // namespace testing_support
