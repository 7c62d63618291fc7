// The recognition job list: the ordered pages to recognise, each group of
// pages headed by a group item that starts a new part of the score. The
// workers walk it under the run's lock.
#pragma once

#include "framework/foundation/CPtrList.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/CTypedPtrList.h"
#include "imaging/CGear.h"

class CRecogList;

class CRecogItem {
 public:
  // groupList: the group's pages on a group header (owned), else null.
  CRecogItem(const char* path, int page, CRecogList* groupList);
  ~CRecogItem();
  CRecogItem(const CRecogItem&) = delete;
  CRecogItem& operator=(const CRecogItem&) = delete;

  // Both derived images (1-bit and grey) hold a bitmap.
  bool IsValid() const;
  // Loads the page and, with derive, makes its 1-bit and grey images;
  // at once true when both exist already.
  bool LoadImage(bool derive);

  CString m_path;
  CGear m_loaded;
  CGear m_bilevel;
  CGear m_grey;
  int m_page;
  CRecogList* m_groupList;
  bool m_greyInverted = false;  // the grey copy was inverted for recognition
};

class CRecogList : public CTypedPtrList<CPtrList, CRecogItem*> {
 public:
  CRecogList();
  ~CRecogList();

  bool RewindToBeginning();
  CRecogItem* GetFirstElement();
  // The next item, null at the end (and again after it).
  CRecogItem* GetNextElement();
  // Deletes every item.
  void Empty();

  double m_pageWidth = 0.0;   // inches: the largest page of the job
  double m_pageHeight = 0.0;
  POSITION m_next = nullptr;
  POSITION m_current = nullptr;
};
