/*
 * Builds a fuzzer's folder tree on first use; both path helpers go through FuzzHome, so asking for
 * a path also does the set-up.
 */
#include "fuzz/FuzzFolders.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "framework/foundation/AfxMessageBox.h"
#include "platform/files/Bundle.h"

namespace {
// 1 is IDOK, so no message box waits for a user.
int AnswerOk(LPCSTR, UINT, UINT) { return 1; }
}  // namespace

const std::string& FuzzHome() {
  static const std::string home = [] {
    char tmpl[] = "/tmp/orkenna-fuzz-XXXXXX";
    // mkdtemp fills in the X's in tmpl itself; if it fails, /tmp becomes the home.
    std::string folder = mkdtemp(tmpl) ? tmpl : "/tmp";
    setenv("HOME", folder.c_str(), 1);
    // mkdir makes one level per call, so parents come first.
    mkdir((folder + "/Library").c_str(), 0700);
    mkdir((folder + "/Library/Orkenna").c_str(), 0700);
    mkdir((folder + "/App").c_str(), 0700);
    mkdir((folder + "/App/Resources").c_str(), 0700);
    mkdir((folder + "/App/Resources/RawData").c_str(), 0700);
    plat::SetApplicationFolder((folder + "/App").c_str());
    AfxSetDoMessageBoxHandler(AnswerOk);
    return folder;
  }();
  return home;
}

std::string FuzzUserFolder() { return FuzzHome() + "/Library/Orkenna/"; }

std::string FuzzResources() { return FuzzHome() + "/App/Resources/"; }

void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
  // If the file cannot be opened, nothing is written and the caller is not told.
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}
