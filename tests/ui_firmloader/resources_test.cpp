// FirmLoader.exe's resources as the program file holds them: dialog 101 control
// by control, icon group 102 and the version information.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/ui_firmloader/options.h"
#include "tests/wine_ui/resource_reader.h"

namespace ui_firmloader {
namespace {

// A resource's bytes; empty when the program has no such resource.
class ProgramResources {
 public:
  // Loads the program file only as data and image resource, so none of its code runs; module_
  // stays null when loading fails, which Loaded reports and each test asserts first.
  ProgramResources()
      : module_(LoadLibraryExW(GetOptions().exe.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ProgramResources() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  ProgramResources(const ProgramResources&) = delete;
  ProgramResources& operator=(const ProgramResources&) = delete;

  bool Loaded() const { return module_ != nullptr; }

  // Returns a copy of the resource's bytes, sized by SizeofResource, or an empty vector when
  // FindResourceW finds no resource of that id and type; the copy outlives module_, which
  // FreeLibrary releases in the destructor.
  std::vector<std::uint8_t> Bytes(int id, LPCWSTR type) const {
    const HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return {};
    const HGLOBAL loaded = LoadResource(module_, found);
    const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
    return std::vector<std::uint8_t>(data, data + SizeofResource(module_, found));
  }

 private:
  HMODULE module_;
};

using Reader = wine_ui::ResourceReader;

// One item of a plain dialog template, with fields in the order the template holds them; the
// defaulted == lets a whole list be compared at once, and operator<< makes a failing comparison
// print each control.
struct Control {
  std::uint32_t style, exStyle;
  int x, y, cx, cy;
  std::uint16_t id;
  std::string windowClass, text;
  bool operator==(const Control&) const = default;
};

// Styles print in hex, then std::dec restores decimal for the coordinates and the id.
std::ostream& operator<<(std::ostream& out, const Control& c) {
  return out << "{style 0x" << std::hex << c.style << ", ex 0x" << c.exStyle << std::dec << ", " << c.x << "," << c.y
             << " " << c.cx << "x" << c.cy << ", id " << c.id << ", class " << c.windowClass << ", \"" << c.text
             << "\"}";
}

TEST(ResourcesTest, Dialog101IsTheTemplateOfTheTable) {
  ProgramResources program;
  ASSERT_TRUE(program.Loaded());
  const std::vector<std::uint8_t> bytes = program.Bytes(101, MAKEINTRESOURCEW(5));  // RT_DIALOG
  ASSERT_FALSE(bytes.empty());
  Reader r(bytes);

  // A plain dialog template (not the extended form): popup, caption, system menu, modal frame, font.
  const std::uint32_t dialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  // The header holds the style, the extended style, then the number of items that follow.
  EXPECT_EQ(r.U32(), dialogStyle);
  EXPECT_EQ(r.U32(), 0u);
  const std::uint16_t count = r.U16();
  EXPECT_EQ(count, 7);
  // x, y, width and height of the dialog, in dialog units.
  EXPECT_EQ((std::vector<int>{r.I16(), r.I16(), r.I16(), r.I16()}), (std::vector<int>{0, 0, 126, 119}));
  EXPECT_EQ(r.NameOrOrdinal(), "");  // no menu
  EXPECT_EQ(r.NameOrOrdinal(), "");  // the standard dialog class
  EXPECT_EQ(r.Text(), "FirmLoader");
  // The font's point size, present only because DS_SETFONT is set; its face name follows.
  EXPECT_EQ(r.U16(), 8);
  EXPECT_EQ(r.Text(), "System");

  std::vector<Control> controls;
  // Stops early once the reader has run out, since it then returns only zeros.
  for (int i = 0; i < count && r.Ok(); ++i) {
    // Each item of the template starts on a 4-byte boundary.
    r.AlignTo4();
    Control c{};
    c.style = r.U32();
    c.exStyle = r.U32();
    c.x = r.I16();
    c.y = r.I16();
    c.cx = r.I16();
    c.cy = r.I16();
    c.id = r.U16();
    // Standard controls name their class by ordinal, which comes back as "#128" for a button,
    // "#129" for an edit and "#130" for a static.
    c.windowClass = r.NameOrOrdinal();
    c.text = r.NameOrOrdinal();
    // The creation data is a byte count followed by that many bytes; a count of 0 skips nothing.
    r.Skip(r.U16());  // creation data
    controls.push_back(c);
  }
  constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
  constexpr std::uint32_t kEdit = kChild | WS_TABSTOP | ES_MULTILINE | ES_READONLY;
  constexpr std::uint32_t kLabel = kChild | WS_GROUP | SS_LEFT;
  // Control 1002 is the status label that FindConfirmDialog uses to tell this dialog from a
  // message box; 0xFFFF is the id -1 that the icon, the group box and the two other labels share.
  const std::vector<Control> expected = {
      {kChild | SS_ICON, 0, 3, 3, 20, 20, 0xFFFF, "#130", "#102"},
      {kEdit, WS_EX_CLIENTEDGE, 3, 41, 120, 30, 1000, "#129", ""},
      {kEdit, WS_EX_CLIENTEDGE, 3, 84, 120, 30, 1001, "#129", ""},
      {kLabel, 0, 27, 3, 97, 19, 1002, "#130", "Do you want to update to new image now?"},
      {kChild | BS_GROUPBOX, 0, 3, 25, 117, 2, 0xFFFF, "#128", ""},
      {kLabel, 0, 3, 74, 84, 8, 0xFFFF, "#130", "Current image information"},
      {kLabel, 0, 3, 30, 84, 8, 0xFFFF, "#130", "New image information"},
  };
  EXPECT_EQ(controls, expected);
}

TEST(ResourcesTest, IconGroup102HoldsThreeImages) {
  ProgramResources program;
  ASSERT_TRUE(program.Loaded());
  // The group header is a reserved word, a type of 1 for icons, then the entry count.
  const std::vector<std::uint8_t> bytes = program.Bytes(102, MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_FALSE(bytes.empty());
  Reader r(bytes);
  EXPECT_EQ(r.U16(), 0);  // reserved
  EXPECT_EQ(r.U16(), 1);  // icons
  const std::uint16_t count = r.U16();
  struct Entry {
    int width, height, colours, bits;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  for (int i = 0; i < count && r.Ok(); ++i) {
    // In the resource form of an entry, width and height share one word, width in the low byte, as
    // do the colour count and a reserved byte; a word of 0x2020 gives 32 by 32.
    const std::uint16_t size = r.U16();
    const std::uint16_t colours = r.U16();
    r.U16();  // planes
    const std::uint16_t bits = r.U16();
    r.U32();  // bytes in the resource
    const std::uint16_t iconId = r.U16();
    // Each entry names an RT_ICON resource (type 3) by id, and that image must be present as well.
    EXPECT_FALSE(program.Bytes(iconId, MAKEINTRESOURCEW(3)).empty()) << "icon " << iconId << " is missing";
    entries.push_back({size & 0xFF, size >> 8, colours & 0xFF, bits});
  }
  EXPECT_EQ(entries, (std::vector<Entry>{{32, 32, 16, 4}, {32, 32, 2, 1}, {16, 16, 16, 4}}));
}

// The values of a version resource's tree, by path ("StringFileInfo/000004B0/FileDescription").
void CollectVersionValues(const std::vector<std::uint8_t>& bytes, std::size_t begin, const std::string& parent,
                          std::vector<std::pair<std::string, std::string>>& values) {
  // Reads one node: its length, value length and type (1 for text), its key, padding, the value,
  // padding, then its children up to begin + length, each by a recursive call.
  Reader r(bytes);
  r.Skip(begin);
  const std::uint16_t length = r.U16();
  const std::uint16_t valueLength = r.U16();
  const std::uint16_t type = r.U16();
  const std::string key = r.Text();
  const std::string path = parent.empty() ? key : parent + "/" + key;
  r.AlignTo4();
  std::string value;
  // For text values valueLength counts 16-bit units; the NUL is dropped and each unit is cut to
  // one char, so only ASCII survives.
  if (type == 1) {
    for (std::uint16_t i = 0; i < valueLength; ++i) {
      const std::uint16_t c = r.U16();
      if (c != 0) value.push_back(static_cast<char>(c));
    }
  } else {
    // Binary values, such as the fixed file information under the root, are skipped by their byte
    // count.
    r.Skip(valueLength);
  }
  if (valueLength > 0 && type == 1) values.emplace_back(path, value);
  r.AlignTo4();
  const std::size_t end = begin + length;
  while (r.Ok() && r.Pos() < end && r.Pos() < bytes.size()) {
    const std::size_t child = r.Pos();
    // A second reader peeks at the child's length without moving r, because the recursive call
    // reads the child from its own start.
    Reader sizeOf(bytes);
    sizeOf.Skip(child);
    const std::uint16_t childLength = sizeOf.U16();
    // A child of length 0 would never advance the loop.
    if (childLength == 0) break;
    CollectVersionValues(bytes, child, path, values);
    // Moves past the child and its padding to the next sibling.
    r.Skip(childLength);
    r.AlignTo4();
  }
}

TEST(ResourcesTest, VersionInformation) {
  // GetFileVersionInfoSizeW returns 0 on failure, which leaves info empty.
  std::vector<std::uint8_t> info(GetFileVersionInfoSizeW(GetOptions().exe.c_str(), nullptr));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoW(GetOptions().exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  // The high word is the major number and the low word the minor: 0x00010008 reads as 1.8.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010008u);  // 1.8
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);  // .0.0
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);

  WORD* translation = nullptr;
  ASSERT_TRUE(
      VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size));
  // One translation: a language word followed by a code-page word.
  ASSERT_EQ(size, 4u);
  EXPECT_EQ(translation[0], 0x0000);  // language-neutral
  EXPECT_EQ(translation[1], 0x04B0);  // Unicode

  // Exactly one string.
  ProgramResources program;
  ASSERT_TRUE(program.Loaded());
  // Walking the raw tree finds every string, whereas VerQueryValueW answers only for a name it is
  // given; that is how the test shows there is only one.
  const std::vector<std::uint8_t> bytes = program.Bytes(1, MAKEINTRESOURCEW(16));  // RT_VERSION
  std::vector<std::pair<std::string, std::string>> values;
  CollectVersionValues(bytes, 0, "", values);
  EXPECT_EQ(values, (std::vector<std::pair<std::string, std::string>>{
                        {"VS_VERSION_INFO/StringFileInfo/000004B0/FileDescription", "Update Firmware from SD Card."}}));
}

}  // namespace
}  // namespace ui_firmloader
