/*
 * Turns a text table into numbers and hands them over after the whole file has passed its checks.
 * ReadSized opens the file to learn its count, then calls Read, which opens it again and checks
 * header and values in full. Both empty the caller's vector first, and a failure returns false
 * with a message that starts with the path.
 */
#include "recognition/ocr/COCRTableFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

const char kMagic[] = "ocr-table";

// The largest table the engine has (the rejector's): a count beyond it is
// damage, not a table.
const int kMaxCount = 1 << 20;

// Accepts a word if the conversion consumes all of it, so "12.5" fails in integer mode instead of
// becoming 12. A double holds every 32-bit integer exactly, so one value type serves both modes.
bool ParseNumber(const std::string& word, bool integer, double& value) {
  const char* s = word.c_str();
  char* end = nullptr;
  // The conversions set errno on overflow but do not reset it on success; a stale value would
  // refuse a good number.
  errno = 0;
  if (integer) {
    long long v = std::strtoll(s, &end, 10);
    if (errno || *end || end == s || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<double>(v);
    return true;
  }
  double v = std::strtod(s, &end);
  // strtod reads "inf" and "nan" without an error, hence the separate finite test.
  if (errno || *end || end == s || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

bool COCRTableFile::Read(const char* path, const char* name, int count, bool integers, std::vector<double>& values,
                         std::string& error) {
  values.clear();
  std::string where = std::string("OCR table file \"") + (path ? path : "") + "\": ";
  if (!path || !name || count <= 0 || count > kMaxCount) {
    error = where + "no table to read";
    return false;
  }
  std::ifstream in(path);
  if (!in) {
    error = where + "cannot be opened";
    return false;
  }
  std::string header;
  std::getline(in, header);
  std::istringstream fields(header);
  std::string magic, fileName, fileCount, extra;
  fields >> magic >> fileName >> fileCount;
  if (magic != kMagic || fileName.empty() || fileCount.empty() || (fields >> extra)) {
    error = where + "not an OCR table (the first line must be \"ocr-table <name> <count>\")";
    return false;
  }
  if (fileName != name) {
    error = where + "holds the table \"" + fileName + "\", not \"" + name + "\"";
    return false;
  }
  // Compared as text, so a count written "0100" does not match 100.
  if (fileCount != std::to_string(count)) {
    error = where + "holds " + fileCount + " values; the table \"" + name + "\" has " + std::to_string(count);
    return false;
  }
  std::vector<double> read;
  read.reserve(count);
  std::string word;
  while (in >> word) {
    double v = 0;
    if (!ParseNumber(word, integers, v)) {
      error = where + "value " + std::to_string(read.size() + 1) + " (\"" + word.substr(0, 32) + "\") is not " +
              (integers ? "a 32-bit integer" : "a finite number");
      return false;
    }
    // Tested before storing, so an overlong file stops at its first surplus value and the vector
    // stays within its reserved size.
    if (static_cast<int>(read.size()) == count) {
      error = where + "more than " + std::to_string(count) + " values";
      return false;
    }
    read.push_back(v);
  }
  // The loop also ends on a device error, which would otherwise be reported as a short file.
  if (in.bad()) {
    error = where + "could not be read";
    return false;
  }
  if (static_cast<int>(read.size()) != count) {
    error = where + "ends after " + std::to_string(read.size()) + " of " + std::to_string(count) + " values";
    return false;
  }
  values.swap(read);
  error.clear();
  return true;
}

bool COCRTableFile::ReadSized(const char* path, const char* name, int maxCount, bool integers,
                              std::vector<double>& values, std::string& error) {
  values.clear();
  std::string where = std::string("OCR table file \"") + (path ? path : "") + "\": ";
  std::ifstream in(path ? path : "");
  if (!path || !in) {
    error = where + "cannot be opened";
    return false;
  }
  std::string header, magic, fileName, fileCount;
  std::getline(in, header);
  std::istringstream fields(header);
  fields >> magic >> fileName >> fileCount;
  char* end = nullptr;
  long long count = std::strtoll(fileCount.c_str(), &end, 10);
  // An overflowing count needs no errno test: strtoll then returns its largest or smallest value,
  // which the range test refuses.
  if (magic != kMagic || fileCount.empty() || *end || count < 1 || count > std::min(maxCount, kMaxCount)) {
    error = where + "not an OCR table of at most " + std::to_string(std::min(maxCount, kMaxCount)) + " values";
    return false;
  }
  return Read(path, name, static_cast<int>(count), integers, values, error);
}
