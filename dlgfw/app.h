// The application object of our dialog framework: one global instance per
// program, whose InitInstance the framework's WinMain calls once.
#pragma once

#include <windows.h>

#include <span>
#include <string>

class CDialog;
class CWinApp;

// The framework's standard Help command.
constexpr UINT ID_HELP = 0xE146;

// An application command and the member of the application object that handles it.
struct AppCommandEntry {
  UINT id;
  void (CWinApp::*handler)();
};

class CWinApp {
 public:
  // Registers this object as the program's application object. appName
  // nullptr: the title is the executable's file name without its extension.
  explicit CWinApp(const char* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Runs the program; called once after the framework's own initialisation.
  // FALSE ends the program at once, TRUE enters a message loop until WM_QUIT.
  virtual BOOL InitInstance();
  // The application's commands: those of a dialog's WM_COMMAND that no dialog entry handles.
  virtual std::span<const AppCommandEntry> GetMessageMap() const;

  // Handles command id through GetMessageMap; false when no entry has it.
  bool OnCmdMsg(UINT id);
  // The framework's default Help handler. Our programs ship no help file, so nothing is shown.
  void OnHelp() {}

  // The dialog that is the program's main window (nullptr: none).
  CDialog* MainWindow() const noexcept { return mainWindow_; }
  void SetMainWindow(CDialog* dialog) noexcept { mainWindow_ = dialog; }
  // The application's title: the name given at construction, else the executable's file name without extension.
  const std::string& AppName() const noexcept { return appName_; }
  // The executable's module handle.
  HINSTANCE Instance() const noexcept { return instance_; }

  // The framework's own initialisation: module handle and title. Called by WinMain.
  void InitFramework(HINSTANCE instance);

 private:
  HINSTANCE instance_ = nullptr;
  std::string appName_;
  CDialog* mainWindow_ = nullptr;
};

// The program's application object, nullptr when none was constructed.
CWinApp* AfxGetApp();
// The application's title (see CWinApp::AppName); empty without an application object.
const char* AfxGetAppName();
// The executable's module handle.
HINSTANCE AfxGetInstanceHandle();
// Prepares dialogs for hosting ActiveX controls. Our dialogs hold only standard controls: nothing to do.
inline void AfxEnableControlContainer() {}
