// MIDI packets and packet lists as the MIDI system passes them: a packet is a
// 64-bit time stamp (nanoseconds of the monotonic clock, 0 = now), a 16-bit
// length and that many bytes; the next packet follows the data, on a 4-byte
// boundary. A list is a 32-bit packet count and its packets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

#pragma pack(push, 4)
struct MidiPacket {
  uint64_t timeStamp;
  uint16_t length;
  uint8_t data[256];
};
struct MidiPacketList {
  uint32_t numPackets;
  MidiPacket packet[1];
};
#pragma pack(pop)

// A list with room for one full packet: 272 bytes.
constexpr size_t kMidiPacketListSize = sizeof(MidiPacketList);

// The packet after p (p's length must be set).
const MidiPacket* MidiPacketNext(const MidiPacket* p);
MidiPacket* MidiPacketNext(MidiPacket* p);

// Empties the list; returns its first packet.
MidiPacket* MidiPacketListInit(MidiPacketList* list);

// Appends a packet of `length` bytes after `current` (the packet
// MidiPacketListInit returned for an empty list) when it fits in
// `listSize` bytes; returns the new packet or null.
MidiPacket* MidiPacketListAdd(MidiPacketList* list, size_t listSize, MidiPacket* current, uint64_t time,
                              size_t length, const uint8_t* data);

// Nanoseconds of the monotonic clock: the time stamps of received packets.
uint64_t MidiHostTimeNow();

}  // namespace plat
