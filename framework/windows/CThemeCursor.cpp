// CThemeCursor: the standard identifiers and their theme cursors.
#include "framework/windows/CThemeCursor.h"

#include <new>

#include "platform/windows/Cursor.h"

// Maps standard cursor identifiers to theme cursors, which LoadCursorA creates and registers and
// SetCursor shows, true meaning that the platform accepted the cursor.
bool CThemeCursor::SetCursor() const { return plat::SetThemeCursor(m_themeCursor) == plat::kNoErr; }

CCursor* CThemeCursor::LoadCursorA(int id) {
  uint32_t theme = 0;
  switch (id) {
    case 32512:  // arrow
    case 32516:  // up arrow
    case 32640:  // size
    case 32641:  // icon
    case 32650:  // application starting
    case 32651:  // help
      theme = plat::kThemeArrowCursor;
      break;
    case 32513: theme = plat::kThemeIBeamCursor; break;
    case 32514: theme = plat::kThemeSpinningCursor; break;
    case 32515: theme = plat::kThemeCrossCursor; break;
    case 32644: theme = plat::kThemeResizeLeftRightCursor; break;
    case 32645: theme = plat::kThemeResizeUpDownCursor; break;
    case 32648: theme = plat::kThemeNotAllowedCursor; break;
    case 32649: theme = plat::kThemePointingHandCursor; break;
    // Leaves before anything is allocated or added to the table.
    default: return nullptr;
  }
  // A failed allocation gives null here instead of an exception.
  auto* cursor = new (std::nothrow) CThemeCursor(theme);
  if (!cursor) return nullptr;
  // The table gets the same pointer that the caller receives, so the caller must not treat it as
  // its own to delete.
  AddCursor(id, cursor);
  return cursor;
}
