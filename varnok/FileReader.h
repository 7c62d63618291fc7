// Path splitting and whole-file reading for the library's data files.
#pragma once

#include <memory>
#include <string>

namespace varnok {

class FileReader {
 public:
  // begin: just after the last "/" or "\\" (the path's start when there is
  // none); end: the path's terminating NUL. With no separator both point to
  // the path's start.
  static void retrieveFileName(const char* path, const char*& begin, const char*& end);
  static std::string retrieveFileName(const char* path);
  // The text before the last "." of the name; empty when there is no ".".
  static std::string stem(const std::string& name);
  // The whole file in a new buffer of size + 1 bytes, the last one 0; *end
  // (when given) receives the address just past the last byte. A file that
  // cannot be opened, measured or read whole throws FileReadException with
  // TagMessage = the path.
  static std::shared_ptr<char[]> readToBuffer(const char* path, const char** end);
};

}  // namespace varnok
