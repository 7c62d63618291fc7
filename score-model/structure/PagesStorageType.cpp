/*
 * Deletes the pages, then drops the pointers left dangling.
 */
#include "score-model/structure/PagesStorageType.h"

void PagesStorageType::TotalClear() {
  for (ILaidOutPage* page : *this) delete page;
  clear();
}
