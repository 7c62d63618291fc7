// CCursor: the cursor objects behind the Win32 cursor functions
// (LoadCursorA, SetCursor, DestroyCursor in Win32Windows.h): a cursor handle
// is a pointer to one. A cursor identifier is served from the process-wide
// table of cursors already made; else from the desktop's theme cursors for
// the standard identifiers (CThemeCursor); else from a cursor file of the
// bundle's resources (CNamedPixMapCursor). A cursor made by either enters
// the table, so each identifier is built once per run.
//
// The table owns its cursors. FreeCursors (at application shut-down) shows
// the arrow, deletes every cursor and the table; the next request starts a
// new table. Main thread only.
#pragma once

#include <map>

class CCursor {
 public:
  virtual ~CCursor() = default;
  // Makes this the current cursor; true on success.
  virtual bool SetCursor() const = 0;

  // Creates the empty table when there is none; false when it cannot.
  static bool MakeSureCursorsExist();
  // The table's cursor for the identifier, or null. Makes nothing else.
  static CCursor* LoadCursorA(int id);
  // Stores the cursor under the identifier (replacing an entry); the table
  // owns it then. False for a null cursor.
  static bool AddCursor(int id, CCursor* cursor);
  // Removes the table's entry holding this object and deletes it; false,
  // leaving the object alone, when it is not in the table.
  static bool DestroyCursor(CCursor* cursor);
  // Shows the arrow, then deletes every cursor and the table.
  static void FreeCursors();

  static std::map<int, CCursor*>* sm_cursors;
};
