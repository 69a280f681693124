#include "tools/fwimage/key_files.h"

#include <string_view>
#include <utility>

#include "platform/crypto/key_status.h"
#include "platform/crypto/public_key.h"
#include "platform/crypto/secret_bytes.h"
#include "platform/device/device_key_source.h"
#include "tools/fwimage/input_file.h"
#include "tools/fwimage/messages.h"

namespace fwtool {
namespace {

// The text of the key file at path, in memory wiped when it is let go; nothing
// with the reason (the name not included) when it cannot be read. No longer a
// key file is read than a device reads.
std::optional<crypto::SecretBytes> ReadKeyFile(const std::string& path, std::string& error) {
  InputFile in;
  if (!in.Open(path, error)) return std::nullopt;
  if (in.Length() > platform::kMaximumKeyFileBytes) {
    error = std::to_string(in.Length()) + " bytes, more than the " + std::to_string(platform::kMaximumKeyFileBytes) +
            " a key file can have";
    return std::nullopt;
  }
  crypto::SecretBytes text(static_cast<std::size_t>(in.Length()));
  const std::optional<std::size_t> got = in.ReadAt(0, std::span(text.data(), text.size()), error);
  if (!got) return std::nullopt;
  text.Shrink(*got);
  return text;
}

std::string_view TextOf(const crypto::SecretBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Loads the key of type Key (crypto::PublicKey or crypto::PrivateKey) in the file at path.
template <typename Key>
std::optional<Key> LoadKey(const std::string& path, std::string& error) {
  const std::optional<crypto::SecretBytes> text = ReadKeyFile(path, error);
  if (!text) {
    error = "cannot read the key " + Shown(path) + ": " + error;
    return std::nullopt;
  }
  crypto::KeyLoad<Key> load = Key::FromPem(TextOf(*text));
  if (!load.key) {
    error = "the key " + Shown(path) + " is refused: " + load.reason;
    return std::nullopt;
  }
  return std::move(load.key);
}

}  // namespace

std::optional<KeyRing> LoadPublicKeys(std::span<const std::string> paths, std::string& error) {
  KeyRing ring;
  for (const std::string& path : paths) {
    std::optional<crypto::PublicKey> key = LoadKey<crypto::PublicKey>(path, error);
    if (!key) return std::nullopt;
    ring.fileOf.emplace(key->Fingerprint(), path);  // the first file of a key named twice
    ring.keys.Add(std::move(*key));
  }
  return ring;
}

std::optional<crypto::PrivateKey> LoadPrivateKey(const std::string& path, std::string& error) {
  return LoadKey<crypto::PrivateKey>(path, error);
}

}  // namespace fwtool
