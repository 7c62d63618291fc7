/*
 * Keeps the one manager pointer and the list of consoles for the whole program, and passes each
 * notification on to the consoles. It stores bare pointers and deletes none, so a console must be
 * removed before it goes.
 */
#include "playback/state/IPlaybackPeers.h"

#include <algorithm>
#include <vector>

namespace {

IMidiInstrumentManager* g_pManager = nullptr;

// Built on first use, so it exists whenever a console registers. A console added twice is told
// twice, but one removal drops both entries.
std::vector<IPlaybackConsole*>& Consoles() {
  static std::vector<IPlaybackConsole*> consoles;
  return consoles;
}

}  // namespace

IMidiInstrumentManager* PlaybackPeers::InstrumentManager() { return g_pManager; }

void PlaybackPeers::SetInstrumentManager(IMidiInstrumentManager* manager) { g_pManager = manager; }

void PlaybackPeers::AddConsole(IPlaybackConsole* console) {
  if (console != nullptr) Consoles().push_back(console);
}

void PlaybackPeers::RemoveConsole(IPlaybackConsole* console) {
  auto& consoles = Consoles();
  consoles.erase(std::remove(consoles.begin(), consoles.end(), console), consoles.end());
}

void PlaybackPeers::NotifyUpdate(IScoreDocument* document, long code) {
  const std::vector<IPlaybackConsole*> consoles = Consoles();  // a console may leave while told
  for (IPlaybackConsole* console : consoles) console->OnUpdateData(document, code);
}

void PlaybackPeers::NotifyPeriod(CMidi* midi) {
  const std::vector<IPlaybackConsole*> consoles = Consoles();
  for (IPlaybackConsole* console : consoles) console->OnPeriod(midi);
}
