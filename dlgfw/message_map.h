// Message maps of our dialog framework: which member of a dialog handles a
// window message or a control's command notification.
#pragma once

#include <windows.h>

#include <span>

class CDialog;

// One entry of a dialog's message map.
struct MessageMapEntry {
  enum class Kind {
    Message,   // a window message, handled by onMessage
    Command,   // WM_COMMAND with this notification code from this control id, handled by onCommand
    CtlColor,  // every control-colour request (WM_CTLCOLORMSGBOX .. WM_CTLCOLORSTATIC), handled by onCtlColor
  };
  using MessageHandler = LRESULT (CDialog::*)(WPARAM, LPARAM);
  using CommandHandler = void (CDialog::*)();
  using CtlColorHandler = HBRUSH (CDialog::*)(HDC, HWND, UINT);

  Kind kind;
  UINT message;  // Message: the window message
  UINT code;     // Command: the notification code (BN_CLICKED; 0 also for menus and keys)
  int id;        // Command: the control or command id
  MessageHandler onMessage;
  CommandHandler onCommand;
  CtlColorHandler onCtlColor;
};

// A dialog class's entries, and the map of its base class consulted when none matches.
struct MessageMap {
  const MessageMap* base;
  std::span<const MessageMapEntry> entries;
};

// Entry: window message msg goes to fn(wParam, lParam), whose result is the message's result.
template <class T>
constexpr MessageMapEntry OnMessage(UINT msg, LRESULT (T::*fn)(WPARAM, LPARAM)) {
  return {
      MessageMapEntry::Kind::Message, msg, 0, 0, static_cast<MessageMapEntry::MessageHandler>(fn), nullptr, nullptr};
}

// Entry: notification code from control id goes to fn().
template <class T>
constexpr MessageMapEntry OnCommand(UINT code, int id, void (T::*fn)()) {
  return {MessageMapEntry::Kind::Command,
          WM_COMMAND,
          code,
          id,
          nullptr,
          static_cast<MessageMapEntry::CommandHandler>(fn),
          nullptr};
}

// Entry: every control-colour request goes to fn(dc, control, message), which returns the brush.
template <class T>
constexpr MessageMapEntry OnCtlColor(HBRUSH (T::*fn)(HDC, HWND, UINT)) {
  return {
      MessageMapEntry::Kind::CtlColor, 0, 0, 0, nullptr, nullptr, static_cast<MessageMapEntry::CtlColorHandler>(fn)};
}

// True when entry handles the message msg with wParam.
bool Matches(const MessageMapEntry& entry, UINT msg, WPARAM wParam);

// The first entry of map or of its bases that handles msg, or nullptr.
const MessageMapEntry* FindEntry(const MessageMap& map, UINT msg, WPARAM wParam);
