#include "varnok/NetWeights.h"

#include <sys/stat.h>

#include <boost/exception/get_error_info.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "varnok/Exception.h"
#include "varnok/FileReader.h"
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

std::shared_ptr<const NetWeights::Array> NetWeights::fromFileBytes(const char* bytes, size_t size,
                                                                  const std::string& network, unsigned outputs) {
  if (size < kHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
    throwFileReadException("not a weight file");
  const char* name = bytes + sizeof kMagic;
  const std::string named(name, strnlen(name, kNameLength));
  uint32_t count = 0;
  uint32_t fileOutputs = 0;
  std::memcpy(&fileOutputs, bytes + sizeof kMagic + kNameLength, 4);
  std::memcpy(&count, bytes + sizeof kMagic + kNameLength + 4, 4);
  if (named != network || fileOutputs != outputs)
    throwFileReadException("the weights of " + named + " with " + std::to_string(fileOutputs) + " outputs, not of " +
                           network + " with " + std::to_string(outputs));
  if (size - kHeaderSize != size_t(count) * sizeof(float)) throwFileReadException("the array is not as long as its header says");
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
  const char* end = nullptr;
  std::shared_ptr<char[]> bytes = FileReader::readToBuffer(path.c_str(), &end);
  std::shared_ptr<const Array> array;
  try {
    array = fromFileBytes(bytes.get(), size_t(end - bytes.get()), network, outputs);
  } catch (FileReadException& e) {
    const std::string* why = boost::get_error_info<TagMessage>(e);
    e << TagMessage(why != nullptr ? path + ": " + *why : path);
    throw;
  }
  s_arrays.emplace(path, array);
  return array;
}

}  // namespace varnok
