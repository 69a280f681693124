// The simulated device's store of trusted keys: which entries of trusted_keys/
// count as key files, their order, and when signatures are required although
// no key file can be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/simulated/device_services_simulated.h"
#include "testing/test_support.h"

namespace {

using platform::SimulatedDeviceServices;
using platform::TrustedKeyStore;
using testing_support::TempDir;

class TrustedKeyStoreTest : public ::testing::Test {
 protected:
  TrustedKeyStore Read() {
    SimulatedDeviceServices device(dir.path());
    return device.ReadTrustedKeys();
  }
  std::vector<std::string> Names(const TrustedKeyStore& store) {
    std::vector<std::string> names;
    for (const platform::TrustedKeyFile& file : store.files) names.push_back(file.name);
    return names;
  }
  TempDir dir;
};

// No folder, an empty one, or one without *.pem: nothing is required, as on a device without keys.
TEST_F(TrustedKeyStoreTest, NoKeyFileRequiresNothing) {
  EXPECT_FALSE(Read().required);
  dir.MakeDir("trusted_keys");
  EXPECT_FALSE(Read().required);
  dir.Write("trusted_keys/README", "keys go here");
  dir.Write("trusted_keys/key.pem.old", "x");
  const TrustedKeyStore store = Read();
  EXPECT_FALSE(store.required);
  EXPECT_TRUE(store.files.empty());
  EXPECT_TRUE(store.problems.empty());
}

TEST_F(TrustedKeyStoreTest, KeyFilesAreReadInNameOrder) {
  dir.MakeDir("trusted_keys");
  dir.Write("trusted_keys/b.pem", "second");
  dir.Write("trusted_keys/A.PEM", "first");
  dir.Write("trusted_keys/c.Pem", "");
  dir.Write("trusted_keys/notes.txt", "not a key");
  const TrustedKeyStore store = Read();
  EXPECT_TRUE(store.required);
  EXPECT_EQ(Names(store), (std::vector<std::string>{"A.PEM", "b.pem", "c.Pem"}));
  EXPECT_EQ(std::string(store.files[0].bytes.begin(), store.files[0].bytes.end()), "first");
  EXPECT_EQ(std::string(store.files[1].bytes.begin(), store.files[1].bytes.end()), "second");
  for (const platform::TrustedKeyFile& file : store.files) EXPECT_EQ(file.problem, "") << file.name;
}

// A key file that cannot be used still makes the device require signatures, with the reason.
TEST_F(TrustedKeyStoreTest, UnusableKeyFilesAreNamedWithTheirReason) {
  dir.MakeDir("trusted_keys");
  dir.MakeDir("trusted_keys/folder.pem");
  dir.Write("trusted_keys/large.pem", std::string(platform::kMaximumKeyFileBytes + 1, 'k'));
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(dir.Join("trusted_keys/fifo.pem").c_str(), 0600), 0);
  dir.Write("elsewhere.pem", "outside the store");
  std::filesystem::create_symlink(dir.Join("elsewhere.pem"), dir.Join("trusted_keys/link.pem"));
#endif
  const TrustedKeyStore store = Read();
  EXPECT_TRUE(store.required);
  ASSERT_FALSE(store.files.empty());
  for (const platform::TrustedKeyFile& file : store.files) {
    SCOPED_TRACE(file.name);
    EXPECT_NE(file.problem, "");
    EXPECT_TRUE(file.bytes.empty());
  }
#ifndef _WIN32
  // Windows does not open a folder as a file at all: its reason is the system's error.
  EXPECT_NE(store.files[0].problem.find("not a regular file"), std::string::npos);  // fifo.pem
#endif
  const auto large = std::find_if(store.files.begin(), store.files.end(),
                                  [](const platform::TrustedKeyFile& f) { return f.name == "large.pem"; });
  ASSERT_NE(large, store.files.end());
  EXPECT_NE(large->problem.find("65537 bytes"), std::string::npos) << large->problem;
}

// Something else in the folder's place: required, no key read, never "no keys, no check".
TEST_F(TrustedKeyStoreTest, AStoreThatIsNoFolderRequiresSignatures) {
  dir.Write("trusted_keys", "a file");
  TrustedKeyStore store = Read();
  EXPECT_TRUE(store.required);
  EXPECT_TRUE(store.files.empty());
  ASSERT_EQ(store.problems.size(), 1u);
  EXPECT_NE(store.problems[0].find("not a folder"), std::string::npos) << store.problems[0];
#ifndef _WIN32
  std::filesystem::remove(dir.Join("trusted_keys"));
  dir.MakeDir("keys");
  dir.Write("keys/a.pem", "x");
  std::filesystem::create_directory_symlink(dir.Join("keys"), dir.Join("trusted_keys"));
  store = Read();
  EXPECT_TRUE(store.required);
  EXPECT_TRUE(store.files.empty());
  ASSERT_EQ(store.problems.size(), 1u);
#endif
}

TEST_F(TrustedKeyStoreTest, OnlyTheFirstKeyFilesByNameAreRead) {
  dir.MakeDir("trusted_keys");
  for (std::size_t i = 0; i < platform::kMaximumKeyFiles + 2; ++i) {
    char name[32];
    (void)std::snprintf(name, sizeof name, "trusted_keys/k%03zu.pem", i);
    dir.Write(name, "x");
  }
  const TrustedKeyStore store = Read();
  EXPECT_TRUE(store.required);
  ASSERT_EQ(store.files.size(), platform::kMaximumKeyFiles);
  EXPECT_EQ(store.files.back().name, "k063.pem");
  ASSERT_EQ(store.problems.size(), 1u);
  EXPECT_NE(store.problems[0].find("66 key files"), std::string::npos) << store.problems[0];
}

}  // namespace
