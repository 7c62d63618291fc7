// Standard alerts: a modal alert with a message, an optional informative
// text and up to three buttons.
//
// Alerts are shown by the installed AlertPresenter. Until a window system
// installs its own, the headless presenter answers: from a script of
// answers when one is queued (tests), otherwise with the default button.
#pragma once

#include <string>
#include <vector>

namespace plat {

enum class AlertKind { Stop = 0, Note = 1, Caution = 2, Plain = 3 };

// Buttons as the alert reports the one that was hit.
enum AlertButton { kAlertNoButton = 0, kAlertDefaultButton = 1, kAlertCancelButton = 2,
                   kAlertOtherButton = 3 };

struct AlertRequest {
  AlertKind kind = AlertKind::Stop;
  std::string message;           // the alert's main text (UTF-8)
  std::string informative;       // the smaller text below it; empty for none
  std::string defaultButton;     // title of button 1 (always shown)
  std::string cancelButton;      // title of button 2; empty for none
  std::string otherButton;       // title of button 3; empty for none
  // The button that Escape and closing the alert answer: the cancel button
  // unless the request names another; the default button when the alert
  // lacks the one named.
  int escapeButton = kAlertCancelButton;
};

class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  // Shows the alert modally and returns the button hit (an AlertButton).
  virtual int Run(const AlertRequest& request) = 0;
};

// Installs the presenter of every later alert (not owned); null returns to
// the headless presenter.
void SetAlertPresenter(AlertPresenter* presenter);
AlertPresenter* GetAlertPresenter();

// Shows an alert through the installed presenter.
int RunStandardAlert(const AlertRequest& request);

// The headless presenter: records what it was asked to show and answers from
// its script, first queued first, then with the default button.
class HeadlessAlerts {
 public:
  static void QueueAnswer(int button);
  static std::vector<AlertRequest> TakeShown();  // the alerts shown so far, cleared
  static void Reset();                           // empties script and record
};

}  // namespace plat
