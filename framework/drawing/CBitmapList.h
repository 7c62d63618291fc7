// CBitmapList: the application's bitmap table, from a bitmap resource
// identifier to the file name of a PNG picture in the bundle's resources
// (full name with extension, matched with its case, no folder). The one
// table, CBitmapList::Get(), is filled with all of its rows when it is first
// asked for, not at the start of every program (a program that draws no
// picture never builds its 1,158 rows), and is read by CBitmap::LoadBitmap.
// Names are constant texts of the program: the table copies none.
#pragma once

#include <map>

#include "framework/foundation/WinTypes.h"

class CBitmapList : public std::map<int, const char*> {
 public:
  // The application's table, made with every row at the first call.
  static CBitmapList& Get();

  // Every row of the table.
  CBitmapList();
  CBitmapList(const CBitmapList&) = delete;
  CBitmapList& operator=(const CBitmapList&) = delete;

  // The file name of an identifier, or null when it has no row.
  const char* Lookup(UINT nID) const;
  // Adds or replaces a row; the name must live as long as the table.
  void SetAt(UINT nID, const char* lpszFileName) { (*this)[int(nID)] = lpszFileName; }
  void RemoveKey(UINT nID) { erase(int(nID)); }
};
