#include "varnok/NetWeights.h"

#include <sys/stat.h>

#include <boost/exception/get_error_info.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "varnok/Exception.h"
#include "varnok/Logger.h"

namespace varnok {

namespace {

std::mutex s_lock;
std::map<std::string, std::shared_ptr<const NetWeights::Array>> s_arrays;

}  // namespace

std::shared_ptr<const NetWeights::Array> NetWeights::fromBytes(const char* bytes, size_t size) {
  if (size % sizeof(float) != 0) throwFileReadException();
  auto array = std::make_shared<Array>(size / sizeof(float));
  if (size) std::memcpy(array->data(), bytes, size);
  return array;
}

namespace {

// The number of floats of a weight file of size bytes whose header is at
// header; throws FileReadException unless the header is that of network with
// that number of outputs and the size agrees with it.
size_t checkedCount(const char* header, size_t size, const std::string& network, unsigned outputs) {
  if (size < NetWeights::kHeaderSize || std::memcmp(header, NetWeights::kMagic, sizeof NetWeights::kMagic) != 0)
    throwFileReadException("not a weight file");
  const char* name = header + sizeof NetWeights::kMagic;
  const std::string named(name, strnlen(name, NetWeights::kNameLength));
  uint32_t count = 0;
  uint32_t fileOutputs = 0;
  std::memcpy(&fileOutputs, header + sizeof NetWeights::kMagic + NetWeights::kNameLength, 4);
  std::memcpy(&count, header + sizeof NetWeights::kMagic + NetWeights::kNameLength + 4, 4);
  if (named != network || fileOutputs != outputs)
    throwFileReadException("the weights of " + named + " with " + std::to_string(fileOutputs) + " outputs, not of " +
                           network + " with " + std::to_string(outputs));
  if (size - NetWeights::kHeaderSize != size_t(count) * sizeof(float))
    throwFileReadException("the array is not as long as its header says");
  return count;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The array of the weight file at path, read straight into its place: the
// header first, then the floats in one read.
std::shared_ptr<const NetWeights::Array> readWeightFile(const std::string& path, const std::string& network,
                                                        unsigned outputs) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throwFileReadException(path);
  // Only a regular file has a length to read whole (a folder opens too).
  struct stat info;
  if (::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
    throwFileReadException(path);
  const size_t size = size_t(info.st_size);
  char header[NetWeights::kHeaderSize] = {};
  const size_t got = std::fread(header, 1, std::min(size, sizeof header), file.get());
  if (got != std::min(size, sizeof header)) throwFileReadException(path);
  size_t count = 0;
  try {
    count = checkedCount(header, size, network, outputs);
  } catch (FileReadException& e) {
    const std::string* why = boost::get_error_info<TagMessage>(e);
    e << TagMessage(why != nullptr ? path + ": " + *why : path);
    throw;
  }
  auto array = std::make_shared<NetWeights::Array>(count);
  // A short read (a file that shrank meanwhile) is a failure, not an array
  // ending in zeros.
  if (count && std::fread(array->data(), sizeof(float), count, file.get()) != count) throwFileReadException(path);
  return array;
}

}  // namespace

std::shared_ptr<const NetWeights::Array> NetWeights::fromFileBytes(const char* bytes, size_t size,
                                                                  const std::string& network, unsigned outputs) {
  checkedCount(bytes, size, network, outputs);
  return fromBytes(bytes + kHeaderSize, size - kHeaderSize);
}

std::string NetWeights::fileBytes(const std::string& network, unsigned outputs, const Array& values) {
  std::string bytes(kHeaderSize, '\0');
  std::memcpy(bytes.data(), kMagic, sizeof kMagic);
  std::memcpy(bytes.data() + sizeof kMagic, network.data(), std::min(network.size(), kNameLength));
  const uint32_t n = outputs;
  const uint32_t count = uint32_t(values.size());
  std::memcpy(bytes.data() + sizeof kMagic + kNameLength, &n, 4);
  std::memcpy(bytes.data() + sizeof kMagic + kNameLength + 4, &count, 4);
  bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
  return bytes;
}

std::shared_ptr<const NetWeights::Array> NetWeights::forFile(const std::string& path, const std::string& network,
                                                             unsigned outputs) {
  std::lock_guard<std::mutex> guard(s_lock);
  auto found = s_arrays.find(path);
  if (found != s_arrays.end()) return found->second;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    // Not supplied: said every time it is looked for, and not remembered,
    // so that a file put in place later is found.
    Logger::warning("the weight file %s of the network %s is missing", path.c_str(), network.c_str());
    return std::make_shared<Array>();
  }
  std::shared_ptr<const Array> array = readWeightFile(path, network, outputs);
  s_arrays.emplace(path, array);
  return array;
}

}  // namespace varnok
