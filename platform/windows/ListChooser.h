// A modal choice of one item from a list (such as the kind of document to
// make), behind an interface as the other standard dialogs: a window system
// installs its own chooser; until then the headless chooser answers from a
// script of indexes (tests) and otherwise cancels.
#pragma once

#include <string>
#include <vector>

namespace plat {

struct ListChoiceRequest {
  std::string title;               // the dialog's title
  std::string prompt;              // the text above the list; may be empty
  std::vector<std::string> items;  // in the order shown
  int selected = 0;                // the item selected at first
};

class ListChooser {
 public:
  virtual ~ListChooser() = default;
  // Runs the dialog modally; the index of the chosen item, or -1 when the
  // user cancelled.
  virtual int Choose(const ListChoiceRequest& request) = 0;
};

// Installs the chooser of later dialogs (not owned); null returns to the
// headless chooser.
void SetListChooser(ListChooser* chooser);
int ChooseFromList(const ListChoiceRequest& request);

class HeadlessListChooser {
 public:
  // The next dialog answers this index; -1 answers "cancel".
  static void QueueAnswer(int index);
  static void Reset();
  // How many dialogs it answered since the last Reset.
  static int RequestCount();
  static ListChoiceRequest LastRequest();
};

// The toolkit's dialog: a list with Cancel and OK; a double click chooses.
class ListDialogChooser : public ListChooser {
 public:
  int Choose(const ListChoiceRequest& request) override;
};

}  // namespace plat
