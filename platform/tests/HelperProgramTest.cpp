// Helper programs and the desktop's opener: arguments arrive exactly as
// given, one by one, and nothing in them is run.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/Launcher.h"
#include "platform/system/HelperProgram.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

namespace fs = std::filesystem;

class HelperProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orkenna-helper-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    m_log = m_dir + "/args.txt";
    // A program that writes each argument on a line of its own.
    WriteProgram("record-args", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + m_log +
                                    ".part\"\nmv \"" + m_log + ".part\" \"" + m_log + "\"\n");
  }
  void TearDown() override {
    if (m_savedPath.has_value()) setenv("PATH", m_savedPath->c_str(), 1);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  void WriteProgram(const std::string& name, const std::string& body) {
    const std::string path = m_dir + "/" + name;
    std::ofstream(path) << body;
    chmod(path.c_str(), 0755);
  }
  // A desktop opener first on the path that records its arguments; it is not
  // waited for, so once it has written its record it says so through a pipe
  // whose read end (doneFd) the test polls.
  void InstallRecordingOpener(int& doneFd) {
    const std::string done = m_dir + "/done";
    ASSERT_EQ(mkfifo(done.c_str(), 0600), 0);
    doneFd = open(done.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(doneFd, 0);
    WriteProgram("xdg-open", "#!/bin/sh\n\"" + m_dir + "/record-args\" \"$@\"\necho done > \"" + done + "\"\n");
    PutFolderFirstOnPath();
  }
  void PutFolderFirstOnPath() {
    const char* path = std::getenv("PATH");
    m_savedPath = path ? path : "";
    setenv("PATH", (m_dir + ":" + *m_savedPath).c_str(), 1);
  }
  std::vector<std::string> LoggedArgs() const {
    std::ifstream in(m_log);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
  }

  std::string m_dir;
  std::string m_log;
  std::optional<std::string> m_savedPath;
};

const std::vector<std::string> kAwkwardArgs = {"a b", "it's \"quoted\"", "$(touch pwned)", "`touch pwned`",
                                               "; touch pwned", "-x"};

TEST_F(HelperProgramTest, ArgumentsArriveAsGivenAndNothingInThemRuns) {
  std::vector<std::string> argv = {m_dir + "/record-args"};
  argv.insert(argv.end(), kAwkwardArgs.begin(), kAwkwardArgs.end());
  const fs::path cwd = fs::current_path();
  fs::current_path(m_dir);
  const int status = plat::RunHelperProgram(argv);
  fs::current_path(cwd);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(LoggedArgs(), kAwkwardArgs);
  EXPECT_FALSE(fs::exists(m_dir + "/pwned"));
}

TEST_F(HelperProgramTest, ExitStatusAndFailuresToStart) {
  EXPECT_EQ(plat::RunHelperProgram({"sh", "-c", "exit 3"}), 3);  // found on PATH
  EXPECT_EQ(plat::RunHelperProgram({"sh", "-c", "kill -9 $$"}), -1);
  EXPECT_EQ(plat::RunHelperProgram({m_dir + "/no-such-program"}), -1);
  EXPECT_EQ(plat::RunHelperProgram({}), -1);
  EXPECT_FALSE(plat::StartHelperProgram({m_dir + "/no-such-program"}));
}

TEST_F(HelperProgramTest, ProgramsAreFoundOnThePathWithoutRunningThem) {
  WriteProgram("on-path-only", "#!/bin/sh\ntouch \"" + m_dir + "/ran\"\n");
  std::ofstream(m_dir + "/not-executable") << "#!/bin/sh\n";
  EXPECT_FALSE(plat::IsProgramOnPath("on-path-only"));
  PutFolderFirstOnPath();
  const struct {
    std::string name;
    bool found;
  } cases[] = {{"on-path-only", true}, {"sh", true}, {"not-executable", false}, {"no-such-program-here", false},
               {"", false}, {m_dir + "/on-path-only", true}, {m_dir, false}, {m_dir + "/not-executable", false}};
  for (const auto& c : cases) EXPECT_EQ(plat::IsProgramOnPath(c.name), c.found) << c.name;
  EXPECT_FALSE(fs::exists(m_dir + "/ran"));
}

TEST_F(HelperProgramTest, TheDesktopOpenerGetsTheAbsolutePathAsOneArgument) {
  int doneFd = -1;
  ASSERT_NO_FATAL_FAILURE(InstallRecordingOpener(doneFd));
  const std::string name = "-score $(touch pwned) \"x\".qvf";
  const fs::path cwd = fs::current_path();
  fs::current_path(m_dir);
  EXPECT_TRUE(plat::OpenWithDefaultApplication(name));
  fs::current_path(cwd);
  pollfd wait{doneFd, POLLIN, 0};
  EXPECT_EQ(poll(&wait, 1, 60000), 1) << "the opener never ended";
  close(doneFd);
  EXPECT_EQ(LoggedArgs(), (std::vector<std::string>{m_dir + "/" + name}));
  EXPECT_FALSE(fs::exists(m_dir + "/pwned"));
  EXPECT_FALSE(plat::OpenWithDefaultApplication(""));
}

TEST_F(HelperProgramTest, AWebAddressReachesTheOpenerAsOneArgumentAndOtherTextsNever) {
  int doneFd = -1;
  ASSERT_NO_FATAL_FAILURE(InstallRecordingOpener(doneFd));
  // Texts that are no web or mail address start nothing: an option, a local
  // file, a program's own scheme, a bare scheme, nothing.
  for (const char* refused : {"", "-x", "--help", "/usr/bin/xterm", "file:///etc/passwd", "javascript:alert(1)",
                              "http://", "www.example.org"})
    EXPECT_FALSE(plat::OpenWebAddress(refused)) << refused;
  const std::string address = "https://example.org/manual?a=1&b=$(touch pwned) x";
  EXPECT_TRUE(plat::OpenWebAddress(address));
  pollfd wait{doneFd, POLLIN, 0};
  EXPECT_EQ(poll(&wait, 1, 60000), 1) << "the opener never ended";
  close(doneFd);
  // Only the one accepted address ever reached the opener.
  EXPECT_EQ(LoggedArgs(), (std::vector<std::string>{address}));
  EXPECT_FALSE(fs::exists(m_dir + "/pwned"));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
