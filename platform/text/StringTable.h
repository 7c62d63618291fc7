// String tables of the bundle: text files of lines
//     "1234" = "text";
// in UTF-8, with the escapes \" \\ \n \t and \r inside the quotes and
// comments /* ... */ or // ... between entries. Keys and texts are UTF-8; a
// text that is not valid UTF-8 is read in the application's text encoding.
#pragma once

#include <string>
#include <unordered_map>

namespace plat {

class StringTable {
 public:
  // Parses `text` and adds its entries (a later entry of the same key wins).
  // Malformed entries are skipped up to the end of their line; the result
  // tells whether every entry was well-formed.
  bool Parse(const std::string& text);

  // Reads and parses a file; false when it cannot be read.
  bool LoadFile(const std::string& path);

  // The text of `key`, or null when the table lacks it.
  const std::string* Find(const std::string& key) const;

  size_t size() const { return m_entries.size(); }

 private:
  std::unordered_map<std::string, std::string> m_entries;
};

// The table `name` of the bundle's resources folder, read on first use and
// then kept for the life of the process. Safe to call from any thread. A
// missing file gives an empty table.
const StringTable& BundleStringTable(const std::string& name);

// The localised string of `key` in the bundle's table `name`, or `key` itself
// when the table lacks it (the key doubles as the default value).
std::string CopyLocalizedString(const std::string& key, const std::string& name);

}  // namespace plat
