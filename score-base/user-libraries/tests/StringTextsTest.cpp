// The string-table texts of the data classes: every identifier they look up
// has a plain one-line text, and 46191 takes the file name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/foundation/CString.h"

TEST(DataClassTextsTest, EveryIdentifierHasAText) {
  std::vector<unsigned int> ids = {160,   161,   24580, 24581, 24737, 33208, 33209, 33210,
                                   46005, 46006, 46028, 46029, 46030, 46031, 46190};
  for (unsigned int id = 20756; id <= 20767; ++id) ids.push_back(id);  // name sets
  for (unsigned int id = 22001; id <= 22256; ++id) ids.push_back(id);  // programs, twice
  for (unsigned int id = 22301; id <= 22347; ++id) ids.push_back(id);  // drum keys 35 to 81
  for (unsigned int id : ids) {
    CString text;
    EXPECT_TRUE(text.LoadString(id)) << id;
    EXPECT_FALSE(text.IsEmpty()) << id;
    EXPECT_EQ(text.Find('\n'), -1) << id;
    EXPECT_EQ(text.Find("%1"), -1) << id;
  }
  CString withFile;
  ASSERT_TRUE(withFile.LoadString(46191));
  EXPECT_GE(withFile.Find("%1"), 0);
  // A new template's name is also its abbreviation: it fits 11 bytes.
  CString name;
  name.LoadString(24737);
  EXPECT_LE(name.GetLength(), 11);
}
