// What the page-image object asks of the application shell above it: the
// threshold dialog (grey pages made bilevel at a level the user may change)
// and the image-information dialog. The shell installs its implementation;
// until then CScriptedGearDialogs gives scripted answers.
#pragma once

#include "framework/foundation/CString.h"

class CGear;

// The fields the page-image object fills in before the information dialog
// is shown.
struct CImageInfoFields {
  CString name;       // the file name without folder and extension
  CString folder;     // the path up to its last "/"
  CString extension;  // in capitals, without the dot
  int value = 0;      // the caller's number, shown in the numeric field
};

class IGearDialogs {
 public:
  virtual ~IGearDialogs() = default;
  // The modal threshold dialog initialised with proposed (0-255): the
  // dialog's value when it ends with OK, else proposed.
  virtual int AskThreshold(int proposed) = 0;
  // The modal image-information dialog about gear's image; its result
  // (1 OK, 2 Cancel).
  virtual int ShowImageInfo(CGear* gear, const CImageInfoFields& fields) = 0;
};

// The installed dialogs (not owned), or null. Installing also routes the
// image library's threshold question (asked while loading with the ask flag)
// to them; null removes both.
void SetGearDialogs(IGearDialogs* dialogs);
IGearDialogs* GetGearDialogs();
