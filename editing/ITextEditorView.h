// ITextEditorView: what the in-place text editor needs of the score view
// that shows it: the caret timer, the device context to measure and draw
// on, and the text styles of the view's score. The view implements it.
#pragma once

#include "framework/foundation/WinTypes.h"

class CDC;
class CETextStyleMgr;

class ITextEditorView {
 public:
  virtual ~ITextEditorView() = default;

  // Starts (or restarts) the view's timer `id` to fire every `elapse` ms.
  virtual void SetEditorTimer(UINT id, UINT elapse) = 0;
  virtual void KillEditorTimer(UINT id) = 0;
  // The view's drawing context; may be null.
  virtual CDC* GetEditorDC() = 0;
  // The text styles of the view's score; may be null.
  virtual CETextStyleMgr* GetEditorTextStyles() = 0;
};
