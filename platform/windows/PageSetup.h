// The printer's page set-up: the paper and orientation that print runs start
// from, chosen in the page set-up dialog and kept for the life of the
// process. PrintSession::defaultPageFormat gives the chosen set-up once
// there is one, the system's default paper upright before.
//
// The dialog is behind an interface, as the print dialog is: the toolkit's
// page set-up dialog once the application has a display; until then (tests)
// a headless chooser answers from a script and otherwise cancels. Main
// thread only.
#pragma once

namespace plat {

struct PageSetupChoice {
  // The upright sheet in points.
  double paperWidth = 0, paperHeight = 0;
  // PrintPageFormat::kPortrait or kLandscape.
  int orientation = 1;
};

class PageSetupChooser {
 public:
  virtual ~PageSetupChooser() = default;
  // Runs the dialog modally on the set-up given; true when the user
  // accepted, with the choice filled in.
  virtual bool Choose(PageSetupChoice& choice) = 0;
};

// Installs the chooser of later dialogs (not owned); null returns to the
// headless chooser.
void SetPageSetupChooser(PageSetupChooser* chooser);

// Runs the page set-up dialog on the current set-up (the system's default
// paper upright before the first choice); true when a new set-up was chosen.
// A choice without a paper size keeps the paper and takes the orientation.
bool RunPageSetupDialog();
// The set-up chosen so far; false before any.
bool CurrentPageSetup(PageSetupChoice* choice);
// Forgets the chosen set-up.
void ResetPageSetup();

class HeadlessPageSetupChooser {
 public:
  static void QueueAnswer(const PageSetupChoice& answer);
  static void QueueCancel();
  static void Reset();
  // What the last dialog was shown.
  static PageSetupChoice LastRequest();
};

// The toolkit's page set-up dialog.
class PageSetupDialogChooser : public PageSetupChooser {
 public:
  bool Choose(PageSetupChoice& choice) override;
};

}  // namespace plat
