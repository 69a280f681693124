// The application object of our dialog framework.
#include "dlgfw/app.h"

namespace {
// The most recently constructed application object. A destructor clears it only while it still
// points at that object, so destroying an older object leaves a newer one registered.
CWinApp* theApplication = nullptr;
}  // namespace

// A null appName becomes empty, which InitFramework takes as the cue to derive the title from the
// executable's path.
CWinApp::CWinApp(const char* appName) : appName_(appName != nullptr ? appName : "") { theApplication = this; }

CWinApp::~CWinApp() {
  if (theApplication == this) {
    theApplication = nullptr;
  }
}

BOOL CWinApp::InitInstance() { return TRUE; }

std::span<const AppCommandEntry> CWinApp::GetMessageMap() const { return {}; }

bool CWinApp::OnCmdMsg(UINT id) {
  for (const AppCommandEntry& entry : GetMessageMap()) {
    if (entry.id == id) {
      (this->*entry.handler)();
      return true;
    }
  }
  return false;
}

void CWinApp::InitFramework(HINSTANCE instance) {
  instance_ = instance;
  if (!appName_.empty()) {
    return;
  }
  // Title from the executable's path: "C:\dir\Image_Auditor.exe" gives "Image_Auditor".
  std::string path(MAX_PATH, '\0');
  // GetModuleFileNameA returns the full buffer size when the path was cut short, so the buffer
  // doubles until the length fits below it. A result of 0 means failure and leaves an empty title.
  for (;;) {
    const DWORD n = GetModuleFileNameA(instance, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) {
      path.clear();
      break;
    }
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // A colon also ends the directory part, so "C:name.exe" still gives "name".
  const std::size_t slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    name.resize(dot);
  }
  appName_ = name;
}

CWinApp* AfxGetApp() { return theApplication; }

const char* AfxGetAppName() { return theApplication != nullptr ? theApplication->AppName().c_str() : ""; }

HINSTANCE AfxGetInstanceHandle() {
  // Before InitFramework stores a handle, the executable's own module handle is returned.
  return theApplication != nullptr && theApplication->Instance() != nullptr ? theApplication->Instance()
                                                                            : GetModuleHandleA(nullptr);
}
