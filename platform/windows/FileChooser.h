// The open and save file dialogs behind an interface, as with folders: a
// window system installs its own chooser; until then the headless chooser
// answers from a script of paths (tests) and otherwise cancels.
#pragma once

#include <functional>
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
  bool multiple = false;           // open: several files may be chosen
  std::string initialFolder;       // the folder shown first; empty: the chooser's own
  // When set, decides which files the dialog lists while the filter of this
  // index is chosen (folders are always listed); the filters' patterns then
  // only name the types.
  std::function<bool(const std::string& path, int filterIndex)> accept;
  // Save: the typed name as it should read for the filter of this index;
  // the dialog applies it when the type changes and to the answer.
  std::function<std::string(const std::string& name, int filterIndex)> correctName;
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Runs the dialog modally; true with the chosen file's path, false when
  // the user cancelled.
  virtual bool Choose(const FileChoiceRequest& request, std::string& path) = 0;
  // The same with every chosen path (several with request.multiple) and the
  // index of the filter chosen last (-1 when none); here through Choose.
  virtual bool ChooseFiles(const FileChoiceRequest& request, std::vector<std::string>& paths, int& filterIndex);
};

// Installs the chooser of later dialogs (not owned); null returns to the
// headless chooser.
void SetFileChooser(FileChooser* chooser);
bool ChooseFile(const FileChoiceRequest& request, std::string& path);
bool ChooseFiles(const FileChoiceRequest& request, std::vector<std::string>& paths, int& filterIndex);

class HeadlessFileChooser {
 public:
  // The next dialog answers this path; an empty text answers "cancel".
  static void QueueAnswer(const std::string& path);
  // The next dialog answers these paths with this filter chosen; no paths
  // answer "cancel". A save's answer goes through the request's name
  // correction for that filter.
  static void QueueAnswers(const std::vector<std::string>& paths, int filterIndex);
  static void Reset();
  // The request of the last dialog the headless chooser answered.
  static FileChoiceRequest LastRequest();
  // How many dialogs it answered since the last Reset.
  static int RequestCount();
};

}  // namespace plat
