/*
 * Stands in for MIDI hardware with one source and one destination, both at index 0. Sent messages
 * pile up in a list that sentMessages copies out, while feedSource passes bytes straight to the
 * installed receiver; one mutex guards the list and the receiver.
 */
#include "platform/midi/InProcessMidiEndpoints.h"

namespace plat {

std::vector<std::string> InProcessMidiEndpoints::sourceNames() const { return {"In-process source"}; }

std::vector<std::string> InProcessMidiEndpoints::destinationNames() const { return {"In-process destination"}; }

bool InProcessMidiEndpoints::send(int destination, const uint8_t* bytes, size_t length) {
  if (destination != 0 || !bytes || length == 0) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sent.emplace_back(bytes, bytes + length);
  return true;
}

void InProcessMidiEndpoints::setReceiver(Receiver receiver) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_receiver = std::move(receiver);
}

std::vector<std::vector<uint8_t>> InProcessMidiEndpoints::sentMessages() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sent;
}

bool InProcessMidiEndpoints::feedSource(const std::vector<uint8_t>& bytes) {
  // The receiver is copied under the lock and called after it is released, so it may call send or
  // setReceiver without deadlocking on the non-recursive mutex.
  Receiver receiver;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    receiver = m_receiver;
  }
  if (!receiver || bytes.empty()) return false;
  receiver(0, bytes.data(), bytes.size());
  return true;
}

}  // namespace plat
