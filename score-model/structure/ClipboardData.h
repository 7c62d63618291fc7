// ClipboardData: the paste settings the score clipboard hands to the score's
// paste members: seven one-byte flags, the map of the copied score's
// instrument templates to the target's, one counter per target template of
// the staves that already received a measure in the bar being pasted, and
// the text-style maps that the pasted texts read and fill (not owned).
#pragma once

#include <map>

struct ClipboardData {
  enum {
    kBefore = 0,          // the pasted bars go before the insertion point (else after)
    kInsert = 1,          // insert new bars (else paste into the existing ones)
    kHiddenMeasures = 2,  // paste hidden measures too
    kSignatures = 3,      // when inserting, also time signatures and line parameters
    kWholeBars = 4,       // hidden measures, time signatures, all line parameters, no barlines
    kBarWidths = 5,       // a staff pasted into existing bars also gives them its bars' widths
    kReplace = 6,         // each target measure is emptied first
    kFlags = 7
  };
  static const int kTemplates = 256;

  bool flags[kFlags] = {};
  int templateMap[kTemplates] = {};
  int templateCounters[kTemplates] = {};
  // Copied text-style index to target index, filled by the style merge.
  std::multimap<int, int>* m_pTextStylesMerged = nullptr;
  // Target text-style indexes the pasted chunks used.
  std::multimap<int, int>* m_pTextStylesUsed = nullptr;
};
