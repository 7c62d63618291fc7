// Shared set-up of the data-class tests: a private home folder (so that the
// user folder "Library/Orkenna/" is the test's own) and a recorder of the
// message boxes shown.
#pragma once

#include <string>
#include <vector>

#include "framework/foundation/WinTypes.h"

// Points HOME at a new temporary folder for the life of the object and
// removes the folder afterwards.
class ScopedHome {
 public:
  ScopedHome();
  ~ScopedHome();
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

  // The user folder inside it ("<home>/Library/Orkenna/"), created.
  std::string UserFolder() const;

 private:
  std::string m_home;
  std::string m_oldHome;
  bool m_hadHome;
};

// Records the texts of the message boxes shown while it lives (none is
// shown on the screen) and answers OK.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  std::vector<std::string> m_texts;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
