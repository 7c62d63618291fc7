// Text styles. tagETextStyle is the 356-byte style record, stored, copied and
// compared byte for byte; CETextStyleMgr is a score's table of styles, which
// its texts name by index (entries 0 to 4 are the built-in styles, later
// ones made by the user, by recognition or brought by pasted music).
//
// The record, offsets in bytes: 0 the name (64, zero-terminated), 64 a font
// record (284: height, width, escapement, orientation, weight as 32-bit
// numbers, eight flag bytes, a 256-byte face name), 348 the colour
// (0x00BBGGRR), 352 a 32-bit value carried with the style.
#pragma once

#include <map>

#include "framework/foundation/CArray.h"
#include "framework/foundation/WinFont.h"
#include "framework/foundation/WinTypes.h"

class CQVFLoader;
class CQVFSaver;

struct tagETextStyle {
  char szName[64];
  LOGFONTA lf;
  COLORREF crColor;
  DWORD dwExtra;
};
static_assert(sizeof(tagETextStyle) == 356, "the text style is 356 bytes");

// Equal when colour, extra value, height, width, italic and underline flags
// are equal and the name and face name are equal texts (case counts); the
// weight and the other font fields take no part.
bool operator==(const tagETextStyle& a, const tagETextStyle& b);

class CETextStyleMgr : public CArray<tagETextStyle, tagETextStyle> {
 public:
  enum { kBuiltInStyles = 5 };

  // Five entries holding the built-in styles.
  CETextStyleMgr();
  CETextStyleMgr(const CETextStyleMgr& other);
  CETextStyleMgr& operator=(const CETextStyleMgr& other);
  ~CETextStyleMgr() override;

  // Writes the built-in names, sizes, weights, slants, colours, character set
  // and face into entries 0 to 4; other fields keep their content. The table
  // must hold five entries.
  void SetupDefaults();

  // Appends a copy of entry 0 with the height -size, the italic flag and the
  // name "Recognition <size>"; returns its index.
  int AddRecogStyle(int size, bool italic);
  // The lowest index from 5 on with that height and slant; -1 when none.
  int FindRecogStyle(int size, bool italic) const;

  // The lowest index whose entry equals style; -1 when none.
  int Find(const tagETextStyle& style) const;
  // Find of other's entry i (entry 0 when i is out of range); -1 when other
  // has no entries.
  int Find(const CETextStyleMgr* other, int i) const;
  // The index of an entry equal to other's entry i, appending a copy when
  // there is none; -1 when other has no entries.
  int AddTextStyleExt(const CETextStyleMgr* other, int i);
  // For every entry i of other, (i, AddTextStyleExt(other, i)) into map.
  void AddNonExistTextStyles(CETextStyleMgr* other, std::multimap<int, int>* map);

  // The block inside the score record: a 32-bit count, then each style's name,
  // five numbers, eight flag bytes, face name, colour and extra value. Load
  // returns false for a damaged block: a count the rest of the stream cannot
  // hold leaves the table unchanged and marks the stream damaged.
  void Save(CQVFSaver& saver) const;
  void SaveStyle(CQVFSaver& saver, int i) const;
  bool Load(CQVFLoader& loader);
  void LoadStyle(CQVFLoader& loader, int i);

 protected:
  const tagETextStyle& EntryOrFirst(int i) const;
};
