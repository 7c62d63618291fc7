// CLineThickBox: a combo box that draws line thicknesses (each item's data)
// as black bars with their number. Items are 16 pixels high.
#pragma once

#include "framework/windows/CComboBox.h"

class CLineThickBox : public CComboBox {
 public:
  void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct) override;
  void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct) override;
};
