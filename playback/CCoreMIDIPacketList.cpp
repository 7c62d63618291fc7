/*
 * Wraps the packets of a list in a chain of small objects that point into the list's memory. The
 * chain belongs to the list wrapper; the list itself does only when Init allocated it.
 */
#include "playback/CCoreMIDIPacketList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

void CCoreMIDIPacket::SetData(const uint8_t* bytes, int length) {
  if (!m_packet || !bytes || length < 1 || length > 256) return;
  std::memcpy(m_packet->data, bytes, size_t(length));
  m_packet->length = uint16_t(length);
}

int CCoreMIDIPacket::GetData(uint8_t* buffer, int size) const {
  if (!m_packet || !buffer || size <= 0) return 0;
  const int n = std::min(int(m_packet->length), size);
  std::memcpy(buffer, m_packet->data, size_t(n));
  return n;
}

CCoreMIDIPacketList::~CCoreMIDIPacketList() {
  DisposePackets();
  if (m_ownsList) std::free(m_list);
}

bool CCoreMIDIPacketList::Init() {
  // A list given from outside is let go, not freed.
  if (m_ownsList) std::free(m_list);
  DisposePackets();
  m_list = static_cast<plat::MidiPacketList*>(std::calloc(1, plat::kMidiPacketListSize));
  m_ownsList = m_list != nullptr;
  if (!m_list) return false;
  plat::MidiPacket* p = plat::MidiPacketListInit(m_list);
  m_first = new (std::nothrow) CCoreMIDIPacket(p);
  // Undoes the allocation, so that the destructor does not free it again.
  if (!m_first) {
    std::free(m_list);
    m_list = nullptr;
    m_ownsList = false;
    return false;
  }
  p->timeStamp = 0;
  p->length = 0;
  // The packet counts while still empty; SetData fills it in place.
  m_list->numPackets = 1;
  return true;
}

void CCoreMIDIPacketList::CreatePackets() {
  if (!m_list || m_first) return;
  plat::MidiPacket* p = m_list->packet;
  CCoreMIDIPacket* last = nullptr;
  for (uint32_t i = 0; i < m_list->numPackets; ++i, p = plat::MidiPacketNext(p)) {
    CCoreMIDIPacket* w = new (std::nothrow) CCoreMIDIPacket(p);
    // All or none: a partial chain would pass for the whole list.
    if (!w) {
      DisposePackets();
      return;
    }
    (last ? last->m_next : m_first) = w;
    last = w;
  }
}

void CCoreMIDIPacketList::DisposePackets() {
  while (m_first) {
    CCoreMIDIPacket* next = m_first->m_next;
    delete m_first;
    m_first = next;
  }
}
