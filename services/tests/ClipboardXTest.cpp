// Clipboard text and pictures under the X server of the tests, read and put
// by an independent client (xclip), and the font-family list.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <algorithm>
#include <fstream>
#include <list>
#include <iterator>
#include <string>
#include <vector>

#include "framework/foundation/CMacPasteboard.h"
#include "framework/foundation/Win32Clipboard.h"
#include "framework/foundation/Win32Memory.h"
#include "platform/clipboard/TiffImage.h"
#include "platform/events/EventLoop.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "services/ClipboardText.h"

extern char** environ;

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Runs a program (an argument vector, no shell) with the given input and
// returns what it wrote, serving the main loop meanwhile so that the
// clipboard can answer the program's requests. exitCode is -1 when it could
// not be run.
std::string RunServing(const std::vector<std::string>& args, const std::string& input, int* exitCode) {
  *exitCode = -1;
  int in[2], out[2];
  if (pipe(in) != 0) return "";
  if (pipe(out) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (r != 0) {
    close(in[1]);
    close(out[0]);
    return "";
  }
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) input.size();
  close(in[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  std::string output;
  char buf[4096];
  int status = 0;
  bool ended = test_support::pumpUntil(
      [&] {
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) output.append(buf, size_t(n));
        if (waitpid(pid, &status, WNOHANG) != pid) return false;
        while ((n = read(out[0], buf, sizeof buf)) > 0) output.append(buf, size_t(n));
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      },
      60);
  if (!ended) {
    // A program that never ends fails the test and is not left behind.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  return output;
}

// xclip -i hands the selection to a child that takes it after the program
// has ended: wait (serving the loop) until the clipboard shows the format.
bool WaitForFormat(UINT format) {
  return test_support::pumpUntil([format] { return IsClipboardFormatAvailable(format) != 0; }, 60);
}

class ClipboardX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    // scripts/install-deps installs xclip: without it the test fails rather
    // than passing unseen.
    ASSERT_EQ(access("/usr/bin/xclip", X_OK), 0) << "no /usr/bin/xclip: run scripts/install-deps";
  }
  void TearDown() override {
    // Taking the clipboard back ends any xclip still serving it.
    if (CMacPasteboard::sClipboard) EmptyClipboard();
  }
};

}  // namespace

// One test: CTest runs tests in parallel, and the X server has one clipboard.
TEST_F(ClipboardX, TextAndPicturesGoBothWaysWithAnotherClient) {
  SCOPED_TRACE("text put by the code");
  {
  const char* text = "Orkenna: Fl\xC3\xBCgelhorn \xE2\x99\xAA";
  ASSERT_NE(SetClipboardText(text), 0);
  int code;
  std::string read = RunServing({"xclip", "-selection", "clipboard", "-o"}, "", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read, text);
  EXPECT_EQ(GetClipboardText(), text);  // the code reads its own text too
  }
  SCOPED_TRACE("picture put by the code");
  {
  std::vector<uint8_t> px(8 * 4 * 4, 255);
  for (int x = 0; x < 8; ++x) {  // a black diagonal on white
    uint8_t* p = &px[size_t((x / 2) * 8 + x) * 4];
    p[0] = p[1] = p[2] = 0;
  }
  plat::Image* image = plat::Image::CreateWithPixels(px.data(), 8, 4, 32, false);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_EQ(SetClipboardData(CF_BITMAP, image), image);
  image->release();
  int code;
  std::string tiff = RunServing({"xclip", "-selection", "clipboard", "-t", "image/tiff", "-o"}, "", &code);
  EXPECT_EQ(code, 0);
  ASSERT_GT(tiff.size(), 8u);
  EXPECT_EQ(tiff.substr(0, 4), std::string("II*\0", 4));
  plat::Image* back = plat::DecodeTiff(reinterpret_cast<const uint8_t*>(tiff.data()), tiff.size());
  ASSERT_NE(back, nullptr);
  std::vector<uint8_t> pixels(px.size());
  back->copyPixels(pixels.data(), 32);
  EXPECT_EQ(pixels, px);
  back->release();
  }
  SCOPED_TRACE("text and picture put by xclip");
  int code;
  RunServing({"xclip", "-selection", "clipboard", "-i"}, "from xclip \xC3\xA9", &code);
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(WaitForFormat(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(GetClipboardText(), "from xclip \xC3\xA9");

  std::string file = std::string(ORKENNA_SHARED_TESTDATA) + "/tiff/miniswhite-1c-1b.tiff";
  RunServing({"xclip", "-selection", "clipboard", "-t", "image/tiff", "-i", file}, "", &code);
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(WaitForFormat(CF_BITMAP));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  auto* image = static_cast<plat::Image*>(GetClipboardData(CF_BITMAP));
  ASSERT_NE(image, nullptr);
  EXPECT_GT(image->width(), 0);
  EXPECT_GT(image->height(), 0);
  image->release();
  EXPECT_EQ(GetClipboardText(), "");
}

TEST(FontFamilies, SortedWithoutHiddenNames) {
  std::list<CString> families;
  families.push_back("stale");
  FontFill(families);
  ASSERT_FALSE(families.empty());
  CString previous;
  bool first = true;
  bool dejavu = false;
  for (const CString& f : families) {
    EXPECT_NE(f[0], '.');
    if (!first) {
      EXPECT_FALSE(f < previous) << f << " after " << previous;
    }
    previous = f;
    first = false;
    dejavu = dejavu || f == "DejaVu Sans";
  }
  EXPECT_TRUE(dejavu);
  EXPECT_EQ(std::count(families.begin(), families.end(), CString("stale")), 0);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
