/*
 * Turns one character's features into a filled record, and finds the column where a wide picture
 * can be cut. ClassificationSVM takes the tree's answer code, tests it against the boxes, and
 * either recodes it into a printed character with an italic estimate or marks it rejected and
 * keeps the code as the alternative. The feature vector and the result record are members reused
 * by each call, so a caller that needs a result for longer must copy it.
 */
#include "recognition/ocr/CLinearClassification.h"

#include <algorithm>

#include "recognition/ocr/CLinearInitiator.h"

namespace {

const char kSharpS = '\xA7';

// The older linear path's tables (never trained for this engine): the
// initiator's, and limits of zeros.
const double kZeroLimits[CFeatures::kCount * CLinearClassification::kLinearClasses] = {};

// The order follows the fields of LinearTables: scale, translation, threshold, weights, lower,
// upper.
CLinearClassification::LinearTables ZeroLinearTables() {
  return {CLinearInitiator::Scale(), CLinearInitiator::Translation(), CLinearInitiator::Threshold(),
          CLinearInitiator::Wages(), kZeroLimits,                     kZeroLimits};
}

}  // namespace

CLinearClassification::CLinearClassification()
    : m_pictureWidth(0),
      m_pictureHeight(0),
      m_features(CFeatures::kCount),
      m_linear(ZeroLinearTables()),
      m_scaled(CFeatures::kCount),
      m_classMin(kLinearClasses),
      m_classMax(kLinearClasses),
      m_rejectCounter(0) {
  m_result.iItalic = 0;
  m_linearResult.iItalic = 0;
  m_linearResult.Group = 0;
}

COCRInfo* CLinearClassification::ClassificationSVM(CFeatures& features, CRect& rect, COCR*, int) {
  features.CreateFeaturesVector(CFeatures::kCount, m_features, m_pictureWidth, m_pictureHeight);
  CString answer = m_svm.Classification(m_features);
  m_result.Recognized = answer;
  // This answer is accepted as it stands: it skips the box test, the recoding and the style
  // estimate.
  if (answer.GetLength() == 1 && answer.GetAt(0) == kSharpS) {
    m_result.NearMiss = CString();
    m_result.Rect = rect;
    m_result.Group = 1;
    m_result.Alternative = "";
    return &m_result;
  }
  if (answer.GetLength() > 0 && answer.GetAt(0) == COCRInfo::REJECTED) {
    m_result.Group = -1;
  } else {
    // A two-character code passes both characters to the box test; a single character goes in the
    // second place with 0 before it, and an empty answer gives 0 twice.
    bool rejected = answer.GetLength() >= 2 ? m_svm.Reject(m_features, answer.GetAt(0), answer.GetAt(1))
                                            : m_svm.Reject(m_features, 0, answer.GetLength() ? answer.GetAt(0) : 0);
    if (rejected) {
      // The mark in front sends this case down the same path as a rejection by the tree, and
      // Mid(1) below takes it off again: "sa" becomes "*sa", and Alternative gets "sa".
      answer = CString(COCRInfo::REJECTED) + answer;
      m_result.Group = -2;
    }
  }
  // A rejected character keeps its reading down the other side of a near
  // decision (CSVMClassifier::NearMiss) for the line stage, which takes it
  // where nothing else reads the character.
  m_result.NearMiss = CString();
  if (answer.GetLength() > 0 && answer.GetAt(0) == COCRInfo::REJECTED) {
    // The margin of the first decision is read before NearMiss runs and handed back afterwards, so
    // the second reading does not replace it.
    const double margin = m_svm.Margin();
    CString second = m_svm.NearMiss(m_features);
    if (!second.IsEmpty()) m_result.NearMiss = RecodeResult(second);
    m_svm.KeepMargin(margin);
  }
  m_result.Rect = rect;
  if (answer.GetLength() > 0 && answer.GetAt(0) == COCRInfo::REJECTED) {
    m_result.Alternative = answer.Mid(1);
    m_result.Recognized = CString(COCRInfo::REJECTED);
  } else {
    m_result.Recognized = RecodeResult(answer);
    m_result.Group = 1;
    m_result.Alternative = "";
    m_result.iItalic = m_style.RecognizeStyle(m_features);
  }
  return &m_result;
}

// Changes code in place and returns the same object, so the argument must be a variable the caller
// can let go of.
CString& CLinearClassification::RecodeResult(CString& code) {
  if (code.GetLength() >= 1 && code.GetAt(0) == '_') {
    code = code.Mid(1);
    return code;
  }
  // A lone "s" is the letter itself; only a longer code starting with "s" is looked up, and one
  // not in the table comes back unchanged.
  if (code.GetLength() < 2 || code.GetAt(0) != 's') return code;
  // Pairs: the second character of the code and its mark.
  static const struct {
    char code;
    char mark;
  } kTable[] = {{'a', '\''}, {'m', '-'}, {'e', '!'}, {'h', '#'}, {'d', '.'}, {'n', '&'}, {'l', '('}, {'r', ')'},
                {'c', ','},  {'i', ':'}, {'j', ';'}, {'t', '='}, {'q', '?'}, {'f', '%'}, {'s', '/'}};
  for (const auto& e : kTable)
    if (code.GetAt(1) == e.code) {
      code = CString(e.mark, 1);
      break;
    }
  return code;
}

int CLinearClassification::CalculateSplitPoint(CPictureInterface* picture) {
  if (!picture) return 0;
  int w = picture->GetLastX() - picture->GetFirstX();
  int h = picture->GetLastY() - picture->GetFirstY();
  // The longer of the white runs from the top and from the bottom of column x; a wholly white
  // column gives the full height h.
  auto gap = [&](int x) {
    int down = 0;
    while (down < h && picture->GetPixelValue(x, down) == 0) ++down;
    int up = 0;
    while (up < h && h - 1 - up >= 0 && picture->GetPixelValue(x, h - 1 - up) == 0) ++up;
    return std::max(down, up);
  };
  int m = w / 2;
  int best = gap(m), answer = m;
  // The search reaches less than a quarter of the width to each side: w = 40 gives m = 20 and r =
  // 10, so columns 11 to 29 are tried. Below a width of 4, r is 0 and the middle is returned.
  int r = static_cast<int>(w * 0.25);
  for (int i = 0; i < r; ++i)
    for (int x : {m + i, m - i}) {
      int g = gap(x);
      // Columns are tried outwards from the middle, so the strict comparison keeps the one nearest
      // to it among equal gaps, and the right one at equal distance.
      if (g > best) {
        best = g;
        answer = x;
      }
    }
  return answer;
}
