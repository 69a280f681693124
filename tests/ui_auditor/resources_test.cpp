// Image_Auditor's resources as the built executable holds them: the dialog
// templates, the system-menu string, the icon, the version information and
// the manifest.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "tests/ui_auditor/options.h"
#include "tests/wine_ui/resource_reader.h"

namespace ui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using Reader = wine_ui::ResourceReader;

// One control of a dialog template, or the expected values of one.
struct Control {
  // -1 marks a control without its own ID, as the expected lists use it.
  std::int32_t id;
  std::string cls;  // "#128" button, "#129" edit, "#130" static, or a class name
  std::uint32_t style;
  std::string text;
  // Position and size in dialog units, as stored in the template.
  int x, y, w, h;
  // The defaulted comparison covers every field, so a test fails on any difference in ID, class,
  // style, text or geometry.
  bool operator==(const Control&) const = default;
};

// Lets GoogleTest print a mismatched control. The style is printed in hex, and the stream is
// switched back to decimal for the geometry.
std::ostream& operator<<(std::ostream& out, const Control& c) {
  return out << "{id " << c.id << ", class " << c.cls << ", style 0x" << std::hex << c.style << std::dec << ", '"
             << c.text << "', " << c.x << "," << c.y << " " << c.w << "x" << c.h << "}";
}

// The header fields of a dialog template, plus its controls in stored order.
struct DialogTemplate {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  int x = 0, y = 0, w = 0, h = 0;
  std::string menu, cls, caption, face;
  int pointSize = 0;
  std::vector<Control> controls;
};

// Layout of an extended dialog template (DLGTEMPLATEEX), field by field.
DialogTemplate ParseDialog(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  DialogTemplate t;
  // A version other than 1, or a missing 0xFFFF signature, means the bytes are not an extended
  // template. Parsing goes on so that the other fields still show up in the failures.
  EXPECT_EQ(r.U16(), 1) << "dlgVer";
  EXPECT_EQ(r.U16(), 0xFFFF) << "signature of an extended template";
  r.U32();  // helpID
  t.exStyle = r.U32();
  t.style = r.U32();
  // The number of control entries that follow; the loop below reads at most this many.
  const int count = r.U16();
  t.x = r.I16();
  t.y = r.I16();
  t.w = r.I16();
  t.h = r.I16();
  t.menu = r.NameOrOrdinal();
  t.cls = r.NameOrOrdinal();
  t.caption = r.Text();
  // The font fields are present only when DS_SETFONT is in the style. Reading them in any other
  // case would shift every later field.
  if (t.style & DS_SETFONT) {
    t.pointSize = r.U16();
    r.U16();    // weight
    r.Skip(2);  // italic, charset
    t.face = r.Text();
  }
  // Stops early once r.Ok() turns false, so a truncated resource yields fewer controls and the
  // size check fails.
  for (int i = 0; i < count && r.Ok(); ++i) {
    // Each control entry begins on a 4-byte boundary, after the padding that follows the previous
    // variable-length strings.
    r.AlignTo4();
    Control c;
    r.U32();  // helpID
    r.U32();  // exStyle
    c.style = r.U32();
    c.x = r.I16();
    c.y = r.I16();
    c.w = r.I16();
    c.h = r.I16();
    // The ID is 32 bits in the extended form, and the cast turns 0xFFFFFFFF into -1.
    c.id = static_cast<std::int32_t>(r.U32());
    c.cls = r.NameOrOrdinal();
    // The text may also be an ordinal, as the About box icon's expected "#128" shows.
    c.text = r.NameOrOrdinal();
    // The creation data starts with its own byte count, which is read and then skipped.
    r.Skip(r.U16());  // creation data
    t.controls.push_back(c);
  }
  return t;
}

class ResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    // Loading as a data file maps the executable's resources without running its code.
    module_ = LoadLibraryExA(GetOptions().exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // A fatal failure here keeps the test body from running; TearDown still checks for null.
    ASSERT_NE(module_, nullptr) << "cannot load " << GetOptions().exe;
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // The bytes of resource name of type; empty when it is missing.
  std::vector<unsigned char> Resource(LPCSTR name, LPCSTR type) const {
    HRSRC found = FindResourceA(module_, name, type);
    if (found == nullptr) return {};
    // Copied into a vector of SizeofResource bytes, so the caller owns the data.
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module_, found)));
    return {bytes, bytes + SizeofResource(module_, found)};
  }

  DialogTemplate Dialog(int id) const {
    const std::vector<unsigned char> bytes = Resource(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    EXPECT_FALSE(bytes.empty()) << "no dialog " << id;
    // A missing dialog yields an empty template after the failure above, so later checks fail
    // instead of parsing nothing.
    return bytes.empty() ? DialogTemplate{} : ParseDialog(bytes);
  }

  HMODULE module_ = nullptr;
};

// The expected style combinations, built from the same flags the templates should carry.
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr std::uint32_t kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr std::uint32_t kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
constexpr std::uint32_t kGroup = kChild | BS_GROUPBOX | BS_CENTER;
constexpr std::uint32_t kLabel = kChild | WS_GROUP | SS_RIGHT;
constexpr std::uint32_t kRadio = kChild | BS_AUTORADIOBUTTON;
// Class ordinals written the way the parser reports them.
const std::string kButton = "#128", kEditClass = "#129", kStatic = "#130";

// Controls are compared position by position, so reordering them in the template fails just as
// changing any value does.
TEST_F(ResourcesTest, MainDialogHoldsThe33ControlsInOrder) {
  const DialogTemplate t = Dialog(102);
  EXPECT_EQ(t.style, 0x90C800C0u);
  EXPECT_EQ(t.exStyle, 0x00040000u);
  EXPECT_EQ(t.w, 187);
  EXPECT_EQ(t.h, 330);
  EXPECT_EQ(t.caption, "Image_Auditor");
  EXPECT_EQ(t.menu, "");
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ(t.face, "MS Sans Serif");
  const std::vector<Control> expected = {
      {1008, kButton, kPush, "Show result", 2, 20, 184, 25},
      {1003, kEditClass, kEdit, "", 48, 57, 134, 14},
      {1007, kEditClass, kEdit, "", 48, 73, 134, 14},
      {1011, kButton, kGroup, "FIRMLOADER", 2, 47, 184, 45},
      {-1, kStatic, kLabel, "ORIGINAL :", 5, 59, 40, 9},
      {-1, kStatic, kLabel, "COMPARE :", 5, 75, 40, 9},
      {1015, kEditClass, kEdit, "", 48, 244, 134, 14},
      {1016, kEditClass, kEdit, "", 48, 260, 134, 14},
      {-1, kButton, kGroup, "IPL", 2, 234, 184, 46},
      {1018, kStatic, kLabel, "ORIGINAL :", 5, 247, 40, 9},
      {1019, kStatic, kLabel, "COMPARE :", 5, 263, 40, 9},
      {1020, kButton, kRadio, "Check the .out image", 5, 2, 81, 17},
      {1021, kButton, kRadio, "Check the Merged image", 91, 2, 92, 17},
      {1027, kEditClass, kEdit, "", 48, 292, 134, 14},
      {1028, kEditClass, kEdit, "", 48, 308, 134, 14},
      {1029, kButton, kGroup, "Merged image", 2, 282, 184, 46},
      {1030, kStatic, kLabel, "ORIGINAL :", 5, 295, 40, 9},
      {1031, kStatic, kLabel, "COMPARE :", 5, 311, 40, 9},
      {1002, kEditClass, kEdit, "", 48, 196, 134, 14},
      {1004, kEditClass, kEdit, "", 48, 119, 134, 14},
      {1006, kEditClass, kEdit, "", 48, 212, 134, 14},
      {-1, kButton, kGroup, "KERNEL(NK)", 2, 93, 184, 45},
      {-1, kStatic, kLabel, "ORIGINAL :", 5, 106, 40, 9},
      {-1, kStatic, kLabel, "COMPARE :", 5, 121, 40, 9},
      {-1, kButton, kGroup, "SBOOT", 2, 186, 184, 46},
      {-1, kStatic, kLabel, "ORIGINAL :", 5, 199, 40, 9},
      {-1, kStatic, kLabel, "COMPARE :", 5, 215, 40, 9},
      {1005, kEditClass, kEdit, "", 48, 165, 134, 14},
      {-1, kButton, kGroup, "EBOOT", 2, 139, 184, 45},
      {-1, kStatic, kLabel, "ORIGINAL :", 5, 152, 40, 9},
      {-1, kStatic, kLabel, "COMPARE :", 5, 167, 40, 9},
      {1001, kEditClass, kEdit, "", 48, 149, 134, 14},
      {1000, kEditClass, kEdit, "", 48, 103, 134, 14},
  };
  // Checked fatally first, so the loop below never indexes past the parsed controls.
  ASSERT_EQ(t.controls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Numbers each failure from 1, in template order.
    SCOPED_TRACE(testing::Message() << "control #" << i + 1);
    EXPECT_EQ(t.controls[i], expected[i]);
  }
}

TEST_F(ResourcesTest, AboutBoxShowsTheIconTheVersionAndOk) {
  const DialogTemplate t = Dialog(100);
  EXPECT_EQ(t.style, 0x80C800C0u);
  EXPECT_EQ(t.w, 235);
  EXPECT_EQ(t.h, 55);
  EXPECT_EQ(t.caption, "About Image_Auditor");
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ(t.face, "MS Sans Serif");
  const Control icon{-1, kStatic, kChild | SS_ICON, "#128", 11, 17, 18, 23};
  const Control version{-1,  kStatic, kChild | WS_GROUP | SS_LEFT | SS_NOPREFIX, "Image_Auditor Version 1.8", 40, 10,
                        119, 8};
  const Control ok{IDOK, kButton, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, "OK", 178, 7, 50, 14};
  ASSERT_EQ(t.controls.size(), 3u);
  Control shownIcon = t.controls[0];
  // The icon's class is accepted either as the ordinal or as the name "Static" in any case. It is
  // then set to the ordinal so the whole control can be compared with ==.
  EXPECT_TRUE(shownIcon.cls == kStatic || _stricmp(shownIcon.cls.c_str(), "Static") == 0) << shownIcon.cls;
  shownIcon.cls = kStatic;
  EXPECT_EQ(shownIcon, icon);
  EXPECT_EQ(t.controls[1], version);
  EXPECT_EQ(t.controls[2], ok);
}

TEST_F(ResourcesTest, SystemMenuTextIsString101) {
  char text[64] = {};
  // 17 is the length of "&About ImgSeal..." without the terminator, and the 64-byte buffer holds
  // it.
  EXPECT_EQ(LoadStringA(module_, 101, text, sizeof text), 17);
  EXPECT_STREQ(text, "&About ImgSeal...");
}

TEST_F(ResourcesTest, IconHasA32And16PixelImageOf16Colours) {
  // Icon group directory: reserved, type 1, count, then 14-byte entries.
  const std::vector<unsigned char> group = Resource(MAKEINTRESOURCEA(128), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
  ASSERT_FALSE(group.empty());
  Reader r(group);
  // Skips the reserved word.
  r.U16();
  EXPECT_EQ(r.U16(), 1);
  const int count = r.U16();
  std::vector<std::string> images;
  for (int i = 0; i < count && r.Ok(); ++i) {
    // The first byte is the width and the second the height, so 0x2020 reads as "32x32".
    const std::uint16_t widthHeight = r.U16();
    // The colour count is the low byte; the high byte is the reserved field.
    const std::uint16_t colours = r.U16() & 0xFF;
    r.U16();  // planes
    const std::uint16_t bits = r.U16();
    r.U32();  // bytes
    r.U16();  // icon id
    images.push_back(std::to_string(widthHeight & 0xFF) + "x" + std::to_string(widthHeight >> 8) + " " +
                     std::to_string(colours) + " colours " + std::to_string(bits) + " bits");
  }
  // Either order of the two images passes, but there must be exactly these two.
  EXPECT_THAT(images, testing::UnorderedElementsAre("32x32 16 colours 4 bits", "16x16 16 colours 4 bits"));
}

TEST_F(ResourcesTest, VersionInformationNamesImageAuditor18) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(GetOptions().exe.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(GetOptions().exe.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root path "\\" returns the fixed-size version block.
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // The high word is the major part and the low word the minor part, so 0x00010008 is 1.8,
  // matching "1, 8, 0, 0" below.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010008u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  WORD* translation = nullptr;
  ASSERT_TRUE(
      VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  // Four bytes hold one language and code page pair.
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);
  struct Entry {
    const char* name;
    const char* value;
  };
  for (const Entry& e :
       {Entry{"FileVersion", "1, 8, 0, 0"}, Entry{"ProductVersion", "1, 0, 0, 0"},
        Entry{"FileDescription", "Image_Auditor MFC Application"}, Entry{"InternalName", "Image_Auditor"},
        Entry{"OriginalFilename", "Image_Auditor.EXE"}, Entry{"ProductName", "Image_Auditor Application"}}) {
    SCOPED_TRACE(e.name);
    char* value = nullptr;
    // The key joins the pair checked above in hex: 0x0409 and 1200 (0x04B0) give "040904B0".
    std::string key = "\\StringFileInfo\\040904B0\\";
    key += e.name;
    ASSERT_TRUE(VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length));
    EXPECT_STREQ(value, e.value);
  }
}

// Called once per name of the type. The last argument carries a pointer to the int being counted.
BOOL CALLBACK CountResource(HMODULE, LPCSTR, LPSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST_F(ResourcesTest, ManifestAsksForTheInvokersRightsAndNoVisualStyles) {
  int manifests = 0;
  EnumResourceNamesA(module_, MAKEINTRESOURCEA(24) /* RT_MANIFEST */, &CountResource,
                     reinterpret_cast<LONG_PTR>(&manifests));
  // Exactly one manifest resource must exist, whatever its ID; the next lines read the one with ID
  // 1.
  EXPECT_EQ(manifests, 1);
  const std::vector<unsigned char> bytes = Resource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  const std::string manifest(bytes.begin(), bytes.end());
  EXPECT_THAT(manifest, HasSubstr("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"));
  // A manifest that does not name the common-controls assembly is what the test name calls no
  // visual styles.
  EXPECT_THAT(manifest, Not(HasSubstr("Common-Controls")));
}

}  // namespace
}  // namespace ui
