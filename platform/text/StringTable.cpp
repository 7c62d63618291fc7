/*
 * Turns the text of a string table into key and value pairs and serves lookups from tables cached
 * per name. A cursor walks the text once, and each entry it reads has its value brought to UTF-8
 * before it is stored. A lookup by table name loads that table under a lock the first time, then
 * searches it without the lock, which works because nothing here changes a cached table after its
 * load.
 */
#include "platform/text/StringTable.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/files/Bundle.h"
#include "platform/text/TextEncoding.h"

namespace plat {
namespace {

class Parser {
 public:
  explicit Parser(const std::string& text) : m_text(text) {}

  bool AtEnd() {
    SkipSpaceAndComments();
    return m_pos >= m_text.size();
  }

  // Reads one entry; false when it is malformed (the position is then moved
  // past the end of the line).
  bool Entry(std::string& key, std::string& value) {
    if (!Quoted(key) || !Expect('=') || !Quoted(value)) {
      SkipLine();
      return false;
    }
    SkipSpaceAndComments();
    if (m_pos < m_text.size() && m_text[m_pos] == ';') ++m_pos;
    return true;
  }

 private:
  void SkipSpaceAndComments() {
    while (m_pos < m_text.size()) {
      char c = m_text[m_pos];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++m_pos;
      } else if (m_text.compare(m_pos, 2, "//") == 0) {
        SkipLine();
      } else if (m_text.compare(m_pos, 2, "/*") == 0) {
        std::string::size_type end = m_text.find("*/", m_pos + 2);
        // An unclosed block comment swallows the rest of the text.
        m_pos = end == std::string::npos ? m_text.size() : end + 2;
      } else if (m_pos == 0 && m_text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_pos = 3;  // byte-order mark
      } else {
        break;
      }
    }
  }

  void SkipLine() {
    std::string::size_type nl = m_text.find('\n', m_pos);
    m_pos = nl == std::string::npos ? m_text.size() : nl + 1;
  }

  bool Expect(char c) {
    SkipSpaceAndComments();
    if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
    ++m_pos;
    return true;
  }

  bool Quoted(std::string& out) {
    out.clear();
    SkipSpaceAndComments();
    if (m_pos >= m_text.size() || m_text[m_pos] != '"') return false;
    ++m_pos;
    while (m_pos < m_text.size()) {
      char c = m_text[m_pos++];
      if (c == '"') return true;
      if (c == '\n') return false;  // an unterminated text ends at its line
      if (c != '\\') {
        out += c;
        continue;
      }
      if (m_pos >= m_text.size()) return false;
      char e = m_text[m_pos++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        // An unknown escape keeps its backslash: \q yields both characters.
        default: out += '\\'; out += e; break;
      }
    }
    return false;
  }

  // Held by reference, so the text must outlive the parser.
  const std::string& m_text;
  std::string::size_type m_pos = 0;
};

}  // namespace

bool StringTable::Parse(const std::string& text) {
  Parser parser(text);
  bool wellFormed = true;
  std::string key, value, utf8;
  // Even a failed entry moves the position forward, so the loop ends on any input.
  while (!parser.AtEnd()) {
    if (!parser.Entry(key, value)) {
      wellFormed = false;
      continue;
    }
    // Only the value is converted; the key is stored byte for byte, and lookups must pass the same
    // bytes.
    if (!ToUtf8WithFallback(value.data(), value.size(), utf8)) {
      wellFormed = false;
      continue;
    }
    m_entries[key] = utf8;
  }
  return wellFormed;
}

bool StringTable::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  // The result is dropped: malformed entries do not fail the load, and the good ones stay.
  Parse(buf.str());
  return true;
}

const std::string* StringTable::Find(const std::string& key) const {
  auto it = m_entries.find(key);
  return it == m_entries.end() ? nullptr : &it->second;
}

const StringTable& BundleStringTable(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<StringTable>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  // A new name inserts a null pointer, which marks a table not loaded yet. A failed load still
  // leaves a table here, so the file is not tried again.
  std::unique_ptr<StringTable>& table = tables[name];
  if (!table) {
    table = std::make_unique<StringTable>();
    table->LoadFile(BundleResourcePath(name));
  }
  return *table;
}

std::string CopyLocalizedString(const std::string& key, const std::string& name) {
  const std::string* text = BundleStringTable(name).Find(key);
  return text ? *text : key;
}

}  // namespace plat
