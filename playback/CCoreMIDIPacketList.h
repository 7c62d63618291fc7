// Packet and packet-list wrappers: walking a received list packet by
// packet, or building a one-packet list of the wrapper's own (272 bytes)
// to send.
#pragma once

#include <cstdint>

#include "platform/midi/MidiPackets.h"

class CCoreMIDIPacket {
 public:
  explicit CCoreMIDIPacket(plat::MidiPacket* packet) : m_packet(packet) {}

  // Copies 1-256 bytes into the packet and sets its length; anything else
  // leaves the packet as it was.
  void SetData(const uint8_t* bytes, int length);
  // Copies min(length, size) bytes; their number (0 for no buffer).
  int GetData(uint8_t* buffer, int size) const;
  int GetLength() const { return m_packet ? m_packet->length : 0; }
  uint64_t GetTimeStamp() const { return m_packet ? m_packet->timeStamp : 0; }
  plat::MidiPacket* GetPacket() const { return m_packet; }
  CCoreMIDIPacket* GetNext() const { return m_next; }

 private:
  friend class CCoreMIDIPacketList;
  plat::MidiPacket* m_packet;
  CCoreMIDIPacket* m_next = nullptr;
};

class CCoreMIDIPacketList {
 public:
  // An empty wrapper that will own its list (Init).
  CCoreMIDIPacketList() = default;
  // A wrapper around a list it does not own.
  explicit CCoreMIDIPacketList(plat::MidiPacketList* list) : m_list(list) {}
  ~CCoreMIDIPacketList();
  CCoreMIDIPacketList(const CCoreMIDIPacketList&) = delete;
  CCoreMIDIPacketList& operator=(const CCoreMIDIPacketList&) = delete;

  // Allocates the list with one empty packet (time stamp 0: now) and wraps
  // it; false when allocation fails.
  bool Init();
  // Wraps every packet of the list, in order, when there are no wrappers yet.
  void CreatePackets();
  void DisposePackets();

  plat::MidiPacketList* GetList() const { return m_list; }
  CCoreMIDIPacket* GetFirstPacket() const { return m_first; }

 private:
  plat::MidiPacketList* m_list = nullptr;
  CCoreMIDIPacket* m_first = nullptr;
  bool m_ownsList = false;
};
