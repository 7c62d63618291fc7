// A corpus page's images loaded afresh before a benchmark recognises the
// page again (the stages erase the symbols they find from the page image),
// and the page record that hands them to the recognition.
#pragma once

#include <cstdlib>

#include "recognition/driver/CRecogList.h"
#include "recognition/driver/RecogPageInfo.h"

inline RECOGNIZED_PAGE_INFO FreshPage(CRecogItem& item) {
  item.m_bilevel.DeleteImage();
  item.m_grey.DeleteImage();
  if (!item.LoadImage(true)) std::abort();
  RECOGNIZED_PAGE_INFO info;
  info.pageImage = item.m_bilevel.m_pImage;
  info.greyPage = item.m_grey.m_pImage;
  return info;
}
