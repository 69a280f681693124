// Look-up in the message maps of our dialog framework.
#include "dlgfw/message_map.h"

bool Matches(const MessageMapEntry& entry, UINT msg, WPARAM wParam) {
  switch (entry.kind) {
    case MessageMapEntry::Kind::Message:
      return entry.message == msg;
    case MessageMapEntry::Kind::Command:
      // A command entry must match both the control id and the notification code, so a BN_CLICKED
      // entry for IDOK ignores other notifications from IDOK.
      return msg == WM_COMMAND && LOWORD(wParam) == static_cast<WORD>(entry.id) && HIWORD(wParam) == entry.code;
    case MessageMapEntry::Kind::CtlColor:
      return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC;
  }
  return false;
}

const MessageMapEntry* FindEntry(const MessageMap& map, UINT msg, WPARAM wParam) {
  // Derived maps are searched before their bases, so a derived entry for the same message
  // overrides the base entry.
  for (const MessageMap* m = &map; m != nullptr; m = m->base) {
    for (const MessageMapEntry& entry : m->entries) {
      if (Matches(entry, msg, wParam)) {
        return &entry;
      }
    }
  }
  return nullptr;
}
