// The splash window (layout 288): a plain window without a title bar that
// shows one picture over its whole content while the application starts.
// The application creates it modeless at the start of its start-up, which
// shows it and draws it at once (the event loop does not run yet), and
// ends it with Finalize when start-up is done. Showing it waits for
// nothing. Main thread only.
#pragma once

#include "framework/windows/CDialog.h"

class CSplash : public CDialog {
 public:
  enum : UINT { IDD = 288 };
  static const char* const kPicture;

  explicit CSplash(CWnd* parent = nullptr);
  ~CSplash() override;

  // The picture over the content, the window centred on the screen.
  BOOL OnInitDialog() override;
  // Shows the window and draws it now.
  void Show();
  // Closes the window (through OnOK) and lets it go; nothing when it is
  // not open.
  void Finalize();
};
