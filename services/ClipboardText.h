// Plain-text clipboard access for the in-place text editor, and the sorted
// list of font-family names that the document's font choices offer. Texts
// are 8-bit strings (UTF-8, else the application's encoding).
#pragma once

#include <list>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinFont.h"
#include "framework/foundation/WinGdi.h"

// Puts the text on the clipboard; non-zero on success.
int SetClipboardText(const char* text);
// The clipboard's text, or empty.
CString GetClipboardText();
// The installed font families, sorted ascending; names beginning with '.'
// are left out, names reported twice stay twice.
void FontFill(std::list<CString>& families);
// The enumeration callback of FontFill: appends the face name to the list
// passed as lParam; always 1 (go on).
int EnumFontFamExProc(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD type, LPARAM list);
