#include "platform/system/PlatformFactory.h"

#include <atomic>

#include "platform/audio/internal/AlsaAudioOutput.h"
#include "platform/clipboard/internal/GtkClipboard.h"
#include "platform/midi/internal/AlsaMidiEndpoints.h"
#include "platform/windows/Application.h"

namespace plat {

namespace {

// The system's factory: the ALSA sequencer's endpoints, ALSA's audio output
// and the toolkit's clipboard once a display is open (the in-process one
// before); the scanner is still the in-process one.
class SystemPlatform : public PlatformFactory {
 public:
  MidiEndpoints* midiEndpoints() override { return &m_midi; }
  AudioOutput* audioOutput() override { return &m_audio; }
  Scanner* scanner() override { return &m_scanner; }
  ClipboardBackend* clipboard() override {
    if (!hasDisplay()) return &m_clipboard;
    static GtkClipboardBackend toolkit;
    return &toolkit;
  }

 private:
  AlsaMidiEndpoints m_midi;
  AlsaAudioOutput m_audio;
  InProcessScanner m_scanner;
  InProcessClipboard m_clipboard;
};

// Never destroyed: the device manager, deleted at exit, still disposes of
// its ports through it.
SystemPlatform& systemPlatform() {
  static SystemPlatform* platform = new SystemPlatform;
  return *platform;
}

std::atomic<PlatformFactory*> g_factory{nullptr};

}  // namespace

PlatformFactory* PlatformFactory::current() {
  PlatformFactory* f = g_factory.load(std::memory_order_acquire);
  return f ? f : &systemPlatform();
}

void PlatformFactory::setCurrent(PlatformFactory* factory) { g_factory.store(factory, std::memory_order_release); }

}  // namespace plat
