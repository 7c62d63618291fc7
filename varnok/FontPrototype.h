// A typeface's characters as seen from their four sides: one SideProfiles
// record per character, in strictly increasing SymbolType order, with the
// text file they are kept in. The file holds five lines per character: its
// code point in hexadecimal, then its Left, Right, Up and Down profiles as
// decimal entries each followed by one blank; every line ends with a line
// feed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "varnok/SideProfiles.h"

namespace varnok {

class FontPrototype {
 public:
  FontPrototype() = default;
  virtual ~FontPrototype() = default;

  // Where the prototype file lies; the plain prototype leaves path unchanged.
  virtual void getFilePath(std::string& path) const;

  // Reads the file named by getFilePath and appends its characters. A file
  // that cannot be read throws FileReadException; text that breaks the
  // format, a character out of order, a line end before the first
  // character's code, or a character whose left and right (top and bottom)
  // profiles differ in length throw WrongFileFormatException (with
  // TagFileName and TagParsedPart or TagMessage); a profile entry that is no
  // decimal int throws boost::bad_lexical_cast. Characters read before a
  // failure stay.
  void load();
  // Reads the text as a file of that name would be read (the name goes into
  // the exceptions).
  void loadFromText(const char* begin, const char* end, const std::string& fileName);
  void save(std::ostream& out) const;
  // Inserts one character in type order, after any of equal type.
  void merge(const detail::SideProfiles& record);

  const std::vector<detail::SideProfiles>& getRecords() const { return m_records; }

 private:
  std::vector<detail::SideProfiles> m_records;
};

// The one typeface in use: "times-prototype" in the library's resources folder.
class TimesPrototype : public FontPrototype {
 public:
  void getFilePath(std::string& path) const override;
};

}  // namespace varnok
