// The application program as a user starts it, under the test's private X
// server: it answers --help and --version on the terminal, opens the score
// given on its command line in a document window titled after the file,
// draws the score there, and quits through the quit path (the termination
// signal) with exit status 0, having written its preferences; started
// without a file by a new user, it shows the task window and gives the user
// the sample pages. The screenshots of the document window and of that task
// window are kept as application-window.png and task-window-at-start.png in
// the build folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/tests/ScopedSettingsFolder.h"

extern char** environ;

namespace {

const std::string kProgram = std::string(ORKENNA_APP_DIR) + "/orkenna";
const std::string kSample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";

// Starts a program with an argument vector; its standard output (and its
// standard error with the output when `env` is given) goes to `out` (a file
// path) when given. `env`: the program's environment instead of this one.
pid_t Start(const std::vector<std::string>& args, const std::string& out = "",
            const std::vector<std::string>* env = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!out.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (env != nullptr) posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (env != nullptr) {
    for (const std::string& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env != nullptr ? envp.data() : environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int raw = 0;
  if (waitpid(pid, &raw, 0) != pid) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A program's standard output and exit status. The file is this test
// process's own: tests running side by side must not read each other's.
std::string Output(const std::vector<std::string>& args, int* status,
                   const std::vector<std::string>* env = nullptr) {
  const std::string file =
      std::string(ORKENNA_BINARY_DIR) + "/program-test-output-" + std::to_string(getpid()) + ".txt";
  const pid_t pid = Start(args, file, env);
  *status = pid > 0 ? Wait(pid) : -1;
  const std::string text = ReadAll(file);
  std::remove(file.c_str());
  return text;
}

// Polls until the condition holds, the program ended or two minutes passed
// (a sanitizer build on a loaded machine starts slowly); false unless it
// holds.
// How the program ended when it ended while polled: an exit status, or 128
// plus the signal that ended it; -1 while it runs.
int g_nEndedWith = -1;

template <class Condition>
bool PollWhileRunning(pid_t pid, Condition done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!done()) {
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
      g_nEndedWith = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return false;
    }
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// Where the top-level window with exactly this title lies on the screen;
// empty (width 0) when there is none.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
};
Placement WindowTitled(const std::string& title) {
  int status = -1;
  const std::string tree = Output({"xwininfo", "-root", "-tree"}, &status);
  std::smatch m;
  const std::regex line("0x[0-9a-f]+ \"" + title + "\":.* ([0-9]+)x([0-9]+)[-+][0-9]+[-+][0-9]+ +\\+(-?[0-9]+)\\+(-?[0-9]+)");
  Placement p;
  if (std::regex_search(tree, m, line)) {
    p.width = std::stoi(m[1]);
    p.height = std::stoi(m[2]);
    p.x = std::stoi(m[3]);
    p.y = std::stoi(m[4]);
  }
  return p;
}

// The window's part of a screenshot of the screen, kept in png: its white
// pixels (paper) and its nearly black ones (staff lines, notes).
struct Ink {
  int white = 0, dark = 0;
};
Ink InkOf(const Placement& w, const std::string& png) {
  Ink ink;
  if (Wait(Start({"import", "-window", "root", "-crop",
                  std::to_string(w.width) + "x" + std::to_string(w.height) + "+" + std::to_string(w.x) + "+" +
                      std::to_string(w.y),
                  png})) != 0)
    return ink;
  plat::Image* image = plat::Image::CreateFromPngFile(png, false);
  if (image == nullptr) return ink;
  const int width = image->width(), height = image->height();
  std::vector<unsigned char> px(size_t(width) * height * 4);
  image->copyPixels(px.data(), size_t(width) * 4);
  image->release();
  for (size_t i = 0; i < px.size(); i += 4) {
    if (px[i] > 245 && px[i + 1] > 245 && px[i + 2] > 245) ++ink.white;
    if (px[i] < 60 && px[i + 1] < 60 && px[i + 2] < 60) ++ink.dark;
  }
  return ink;
}

// Whether the top-level window with exactly this title is mapped and
// viewable on the screen.
bool Viewable(const std::string& title) {
  int status = -1;
  const std::string info = Output({"xwininfo", "-name", title}, &status);
  return status == 0 && info.find("Map State: IsViewable") != std::string::npos;
}

}  // namespace

TEST(Program, AnswersItsOptionsOnTheTerminal) {
  struct Case {
    const char* option;
    int status;
    const char* answer;
  };
  const Case cases[] = {
      {"--help", 0, "Usage: orkenna \\[FILE...\\]"},
      {"--version", 0, "^orkenna [0-9]+\\.[0-9]+\n$"},
      {"--no-such-option", 2, "^$"},
  };
  for (const Case& c : cases) {
    int status = -1;
    const std::string out = Output({kProgram, c.option}, &status);
    EXPECT_EQ(status, c.status) << c.option;
    EXPECT_TRUE(std::regex_search(out, std::regex(c.answer))) << c.option << ": " << out;
  }
}

TEST(Program, OpensTheScoreGivenDrawsItAndQuitsThroughTheQuitPath) {
  if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  ScopedSettingsFolder settings;
  const pid_t pid = Start({kProgram, kSample});
  ASSERT_GT(pid, 0);
  Placement window;
  const bool shown = PollWhileRunning(pid, [&] { return (window = WindowTitled("sample-score")).width > 0; });
  if (!shown) {
    kill(pid, SIGKILL);
    Wait(pid);
    FAIL() << "no document window titled after the file; the program "
           << (g_nEndedWith < 0 ? std::string("still ran") : "ended with " + std::to_string(g_nEndedWith));
  }
  EXPECT_GT(WindowTitled("Orkenna - sample-score").width, 0) << "the main window names the active document";
  // The score is drawn: a page of paper with staff lines and notes on it.
  const std::string png = std::string(ORKENNA_BINARY_DIR) + "/application-window.png";
  Ink ink;
  EXPECT_TRUE(PollWhileRunning(pid, [&] {
    ink = InkOf(window, png);
    return ink.white > window.width * window.height / 4 && ink.dark > 2000;
  })) << "white " << ink.white << ", dark " << ink.dark << ": see " << png;

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid), 0);
  const std::string prefs = ReadAll(settings.ConfigFolder() + "/com.orkenna.Orkenna.plist");
  EXPECT_NE(prefs.find("sample-score.qvf"), std::string::npos) << "the last score opened is remembered:\n" << prefs;
}

// A new user's first start without a file: the five sample page images are
// copied into the documents folder, the main window comes up with the task
// window over it, and the program reports itself ready (--report-ready,
// which the start-up benchmark times) only once both are on the screen and
// the task window's buttons are drawn.
TEST(Program, AFirstStartWithoutAFileGivesTheSamplePagesAndIsReadyOnceTheTaskWindowIsDrawn) {
  if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  ScopedSettingsFolder settings;
  std::filesystem::create_directory(settings.Home() + "/Documents");
  const std::string out =
      std::string(ORKENNA_BINARY_DIR) + "/program-test-ready-" + std::to_string(getpid()) + ".txt";
  const pid_t pid = Start({kProgram, "--report-ready"}, out);
  ASSERT_GT(pid, 0);
  const bool ready = PollWhileRunning(pid, [&] { return ReadAll(out).find("ready\n") != std::string::npos; });
  // Looked at the moment the program says it is ready, not waited for.
  const bool mainShown = ready && Viewable("Orkenna");
  const bool taskShown = ready && Viewable("What would you like to do?");
  const Placement task = WindowTitled("What would you like to do\\?");
  const std::string png = std::string(ORKENNA_BINARY_DIR) + "/task-window-at-start.png";
  const Ink ink = task.width > 0 ? InkOf(task, png) : Ink{};
  kill(pid, SIGKILL);
  Wait(pid);
  std::remove(out.c_str());
  ASSERT_TRUE(ready) << "no \"ready\" on the standard output; the program "
                     << (g_nEndedWith < 0 ? std::string("still ran") : "ended with " + std::to_string(g_nEndedWith));
  EXPECT_TRUE(mainShown) << "the main window is not on the screen when the program says it is ready";
  EXPECT_TRUE(taskShown) << "the task window is not on the screen when the program says it is ready";
  // The eight buttons' pictures and their captions: dark ink on the window.
  EXPECT_GT(ink.dark, 500) << "see " << png;
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "sample-page-" + std::to_string(i) + ".tif";
    const std::string page = ReadAll(std::string(ORKENNA_APP_DIR) + "/Resources/samples/" + name);
    EXPECT_GT(page.size(), 1000u) << name << " is not in the application folder";
    EXPECT_TRUE(ReadAll(settings.Home() + "/Documents/Orkenna Scans/" + name) == page) << name;
  }
}

TEST(Program, WithoutADisplayItSaysSoAndFails) {
  ScopedSettingsFolder settings;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0) env.push_back(entry);
  }
  int status = -1;
  const std::string out = Output({kProgram, kSample}, &status, &env);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("cannot open the display"), std::string::npos) << out;
}

// The tests' X server keeps its state when its last client leaves. A server
// that resets then refuses a client that connects meanwhile: the program
// above, starting while the test looks at the window tree with short-lived
// tools, would find no display.
TEST(Program, TheTestsXServerDoesNotResetWhenItsLastClientLeaves) {
  if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  int status = -1;
  Output({"xprop", "-root", "-f", "ORKENNA_TEST_MARK", "8s", "-set", "ORKENNA_TEST_MARK", "kept"}, &status);
  ASSERT_EQ(status, 0);
  const std::string out = Output({"xprop", "-root", "ORKENNA_TEST_MARK"}, &status);
  EXPECT_NE(out.find("\"kept\""), std::string::npos)
      << "the X server reset when its last client left (start it with -noreset): " << out;
}

// A test program that reads a freed block, for the launcher test below; it
// runs only when that test asks for it.
TEST(Program, DISABLED_ReadsAFreedBlock) {
  int* volatile block = new int[4];
  delete[] block;
  const int value = block[1];
  EXPECT_EQ(value, value);
}

// The test launcher turns the sanitizer's own symbolising off (it reads the
// debug information of every module at each exit); a report must still name
// the function, file and line of each frame once the test program ends.
TEST(Program, TheTestLauncherSymbolisesASanitizerReport) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "not a sanitizer build";
#else
  // The checkout's root lies three folders above this folder's data/.
  const std::string launcher =
      (std::filesystem::path(ORKENNA_TEST_DATA).parent_path().parent_path().parent_path() / "scripts" /
       "test-launcher")
          .string();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  int status = -1;
  const std::string out = Output({launcher, "no-display", self, "--gtest_also_run_disabled_tests",
                                  "--gtest_filter=Program.DISABLED_ReadsAFreedBlock"},
                                 &status, &env);
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find("heap-use-after-free"), std::string::npos) << out;
  // The read, the delete and the new, each in the test's own body.
  const std::regex frame(
      "#[0-9]+ 0x[0-9a-f]+ in Program_DISABLED_ReadsAFreedBlock_Test::TestBody\\(\\) [^ ]*ProgramTest\\.cpp:[0-9]+");
  const auto frames = std::distance(std::sregex_iterator(out.begin(), out.end(), frame), std::sregex_iterator());
  EXPECT_EQ(frames, 3) << out;
#endif
}
