/*
 * Gives the test program its own application folder: a string table is written to a fresh
 * temporary directory before the first test and the directory is removed after the last. The
 * environment is registered by a global's initializer, before main runs. TestApplicationFolder is
 * therefore empty until SetUp has run.
 */
#include "services/tests/ServicesTestSupport.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/files/Bundle.h"

namespace {

// Entries the tests look up: profile entries of CProfile and folder names of
// the hidden settings.
const char kStrings[] =
    "\"900\" = \"Window\\nPlacement\\n12\";\n"
    "\"901\" = \"Lonely\";\n"
    "\"902\" = \"Two\\nLines\";\n"
    "\"903\" = \"A\\nB\\nC\\nD\";\n"
    "\"904\" = \"Window\\nNegative\\n-40\";\n"
    "\"905\" = \"Window\\nEmpty\\n\";\n"
    "\"906\" = \"Window\\nRect\";\n"
    "\"907\" = \"Window\\nBlock\";\n"
    "\"908\" = \"Window\\nText\\nfallback\";\n"
    "\"909\" = \"Software\\\\TestCo\\\\Tool\";\n"
    "\"910\" = \"Sec\\nName\\ndefault text\";\n"
    "\"54017\" = \"Preferences\";\n"
    "\"63539\" = \"Scans/\";\n";

class ServicesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/orkenna-services-app-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    s_folder = tmpl;
    mkdir((s_folder + "/Resources").c_str(), 0700);
    std::ofstream(s_folder + "/Resources/Strings") << kStrings;
    plat::SetApplicationFolder(s_folder.c_str());
  }
  void TearDown() override {
    plat::SetApplicationFolder(nullptr);
    pid_t pid = fork();
    // The child leaves through _exit if rm cannot be started, so that it does not run the test
    // program's own exit handlers a second time.
    if (pid == 0) {
      execl("/bin/rm", "rm", "-rf", s_folder.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  static std::string s_folder;
};

std::string ServicesEnvironment::s_folder;

::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ServicesEnvironment);

}  // namespace

const std::string& TestApplicationFolder() { return ServicesEnvironment::s_folder; }

TestProfileApp::TestProfileApp() : CWinApp("Orkenna") { SetRegistryKey("OrkennaTests"); }

TestProfileApp::~TestProfileApp() {}

// The domain joins key and name: "com.OrkennaTests.Orkenna".
std::string TestProfileApp::DomainFile() const {
  return m_settings.DomainFile(std::string("com.OrkennaTests.") + m_pszAppName);
}
