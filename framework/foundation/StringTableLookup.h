// The string table as the string class sees it.
#pragma once

#include "framework/foundation/WinTypes.h"

// The text (UTF-8, zero-terminated) of string-table identifier nID, or null
// when the table has no entry for it. The text stays valid for the life of
// the process. CString::LoadString reads every table text through this.
LPCSTR AfxGetStringTableText(UINT nID);
