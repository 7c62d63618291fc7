// Test helper: runs part of a test where file permissions bind, also when the
// tests run as the superuser (as they do in CI), for whom they do not. As the
// superuser the part runs in a child process that first gives the listed
// paths to the unprivileged user "nobody" (65534) and then takes that user's
// identity; otherwise it runs in place. The result says whether the part
// passed; its failures are reported by the process that ran it.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

const uid_t kUnprivilegedId = 65534;

template <typename Part>
bool RunWithoutPrivileges(const std::vector<std::string>& pathsToGive, Part part) {
  if (geteuid() != 0) {
    part();
    return !::testing::Test::HasFailure();
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    for (const std::string& path : pathsToGive)
      if (chown(path.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) _exit(2);
    if (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0)
      _exit(3);
    part();
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
