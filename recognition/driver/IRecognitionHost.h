// What the recognition run asks of the application: questions shown by the
// main thread while a worker waits, the wait cursor and the hidden
// application properties. The application implements it; tests record.
#pragma once

#include "framework/foundation/CString.h"

class IRecognitionHost {
 public:
  virtual ~IRecognitionHost() = default;
  // An OK/Cancel question shown by the main thread; 1 OK, 2 Cancel.
  virtual int MessageBoxInMainThread(const CString& text, const CString& caption) = 0;
  virtual void DoWaitCursor(int) {}
  virtual bool GetHiddenPropertyValue_bool(int) { return false; }
  virtual int GetHiddenPropertyValue_int(int) { return 0; }
  // A setting of the preferences (the normal set).
  virtual bool GetPropertyValue_bool(int) { return false; }
};
