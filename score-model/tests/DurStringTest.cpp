// The rhythm of a group written as a short string, its leading and trailing
// rests and its readable description.
#include <gtest/gtest.h>

#include <string>

#include "score-model/structure/CDurString.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

TEST(DurString, ElementsRestsAndDescription) {
  CDurString rhythm;
  rhythm.Add(false, 5, 1);
  rhythm.Add(false, 6, 0);
  rhythm.Add(true, 5, 0);
  // Each element is a letter and its dot count: code 5 gives E and 6 gives F, in lower case for a
  // rest, so a dotted 5 becomes "E1".
  EXPECT_EQ(std::string("E1F0e0"), std::string(rhythm.GetString()));

  // A note ends the run of rests, so "a0a0D0" counts 2 and 0, while the all-rest "b0a0" counts 2
  // from both ends.
  struct Case {
    const char* text;
    int leading;
    int trailing;
  } cases[] = {{"a0A0a0", 1, 1}, {"", 0, 0}, {"a0a0D0", 2, 0}, {"D0D0", 0, 0}, {"b0a0", 2, 2}};
  for (const Case& c : cases) {
    CDurString group;
    // The cast assigns the text as a plain string, bypassing Add.
    static_cast<CString&>(group) = c.text;
    EXPECT_EQ(c.leading, group.GetNumBeginingRests()) << c.text;
    EXPECT_EQ(c.trailing, group.GetNumEndingRests()) << c.text;
  }

  // The notes either side of the rest merge into one plural entry.
  CDurString quarters;
  quarters.Add(false, 4, 0);
  quarters.Add(true, 4, 0);
  quarters.Add(false, 4, 0);
  EXPECT_EQ(std::string("quarter notes and quarter rest"), std::string(quarters.GetShortDescription().GetString()));
  CDurString mixed;
  // Two dots still read just "dotted".
  mixed.Add(false, 3, 2);
  mixed.Add(false, 5, 0);
  mixed.Add(true, 4, 0);
  EXPECT_EQ(std::string("half dotted note, eighth note and quarter rest"),
            std::string(mixed.GetShortDescription().GetString()));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
