// The choose-folder dialog behind an interface, as with alerts: a window
// system installs its own chooser; until then the headless chooser answers
// from a script of folders (tests) and otherwise cancels.
#pragma once

#include <string>

namespace plat {

struct FolderChoiceRequest {
  std::string clientName;  // the application's title
  std::string message;     // the prompt shown in the dialog; may be empty
};

class FolderChooser {
 public:
  virtual ~FolderChooser() = default;
  // Runs the dialog modally; true with the chosen folder's path, false when
  // the user cancelled.
  virtual bool Choose(const FolderChoiceRequest& request, std::string& folder) = 0;
};

// Installs the chooser of later dialogs (not owned); null returns to the
// headless chooser.
void SetFolderChooser(FolderChooser* chooser);
bool ChooseFolder(const FolderChoiceRequest& request, std::string& folder);

class HeadlessFolderChooser {
 public:
  // The next dialog answers this folder; an empty text answers "cancel".
  static void QueueAnswer(const std::string& folder);
  static void Reset();
};

}  // namespace plat
