// The new-score records and the template table: reading "SysTempl.dat"
// (count limit, dropped templates, bracketing tokens), copying a template
// into a system setup for A4 and for other paper, and the score setup's
// defaults.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "score-base/new-score/CNewScoreTemplates.h"
#include "score-base/new-score/CScoreSetup.h"
#include "score-base/new-score/CSystemSetup.h"

namespace {

// The unnamed stream is destroyed at the end of its statement, which closes the file before the
// path goes back to the caller and Load opens it.
std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = std::string(ORKENNA_BINARY_DIR) + "/" + name;
  std::ofstream(path) << text;
  return path;
}

// A template of n one-line staves named idN.
std::string Template(int n, int staves) {
  // The two line counts differ (8 for other paper, 9 for A4), so a test can tell which was copied.
  // The token "T" sets the first flag and "X" leaves the second off.
  std::string t = "id" + std::to_string(n) + " f" + std::to_string(n) + ".qvf 8 9 " + std::to_string(staves) +
                  " 4 T X\n";
  // Distances come in unequal pairs as well: 40 and 300 for other paper, 50 and 317 for A4.
  for (int s = 0; s < staves; ++s) t += " 40 50 3 300 317 0x0033 2 -3\n";
  return t;
}

}  // namespace

TEST(NewScoreTemplates, TheTableHoldsAtMostTwentyAndDropsTemplatesOfFourStaves) {
  // The count and the number of records agree at 25, so it is the limit of the table, not the end
  // of the file, that stops at id19.
  std::string many = "25\n";
  for (int i = 0; i < 25; ++i) many += Template(i, 1);
  CNewScoreTemplates table;
  table.Load(WriteFile("many.dat", many).c_str());
  EXPECT_EQ(table.GetCount(), 20);
  EXPECT_EQ(table.FindTemplateById("id19"), 19);
  EXPECT_EQ(table.FindTemplateById("id20"), -1);

  // The four-staff template is read and dropped: the next takes its slot.
  table.Load(WriteFile("four.dat", "3\n" + Template(0, 2) + Template(1, 4) + Template(2, 3)).c_str());
  ASSERT_EQ(table.GetCount(), 2);
  EXPECT_EQ(table.FindTemplateById("id1"), -1);
  EXPECT_EQ(table.FindTemplateById("id2"), 1);
  const NewScoreTemplateData& t = table.Get(1);
  EXPECT_EQ(t.fileName, "f2.qvf");
  EXPECT_EQ(t.staves, 3);
  EXPECT_TRUE(t.flagT);
  EXPECT_FALSE(t.flagP);
  EXPECT_EQ(t.staff[2].bracketing, 0x33);
  EXPECT_EQ(t.staff[2].keySignature, -3);

  // The table still holds two templates from the load before, so a count of 0 shows that a failed
  // open also clears it.
  table.Load((std::string(ORKENNA_BINARY_DIR) + "/no-such-table.dat").c_str());
  EXPECT_EQ(table.GetCount(), 0);
}

TEST(NewScoreTemplates, BracketingTokensReadFourHexDigitsAfterTwoCharacters) {
  // In "0x0g1A" the g counts as 0, which leaves 0x001a. Tokens of five and seven characters give
  // 0, and "zz1234" shows that the first two characters are not examined.
  const std::pair<const char*, unsigned> cases[] = {
      {"0x0033", 0x33}, {"0xFFff", 0xffff}, {"0x0g1A", 0x001a}, {"0x033", 0}, {"0x00033", 0}, {"zz1234", 0x1234},
  };
  for (const auto& [token, value] : cases) EXPECT_EQ(CNewScoreTemplates::Hex(token), value) << token;
}

TEST(NewScoreTemplates, TheApplicationsTableNamesTheTemplatesTheScoreBuilderLooksFor) {
  // No Load call here: the constructor reads the table from the resources folder, which the test
  // therefore needs to find.
  CNewScoreTemplates table;
  EXPECT_EQ(table.GetCount(), 11);
  EXPECT_EQ(table.FindTemplateById("IDR_ST_SYSTEM_SOLO_PART"), 0);
  EXPECT_EQ(table.FindTemplateById("IDR_ST_SYSTEM_PIANO"), 1);
  EXPECT_EQ(table.FindTemplateById("IDR_ST_SYSTEM_VOCAL_PIANO"), 2);
  EXPECT_GE(table.FindTemplateById("IDR_ST_SYSTEM_DRUM"), 0);
}

TEST(SystemSetup, ATemplateIsCopiedForItsPaperAndTheRestReset) {
  CNewScoreTemplates table;
  table.Load(WriteFile("two.dat", "1\n" + Template(0, 2)).c_str());
  CSystemSetup a4;
  EXPECT_EQ(a4.m_nStaves, 1);
  EXPECT_EQ(a4.m_nBarsPerLine, 3);
  EXPECT_EQ(a4.LoadTemplate(table, 0, 1), 1);
  EXPECT_EQ(a4.m_nLines, 9);
  EXPECT_EQ(a4.m_nStaves, 2);
  EXPECT_EQ(a4.m_nBarsPerLine, 4);
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(a4.m_Staves[s].lineDistance, 50);
    EXPECT_EQ(a4.m_Staves[s].distanceBelow, 317);
    EXPECT_EQ(a4.m_Staves[s].templateIndex, 3);
    EXPECT_EQ(a4.m_Staves[s].bracketing, 0x33);
    EXPECT_EQ(a4.m_Staves[s].clef, 2);
    EXPECT_EQ(a4.m_Staves[s].keySignature, -3);
  }
  // Entry 2 is the first past the two-staff template and 99 the last of the array.
  for (int s : {2, 50, 99}) {
    EXPECT_EQ(a4.m_Staves[s].lineDistance, 100);
    EXPECT_EQ(a4.m_Staves[s].distanceBelow, 200);
    EXPECT_EQ(a4.m_Staves[s].templateIndex, 0);
    EXPECT_EQ(a4.m_Staves[s].bracketing, 0);
    EXPECT_EQ(a4.m_Staves[s].clef, 1);
    EXPECT_EQ(a4.m_Staves[s].keySignature, 0);
  }
  CSystemSetup letter;
  // Form 4 stands for any paper other than form 1, so the first number of each pair is expected.
  letter.LoadTemplate(table, 0, 4);
  EXPECT_EQ(letter.m_nLines, 8);
  EXPECT_EQ(letter.m_Staves[1].lineDistance, 40);
  EXPECT_EQ(letter.m_Staves[1].distanceBelow, 300);
}

TEST(ScoreSetup, DefaultsAndClearedClefs) {
  CScoreSetup setup;
  CString untitled;
  untitled.LoadString(24613);
  // An unresolved string would make both sides of the title comparison empty and equal, so its
  // presence is checked first.
  EXPECT_FALSE(untitled.IsEmpty());
  EXPECT_EQ(setup.m_strTitle, untitled.Left(CScoreSetup::kTitleLength));
  EXPECT_EQ(setup.m_nTempoDuration, 4);
  EXPECT_EQ(setup.m_nTempoDots, 0);
  EXPECT_EQ(setup.m_nTempoValue, 120);
  EXPECT_EQ(setup.m_bSetClefs, 1);
  // Index 63 is the last staff, so the copy and the clearing are tested up to the end of the
  // array.
  setup.m_Clefs[63] = 4;
  setup.m_KeySignatures[5] = 2;
  CScoreSetup copy = setup;
  EXPECT_EQ(copy.m_Clefs[63], 4);
  EXPECT_EQ(copy.m_KeySignatures[5], 2);
  copy.ZeroClefsAndSignatures();
  for (int i = 0; i < CScoreSetup::kMaxStaves; ++i) {
    EXPECT_EQ(copy.m_Clefs[i], 1);
    EXPECT_EQ(copy.m_KeySignatures[i], 0);
  }
}
