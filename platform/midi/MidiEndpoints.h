// MIDI endpoints of the machine, as the platform factory hands them out: the
// sources the program can listen to and the destinations it can play to,
// each known by its index and name. A message is whole MIDI bytes, status
// byte first. This is the least that choosing an endpoint needs; the MIDI
// engine widens it with what playing and recording ask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

class MidiEndpoints {
 public:
  // Called with the index of the source a message came from. It may be
  // called on another thread than the one that installed it.
  using Receiver = std::function<void(int source, const uint8_t* bytes, size_t length)>;

  virtual ~MidiEndpoints() = default;
  virtual std::vector<std::string> sourceNames() const = 0;
  virtual std::vector<std::string> destinationNames() const = 0;
  // False, sending nothing, for an index without a destination or no bytes.
  virtual bool send(int destination, const uint8_t* bytes, size_t length) = 0;
  // Installs the one receiver of every source's messages (empty removes it).
  virtual void setReceiver(Receiver receiver) = 0;
};

}  // namespace plat
