#include "varnok/NetWeights.h"

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <mutex>

#include "varnok/Exception.h"
#include "varnok/FileReader.h"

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

std::shared_ptr<const NetWeights::Array> NetWeights::forFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(s_lock);
  auto found = s_arrays.find(path);
  if (found != s_arrays.end()) return found->second;
  std::shared_ptr<const Array> array;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    array = std::make_shared<Array>();  // not supplied
  } else {
    const char* end = nullptr;
    std::shared_ptr<char[]> bytes = FileReader::readToBuffer(path.c_str(), &end);
    try {
      array = fromBytes(bytes.get(), size_t(end - bytes.get()));
    } catch (FileReadException& e) {
      e << TagMessage(path);
      throw;
    }
  }
  s_arrays.emplace(path, array);
  return array;
}

}  // namespace varnok
