/*
 * Reads a typeface's side profiles from text, checks them and writes them back. load gets the path
 * from the virtual getFilePath, so a derived prototype only has to name its file, and passes the
 * buffer to loadFromText. That function walks the text token by token, a token being a run of
 * hexadecimal digits or a line end, while a line counter decides what a run means. Records are
 * appended to m_records, and save writes them in that order.
 */
#include "varnok/FontPrototype.h"

#include <algorithm>
#include <ios>

#include <boost/lexical_cast.hpp>

#include "varnok/Environment.h"
#include "varnok/Exception.h"
#include "varnok/FileReader.h"
#include "varnok/SymbolTypeQuery.h"

namespace varnok {

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEndChar(char c) { return c == '\r' || c == '\n'; }

unsigned hexValue(const char* begin, const char* end) {
  unsigned long long v = 0;
  for (const char* p = begin; p != end; ++p) {
    const char c = *p;
    const unsigned d = c <= '9' ? unsigned(c - '0') : c <= 'F' ? unsigned(c - 'A' + 10) : unsigned(c - 'a' + 10);
    // Saturates: a code this large is no ASCII character either way.
    v = std::min<unsigned long long>(v * 16 + d, 0xFFFFFFFFull);
  }
  return static_cast<unsigned>(v);
}

[[noreturn]] void throwParseError(const std::string& fileName, const char* begin, const char* parsedEnd) {
  boost::throw_exception(WrongFileFormatException() << TagFileName(fileName)
                                                    << TagParsedPart(std::string(begin, parsedEnd)));
}

}  // namespace

void FontPrototype::getFilePath(std::string&) const {}

void TimesPrototype::getFilePath(std::string& path) const {
  // Before Environment::init there is no instance, and the path becomes "/times-prototype".
  const Environment* environment = Environment::get();
  path = (environment ? environment->getResourcesDir() : std::string()) + "/times-prototype";
}

void FontPrototype::load() {
  std::string path;
  getFilePath(path);
  const char* end = nullptr;
  std::shared_ptr<char[]> buffer = FileReader::readToBuffer(path.c_str(), &end);
  loadFromText(buffer.get(), end, path);
}

void FontPrototype::loadFromText(const char* begin, const char* end, const std::string& fileName) {
  // 0 stands for the code line and 1 to 4 for profiles[0] to profiles[3]. An empty line counts
  // like the others and gives an empty profile.
  int line = 0;
  bool recordStarted = false;
  const char* p = begin;
  while (p != end) {
    const char* q = p;
    while (q != end && isBlank(*q)) ++q;
    if (q != end && isHexDigit(*q)) {
      const char* run = q;
      while (q != end && isHexDigit(*q)) ++q;
      if (line == 0) {
        m_records.emplace_back(SymbolTypeQuery::fromUnicode(hexValue(run, q)));
        recordStarted = true;
        const size_t n = m_records.size();
        // The record before may come from an earlier load, so a second text must start above the
        // last type already held.
        if (n >= 2 && m_records[n - 2].type >= m_records[n - 1].type)
          boost::throw_exception(WrongFileFormatException()
                                 << TagFileName(fileName)
                                 << TagMessage("Symbol with greater type isearlier than symbol withlower type."));
      } else {
        // A run is collected by hexadecimal digits here too, so 1f reaches lexical_cast whole and
        // is refused there instead of being read as 1.
        m_records.back().profiles[line - 1].push_back(boost::lexical_cast<int>(std::string(run, q)));
      }
    } else if (q != end && isLineEndChar(*q)) {
      // A line end before any code would leave the profile lines without a
      // record to fill.
      if (!recordStarted) throwParseError(fileName, begin, p);
      // CR LF is one line end; counted as two it would put an extra empty line into the record.
      if (*q == '\r' && q + 1 != end && q[1] == '\n') ++q;
      ++q;
      line = line == 4 ? 0 : line + 1;
      // The comparisons of the segmentation pair the left profile with the
      // right one and the top with the bottom entry by entry.
      if (line == 0) {
        const auto& p = m_records.back().profiles;
        if (p[0].size() != p[1].size() || p[2].size() != p[3].size())
          boost::throw_exception(WrongFileFormatException() << TagFileName(fileName)
                                                            << TagParsedPart(std::string(begin, q))
                                                            << TagMessage("Side profiles of unequal length."));
      }
    } else {
      // Text that forms no token is allowed only after the last token.
      if (std::any_of(p, end, [](char c) { return isHexDigit(c) || isLineEndChar(c); }))
        throwParseError(fileName, begin, p);
      break;
    }
    p = q;
  }
  // Each record needs all five line ends: a text that stops after its Down entries without one
  // leaves line at 4 and is refused.
  if (line != 0) throwParseError(fileName, begin, p);
}

void FontPrototype::save(std::ostream& out) const {
  for (const detail::SideProfiles& r : m_records) {
    out << std::hex << SymbolTypeQuery::toUnicode(r.type) << std::dec << '\n';
    for (const auto& profile : r.profiles) {
      for (int v : profile) out << v << ' ';
      out << '\n';
    }
  }
}

void FontPrototype::merge(const detail::SideProfiles& record) {
  // The binary search needs m_records sorted, and inserting at its result keeps it so.
  auto at = std::upper_bound(m_records.begin(), m_records.end(), record);
  m_records.insert(at, record);
}

}  // namespace varnok
