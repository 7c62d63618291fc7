// The record a recognition worker fills for the page in hand.
#pragma once

#include <cstdint>

#include "framework/foundation/CString.h"
#include "imaging/IMGSTRUCT.h"

class CRecogItem;

struct RECOGNIZED_PAGE_INFO {
  CString path;                 // the page's image file, whole
  int32_t pageNumber = 0;       // the page inside the file
  IMGSTRUCT* pageImage = nullptr;  // the 1-bit page (paper as 1-bits)
  IMGSTRUCT* greyPage = nullptr;   // the inverted grey copy
  uint16_t pageForm = 0;        // 0 to 3 by the longer side of the job's page
  uint16_t landscape = 0;
  double width = 0;             // the job's page size, inches
  double height = 0;
  int32_t kind = 0;             // always 4
  int32_t hidden515 = 0;
  int32_t hidden517 = 0;
  int32_t hidden529 = 0;        // the ossia pass
  int32_t hidden531 = 0;        // tablature pages: the alternative staff localizer
  int32_t rotationAllowed = 0;
  int32_t skew = 0;             // set by the page pipeline when it asks for a rotation
  CRecogItem* item = nullptr;
  uint8_t afterGroup = 0;       // a group header (or an invalid item) came directly before

  void Clear() { *this = RECOGNIZED_PAGE_INFO(); }
};
