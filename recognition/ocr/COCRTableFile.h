// COCRTableFile: reads one trained table of the OCR engine from its data
// file, and holds the table that every engine of the process reads.
//
// The file is text: a first line "ocr-table <name> <count>", then exactly
// count numbers separated by white space, and nothing else. A file that is
// missing, names another table, holds another count, a value that is not a
// number (or, in an integer table, not a 32-bit integer, or not finite)
// is refused with a message; nothing of it is kept.
//
// A table is installed once, before the recognition workers start, and
// only read afterwards; each engine takes its own reference when it is
// built, so a later installation never changes a table in use.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class COCRTableFile {
 public:
  // The table named name with count values from path; false with a
  // message in error when the file is missing or damaged.
  static bool Read(const char* path, const char* name, int count, bool integers, std::vector<double>& values,
                   std::string& error);
  // The same for a table whose size is its file's own: the count of the
  // first line, which must lie between 1 and maxCount.
  static bool ReadSized(const char* path, const char* name, int maxCount, bool integers,
                        std::vector<double>& values, std::string& error);
};

// The process-wide table of one kind (one instance per table kind).
template <class Table>
class COCRInstalledTable {
 public:
  std::shared_ptr<const Table> Get() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table;
  }
  void Set(std::shared_ptr<const Table> table) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_table = std::move(table);
  }

 private:
  std::mutex m_mutex;
  std::shared_ptr<const Table> m_table;
};
