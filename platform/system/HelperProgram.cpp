/*
 * Starts child processes with posix_spawnp and collects their end with waitpid. Both ways of
 * starting share one spawn step: the blocking one waits on the calling thread, the other leaves
 * the wait to a detached thread. The PATH search stands apart and only inspects files.
 */
#include "platform/system/HelperProgram.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace plat {

namespace {

// Spawns the program; its process id, or -1.
pid_t Spawn(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers lead into argv's own strings, so argv must stay unchanged until the spawn
  // returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

// Waits for the process; its exit status, or -1 when it did not exit.
int Wait(pid_t pid) {
  int status = 0;
  pid_t r;
  do {
    // A signal can interrupt the wait with EINTR; without the retry the child would stay unreaped.
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r != pid || !WIFEXITED(status)) return -1;
  // Lies in 0 to 255, so it cannot be mistaken for -1.
  return WEXITSTATUS(status);
}

}  // namespace

int RunHelperProgram(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv);
  if (pid < 0) return -1;
  return Wait(pid);
}

bool StartHelperProgram(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv);
  if (pid < 0) return false;
  std::thread([pid] { Wait(pid); }).detach();
  return true;
}

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool IsProgramOnPath(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) return IsExecutableFile(name);
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t from = 0;
  for (;;) {
    const size_t colon = dirs.find(':', from);
    // With "/usr/bin::/opt" the rounds yield "/usr/bin", an empty entry and "/opt"; the last finds
    // no colon and takes the rest.
    const std::string dir = dirs.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    // An empty entry stands for the working folder.
    if (IsExecutableFile((dir.empty() ? std::string(".") : dir) + "/" + name)) return true;
    if (colon == std::string::npos) return false;
    from = colon + 1;
  }
}

}  // namespace plat
