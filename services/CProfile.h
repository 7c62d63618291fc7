// CProfile: single profile values addressed by one string-table identifier.
//
// The text of the identifier holds the section, the key and a default value
// joined by newlines ("Section\nKey\nDefault"); the value itself is stored
// through the application object's profile functions. Besides texts and
// integers it keeps byte blocks, rectangles (8 bytes: left, top, right,
// bottom as signed 16-bit numbers in host order), window positions and the
// visibility of the standard tool bar and status bar, and offers a few
// registry functions.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinRegistry.h"
#include "framework/foundation/WinTypes.h"

class CWnd;

class CProfile {
 public:
  // Splits the entry's text into section, key and default: three lines give
  // one each; two lines A, B give A, B, B; one line gives it three times;
  // further lines stay joined to the default. FALSE (parts empty) when the
  // string table has no such identifier.
  static BOOL ParseEntry(UINT id, CString parts[3]);

  // The stored value, or the entry's default.
  static CString GetProfileString(UINT id);
  static BOOL WriteProfileString(UINT id, const char* value);
  static int GetProfileInt(UINT id);
  static BOOL WriteProfileInt(UINT id, int value);
  // Copies at most size bytes of the stored block into buffer (bytes past a
  // shorter block keep their contents); FALSE, buffer untouched, when none
  // is stored.
  static BOOL GetProfileBinary(UINT id, unsigned char* buffer, UINT size);
  static BOOL WriteProfileBinary(UINT id, unsigned char* data, UINT size);

  // Rectangle records; writing keeps the low 16 bits of each coordinate.
  static BOOL GetProfileRect(UINT id, RECT* rect);
  static BOOL WriteProfileRect(UINT id, const RECT* rect);
  // Moves the window to the stored rectangle, clipped to the desktop.
  static BOOL GetProfileWindowRect(UINT id, CWnd* window);
  // Stores the window's screen rectangle; FALSE (nothing stored) for a
  // zoomed or minimised window.
  static BOOL WriteProfileWindowRect(UINT id, CWnd* window);

  // The standard bars of a frame (CFrameWnd): bit 0 of the stored integer
  // is set when the tool bar (0xE800) is hidden, bit 1 when the status bar
  // (0xE801) is. A missing bar counts as hidden. The frame type is a
  // parameter so that the profile does not depend on the frame class.
  template <class Frame>
  static void LoadStandardBarState(UINT id, Frame* frame);
  template <class Frame>
  static BOOL SaveStandardBarState(UINT id, Frame* frame);
  // The frame's own bar state under the whole text of id.
  template <class Frame>
  static void LoadBarState(UINT id, Frame* frame);
  template <class Frame>
  static void SaveBarState(UINT id, Frame* frame);

  // Registry values below a root key.
  static BOOL QueryRegValue(HKEY root, const char* subKey, const char* name, unsigned char* data,
                            DWORD* size, DWORD* type);
  static BOOL SetRegValue(HKEY root, const char* subKey, const char* name, unsigned char* data,
                          DWORD size, DWORD type);
  static LONG RegDeleteKeyAndSubKeys(HKEY root, const char* subKey);
  static BOOL DelRegKey(HKEY root, UINT pathId, UINT keyId);
  // The entry's key below the key path (text of pathId) of the machine-wide
  // settings, or the entry's default.
  static CString GetHKLMString(UINT pathId, UINT id);
  // Not available: FALSE, no effect.
  static BOOL SetHKLMString(UINT pathId, UINT id, const CString& value);
  static BOOL SetRegKey(const char* key, const char* value, const char* name);
  static void RegisterShellFileType(UINT id, int icon, const char* extension);

  // The integer value of a default text as GetProfileInt reads it: digits
  // from the last character backwards, a '-' negates and ends.
  static int ParseDefaultInt(const CString& text);

  // The whole text of a string-table identifier.
  static CString LoadText(UINT id);

  static constexpr UINT kToolBarId = 0xE800;
  static constexpr UINT kStatusBarId = 0xE801;
};

template <class Frame>
void CProfile::LoadStandardBarState(UINT id, Frame* frame) {
  if (!frame) return;
  int state = GetProfileInt(id);
  if (auto* bar = frame->GetControlBar(kToolBarId)) frame->ShowControlBar(bar, (state & 1) == 0, FALSE);
  if (auto* bar = frame->GetControlBar(kStatusBarId)) frame->ShowControlBar(bar, (state & 2) == 0, FALSE);
}

template <class Frame>
BOOL CProfile::SaveStandardBarState(UINT id, Frame* frame) {
  if (!frame) return FALSE;
  int state = 0;
  auto* toolBar = frame->GetControlBar(kToolBarId);
  if (!toolBar || !toolBar->IsWindowVisible()) state |= 1;
  auto* statusBar = frame->GetControlBar(kStatusBarId);
  if (!statusBar || !statusBar->IsWindowVisible()) state |= 2;
  return WriteProfileInt(id, state);
}

template <class Frame>
void CProfile::LoadBarState(UINT id, Frame* frame) {
  if (frame) frame->LoadBarState(LoadText(id));
}

template <class Frame>
void CProfile::SaveBarState(UINT id, Frame* frame) {
  if (frame) frame->SaveBarState(LoadText(id));
}

// The usable bounds of the main screen (without panels and docks).
void GetDesktopRect(CRect& rect);
