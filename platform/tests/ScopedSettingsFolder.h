// Test helper: points HOME, XDG_CONFIG_HOME and XDG_CONFIG_DIRS at a fresh
// temporary folder for the life of the object, so that tests never read or write the real
// user's settings, and removes the folder afterwards.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

class ScopedSettingsFolder {
 public:
  ScopedSettingsFolder() {
    char tmpl[] = "/tmp/orkenna-settings-XXXXXX";
    if (mkdtemp(tmpl)) m_dir = tmpl;
    Save("HOME", m_home);
    Save("XDG_CONFIG_HOME", m_config);
    Save("XDG_CONFIG_DIRS", m_configDirs);
    setenv("HOME", m_dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", ConfigFolder().c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (m_dir + "/system").c_str(), 1);
  }
  ~ScopedSettingsFolder() {
    Restore("HOME", m_home);
    Restore("XDG_CONFIG_HOME", m_config);
    Restore("XDG_CONFIG_DIRS", m_configDirs);
    if (m_dir.size() > 5) {
      pid_t pid = fork();
      if (pid == 0) {
        execl("/bin/rm", "rm", "-rf", m_dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      if (pid > 0) waitpid(pid, nullptr, 0);
    }
  }
  ScopedSettingsFolder(const ScopedSettingsFolder&) = delete;
  ScopedSettingsFolder& operator=(const ScopedSettingsFolder&) = delete;

  const std::string& Home() const { return m_dir; }
  std::string ConfigFolder() const { return m_dir + "/config"; }
  // The file of a preferences domain of the current user.
  std::string DomainFile(const std::string& domain) const {
    return ConfigFolder() + "/" + domain + ".plist";
  }

 private:
  static void Save(const char* name, std::pair<bool, std::string>& slot) {
    const char* v = std::getenv(name);
    slot = {v != nullptr, v ? v : ""};
  }
  static void Restore(const char* name, const std::pair<bool, std::string>& slot) {
    if (slot.first)
      setenv(name, slot.second.c_str(), 1);
    else
      unsetenv(name);
  }

  std::string m_dir;
  std::pair<bool, std::string> m_home, m_config, m_configDirs;
};
