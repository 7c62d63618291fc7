// Drum-set templates: named percussion maps the user stores and recalls from
// the drum-set dialog, kept in "drumset_templates.dat" in the user folder.
//
// The file: the numbers 0, 5 and 25, each but the last followed by a line
// feed; then per template a line feed, its stored name (no white space) and
// 125 entries, each a space and one raw byte, the key (0 = none): the row for
// one staff line first, then two to five lines, each from position 0 to 24.
// Keys of white-space value (9 to 13, 32) and above 127 cannot be stored and
// are written as 0.
//
// The file is user data: the reader takes it in whole (up to a limit), never
// reads past its end, and tells a damaged file from a missing one; a save
// goes through a mirror file put in place only once complete, and a damaged
// file that was reported is kept as "<name>.bak" before it is replaced.
#pragma once

#include <map>
#include <string>

#include "framework/foundation/CString.h"
#include "score-model/structure/CDrumSet.h"

class CDrumSetTemplate {
 public:
  // The default template: empty name, the built-in default map.
  CDrumSetTemplate() = default;
  CDrumSetTemplate(const std::string& storedName, const CDrumSet& map) : m_strName(storedName), m_map(map) {}

  // A name as stored: every white-space character becomes an underscore.
  static std::string StoredName(const std::string& displayName);
  // A stored name as shown: underscores become spaces.
  static std::string DisplayName(const std::string& storedName);

  std::string m_strName;  // the stored name
  CDrumSet m_map;
};

class CDrumSetTemplates {
 public:
  enum : unsigned int {
    IDS_DEFAULT_TEMPLATE = 50069,  // the name of the template a missing file gives
    IDS_TEMPLATES_DAMAGED = 50070,
    IDS_TEMPLATES_SAVE_FAILED = 50071
  };
  // How LoadFromFile found the file.
  enum LoadResult { kRead, kMissing, kDamaged };
  // Files larger than this are not templates files: taken as damaged.
  static const size_t kMaxFileSize = 16u << 20;
  static const char kFileName[];

  // The templates file in the user folder.
  static CString GetFilePath();

  // Empties the list and reads the templates file of the user folder; a
  // damaged file is reported with a message (once per object and path).
  LoadResult Load();
  // Reads the file into the list (entries of equal display name replace
  // earlier ones). A missing file, or one whose header is wrong, leaves one
  // template instead: the default map under the name of string 50069. A
  // template cut short is still entered, its missing keys repeating the last
  // key read; that, and keys above 127 (read as 0), make the file damaged.
  LoadResult LoadFromFile(const char* path);
  // Writes the list to the templates file of the user folder; false (with a
  // message) when it cannot be written, the old file then left as it was.
  bool Save();
  bool SaveToFile(const char* path);

  // The display name of the first template, in name order, whose map equals
  // map in all 125 keys; empty when none.
  std::string FindByDrumSet(const CDrumSet& map) const;
  // The template of that display name, or the default template.
  CDrumSetTemplate Get(const std::string& displayName) const;
  // Enters the template under its display name, replacing one of that name.
  void Set(const CDrumSetTemplate& t) { m_map[CDrumSetTemplate::DisplayName(t.m_strName)] = t; }

  // By display name.
  std::map<std::string, CDrumSetTemplate> m_map;

 private:
  // The damaged file this object reported, kept before it is replaced.
  CString m_strDamagedPath;
};
