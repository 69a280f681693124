// The entry of a program built on our dialog framework: initialises the one
// application object and calls its InitInstance.
#include <windows.h>

#include "dlgfw/app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) {
    return 1;
  }
  app->InitFramework(instance);
  if (!app->InitInstance()) {
    return 0;  // the program ends without a message loop
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
