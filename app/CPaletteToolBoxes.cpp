/*
 * Connects the shared palette object thePal with the keyboard, the cursor files, the application
 * properties and the saved placement. Several entry points lead to Install, which acts once: it
 * registers this object with thePal and then has the placement read. Storing at the end runs the
 * same Profile call in the other direction, and both directions use one binary profile entry.
 */
#include "app/CPaletteToolBoxes.h"

#include "framework/windows/CNamedPixMapCursor.h"
#include "framework/windows/CResMgr.h"

#include <vector>

#include "framework/foundation/CRect.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/foundation/Win32Memory.h"
#include "services/CGProperties.h"
#include "services/CProfile.h"

namespace {

// Virtual keys.
const int kShiftKey = 0x10, kControlKey = 0x11, kCapsLockKey = 0x14;
// The profile entry of the placement words.
const unsigned int IDS_PROFILE_PALETTES = 63513;
// Application properties.
const unsigned int IDP_RECYCLE_PALETTES = 64;
const unsigned int IDP_APPLY_DOCUMENT_PALETTES = 68;

// Without a properties owner a property counts as on.
bool PropertyOn(unsigned int id) {
  IPropertiesOwner* owner = g_Properties.GetOwner();
  return owner == nullptr || owner->GetPropertyValue_bool(id);
}

}  // namespace

void CPaletteToolBoxes::Install() {
  if (m_bInstalled) return;
  m_bInstalled = true;
  thePal.SetWindows(this);
  thePal.Profile(false);
}

// The windows object is set here as well as in Install, because Install does nothing on a second
// call and Create needs it in place first.
void CPaletteToolBoxes::MakePalettes(CFrameWnd* frame) {
  thePal.SetWindows(this);
  thePal.Create(frame);
  Install();
}

void CPaletteToolBoxes::DestroyPalettes() {
  thePal.HidePalettes();
  CPaletteWindows::DestroyPalettes();
}

void CPaletteToolBoxes::ApplyLayout(const ToolBarVisibility&, bool) { Install(); }

void CPaletteToolBoxes::ResetPositions() {
  Install();
  // Without a score window the palettes stay hidden where they are.
  if (!thePal.IsShown()) return;
  thePal.SetReplaceBar(0);
  thePal.ResetData();
  thePal.HideTemporaryPalettes();
  thePal.UpdateData(false);
}

void CPaletteToolBoxes::StorePalettes() {
  // If the placement was never read, nothing is written, so the saved entry is not replaced by a
  // state that did not start from it.
  if (m_bInstalled) thePal.Profile(true);
}

// GetKeyState reports a held key in the high bit and a toggled one in the low bit, hence the
// different mask for Caps Lock.
bool CPaletteToolBoxes::IsShiftDown() const { return (GetKeyState(kShiftKey) & 0x8000) != 0; }
bool CPaletteToolBoxes::IsControlDown() const { return (GetKeyState(kControlKey) & 0x8000) != 0; }
bool CPaletteToolBoxes::IsCapsLockOn() const { return (GetKeyState(kCapsLockKey) & 1) != 0; }
void CPaletteToolBoxes::Beep() { MessageBeep(0); }
bool CPaletteToolBoxes::HasCursor(unsigned int cursor) const {
  const char* stem = CNamedPixMapCursor::GetCursorFileName(static_cast<int>(cursor));
  char path[261];
  return stem != nullptr && CResMgr::GetResourceFilePath(stem, "cur", path, static_cast<int>(sizeof(path)));
}

bool CPaletteToolBoxes::RecyclesPalettes() const { return PropertyOn(IDP_RECYCLE_PALETTES); }
bool CPaletteToolBoxes::AppliesDocumentState() const { return PropertyOn(IDP_APPLY_DOCUMENT_PALETTES); }

void CPaletteToolBoxes::GetDesktopRect(int& left, int& top, int& right, int& bottom) const {
  CRect desk;
  ::GetDesktopRect(desk);
  left = desk.left;
  top = desk.top;
  right = desk.right;
  bottom = desk.bottom;
}

int CPaletteToolBoxes::ReadPlacementProfile(uint8_t* data, int size) {
  if (size <= 0 || !CProfile::GetProfileBinary(IDS_PROFILE_PALETTES, data, static_cast<UINT>(size))) return 0;
  return size;
}

void CPaletteToolBoxes::WritePlacementProfile(const uint8_t* data, int size) {
  std::vector<unsigned char> buffer(data, data + size);
  CProfile::WriteProfileBinary(IDS_PROFILE_PALETTES, buffer.data(), static_cast<UINT>(size));
}
