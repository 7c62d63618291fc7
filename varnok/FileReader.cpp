#include "varnok/FileReader.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "varnok/Exception.h"

namespace varnok {

namespace {

[[noreturn]] void throwReadFailure(const char* path) {
  throwFileReadException(path);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void FileReader::retrieveFileName(const char* path, const char*& begin, const char*& end) {
  const char* separator = nullptr;
  const char* p = path;
  for (; *p; ++p)
    if (*p == '/' || *p == '\\') separator = p;
  if (!separator) {
    begin = end = path;
    return;
  }
  begin = separator + 1;
  end = p;
}

std::string FileReader::retrieveFileName(const char* path) {
  const char* begin = nullptr;
  const char* end = nullptr;
  retrieveFileName(path, begin, end);
  return std::string(begin, end);
}

std::string FileReader::stem(const std::string& name) {
  const std::string::size_type dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

std::shared_ptr<char[]> FileReader::readToBuffer(const char* path, const char** end) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) throwReadFailure(path);
  // Only a regular file has a length to read whole (a folder opens too).
  struct stat info;
  if (::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) throwReadFailure(path);
  if (std::fseek(file.get(), 0, SEEK_END) != 0) throwReadFailure(path);
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) throwReadFailure(path);
  const size_t n = static_cast<size_t>(size);
  std::shared_ptr<char[]> buffer(new char[n + 1]);
  buffer[n] = 0;
  // A short read (a file that shrank, a folder, a device) is a failure, not
  // a buffer of stale bytes.
  if (n > 0 && std::fread(buffer.get(), 1, n, file.get()) != n) throwReadFailure(path);
  if (end) *end = buffer.get() + n;
  return buffer;
}

}  // namespace varnok
