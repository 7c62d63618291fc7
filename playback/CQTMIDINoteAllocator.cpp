#include "playback/CQTMIDINoteAllocator.h"

#include <new>

#include "playback/CQTMIDINoteChannel.h"

CQTMIDINoteAllocator* CQTMIDINoteAllocator::sm_allocator = nullptr;

namespace {
constexpr int kDrumChannel = 9;
}

CQTMIDINoteAllocator::CQTMIDINoteAllocator(int count) {
  sm_allocator = this;
  if (count > 0 && count <= 255) {
    m_channels = new (std::nothrow) CQTMIDINoteChannel*[count]{};
    if (m_channels) m_count = uint8_t(count);
  }
}

CQTMIDINoteAllocator::~CQTMIDINoteAllocator() {
  for (int i = 0; i < m_count; ++i) {
    CQTMIDINoteChannel* c = m_channels[i];
    if (!c) continue;
    RemoveNoteChannel(c);
    delete c;
  }
  delete[] m_channels;
  m_channels = nullptr;
  m_count = 0;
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

int CQTMIDINoteAllocator::AllocateSynthChannel(bool drums) {
  plat::Synthesizer* synth = GetSynthesizer();
  if (!synth) return -1;
  int channel = -1;
  if (drums) {
    if (!(m_usedSynthChannels & (1u << kDrumChannel))) channel = kDrumChannel;
  } else {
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
  m_usedSynthChannels &= ~(1u << channel);
  if (plat::Synthesizer* synth = GetSynthesizer()) synth->ResetChannel(channel);
}
