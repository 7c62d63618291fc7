// Posted messages on the event queue: a message posted to a window or a
// thread travels as one event of this class and kind, carrying the whole
// MSG record as its direct-object parameter (of the class's type). The
// poster (Win32Messages), the peeking and the handler that delivers it
// (CCmdTarget) all name the event through these constants.
#pragma once

#include <cstdint>

#include "platform/events/FourCC.h"

constexpr plat::FourCC kEventClassPostedMessage = plat::fourCC("Msg ");
constexpr uint32_t kEventPostedMessage = plat::fourCC("MsgR");
