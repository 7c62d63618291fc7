// The two checks the MIDI dialogs make on the text of a whole-number edit
// field: while the user types (a keystroke that fails is undone) and when
// the field loses the focus (a text that fails brings back the last good
// one).
#pragma once

#include "framework/foundation/CString.h"

namespace number_field {

// While typing: an empty field (the user is about to type a number), or
// digits only that are not all zeros.
inline bool TypedTextAllowed(const CString& text) {
  bool zeros = true;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    if (text[i] != '0') zeros = false;
  }
  return text.IsEmpty() || !zeros;
}

// On leaving the field: the text starts with a digit.
inline bool LeftTextAllowed(const CString& text) { return !text.IsEmpty() && text[0] >= '0' && text[0] <= '9'; }

}  // namespace number_field
