// The application's string table as the build lays it out: every identifier
// the code looks up has a text of the form its caller needs.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "framework/foundation/CString.h"
#include "platform/files/Bundle.h"
#include "platform/text/StringTable.h"

namespace {

enum class Form {
  Plain,         // shown as it stands: one line, no placeholder
  FileName,      // formatted with the file name in place of %1
  ProfileEntry,  // section, key and default value, one per line
};

struct Use {
  UINT id;
  Form form;
  const char* where;
};

const Use kUses[] = {
    // Message boxes of the score loader.
    {35, Form::Plain, "score of a newer version"},
    {162, Form::Plain, "damaged score file"},
    {1176, Form::Plain, "error a message could not recover from"},
    // Message-box buttons.
    {24598, Form::Plain, "button Ignore"},
    {24599, Form::Plain, "button Retry"},
    {24600, Form::Plain, "button Abort"},
    {24601, Form::Plain, "button Yes"},
    {24602, Form::Plain, "button No"},
    {24603, Form::Plain, "button Cancel"},
    {24604, Form::Plain, "button OK"},
    // The folder and name shown for a page image whose path has no folder.
    {24718, Form::Plain, "page image without a folder"},
    // Dialog captions.
    {54016, Form::Plain, "score settings caption"},
    {54017, Form::Plain, "preferences caption"},
    // Preferences pages and groups.
    {12001, Form::Plain, "group"},
    {50000, Form::Plain, "page"},
    {50001, Form::Plain, "page"},
    {50002, Form::Plain, "page"},
    {50003, Form::Plain, "group"},
    {50004, Form::Plain, "page and group"},
    {50005, Form::Plain, "page"},
    {50007, Form::Plain, "group"},
    {50020, Form::Plain, "page"},
    {50021, Form::Plain, "group"},
    {50027, Form::Plain, "group"},
    {50028, Form::Plain, "page"},
    {50029, Form::Plain, "group"},
    {50037, Form::Plain, "page and group"},
    {50062, Form::Plain, "page"},
    {50066, Form::Plain, "group"},
    {51000, Form::Plain, "group"},
    {51001, Form::Plain, "group"},
    {51002, Form::Plain, "group"},
    {51003, Form::Plain, "group"},
    {51004, Form::Plain, "group"},
    {51005, Form::Plain, "group"},
    {51007, Form::Plain, "page"},
    {51008, Form::Plain, "group"},
    {51012, Form::Plain, "group"},
    {52029, Form::Plain, "group"},
    {52035, Form::Plain, "group"},
    {52042, Form::Plain, "group"},
    {52046, Form::Plain, "page and group"},
    {54050, Form::Plain, "group"},
    // Pages and groups shared by the preferences and a score's settings.
    {53001, Form::Plain, "page"},
    {53002, Form::Plain, "page"},
    {53003, Form::Plain, "group"},
    {53010, Form::Plain, "group"},
    {53022, Form::Plain, "group"},
    {54001, Form::Plain, "group"},
    {54002, Form::Plain, "group"},
    {54003, Form::Plain, "group"},
    {54019, Form::Plain, "page and group"},
    {54033, Form::Plain, "group"},
    {54037, Form::Plain, "group"},
    {54053, Form::Plain, "group"},
    {54070, Form::Plain, "group"},
    // Score settings pages and groups.
    {53000, Form::Plain, "page"},
    {53017, Form::Plain, "page and group"},
    {53018, Form::Plain, "group"},
    {53027, Form::Plain, "group"},
    {53028, Form::Plain, "group"},
    {54005, Form::Plain, "page and group"},
    {61607, Form::Plain, "group"},
    {61610, Form::Plain, "group"},
    {61612, Form::Plain, "group"},
    // Folder of the sample page images, joined to the documents folder.
    {63539, Form::Plain, "folder name"},
    // Profile entries of the magnifier and the palettes.
    {296, Form::ProfileEntry, "magnifier options"},
    {297, Form::ProfileEntry, "magnifier window"},
    {63513, Form::ProfileEntry, "palette placement"},
    // Archive errors.
    {61446, Form::Plain, "name of a file without one"},
    {61872, Form::FileName, "archive error 0"},
    {61873, Form::FileName, "archive error 1"},
    {61874, Form::FileName, "archive error 2"},
    {61875, Form::FileName, "archive error 3"},
    {61876, Form::FileName, "archive error 4"},
    {61877, Form::FileName, "archive error 5"},
    {61878, Form::FileName, "archive error 6"},
    {61879, Form::FileName, "archive error 7"},
};

TEST(StringTableCoverage, EveryIdentifierInUseHasATextOfItsForm) {
  // A malformed line would silently lose its entry.
  std::ifstream file(plat::BundleResourcePath("Strings"), std::ios::binary);
  ASSERT_TRUE(file.is_open()) << plat::BundleResourcePath("Strings");
  std::ostringstream contents;
  contents << file.rdbuf();
  plat::StringTable table;
  EXPECT_TRUE(table.Parse(contents.str())) << "a malformed entry in the string table";

  for (const Use& use : kUses) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", use.id);
    SCOPED_TRACE(std::string(digits) + " (" + use.where + ")");
    CString text;
    if (!text.LoadString(use.id)) {
      ADD_FAILURE() << "no text";
      continue;
    }
    EXPECT_STRNE(text, digits);
    const std::string s(text, static_cast<size_t>(text.GetLength()));
    const size_t lines = 1 + static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
    switch (use.form) {
      case Form::Plain:
        EXPECT_EQ(lines, 1u) << s;
        EXPECT_EQ(s.find('%'), std::string::npos) << s;
        break;
      case Form::FileName:
        EXPECT_EQ(lines, 1u) << s;
        EXPECT_NE(s.find("%1"), std::string::npos) << s;
        break;
      case Form::ProfileEntry: {
        EXPECT_EQ(lines, 3u) << s;
        if (lines != 3) break;
        const size_t keyStart = s.find('\n') + 1;
        EXPECT_GT(keyStart, 1u) << "empty section";
        EXPECT_GT(s.find('\n', keyStart), keyStart) << "empty key";
        break;
      }
    }
  }
}

}  // namespace
