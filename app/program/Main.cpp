// The application program:
//
//   orkenna [FILE...]
//   orkenna --help | --version
//
// Files given on the command line open as the desktop's open-documents
// request once the application has started. Exit status 0 after the quit
// path; 1 when no display can be opened; 2 for an option it does not know.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/COrkenna4App.h"

namespace {

// The one application object.
COrkenna4App theApp;

const char* const kUsage =
    "Usage: orkenna [FILE...]\n"
    "Opens the score files (.qvf) and MIDI files (.mid, .midi, .rmi) given.\n"
    "\n"
    "  --help          show this text and exit\n"
    "  --version       show the version and exit\n"
    "  --report-ready  print \"ready\" once the first file's window is drawn\n"
    "                  (or, without files, once the task window is drawn)\n";

}  // namespace

int main(int argc, char** argv) {
  int files = 0;
  bool afterOptions = false;
  bool reportReady = false;
  for (int i = 1; i < argc; ++i) {
    if (afterOptions || argv[i][0] != '-' || argv[i][1] == '\0') {
      ++files;
      continue;
    }
    if (std::strcmp(argv[i], "--report-ready") == 0) {
      reportReady = true;
      continue;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("orkenna %s\n", ORKENNA_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--") == 0) {
      afterOptions = true;
      continue;
    }
    std::fprintf(stderr, "orkenna: unknown option %s\n%s", argv[i], kUsage);
    return 2;
  }
  if (reportReady) theApp.ReportReadyOnStdout(files);
  // The files open once the application runs: relative paths are made
  // absolute against the folder the program was started in.
  std::vector<std::string> args(argv, argv + argc);
  std::string cwd;
  if (char* here = ::getcwd(nullptr, 0)) {
    cwd = here;
    std::free(here);
  }
  for (size_t i = 1; i < args.size(); ++i)
    if (!args[i].empty() && args[i][0] != '/' && args[i][0] != '-' && !cwd.empty()) args[i] = cwd + "/" + args[i];
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  return AfxWinMain(argc, pointers.data());
}
