// ClipboardData: the paste settings handed to every paste member of the
// score model. The editor's clipboard embeds one; other callers (creating a
// part from a staff) build their own. The flags are single bytes in this
// order; the text-style maps are filled while pasting and not owned.
#pragma once

#include <map>

struct ClipboardData {
  // When inserting whole bars: before the target bar (true) or after it.
  bool m_bBefore = false;
  // Whole bars become new bars (true) or merge into the existing ones.
  bool m_bInsert = false;
  // Paste every copied measure, hidden ones too.
  bool m_bAllMeasures = false;
  // A paste of whole bars (true) or at a time position (false).
  bool m_bWholeBars = false;
  // Always carry the measures' and bars' attributes over, and paste hidden
  // measures too.
  bool m_bMeasureAttributes = false;
  // Set by the part-creation caller.
  bool m_bPartCreation = false;
  // Clear the target range before pasting into it.
  bool m_bReplace = false;
  // Copied text-style index to target index, filled by the style merge.
  std::multimap<int, int>* m_pTextStylesMerged = nullptr;
  // Target text-style indexes the pasted chunks used.
  std::multimap<int, int>* m_pTextStylesUsed = nullptr;
  // Copied voice (instrument template) index to target index.
  int m_voicesMerged[256] = {};
  // Per target voice, how many copied staves of it the bar being pasted has
  // placed so far.
  int m_voicesUsed[256] = {};
};
