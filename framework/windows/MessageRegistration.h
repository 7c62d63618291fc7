// What a message-map entry registers with the event model: for each message
// that arrives as an event, the framework handler that turns the event back
// into the message, the event types that handler asks for, and the messages
// that share one installed handler with it. One constant table holds a row
// per message (MessageRegistration.cpp); a message without a row is reached
// through SendMessage and the window procedure only.
#pragma once

#include <array>
#include <cstdint>

#include "framework/windows/CCmdTarget.h"
#include "platform/events/EventTarget.h"

struct MessageRegistration {
  // Flags of a row.
  enum : uint8_t {
    kRegistersNothing = 0x1,       // the entry installs no handler
    kControlCodesElsewhere = 0x2,  // WM_COMMAND: control notifications come through the control's own events
    kNotifyCode = 0x4,             // the handler keeps the entry's notification code as its user data
    kTracking = 0x8,               // the window needs a tracking area for mouse-leave events
  };

  UINT message;
  CCmdTarget::MacWinEventId handler;
  std::array<plat::EventTypeSpec, 4> specs;  // the first specCount are used
  uint8_t specCount;
  const UINT* group;  // the messages sharing the handler, 0-terminated; null for the message alone
  uint8_t flags;
};

// The row of a message; null when the message registers nothing.
const MessageRegistration* FindMessageRegistration(UINT message);

// True for the WM_COMMAND notification codes that a control delivers
// through its own events, so that their entries install nothing.
bool IsControlCodeHandledElsewhere(UINT code);
