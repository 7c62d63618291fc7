// The open and save file dialogs behind an interface, as with folders: a
// window system installs its own chooser; until then the headless chooser
// answers from a script of paths (tests) and otherwise cancels.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace plat {

// What a file dialog reports to its caller while it runs
// (FileChoiceRequest::onEvent), in this order: kFileDialogCustomize once
// before it shows, offering the area the caller may fill (zero at the
// first offer; the caller answers the area it wants), kFileDialogStart once
// it shows, kFileDialogEvent after each change the user makes (a type
// chosen, a name typed), kFileDialogTerminate as it closes, before the
// answer is read.
enum FileDialogEventKind : int {
  kFileDialogEvent = 0,
  kFileDialogCustomize = 1,
  kFileDialogStart = 2,
  kFileDialogTerminate = 3,
};

// The running dialog as its caller sees it during an event.
class FileDialogSession {
 public:
  virtual ~FileDialogSession() = default;
  // Save: the name typed now (no folder); setting it changes what the user sees.
  virtual std::string saveName() const = 0;
  virtual void setSaveName(const std::string& name) = 0;
  // The index of the type chosen now; -1 for none.
  virtual int chosenFilter() const = 0;
  // The caller's area (kFileDialogCustomize), in the dialog's coordinates.
  Rect customArea;
};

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
  // When set, told of the dialog's course (FileDialogEventKind).
  std::function<void(int kind, FileDialogSession& session)> onEvent;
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
