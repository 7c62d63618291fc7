/*
 * Turns page files into the images recognition needs and hands them out in list order. An item
 * loads its page and derives a 1-bit and a grey image from it; the list steps through its items
 * with a cursor stored in the list, so its callers share one position. Deleting a list deletes its
 * items, and each item deletes its group list in turn.
 */
#include "recognition/driver/CRecogList.h"

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgConvert.h"

CRecogItem::CRecogItem(const char* path, int page, CRecogList* groupList)
    : m_path(path ? path : ""), m_page(page), m_groupList(groupList) {}

CRecogItem::~CRecogItem() {
  m_bilevel.DeleteImage();
  m_grey.DeleteImage();
  delete m_groupList;
}

namespace {
bool HasBitmap(const CGear& gear) { return gear.m_pImage && GetImgBitmap(gear.m_pImage) != nullptr; }

// The bitmap of one page-image object passes to another.
void TakeOver(CGear& to, CGear& from) {
  to.DeleteImage();
  to.m_pImage = from.m_pImage;
  // Cleared so that only one of the two objects holds the bitmap.
  from.m_pImage = nullptr;
  to.CorrectSizes();
  from.CorrectSizes();
}
}  // namespace

bool CRecogItem::IsValid() const { return HasBitmap(m_bilevel) && HasBitmap(m_grey); }

bool CRecogItem::LoadImage(bool derive) {
  if (IsValid()) return true;
  m_loaded.DeleteImage();
  m_bilevel.DeleteImage();
  m_grey.DeleteImage();
  m_greyInverted = false;
  // The run works on the derived images only: the loaded page needs no display copy.
  if (m_loaded.LoadPageUndisplayed(m_path, m_page < 1 ? 1 : m_page, 0) != 0 || !HasBitmap(m_loaded)) return false;
  // Without derive only m_loaded is filled, so IsValid stays false and a later call loads the page
  // again.
  if (!derive) return true;
  SIZE size;
  const int bits = m_loaded.ImageDimensions(&size);
  if (bits >= 9) {
    if (CGear::ConvertToGray(m_loaded.m_hImage) != 0) return false;
  }
  if (bits == 1) {
    TakeOver(m_bilevel, m_loaded);
    if (m_grey.Copy(m_bilevel) != 0 || CGear::ConvertToGray(m_grey.m_hImage) != 0) return false;
    return IsValid();
  }
  // bits still holds the depth from before the grey conversion, so a 24-bit page comes here too;
  // depths 2 to 7 match neither branch and fail at the last check.
  if (bits == 8 || bits >= 9) {
    TakeOver(m_grey, m_loaded);
    if (m_bilevel.Copy(m_grey) != 0) return false;
    const int level = OptimalThreshold(m_bilevel.m_pImage);
    if (CGear::ReduceToBitonal(m_bilevel.m_hImage, level) != 0) return false;
  }
  return IsValid();
}

CRecogList::CRecogList() : CTypedPtrList<CPtrList, CRecogItem*>(10) {}

CRecogList::~CRecogList() { Empty(); }

bool CRecogList::RewindToBeginning() {
  m_next = m_current = GetHeadPosition();
  return true;
}

CRecogItem* CRecogList::GetFirstElement() {
  m_next = m_current = GetHeadPosition();
  if (!m_current) return nullptr;
  POSITION p = m_current;
  CRecogItem* item = GetNext(p);
  m_next = p;
  return item;
}

CRecogItem* CRecogList::GetNextElement() {
  // After GetFirstElement this yields the second item, after RewindToBeginning the first.
  m_current = m_next;
  if (!m_current) return nullptr;
  POSITION p = m_current;
  CRecogItem* item = GetNext(p);
  m_next = p;
  return item;
}

void CRecogList::Empty() {
  while (!IsEmpty()) delete RemoveTail();
  m_next = m_current = nullptr;
}
