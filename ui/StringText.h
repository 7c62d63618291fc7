// The dialogs' string-table texts by identifier.
#pragma once

#include "framework/foundation/CString.h"

// The text of a string-table identifier, empty when the table has none.
inline CString Text(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}
