// The window system's choose-folder dialog: the toolkit's file chooser in
// folder mode, installed by the application's start-up once a display is
// open. Its title is the client name; the message, when there is one, is
// shown as a prompt in the dialog.
#pragma once

#include "platform/windows/FolderChooser.h"

namespace plat {

class FolderDialogChooser : public FolderChooser {
 public:
  // Runs the dialog as a modal loop of the main event loop over the user's
  // focus window. Main thread only.
  bool Choose(const FolderChoiceRequest& request, std::string& folder) override;
};

}  // namespace plat
