/*
 * Chooses a SoundFont file and hands it to FluidSynthesizer, with the platform's audio output for
 * playing or with none for offline rendering. An empty path means the default: the preferred file
 * if readable, else the first readable one of a fixed list. The preferred path is shared by all
 * threads and guarded by its own mutex.
 */
#include "platform/audio/Synthesizer.h"

#include <unistd.h>

#include <mutex>

#include "platform/audio/internal/FluidSynthesizer.h"
#include "platform/system/PlatformFactory.h"

namespace plat {

namespace {
std::mutex g_preferredMutex;
std::string g_preferred;
}  // namespace

void Synthesizer::SetPreferredSoundFont(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_preferredMutex);
  // Stored unchecked; readability is tested at each DefaultSoundFont call, so an unreadable file
  // falls through to the installed ones.
  g_preferred = path;
}


std::string Synthesizer::DefaultSoundFont() {
  {
    std::lock_guard<std::mutex> lock(g_preferredMutex);
    if (!g_preferred.empty() && access(g_preferred.c_str(), R_OK) == 0) return g_preferred;
  }
  // The General MIDI SoundFonts of the distribution, fullest first.
  for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                           "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf3/default-GM.sf3"}) {
    if (access(path, R_OK) == 0) return path;
  }
  return "";
}

Synthesizer* Synthesizer::Create(const std::string& soundFont) {
  const std::string path = soundFont.empty() ? DefaultSoundFont() : soundFont;
  if (path.empty()) return nullptr;
  return FluidSynthesizer::Create(path, PlatformFactory::current()->audioOutput());
}

Synthesizer* Synthesizer::CreateOffline(const std::string& soundFont) {
  const std::string path = soundFont.empty() ? DefaultSoundFont() : soundFont;
  if (path.empty()) return nullptr;
  return FluidSynthesizer::Create(path, nullptr);
}

}  // namespace plat
