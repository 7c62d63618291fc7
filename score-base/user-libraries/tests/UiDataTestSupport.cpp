/*
 * Gives tests a throwaway home folder, captured message boxes and whole-file byte access. The box
 * handler is a plain function without an object, so it reaches the living recorder through one
 * file-wide pointer that the recorder's constructor sets and its destructor clears. ScopedHome
 * likewise undoes its change to the environment when it is destroyed.
 */
#include "score-base/user-libraries/tests/UiDataTestSupport.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "framework/foundation/AfxMessageBox.h"

namespace {
MessageBoxRecorder* s_recorder = nullptr;

int Record(LPCSTR text, UINT, UINT) {
  // A null text is stored as an empty string, because a std::string must not be built from a null
  // pointer.
  if (s_recorder != nullptr) s_recorder->m_texts.push_back(text ? text : "");
  return 1;
}

void RemoveTree(const std::string& folder) {
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/rm", "rm", "-rf", folder.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the child without running the exit handlers and
    // stream flushes it inherited from the test process.
    _exit(127);
  }
  if (pid > 0) waitpid(pid, nullptr, 0);
}
}  // namespace

ScopedHome::ScopedHome() {
  const char* old = std::getenv("HOME");
  m_hadHome = old != nullptr;
  if (old) m_oldHome = old;
  char tmpl[] = "/tmp/orkenna-home-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) ADD_FAILURE() << "no temporary folder";
  m_home = tmpl;
  setenv("HOME", m_home.c_str(), 1);
  mkdir((m_home + "/Library").c_str(), 0700);
  mkdir((m_home + "/Library/Orkenna").c_str(), 0700);
}

ScopedHome::~ScopedHome() {
  if (m_hadHome)
    setenv("HOME", m_oldHome.c_str(), 1);
  else
    unsetenv("HOME");
  RemoveTree(m_home);
}

std::string ScopedHome::UserFolder() const { return m_home + "/Library/Orkenna/"; }

MessageBoxRecorder::MessageBoxRecorder() {
  s_recorder = this;
  AfxSetDoMessageBoxHandler(Record);
}

MessageBoxRecorder::~MessageBoxRecorder() {
  AfxSetDoMessageBoxHandler(nullptr);
  s_recorder = nullptr;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}
