/*
 * Paints a combo box entry on a device context that is saved first and restored last, so the
 * colours, background mode and text alignment set for one entry do not carry over to the next.
 */
#include "services/CLineThickBox.h"

#include <algorithm>
#include <cstdio>

#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Memory.h"

void CLineThickBox::DrawItem(DRAWITEMSTRUCT* dis) {
  if (!dis) return;
  CDC* pDC = CDC::FromHandle(dis->hDC);
  if (!pDC) return;
  const int saved = pDC->SaveDC();
  const int thickness = int(dis->itemData);
  const CRect item(dis->rcItem);
  if (dis->itemState & ODS_FOCUS) pDC->DrawFocusRect(&item);
  COLORREF background = pDC->GetBkColor();
  if (dis->itemState & ODS_SELECTED) {
    background = GetSysColor(COLOR_HIGHLIGHT);
    pDC->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  pDC->SetBkMode(TRANSPARENT);
  pDC->FillSolidRect(&item, background);
  pDC->SetTextAlign(6);
  if (thickness > 0) {
    const int mid = (item.top + item.bottom) / 2;
    // The bar stops at 10 pixels to fit the 16-pixel row, but the number stays true: thickness 14
    // gives a 10-pixel bar labelled 14.
    const int h = std::min(thickness, 10);
    pDC->FillSolidRect(item.left + 7, mid - h / 2, (item.right - 21) - (item.left + 7), h, RGB(0, 0, 0));
    char number[16];
    std::snprintf(number, sizeof number, "%d", thickness);
    pDC->TextOut(item.right - 14, mid - 7, CString(number));
  }
  pDC->RestoreDC(saved);
}

void CLineThickBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (mis) mis->itemHeight = 16;
}
