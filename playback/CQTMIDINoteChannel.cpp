/*
 * Turns calls on one note channel into calls on its synthesiser channel, looking up the allocator
 * and synthesiser afresh each time instead of keeping pointers. Create must succeed first: while
 * m_channel is -1, or when the allocator or synthesiser is gone, playing and selecting return
 * false. Dispose puts the object back in that state, and Create may then be called again.
 */
#include "playback/CQTMIDINoteChannel.h"

#include <cstring>

#include "playback/CQTMIDINoteAllocator.h"

namespace {

constexpr int kChannelDrumKitBase = 0x4000;

plat::Synthesizer* ChannelSynth() {
  CQTMIDINoteAllocator* a = CQTMIDINoteAllocator::sm_allocator;
  return a ? a->GetSynthesizer() : nullptr;
}

}  // namespace

CQTMIDINoteChannel::~CQTMIDINoteChannel() {
  if (m_channel >= 0) Dispose();
}

bool CQTMIDINoteChannel::Create() {
  CQTMIDINoteAllocator* a = CQTMIDINoteAllocator::sm_allocator;
  // A second Create on a live channel reserves nothing more and reports true.
  if (!a || m_channel >= 0) return m_channel >= 0;
  NoteRequest request;
  if (!a->StuffToneDescription(GetGMInstrumentNumber(), &request.tone)) return false;
  request.flags = 1;
  request.channelAssignment = 0;
  // 256 notes at once, typically 1.0.
  const uint8_t polyphony[2] = {0x01, 0x00}, typical[4] = {0x00, 0x01, 0x00, 0x00};
  std::memcpy(request.polyphony, polyphony, sizeof polyphony);
  std::memcpy(request.typicalPolyphony, typical, sizeof typical);
  m_channel = a->AllocateSynthChannel(request);
  if (m_channel < 0) return false;
  m_request = request;
  // The call is virtual: a drum-kit channel turns 1 into 0x4001, the standard kit.
  SetInstrumentNumber(1);
  return true;
}

bool CQTMIDINoteChannel::PlayNote(int note, int velocity) {
  plat::Synthesizer* s = ChannelSynth();
  if (!s || m_channel < 0) return false;
  return velocity == 0 ? s->NoteOff(m_channel, note) : s->NoteOn(m_channel, note, velocity);
}

bool CQTMIDINoteChannel::SetController(int controller, int value) {
  plat::Synthesizer* s = ChannelSynth();
  if (!s || m_channel < 0 || value < 0 || value > 32766) return false;
  // Adding 16383, half the divisor, rounds to the nearest step: 16383 gives 64 and 32766 gives
  // 127.
  return s->Controller(m_channel, controller, (value * 127 + 16383) / 32766);
}

bool CQTMIDINoteChannel::SetInstrumentNumber(int n) { return SelectInstrument(n); }

bool CQTMIDINoteChannel::SelectInstrument(int instrument) {
  plat::Synthesizer* s = ChannelSynth();
  if (!s || m_channel < 0) return false;
  // 0x4000 itself is not a kit here; it gives program 16383 and is refused below, while 0x4001
  // gives kit program 0.
  const bool kit = instrument > kChannelDrumKitBase;
  const int program = (kit ? instrument - kChannelDrumKitBase : instrument) - 1;
  if (program < 0 || program > 127) return false;
  if (!s->SetDrumChannel(m_channel, kit) || !s->Program(m_channel, program)) return false;
  // Stored after both synthesiser calls succeed, so a refused change keeps the earlier number.
  m_instrument = instrument;
  return true;
}

bool CQTMIDINoteChannel::Reset() {
  plat::Synthesizer* s = ChannelSynth();
  return s && m_channel >= 0 && s->ResetChannel(m_channel);
}

void CQTMIDINoteChannel::Dispose() {
  CQTMIDINoteAllocator* a = CQTMIDINoteAllocator::sm_allocator;
  if (a) {
    a->RemoveNoteChannel(this);
    a->ReleaseSynthChannel(m_channel);
  }
  // Marks the channel as gone, so the destructor does not release it a second time.
  m_channel = -1;
}
