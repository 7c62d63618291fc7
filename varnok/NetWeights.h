// The trained networks' weight arrays. They are data supplied with the
// system in the library's resources folder (<executable folder>/varnok/),
// one file per network. A file names the network it was trained for and its
// shape, so that a file put in another network's place is refused rather
// than loaded:
//
//   bytes 0-3    the magic "VNWF"
//   bytes 4-35   the network's file name, NUL-padded (e.g. "dotNet")
//   bytes 36-39  the network's number of outputs (32-bit, host byte order)
//   bytes 40-43  the number of floats that follow (32-bit, host byte order)
//   bytes 44-    the array: 32-bit floats in host byte order
//
// Each file is read once per process and then shared read-only by every
// facade on every worker. A file that is not there is reported and looked
// for again on the next load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varnok {

class NetWeights {
 public:
  using Array = std::vector<float>;

  static constexpr char kMagic[4] = {'V', 'N', 'W', 'F'};
  static constexpr size_t kNameLength = 32;
  static constexpr size_t kHeaderSize = 4 + kNameLength + 4 + 4;

  // The array of the weight file at path for the network of that file name
  // and number of outputs; an empty array when the file does not exist (the
  // network then stays unloaded; the absence is logged as a warning and the
  // file is looked for again on the next call). A file that exists but
  // cannot be read whole, whose header names another network or shape, or
  // whose length disagrees with its header, throws FileReadException (and is
  // tried again on the next call).
  static std::shared_ptr<const Array> forFile(const std::string& path, const std::string& network,
                                              unsigned outputs);
  // Parses a weight file's bytes (header and array); throws
  // FileReadException as forFile does.
  static std::shared_ptr<const Array> fromFileBytes(const char* bytes, size_t size, const std::string& network,
                                                    unsigned outputs);
  // The bytes of a weight file for that network: the header, then values.
  static std::string fileBytes(const std::string& network, unsigned outputs, const Array& values);
  // Parses a bare array's bytes; throws FileReadException when their length
  // is not a whole number of floats.
  static std::shared_ptr<const Array> fromBytes(const char* bytes, size_t size);
};

}  // namespace varnok
