// The trained networks' weight arrays. They are data supplied with the
// system in the library's resources folder (<executable folder>/varnok/),
// one file per network holding the array's 32-bit floats in host byte order.
// Each file is read once per process and then shared read-only by every
// facade on every worker.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace varnok {

class NetWeights {
 public:
  using Array = std::vector<float>;

  // The array of the weight file at path; an empty array when the file does
  // not exist (the network then stays unloaded). A file that exists but
  // cannot be read whole, or whose length is not a whole number of floats,
  // throws FileReadException (and is tried again on the next call).
  static std::shared_ptr<const Array> forFile(const std::string& path);
  // Parses a weight file's bytes; throws FileReadException when their length
  // is not a whole number of floats.
  static std::shared_ptr<const Array> fromBytes(const char* bytes, size_t size);
};

}  // namespace varnok
