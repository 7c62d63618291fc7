// The open and save file dialogs behind an interface, as with folders: a
// window system installs its own chooser; until then the headless chooser
// answers from a script of paths (tests) and otherwise cancels.
#pragma once

#include <string>
#include <vector>

namespace plat {

struct FileFilter {
  std::string name;                   // shown in the dialog's type menu
  std::vector<std::string> patterns;  // such as "*.mid"; letter case ignored
};

struct FileChoiceRequest {
  bool open = true;                // the open dialog; false: the save dialog
  std::string title;               // the dialog's title; may be empty
  std::string proposedName;        // save: the name proposed (a path: its folder is shown)
  std::vector<FileFilter> filters; // none: every file
  int selectedFilter = 0;          // index of the filter selected at first
  std::string defaultExtension;    // save: added (with a dot) to a name without one
  bool confirmOverwrite = true;    // save: ask before replacing a file
  bool mustExist = false;          // open: only existing files
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Runs the dialog modally; true with the chosen file's path, false when
  // the user cancelled.
  virtual bool Choose(const FileChoiceRequest& request, std::string& path) = 0;
};

// Installs the chooser of later dialogs (not owned); null returns to the
// headless chooser.
void SetFileChooser(FileChooser* chooser);
bool ChooseFile(const FileChoiceRequest& request, std::string& path);

class HeadlessFileChooser {
 public:
  // The next dialog answers this path; an empty text answers "cancel".
  static void QueueAnswer(const std::string& path);
  static void Reset();
  // The request of the last dialog the headless chooser answered.
  static FileChoiceRequest LastRequest();
  // How many dialogs it answered since the last Reset.
  static int RequestCount();
};

}  // namespace plat
