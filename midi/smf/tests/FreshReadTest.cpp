// A program that reads a Standard MIDI File and shows nothing starts and
// reads without mapping the window toolkit, its drawing and text libraries
// or libtiff; its first use of them (here, a page image written as TIFF,
// then the installed fonts) loads them, and a library that cannot be loaded
// then ends it with a message that names the library.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "midi/smf/tests/SmfTestSupport.h"
#include "platform/text/Fonts.h"

namespace {
namespace ORKENNA_TEST_FILE {

// GLib's object system is not among them: the synthesiser's library, which
// some programs link, maps it at start.
const std::vector<const char*> kToolkit = {"/libgtk-3.so",   "/libgdk-3.so",      "/libcairo.so",    "/libpango-1.0.so",
                                           "/libpangoft2",   "/libfontconfig.so", "/libharfbuzz.so", "/libgio-2.0.so"};
const std::vector<const char*> kTiff = {"/libtiff.so"};

// The first of the libraries that the process has mapped, or an empty
// string.
std::string MappedLibrary(const std::vector<const char*>& libraries) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    for (const char* library : libraries) {
      if (line.find(library) != std::string::npos) return library;
    }
  }
  return {};
}

std::string MappedToolkitLibrary() {
  std::string mapped = MappedLibrary(kToolkit);
  return mapped.empty() ? MappedLibrary(kTiff) : mapped;
}

// Writes a small blank page as an uncompressed TIFF file into a folder of
// its own, which it removes again; whether the file was written.
bool WriteTiffPage() {
  char folder[] = "/tmp/orkenna_fresh_read_XXXXXX";
  if (mkdtemp(folder) == nullptr) return false;
  const std::string path = std::string(folder) + "/page.tif";
  IMGSTRUCT* page = NewImgBW(8, 16);
  const bool written = page != nullptr && SaveImg(path.c_str(), page, 40) >= 0;
  if (page != nullptr) FreeImg(page);
  unlink(path.c_str());
  rmdir(folder);
  return written;
}

// Ends the process with `code` (0 when all went as it should), saying why
// on the error stream.
[[noreturn]] void EndWith(int code, const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::fflush(stderr);
  _exit(code);
}

TEST(FreshRead, MapsNoToolkitLibraryUntilTheProgramFirstUsesOne) {
  // The check runs in a process started anew (this program again, with
  // this test alone), so that no earlier test of the run has loaded
  // anything.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Bytes song = Smf(1, 96, {{0x00, 0x90, 60, 64, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00},
                                 {0x00, 0x91, 64, 64, 0x60, 0x81, 64, 0, 0x00, 0xFF, 0x2F, 0x00}});
  EXPECT_EXIT(
      {
        std::string mapped = MappedToolkitLibrary();
        if (!mapped.empty()) EndWith(1, "mapped at start: " + mapped);
        {
          ReaderFixture f;
          if (!f.Read(song) || ModelNotes(f.midi).size() != 2) EndWith(2, "the file did not read");
        }
        mapped = MappedToolkitLibrary();
        if (!mapped.empty()) EndWith(3, "mapped by the read: " + mapped);
        if (!WriteTiffPage()) EndWith(6, "the page was not written");
        if (MappedLibrary(kTiff).empty()) EndWith(7, "the page was written without libtiff");
        mapped = MappedLibrary(kToolkit);
        if (!mapped.empty()) EndWith(8, "mapped by the page: " + mapped);
        if (plat::InstalledFontFamilies().empty()) EndWith(4, "no installed fonts");
        if (MappedLibrary(kToolkit).empty()) EndWith(5, "the fonts were listed without the toolkit");
        EndWith(0, "fresh read as expected");
      },
      testing::ExitedWithCode(0), "fresh read as expected");
}

TEST(FreshRead, AToolkitLibraryThatCannotBeLoadedEndsTheProgramWithItsName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The fresh process finds a damaged copy of each library the fonts'
  // listing may load first (an empty file) before the system's. The death
  // test runs this body again in a process of its own that ends inside the
  // statement and so could not remove a folder it made: it finds the
  // damaged copies in the folder of the first process, named by
  // ORKENNA_TEST_DAMAGED_LIBRARIES, which that process removes.
  ScratchFolder folder;
  const char* inherited = std::getenv("ORKENNA_TEST_DAMAGED_LIBRARIES");
  const std::string libraries = inherited != nullptr ? std::string(inherited) : folder.File("");
  if (inherited == nullptr) {
    for (const char* library : {"libfontconfig.so.1", "libpango-1.0.so.0", "libpangoft2-1.0.so.0",
                                "libharfbuzz.so.0", "libcairo.so.2", "libpangocairo-1.0.so.0", "libgtk-3.so.0",
                                "libgdk-3.so.0"}) {
      folder.Write(library, Bytes{});
    }
    setenv("ORKENNA_TEST_DAMAGED_LIBRARIES", libraries.c_str(), 1);
  }
  const char* before = std::getenv("LD_LIBRARY_PATH");
  const std::string kept = before != nullptr ? before : "";
  setenv("LD_LIBRARY_PATH", libraries.c_str(), 1);
  EXPECT_EXIT(plat::InstalledFontFamilies(), testing::ExitedWithCode(127),
              "orkenna: the library lib[a-z0-9_.-]+ cannot be loaded: .*");
  if (before != nullptr) {
    setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
  } else {
    unsetenv("LD_LIBRARY_PATH");
  }
  unsetenv("ORKENNA_TEST_DAMAGED_LIBRARIES");
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
