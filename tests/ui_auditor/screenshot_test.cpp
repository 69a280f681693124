// Poses Image_Auditor for the screenshots that screenshots.sh takes under
// Xvfb: the main dialog after a run (with its result box, and without) and
// the About box. Runs only with --shots.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "tests/ui_auditor/auditor_process.h"
#include "tests/ui_auditor/options.h"
#include "tests/ui_auditor/release_folder.h"

namespace ui {
namespace {

// Asks the script for a screenshot of the screen area the windows cover and waits until it is taken.
void Shot(const std::string& name, std::initializer_list<HWND> windows) {
  Sleep(500);  // let the windows paint
  RECT r{};
  for (HWND window : windows) {
    RECT w{};
    ASSERT_TRUE(GetWindowRect(window, &w));
    UnionRect(&r, &r, &w);
  }
  const std::string taken = GetOptions().shots + "\\" + name + ".taken";
  DeleteFileA(taken.c_str());
  std::printf("SHOT %s %ldx%ld+%ld+%ld\n", name.c_str(), r.right - r.left, r.bottom - r.top, r.left, r.top);
  ASSERT_EQ(std::fflush(stdout), 0) << "the shot request for " << name << " did not go out";
  for (int i = 0; i < 3000 && GetFileAttributesA(taken.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
    Sleep(10);
  }
  EXPECT_NE(GetFileAttributesA(taken.c_str()), INVALID_FILE_ATTRIBUTES) << "no screenshot " << name;
  DeleteFileA(taken.c_str());
}

TEST(ScreenshotTest, MainDialogAfterARunAndTheAboutBox) {
  if (GetOptions().shots.empty()) {
    GTEST_SKIP() << "screenshots only with --shots";
  }
  Folder folder(GetOptions().work + "\\ScreenshotTest");
  for (const auto& [name, content] : SeparateFiles()) {
    folder.Write(name, content);
  }
  folder.Write("md5cs.txt", SeparateManifest());
  AuditorProcess app(GetOptions().exe, folder.Path());
  ASSERT_NE(app.Dialog(), nullptr) << "the main dialog did not appear";

  app.Click(1008);
  HWND box = app.WaitForOwnedBox(app.Dialog());
  ASSERT_NE(box, nullptr);
  Shot("image_auditor_result", {app.Dialog(), box});
  ASSERT_TRUE(AuditorProcess::Dismiss(box));
  Shot("image_auditor_main", {app.Dialog()});

  PostMessageA(app.Dialog(), WM_SYSCOMMAND, 16, 0);
  HWND about = app.WaitForOwnedBox(app.Dialog());
  ASSERT_NE(about, nullptr);
  Shot("image_auditor_about", {about});
  EXPECT_TRUE(AuditorProcess::Dismiss(about));
}

}  // namespace
}  // namespace ui
