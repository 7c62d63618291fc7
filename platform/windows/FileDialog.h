// The window system's open and save dialogs: the toolkit's file chooser,
// installed by the application's start-up once a display is open. The
// filters become the chooser's type menu; a save asks before replacing a
// file when the request says so, and a saved name without an extension
// gets the default extension.
#pragma once

#include "platform/windows/FileChooser.h"

namespace plat {

class FileDialogChooser : public FileChooser {
 public:
  // Runs the dialog as a modal loop of the main event loop over the user's
  // focus window. Main thread only.
  bool Choose(const FileChoiceRequest& request, std::string& path) override;
  bool ChooseFiles(const FileChoiceRequest& request, std::vector<std::string>& paths, int& filterIndex) override;
};

}  // namespace plat
