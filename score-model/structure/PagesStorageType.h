// PagesStorageType: the laid-out pages of one part, in page order. The list
// owns its pages: clearing it and destroying it delete them.
#pragma once

#include <vector>

#include "score-model/structure/ILaidOutPage.h"

class PagesStorageType : public std::vector<ILaidOutPage*> {
 public:
  PagesStorageType() = default;
  ~PagesStorageType() { TotalClear(); }
  PagesStorageType(const PagesStorageType&) = delete;
  PagesStorageType& operator=(const PagesStorageType&) = delete;

  // Deletes every page and empties the list.
  void TotalClear();
};
