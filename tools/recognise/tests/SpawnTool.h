// Starting a program from a test: an argument vector, never a shell line,
// with its standard output and error sent to the files given ("/dev/null"
// to drop them).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

// The child's pid, or -1 when it could not be started.
inline pid_t SpawnTool(std::vector<std::string> all, const std::string& out, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

// Waits for the child: its exit status, -1 when it did not exit by itself
// or was never started.
inline int WaitForTool(pid_t pid) {
  if (pid < 0) return -1;
  int raw = 0;
  waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Starts one run per name, at most four at a time, through `start` (the
// child's pid, -1 when it could not be started) and waits for all of them:
// each name's exit status, -1 for a run that did not start or did not exit
// by itself.
inline std::map<std::string, int> RunFourAtATime(const std::vector<std::string>& names,
                                                 const std::function<pid_t(const std::string&)>& start) {
  std::map<pid_t, std::string> running;
  std::map<std::string, int> status;
  const auto reap = [&]() {
    int raw = 0;
    const pid_t pid = waitpid(-1, &raw, 0);
    if (pid <= 0 || !running.count(pid)) return pid > 0;
    status[running[pid]] = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    running.erase(pid);
    return true;
  };
  for (const std::string& name : names) {
    while (running.size() >= 4 && reap()) {
    }
    const pid_t pid = start(name);
    status[name] = -1;
    if (pid > 0) running[pid] = name;
  }
  while (!running.empty() && reap()) {
  }
  return status;
}
