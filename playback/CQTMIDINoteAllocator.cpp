/*
 * Keeps two separate records over the open synthesiser: a table of note channel pointers and a bit
 * mask of synthesiser channels in use. A note channel has its tone filled in by
 * StuffToneDescription, passes it in a request to AllocateSynthChannel, and later hands the number
 * back through ReleaseSynthChannel. Putting a channel in the table reserves nothing in the mask.
 * Note channels find this object through sm_allocator, so it must be constructed and opened before
 * they are created.
 */
#include "playback/CQTMIDINoteAllocator.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "playback/CQTMIDINoteChannel.h"

CQTMIDINoteAllocator* CQTMIDINoteAllocator::sm_allocator = nullptr;

namespace {
constexpr int kDrumChannel = 9;
constexpr int kDrumKitBase = 0x4000;

void PutCounted(uint8_t (&field)[32], const std::string& text) {
  // Text is cut at 31 bytes because the first byte holds the length: a 40-byte name is stored as
  // 31 and its first 31 bytes.
  const size_t n = std::min<size_t>(text.size(), sizeof field - 1);
  field[0] = uint8_t(n);
  std::memcpy(field + 1, text.data(), n);
}
}  // namespace

CQTMIDINoteAllocator::CQTMIDINoteAllocator(int count) {
  sm_allocator = this;
  // m_count is one byte, hence the limit of 255. With a count out of range or a failed allocation
  // it stays 0 and the loops over the table do nothing.
  if (count > 0 && count <= 255) {
    m_channels = new (std::nothrow) CQTMIDINoteChannel*[count]{};
    if (m_channels) m_count = uint8_t(count);
  }
}

CQTMIDINoteAllocator::~CQTMIDINoteAllocator() {
  for (int i = 0; i < m_count; ++i) {
    CQTMIDINoteChannel* c = m_channels[i];
    if (!c) continue;
    // Clears the slots before deleting, so a channel held in two slots is not deleted twice.
    RemoveNoteChannel(c);
    delete c;
  }
  delete[] m_channels;
  m_channels = nullptr;
  m_count = 0;
  // Comes after the deletions because a note channel's destructor reaches this allocator through
  // sm_allocator, and before that Close would take away the synthesiser it resets.
  if (sm_allocator == this) sm_allocator = nullptr;
  Close();
}

bool CQTMIDINoteAllocator::OpenDefault() {
  return CMacComponent::OpenDefault(plat::kNoteAllocatorComponentType, 0) != nullptr;
}

bool CQTMIDINoteAllocator::SetNoteChannel(int index, CQTMIDINoteChannel* channel) {
  if (!m_channels || index < 0 || index >= m_count) return false;
  m_channels[index] = channel;
  return true;
}

void CQTMIDINoteAllocator::RemoveNoteChannel(CQTMIDINoteChannel* channel) {
  for (int i = 0; i < m_count; ++i)
    if (m_channels[i] == channel) m_channels[i] = nullptr;
}

plat::Synthesizer* CQTMIDINoteAllocator::GetSynthesizer() const {
  return static_cast<plat::Synthesizer*>(plat::ComponentObject(m_instance));
}

bool CQTMIDINoteAllocator::StuffToneDescription(int gmNumber, ToneDescription* tone) const {
  plat::Synthesizer* synth = GetSynthesizer();
  // 0x4000 itself asks for drums without a kit: the standard kit's name.
  const bool kit = gmNumber >= kDrumKitBase && gmNumber <= kDrumKitBase + 128;
  if (!synth || !tone || !(kit || (gmNumber >= 1 && gmNumber <= 128))) return false;
  *tone = ToneDescription{};
  tone->synthesizerType = GetSubType();
  PutCounted(tone->synthesizerName, synth->Name());
  // Programs count from 0: 0x4000 and 0x4001 both give kit program 0, 0x4003 gives 2, and melodic
  // number 1 gives 0.
  const int program = kit ? std::max(gmNumber - kDrumKitBase, 1) - 1 : gmNumber - 1;
  PutCounted(tone->instrumentName, synth->InstrumentName(program, kit));
  tone->instrumentNumber = gmNumber;
  tone->gmNumber = gmNumber;
  return true;
}

int CQTMIDINoteAllocator::AllocateSynthChannel(const NoteRequest& request) {
  plat::Synthesizer* synth = GetSynthesizer();
  if (!synth || request.Polyphony() == 0) return -1;
  if (request.tone.synthesizerType != 0 && request.tone.synthesizerType != GetSubType()) return -1;
  const bool drums = request.tone.gmNumber >= kDrumKitBase;
  int channel = -1;
  if (drums) {
    if (!(m_usedSynthChannels & (1u << kDrumChannel))) channel = kDrumChannel;
  } else {
    // Takes the lowest free channel but skips 9, so melodic tones never use up the one drum
    // channel. A second drum request fails until the first is released.
    for (int c = 0; c < plat::Synthesizer::kChannels && channel < 0; ++c)
      if (c != kDrumChannel && !(m_usedSynthChannels & (1u << c))) channel = c;
  }
  if (channel < 0) return -1;
  m_usedSynthChannels |= 1u << channel;
  synth->SetDrumChannel(channel, drums);
  return channel;
}

void CQTMIDINoteAllocator::ReleaseSynthChannel(int channel) {
  if (channel < 0 || channel >= plat::Synthesizer::kChannels) return;
  // The bit is cleared even when no synthesiser is open, so the number becomes free again either
  // way.
  m_usedSynthChannels &= ~(1u << channel);
  if (plat::Synthesizer* synth = GetSynthesizer()) synth->ResetChannel(channel);
}
