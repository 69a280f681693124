// Directory listing and working directory on Win32: FindFirstFileA on
// "<dir>\*.*", GetCurrentDirectoryA; the wide calls for paths too long for them.
#include <windows.h>

#include <vector>

#include "platform/files/directory_listing.h"
#include "platform/files/long_path_win32.h"
#include "platform/files/system_error_text_win32.h"

namespace platform {

namespace {

// The working directory through the wide call, for one too long for the ANSI call.
std::string CurrentDirectoryWide() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return std::string();
    if (length < buffer.size()) return win32::AnsiFromWide(std::wstring_view(buffer.data(), length));
    buffer.resize(length);  // length counts the terminating zero here
  }
}

}  // namespace

std::string CurrentDirectory() {
  // Grow the buffer until the whole path fits: no length limit applies.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return CurrentDirectoryWide();  // e.g. longer than the ANSI call returns
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(length);  // length counts the terminating zero here
  }
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '\\' || dir.back() == '/') return dir + name;
  return dir + '\\' + name;
}

struct DirectoryListing::Impl {
  HANDLE find = INVALID_HANDLE_VALUE;
  bool wide = false;     // listing through FindFirstFileW (a long path)
  bool pending = false;  // the first entry, found on opening, is not returned yet
  WIN32_FIND_DATAA entry{};
  WIN32_FIND_DATAW entryWide{};
  std::string error;  // why the listing could not start
};

DirectoryListing::DirectoryListing(const std::string& dir) : impl_(std::make_unique<Impl>()) {
  const std::string pattern = JoinPath(dir, "*.*");
  Impl& l = *impl_;
  if (!win32::NeedsWideCalls(pattern)) {
    l.find = ::FindFirstFileA(pattern.c_str(), &l.entry);
  } else {
    const std::wstring wide = win32::ExtendedLengthPath(pattern);
    if (!wide.empty()) l.find = ::FindFirstFileW(wide.c_str(), &l.entryWide);
    l.wide = true;
  }
  if (l.find == nullptr) l.find = INVALID_HANDLE_VALUE;
  l.pending = l.find != INVALID_HANDLE_VALUE;
  if (!l.pending) l.error = win32::SystemErrorText(::GetLastError());
}

DirectoryListing::~DirectoryListing() {
  if (impl_->find != INVALID_HANDLE_VALUE) ::FindClose(impl_->find);
}

bool DirectoryListing::IsOpen() const noexcept { return impl_->find != INVALID_HANDLE_VALUE; }

const std::string& DirectoryListing::ErrorText() const noexcept { return impl_->error; }

bool DirectoryListing::Next(std::string& name) {
  Impl& l = *impl_;
  if (l.find == INVALID_HANDLE_VALUE) return false;
  if (!l.pending) {
    // A failure other than the end of the listing ends it too.
    const BOOL found = l.wide ? ::FindNextFileW(l.find, &l.entryWide) : ::FindNextFileA(l.find, &l.entry);
    if (!found) return false;
  }
  l.pending = false;
  name = l.wide ? win32::AnsiFromWide(l.entryWide.cFileName) : std::string(l.entry.cFileName);
  return true;
}

}  // namespace platform
