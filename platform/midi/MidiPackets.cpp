/*
 * Builds and walks variable-length packets laid end to end in a caller's buffer.
 * MidiPacketListInit gives the first position, and each MidiPacketListAdd takes the packet
 * returned by the one before.
 */
#include "platform/midi/MidiPackets.h"

#include <time.h>

#include <cstring>

namespace plat {

namespace {
// Rounds header plus data up to a multiple of 4: 3 data bytes after the 10-byte header make 13, so
// the next packet starts at 16.
size_t packetBytes(size_t length) {
  size_t n = offsetof(MidiPacket, data) + length;
  return (n + 3) & ~size_t(3);
}
}  // namespace

const MidiPacket* MidiPacketNext(const MidiPacket* p) {
  return reinterpret_cast<const MidiPacket*>(reinterpret_cast<const uint8_t*>(p) + packetBytes(p->length));
}

MidiPacket* MidiPacketNext(MidiPacket* p) {
  return reinterpret_cast<MidiPacket*>(reinterpret_cast<uint8_t*>(p) + packetBytes(p->length));
}

MidiPacket* MidiPacketListInit(MidiPacketList* list) {
  list->numPackets = 0;
  return list->packet;
}

MidiPacket* MidiPacketListAdd(MidiPacketList* list, size_t listSize, MidiPacket* current, uint64_t time,
                              size_t length, const uint8_t* data) {
  if (!list || !current || length > sizeof current->data) return nullptr;
  MidiPacket* p = list->numPackets == 0 ? list->packet : MidiPacketNext(current);
  // Counts the end without trailing padding: a first packet of 3 bytes ends at 4 + 10 + 3 = 17.
  // Checking before any write leaves the list unchanged on failure.
  const size_t end = size_t(reinterpret_cast<uint8_t*>(p) - reinterpret_cast<uint8_t*>(list)) +
                     offsetof(MidiPacket, data) + length;
  if (end > listSize) return nullptr;
  p->timeStamp = time;
  p->length = uint16_t(length);
  if (length) std::memcpy(p->data, data, length);
  ++list->numPackets;
  return p;
}

uint64_t MidiHostTimeNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return uint64_t(t.tv_sec) * 1000000000ull + uint64_t(t.tv_nsec);
}

}  // namespace plat
