// ClipboardData: the paste settings the score editor hands to every pasted
// chunk. The text styles of the copied score are matched to the target
// score's: the translation maps a copied style index to the target's, and
// the used styles count how many pasted texts use each target style, so that
// the editor can add the styles the target lacks.
#pragma once

#include <map>

struct ClipboardData {
  std::map<int, int> m_TextStyleTranslation;  // copied style index -> target style index
  std::map<int, int> m_UsedTextStyles;        // target style index -> texts pasted in it
};
