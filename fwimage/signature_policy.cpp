#include "fwimage/signature_policy.h"

#include <string_view>

namespace firmloader {

SignaturePolicy PolicyOfStore(const platform::TrustedKeyStore& store) {
  SignaturePolicy policy;
  policy.required = store.required;
  policy.notes = store.problems;
  for (const platform::TrustedKeyFile& file : store.files) {
    const std::string prefix = "trusted key file '" + file.name + "' is not trusted: ";
    if (!file.problem.empty()) {
      policy.notes.push_back(prefix + file.problem);
      continue;
    }
    const std::string_view pem(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    crypto::KeyLoad<crypto::PublicKey> load = crypto::PublicKey::FromPem(pem);
    if (!load.key) {
      policy.notes.push_back(prefix + load.reason);
      continue;
    }
    policy.keys.Add(std::move(*load.key));  // a second file of the same key adds nothing
  }
  return policy;
}

}  // namespace firmloader
