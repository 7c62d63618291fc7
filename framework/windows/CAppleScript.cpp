/*
 * Copies a CString argument vector into standard strings, runs it as a helper program and turns
 * exit status 0 into TRUE.
 */
#include "framework/windows/CAppleScript.h"

#include <string>

#include "platform/system/HelperProgram.h"

BOOL CAppleScript::DoScript(const std::vector<CString>& argv) {
  std::vector<std::string> args;
  args.reserve(argv.size());
  for (const CString& a : argv) args.emplace_back(a, static_cast<size_t>(a.GetLength()));
  return plat::RunHelperProgram(args) == 0 ? TRUE : FALSE;
}
