// MIDI endpoints inside the process, for tests and for machines without a
// MIDI system: one source and one destination. What is sent to the
// destination is kept in order; what a test feeds the source reaches the
// receiver at once, on the feeding thread.
#pragma once

#include <mutex>
#include <vector>

#include "platform/midi/MidiEndpoints.h"

namespace plat {

class InProcessMidiEndpoints : public MidiEndpoints {
 public:
  std::vector<std::string> sourceNames() const override;
  std::vector<std::string> destinationNames() const override;
  bool send(int destination, const uint8_t* bytes, size_t length) override;
  void setReceiver(Receiver receiver) override;

  // The messages sent to the destination so far, oldest first.
  std::vector<std::vector<uint8_t>> sentMessages() const;
  // Delivers a message from the source to the receiver; false without one.
  bool feedSource(const std::vector<uint8_t>& bytes);

 private:
  mutable std::mutex m_mutex;
  std::vector<std::vector<uint8_t>> m_sent;
  Receiver m_receiver;
};

}  // namespace plat
