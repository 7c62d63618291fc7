// The platform factory: the one place where the machine's MIDI endpoints,
// audio output, scanner and clipboard are chosen. Like the clock it is replaceable:
// tests put an InProcessPlatform in its place, so that the code above runs
// against endpoints, an output and a scanner inside the process without a
// sound card, a MIDI system or a scanner.
//
// The system's factory hands out the machine's facilities: the ALSA
// sequencer's endpoints (none without a sequencer) and ALSA's audio output
// (which does not start without a sound device). Until SANE is built behind
// it, its scanner is the in-process one.
#pragma once

#include "platform/audio/InProcessAudioOutput.h"
#include "platform/clipboard/ClipboardBackend.h"
#include "platform/midi/InProcessMidiEndpoints.h"
#include "platform/scanning/InProcessScanner.h"

namespace plat {

class PlatformFactory {
 public:
  virtual ~PlatformFactory() = default;
  // Owned by the factory, alive as long as it is.
  virtual MidiEndpoints* midiEndpoints() = 0;
  virtual AudioOutput* audioOutput() = 0;
  virtual Scanner* scanner() = 0;
  // The system's factory: the toolkit's clipboard once a display is open.
  virtual ClipboardBackend* clipboard() = 0;

  // The factory in force: the system's unless replaced.
  static PlatformFactory* current();
  // Replaces the factory (null restores the system's). Not owned.
  static void setCurrent(PlatformFactory* factory);
};

// Every facility inside the process; tests reach the concrete ones to feed
// and read them.
class InProcessPlatform : public PlatformFactory {
 public:
  InProcessMidiEndpoints* midiEndpoints() override { return &m_midi; }
  InProcessAudioOutput* audioOutput() override { return &m_audio; }
  InProcessScanner* scanner() override { return &m_scanner; }
  ClipboardBackend* clipboard() override { return &m_clipboard; }
  InProcessClipboard* inProcessClipboard() { return &m_clipboard; }

 private:
  InProcessMidiEndpoints m_midi;
  InProcessAudioOutput m_audio;
  InProcessScanner m_scanner;
  InProcessClipboard m_clipboard;
};

}  // namespace plat
