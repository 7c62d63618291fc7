// CPaintDC: the device context of OnPaint handlers. Drawing happens in
// OnDraw with the draw event's context, and no paint message is ever sent,
// so this context has no graphics context: what is drawn into it goes
// nowhere.
#pragma once

#include "framework/drawing/CDC.h"

class CWnd;

class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)

 public:
  explicit CPaintDC(CWnd*) {}
  ~CPaintDC() override = default;
};
