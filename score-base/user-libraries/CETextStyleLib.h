// CETextStyleLib: the user's text-style library: a table of styles bound to
// the file "Orkenna.tsl" in the user folder (or, when that is missing, the
// one beside the executable). It reads the file when it is made and writes it
// back to the user folder when it goes away.
//
// The file: "QTSL", the version bytes 00 00 00 01, then the styles, 356 bytes
// each exactly as in memory (little-endian), to the end of the file.
//
// The user's file is never lost to a damaged read: after a failed load the
// library writes nothing back unless its styles were changed, and then keeps
// the damaged file as "Orkenna.tsl.bak" first. Every write goes to a
// temporary file that replaces the library only when complete; a write that
// fails is reported to the user.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "score-base/user-libraries/CETextStyleMgr.h"

class CETextStyleLib : public CETextStyleMgr {
 public:
  // An empty table, then Load.
  CETextStyleLib();
  // Writes the library back (see above), then empties the table.
  ~CETextStyleLib() override;

  static CString GetLibraryPath();
  static CString GetLibraryPathOld();

  // Appends the styles of the library file. False when neither file opens,
  // when the magic or version is wrong (nothing appended) or when the file
  // ends inside a style (the whole styles before it are kept).
  bool Load();
  // Writes the whole table to the user folder's library through a temporary
  // file. False when it cannot be written; the existing file then stays.
  bool Save();

  // The lowest index whose name is exactly name; -1 when none.
  int FindName(const char* name) const;

  // The string-table message shown when the library cannot be written.
  static const unsigned int IDS_SAVE_FAILED = 46190;

 private:
  // Whether writing back may replace the file now: not after a damaged read
  // of the user's file unless the styles changed (then a backup is made).
  bool MayWriteBack();

  bool m_bDamaged;                       // the last load found a damaged file
  CString m_strLoadedFrom;               // the file the styles came from
  std::vector<tagETextStyle> m_loaded;   // the styles as that load left them
};
