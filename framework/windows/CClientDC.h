// CClientDC: a device context on a window's drawing surface, for drawing or
// measuring outside the draw event. It holds its own context of the window
// for its whole life (independent of the window's GetDC) and ends it when it
// goes. A window that is not on screen gives a context that draws nowhere.
#pragma once

#include "framework/drawing/CDC.h"

class CWnd;

class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)

 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override = default;
};
