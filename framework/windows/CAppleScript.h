// CAppleScript: the runner through which the system starts helper programs
// (the PDF interpreter, the scanning helper, the desktop's applications).
// A helper is run as an argument vector: the program and each argument are
// passed exactly as given, never through a shell or a command line, so a
// path holding quotes, blanks or '$' cannot change what runs.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

class CAppleScript {
 public:
  CAppleScript() = default;
  CAppleScript(const CAppleScript&) = delete;
  CAppleScript& operator=(const CAppleScript&) = delete;

  // Runs argv[0] (looked up on PATH when it has no '/') with the arguments
  // argv[1...] and waits for it to end. TRUE when it ran and exited with
  // status 0; FALSE when it could not be started, failed or was killed.
  BOOL DoScript(const std::vector<CString>& argv);
};
