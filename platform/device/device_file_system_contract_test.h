// Behaviour every device file system shares, as typed tests: each
// implementation instantiates them with a traits type that names the file
// system class and a device holding one, and gives the last-error codes of a
// negative seek and of the opens it refuses.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device/debug_output.h"
#include "platform/device/device_file_system.h"
#include "testing/test_support.h"

namespace platform {

// A device over a temp folder holding storage_card/ ("\Storage Card\") and root/ ("\"),
// for the implementations that map host folders: Traits::Make builds one over them.
template <class Traits>
struct FolderDevice {
  testing_support::TempDir temp;
  std::string card = temp.MakeDir("storage_card");
  std::string root = temp.MakeDir("root");
  typename Traits::FileSystem files = Traits::Make(card, root);
  void Write(const std::string& path, const std::string& bytes) { temp.Write(path, bytes); }
  void MakeDir(const std::string& path) { temp.MakeDir(path); }
};

// Traits::Device holds the file system as `files` and writes files and makes folders at
// paths below storage_card/ and root/ (anything else lies outside the device).
template <class Traits>
class DeviceFileSystemTest : public ::testing::Test {
 protected:
  void Write(const std::string& path, const std::string& bytes) { device.Write(path, bytes); }
  void MakeDir(const std::string& path) { device.MakeDir(path); }

  // The bare names a search returns, in order; none when it fails.
  std::vector<std::string> Search(std::u16string_view pattern) {
    std::vector<std::string> names;
    auto search = files.FindFirst(pattern);
    if (!search) return names;
    do {
      names.push_back(ToUtf8(search->Name()));
    } while (search->Next());
    EXPECT_EQ(files.LastError(), kErrorNoMoreFiles);
    return names;
  }

  typename Traits::Device device;
  typename Traits::FileSystem& files = device.files;
};

TYPED_TEST_SUITE_P(DeviceFileSystemTest);

TYPED_TEST_P(DeviceFileSystemTest, MapsTheCardAndTheRoot) {
  this->Write("storage_card/NK.OUT", "card");
  this->Write("root/NK.OUT", "root");
  this->MakeDir("root/Windows");
  this->Write("root/Windows/a.txt", "deep");
  struct Case {
    std::u16string_view path;
    std::string content;
  };
  const Case cases[] = {{u"\\Storage Card\\NK.OUT", "card"},
                        {u"\\STORAGE CARD\\NK.OUT", "card"},
                        {u"\\NK.OUT", "root"},
                        {u"\\Windows\\a.txt", "deep"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    auto file = this->files.Open(c.path);
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    std::uint32_t got = 0;
    ASSERT_TRUE(file->Read(buffer, sizeof buffer, got));
    EXPECT_EQ(std::string(buffer, got), c.content);
    EXPECT_EQ(file->Length(), c.content.size());
  }
}

TYPED_TEST_P(DeviceFileSystemTest, SeekAndReadLikeTheDevice) {
  this->Write("storage_card/F", "0123456789");
  auto file = this->files.Open(u"\\Storage Card\\F");
  ASSERT_NE(file, nullptr);
  char buffer[8] = {};
  std::uint32_t got = 0;
  ASSERT_TRUE(file->Seek(6));
  ASSERT_TRUE(file->Read(buffer, 8, got));
  EXPECT_EQ(std::string(buffer, got), "6789");  // a short read at the end is no failure
  ASSERT_TRUE(file->Seek(100));                 // beyond the end is allowed
  ASSERT_TRUE(file->Read(buffer, 8, got));
  EXPECT_EQ(got, 0u);
  // The distance is a signed 32-bit value on the device.
  EXPECT_TRUE(file->Seek(0x7FFFFFFF));
  EXPECT_FALSE(file->Seek(0x80000000));
  EXPECT_EQ(this->files.LastError(), TypeParam::kNegativeSeekError);
}

TYPED_TEST_P(DeviceFileSystemTest, RefusesWhatTheDeviceCannotOpen) {
  this->Write("storage_card/NK.OUT", "x");
  this->Write("secret", "outside");
  this->MakeDir("storage_card/TZ1.PFU");
  struct Case {
    std::u16string_view path;
    std::uint32_t error;
  };
  const Case cases[] = {
      {u"\\Storage Card\\MISSING.OUT", TypeParam::kMissingFileError},
      {u"\\Storage Card\\TZ1.PFU", TypeParam::kOpenFolderError},
      {u"\\Storage Card\\..\\secret", TypeParam::kInvalidPathError},
      {u"\\Storage Card\\..\\..\\secret", TypeParam::kInvalidPathError},
      {u"\\..\\secret", TypeParam::kInvalidPathError},
      {u"NK.OUT", TypeParam::kInvalidPathError},
      {u"\\Storage Card\\a/b", TypeParam::kInvalidPathError},
      {u"\\Storage Card\\\\NK.OUT", TypeParam::kInvalidPathError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(this->files.Open(c.path), nullptr);
    EXPECT_EQ(this->files.LastError(), c.error);
  }
}

TYPED_TEST_P(DeviceFileSystemTest, FailedSearches) {
  this->Write("storage_card/NK.OUT", "");
  struct Case {
    std::u16string_view pattern;
    std::uint32_t error;
  };
  const Case cases[] = {
      {u"\\Storage Card\\TZ*.PFU", kErrorFileNotFound},
      {u"\\Storage Card\\", kErrorFileNotFound},
      {u"\\Missing\\TZ*.PFU", kErrorPathNotFound},
      {u"\\Sto*\\NK.OUT", kErrorInvalidName},
      {u"\\..\\*", kErrorInvalidName},
      {u"TZ*.PFU", kErrorInvalidName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.pattern));
    EXPECT_EQ(this->files.FindFirst(c.pattern), nullptr);
    EXPECT_EQ(this->files.LastError(), c.error);
  }
}

REGISTER_TYPED_TEST_SUITE_P(DeviceFileSystemTest, MapsTheCardAndTheRoot, SeekAndReadLikeTheDevice,
                            RefusesWhatTheDeviceCannotOpen, FailedSearches);

}  // namespace platform
