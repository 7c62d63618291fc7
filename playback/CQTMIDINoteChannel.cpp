#include "playback/CQTMIDINoteChannel.h"

#include "playback/CQTMIDINoteAllocator.h"

namespace {

constexpr int kDrumKitBase = 0x4000;

plat::Synthesizer* synth() {
  CQTMIDINoteAllocator* a = CQTMIDINoteAllocator::sm_allocator;
  return a ? a->GetSynthesizer() : nullptr;
}

}  // namespace

CQTMIDINoteChannel::~CQTMIDINoteChannel() {
  if (m_channel >= 0) Dispose();
}

bool CQTMIDINoteChannel::Create() {
  CQTMIDINoteAllocator* a = CQTMIDINoteAllocator::sm_allocator;
  if (!a || m_channel >= 0) return m_channel >= 0;
  m_channel = a->AllocateSynthChannel(GetGMInstrumentNumber() >= kDrumKitBase);
  if (m_channel < 0) return false;
  SetInstrumentNumber(1);
  return true;
}

bool CQTMIDINoteChannel::PlayNote(int note, int velocity) {
  plat::Synthesizer* s = synth();
  if (!s || m_channel < 0) return false;
  return velocity == 0 ? s->NoteOff(m_channel, note) : s->NoteOn(m_channel, note, velocity);
}

bool CQTMIDINoteChannel::SetController(int controller, int value) {
  plat::Synthesizer* s = synth();
  if (!s || m_channel < 0 || value < 0 || value > 32766) return false;
  return s->Controller(m_channel, controller, (value * 127 + 16383) / 32766);
}

bool CQTMIDINoteChannel::SetInstrumentNumber(int n) { return SelectInstrument(n); }

bool CQTMIDINoteChannel::SelectInstrument(int instrument) {
  plat::Synthesizer* s = synth();
  if (!s || m_channel < 0) return false;
  const bool kit = instrument > kDrumKitBase;
  const int program = (kit ? instrument - kDrumKitBase : instrument) - 1;
  if (program < 0 || program > 127) return false;
  if (!s->SetDrumChannel(m_channel, kit) || !s->Program(m_channel, program)) return false;
  m_instrument = instrument;
  return true;
}

bool CQTMIDINoteChannel::Reset() {
  plat::Synthesizer* s = synth();
  return s && m_channel >= 0 && s->ResetChannel(m_channel);
}

void CQTMIDINoteChannel::Dispose() {
  CQTMIDINoteAllocator* a = CQTMIDINoteAllocator::sm_allocator;
  if (a) {
    a->RemoveNoteChannel(this);
    a->ReleaseSynthChannel(m_channel);
  }
  m_channel = -1;
}
