#include "platform/crypto/key_block.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/text_format.h"

namespace crypto {

namespace {

constexpr std::string_view kBeginMark = "-----BEGIN ";
constexpr std::string_view kEndMark = "-----END ";
constexpr std::string_view kDashes = "-----";
constexpr std::size_t kMaximumLabel = 64;

struct Label {
  std::string_view text;
  KeyForm form;
};

constexpr std::array kPublicLabels = {Label{"PUBLIC KEY", KeyForm::kSubjectPublicKeyInfo},
                                      Label{"RSA PUBLIC KEY", KeyForm::kRsaPublicKey}};
constexpr std::array kPrivateLabels = {Label{"PRIVATE KEY", KeyForm::kPrivateKeyInfo},
                                       Label{"RSA PRIVATE KEY", KeyForm::kRsaPrivateKey}};
constexpr std::string_view kEncryptedPrivateLabel = "ENCRYPTED PRIVATE KEY";

// Splits text into lines, each without its LF, its CR and trailing blanks.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}
  bool Next(std::string_view& line) {
    if (done_) return false;
    const std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    if (end == std::string_view::npos) {
      done_ = true;
    } else {
      rest_.remove_prefix(end + 1);
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return true;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

// The label of a "-----BEGIN label-----" line.
std::optional<std::string_view> BeginLabel(std::string_view line) {
  // Most lines are base64 or text: one character tells them apart.
  if (line.empty() || line.front() != '-') return std::nullopt;
  if (!line.starts_with(kBeginMark) || !line.ends_with(kDashes)) return std::nullopt;
  if (line.size() < kBeginMark.size() + kDashes.size() + 1) return std::nullopt;
  const std::string_view label = line.substr(kBeginMark.size(), line.size() - kBeginMark.size() - kDashes.size());
  if (label.size() > kMaximumLabel) return std::nullopt;
  return label;
}

bool IsEndOf(std::string_view line, std::string_view label) {
  return line.size() == kEndMark.size() + label.size() + kDashes.size() && line.starts_with(kEndMark) &&
         line.substr(kEndMark.size(), label.size()) == label && line.ends_with(kDashes);
}

// A PEM block: its label and the lines between its BEGIN and END lines.
struct Block {
  std::string_view label;
  std::string_view body;  // from the first body line to the END line (or the end of the text)
  bool terminated = false;
};

// Every block of text in order, handed to visit until it returns true.
template <typename Visit>
void ForEachBlock(std::string_view text, Visit visit) {
  Lines lines(text);
  std::string_view line;
  bool have_line = lines.Next(line);
  while (have_line) {
    const std::optional<std::string_view> label = BeginLabel(line);
    if (!label) {
      have_line = lines.Next(line);
      continue;
    }
    Block block{*label, {}, false};
    const char* body_begin = line.data() + line.size();
    const char* body_end = text.data() + text.size();
    have_line = lines.Next(line);
    while (have_line) {
      if (IsEndOf(line, block.label)) {
        block.terminated = true;
        body_end = line.data();
        have_line = lines.Next(line);
        break;
      }
      if (BeginLabel(line)) {  // the next block begins: this one never ended
        body_end = line.data();
        break;
      }
      have_line = lines.Next(line);
    }
    block.body = std::string_view(body_begin, static_cast<std::size_t>(body_end - body_begin));
    if (visit(block)) return;
  }
}

constexpr std::string_view kBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of every byte as a base64 digit: -1 for a byte that is none.
constexpr std::array<std::int8_t, 256> kBase64Values = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kBase64Digits.size(); ++i) {
    values[static_cast<unsigned char>(kBase64Digits[i])] = static_cast<std::int8_t>(i);
  }
  return values;
}();

int Base64Value(char c) { return kBase64Values[static_cast<unsigned char>(c)]; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string BlockName(std::string_view label) { return "the PEM block " + common::Quoted(label); }

KeyBlock Refused(KeyStatus status, std::string reason) {
  KeyBlock result;
  result.status = status;
  result.reason = std::move(reason);
  return result;
}

// The block's body as DER, or why not.
KeyBlock DecodeBody(const Block& block, KeyForm form) {
  const std::string name = BlockName(block.label);
  if (!block.terminated) return Refused(KeyStatus::kDamaged, name + " has no END line");
  // Header lines ("Proc-Type: 4,ENCRYPTED") come before the base64 lines.
  if (block.body.find(':') != std::string_view::npos) {
    if (block.body.find("Proc-Type:") != std::string_view::npos &&
        block.body.find("ENCRYPTED") != std::string_view::npos) {
      return Refused(KeyStatus::kUnsupported,
                     "an encrypted private key: keys protected by a pass phrase are not taken");
    }
    return Refused(KeyStatus::kDamaged, name + " has header lines, which a key block never has");
  }
  std::size_t digits = 0;
  for (const char c : block.body) {
    if (IsBlank(c)) continue;
    if (Base64Value(c) < 0 && c != '=') return Refused(KeyStatus::kDamaged, name + " is not valid base64");
    ++digits;
  }
  if (digits == 0) return Refused(KeyStatus::kDamaged, name + " is empty");
  if (digits % 4 != 0) return Refused(KeyStatus::kDamaged, name + " is not valid base64 (its length is cut)");
  if (digits / 4 * 3 > kMaximumKeyDerBytes + 2) {
    return Refused(KeyStatus::kUnsupported, name + " is larger than any key of up to 16384 bits");
  }

  KeyBlock result;
  result.der = SecretBytes(digits / 4 * 3);
  std::size_t out = 0;
  std::size_t seen = 0;
  std::size_t padding = 0;
  std::uint32_t quantum = 0;
  for (const char c : block.body) {
    if (IsBlank(c)) continue;
    ++seen;
    if (c == '=') {
      // Padding: only the last one or two digits of the text.
      if (seen + 2 - padding <= digits) return Refused(KeyStatus::kDamaged, name + " is not valid base64");
      ++padding;
      quantum <<= 6;
    } else {
      if (padding != 0) return Refused(KeyStatus::kDamaged, name + " is not valid base64");
      quantum = (quantum << 6) | static_cast<std::uint32_t>(Base64Value(c));
    }
    if (seen % 4 == 0) {
      result.der.data()[out++] = static_cast<std::uint8_t>(quantum >> 16);
      result.der.data()[out++] = static_cast<std::uint8_t>(quantum >> 8);
      result.der.data()[out++] = static_cast<std::uint8_t>(quantum);
      quantum = 0;
    }
  }
  WipeBytes(&quantum, sizeof quantum);
  result.der.Shrink(out - padding);
  if (result.der.size() > kMaximumKeyDerBytes) {
    return Refused(KeyStatus::kUnsupported, name + " is larger than any key of up to 16384 bits");
  }
  if (!IsOneDerSequence(result.der.bytes())) {
    return Refused(KeyStatus::kDamaged, name + " does not hold one DER structure");
  }
  result.status = KeyStatus::kLoaded;
  result.form = form;
  return result;
}

// Why a block of another label is no key of kind.
std::string OtherLabelReason(std::string_view label, KeyKind kind) {
  const std::string name = BlockName(label);
  if (kind == KeyKind::kPublic && label.ends_with("PRIVATE KEY"))
    return "a private key (" + name + "), not a public key";
  if (kind == KeyKind::kPrivate && label.ends_with("PUBLIC KEY"))
    return "a public key (" + name + "), not a private key";
  return name + ", not an RSA " + (kind == KeyKind::kPublic ? "public" : "private") + " key";
}

}  // namespace

KeyBlock ReadKeyBlock(std::string_view text, KeyKind kind) {
  const std::span<const Label> wanted =
      kind == KeyKind::kPublic ? std::span<const Label>(kPublicLabels) : std::span<const Label>(kPrivateLabels);
  std::optional<KeyBlock> found;
  std::optional<std::string_view> first_label;
  std::optional<std::string_view> first_key_label;
  ForEachBlock(text, [&](const Block& block) {
    if (kind == KeyKind::kPrivate && block.label == kEncryptedPrivateLabel) {
      found =
          Refused(KeyStatus::kUnsupported, "an encrypted private key: keys protected by a pass phrase are not taken");
      return true;
    }
    for (const Label& label : wanted) {
      if (block.label == label.text) {
        found = DecodeBody(block, label.form);
        return true;
      }
    }
    if (!first_label) first_label = block.label;
    if (!first_key_label && block.label.ends_with("KEY")) first_key_label = block.label;
    return false;
  });
  if (found) return std::move(*found);
  if (first_key_label) return Refused(KeyStatus::kNotRsa, OtherLabelReason(*first_key_label, kind));
  if (first_label) return Refused(KeyStatus::kNotRsa, OtherLabelReason(*first_label, kind));
  return Refused(KeyStatus::kNotPem, std::string("no PEM key block (a line \"-----BEGIN ") +
                                         (kind == KeyKind::kPublic ? "PUBLIC KEY" : "PRIVATE KEY") + "-----\")");
}

std::string WritePem(std::string_view label, std::span<const std::uint8_t> der) {
  std::string pem = std::string(kBeginMark) + std::string(label) + std::string(kDashes) + "\n";
  std::size_t line = 0;
  for (std::size_t i = 0; i < der.size(); i += 3) {
    const std::size_t left = der.size() - i;
    const std::uint32_t quantum = (std::uint32_t{der[i]} << 16) | (left > 1 ? std::uint32_t{der[i + 1]} << 8 : 0) |
                                  (left > 2 ? std::uint32_t{der[i + 2]} : 0);
    pem += kBase64Digits[(quantum >> 18) & 63];
    pem += kBase64Digits[(quantum >> 12) & 63];
    pem += left > 1 ? kBase64Digits[(quantum >> 6) & 63] : '=';
    pem += left > 2 ? kBase64Digits[quantum & 63] : '=';
    line += 4;
    if (line == 64 || left <= 3) {
      pem += '\n';
      line = 0;
    }
  }
  return pem + std::string(kEndMark) + std::string(label) + std::string(kDashes) + "\n";
}

bool IsOneDerSequence(std::span<const std::uint8_t> der) {
  constexpr std::uint8_t kSequence = 0x30;
  if (der.size() < 2 || der[0] != kSequence) return false;
  std::size_t header = 2;
  std::size_t length = der[1];
  if (length >= 0x80) {
    const std::size_t count = length & 0x7F;
    if (count == 0 || count > 3 || der.size() < 2 + count) return false;  // indefinite, or beyond any key
    length = 0;
    for (std::size_t i = 0; i < count; ++i) length = (length << 8) | der[2 + i];
    header += count;
  }
  return length == der.size() - header;
}

}  // namespace crypto
