// The controls that the preferences dialog makes from the control
// descriptions of its owner's items, and the static text that draws an
// item's colour swatch or font name.
#pragma once

#include "framework/windows/CStatic.h"

class CPropertyItem;

// A static text of an item: a solid colour (colour mode 1), the working
// colour of a colour item, or the working font's face name of a font item;
// the static text's own caption is drawn over it.
class CPropertiesItemCtrl : public CStatic {
 public:
  CPropertiesItemCtrl() = default;
  void OnDraw(CDC* pDC) override;

  long m_colour = -1;              // -1: none
  CPropertyItem* m_item = nullptr;  // shown item, or null
};
