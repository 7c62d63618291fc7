// The beat-division table: entry, denominator default, overall default.
#include <gtest/gtest.h>

#include "score-base/midi-link/CTS2BDTimeSignatureData.h"

// Checks each fallback level of the lookup, first on the shared standard table and then on a table
// filled step by step.
TEST(BeamDivision, TheStandardTableFallsBackFromEntryToDenominatorToOverallDefault) {
  struct Row {
    int num, den, division;
  } rows[] = {
      {4, 4, 1}, {3, 4, 1}, {2, 4, 1}, {6, 4, 3}, {5, 4, 2},  {2, 2, 1}, {3, 2, 1},
      {6, 8, 3}, {9, 8, 3}, {4, 8, 2}, {8, 8, 2}, {7, 8, 3},  {3, 16, 2}, {1, 1, 2},
  };
  const CTS2BDTimeSignatureData& table = CTS2BDTimeSignatureData::Standard();
  for (const Row& row : rows)
    EXPECT_EQ(table.TimeSig2BeamDiv(row.num, row.den), row.division) << row.num << "/" << row.den;
}

// The 5/16 entry also answers 7/16, through the default it created. Changing that default to 1
// then moves 7/16 only, since 5/16 still finds its own entry first.
TEST(BeamDivision, AFirstEntryCreatesItsDenominatorWithThatDefault) {
  CTS2BDTimeSignatureData table;
  EXPECT_EQ(table.TimeSig2BeamDiv(3, 4), 0);
  table.ts2bd(5, 16, 4);
  EXPECT_EQ(table.TimeSig2BeamDiv(5, 16), 4);
  EXPECT_EQ(table.TimeSig2BeamDiv(7, 16), 4);
  table.ts2bd_den_default(16, 1);
  EXPECT_EQ(table.TimeSig2BeamDiv(7, 16), 1);
  EXPECT_EQ(table.TimeSig2BeamDiv(5, 16), 4);
}
