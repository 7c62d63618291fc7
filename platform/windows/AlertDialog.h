// The window system's alert: a modal message dialog of the toolkit, shown by
// the presenter that the application's start-up installs once a display is
// open. The dialog has the request's message as its main text and the
// informative text below it, an icon by the alert kind, and the request's
// buttons laid out as users of the desktop expect: the default button on the
// right (answered by Return), the cancel button to its left, the other
// button furthest left; Escape and closing the dialog answer the request's
// escape button.
#pragma once

#include <string>
#include <vector>

#include "platform/windows/Alert.h"

namespace plat {

struct AlertDialogButton {
  std::string title;  // as shown (mnemonic underscores escaped)
  int response;       // the AlertButton the button answers
};

struct AlertDialogLayout {
  const char* iconName = nullptr;           // icon theme name; null for a plain alert
  std::vector<AlertDialogButton> buttons;   // left to right
  int defaultResponse = kAlertDefaultButton;
  int closeResponse = kAlertDefaultButton;  // Escape or closing the dialog
};

// How the dialog shows a request. A missing default title becomes "OK";
// empty cancel and other titles leave their buttons out.
AlertDialogLayout LayOutAlertDialog(const AlertRequest& request);

class AlertDialogPresenter : public AlertPresenter {
 public:
  // Shows the dialog over the user's focus window and runs a modal loop of
  // the main event loop (timers and posted events go on) until a button is
  // hit or the dialog is closed. Main thread only.
  int Run(const AlertRequest& request) override;
};

}  // namespace plat
