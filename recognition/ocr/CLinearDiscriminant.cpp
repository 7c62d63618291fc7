// The older linear path of CLinearClassification (see its header): no stage
// of the page calls these operations.
#include <cstdio>

#include "recognition/ocr/CLinearClassification.h"
#include "recognition/ocr/CNormalizedPictureInterface.h"
#include "recognition/ocr/COCR.h"
#include "recognition/ocr/CSpecialChars.h"
#include "recognition/ocr/CSubClassificator.h"

namespace {

// Character code of '-'. recognizeLine returns it and the page-level Classification hands it
// straight on, whereas Reject and CheckVector work on class indices.
constexpr int kDash = 45;
constexpr int kFeatures = CFeatures::kCount;

// Tall thin classes whose aspect may exceed the class's upper limit.
bool IsStroke(int c) {
  char ch = CLinearClassification::ConvertToChar(c);
  return ch == 'i' || ch == 'l' || ch == 'I' || ch == '1';
}

}  // namespace

// The position in this string is the class index, so '0' is 0, 'a' is 10 and 'A' is 36. The
// thresholds, weights and limits are indexed the same way, so reordering the characters means
// reordering those too. Capitals such as 'C' and 'O' have no entry.
const char CLinearClassification::kLinearSymbols[kLinearClasses + 1] =
    "0123456789abcdefghijklmnopqrstuvwxyzABDEFGHIJKLMNQRTY";

// Indices from kLinearClasses upwards select the slots of CSpecialChars, so kLinearClasses itself
// gives ssymbol[0]. A rejected index such as -1 prints as '_'.
char CLinearClassification::ConvertToChar(int index) {
  if (index < 0) return '_';
  if (index < kLinearClasses) return kLinearSymbols[index];
  if (index - kLinearClasses < CSpecialChars::kSlots) return CSpecialChars::ssymbol[index - kLinearClasses];
  return '_';
}

// Inverse of ConvertToChar for the linear classes only; a character without a class, such as 'C',
// gives -1.
int CLinearClassification::findClassIndex(char c) {
  for (int i = 0; i < kLinearClasses; ++i)
    if (kLinearSymbols[i] == c) return i;
  return -1;
}

// Scales the vector into m_scaled, then keeps the two highest linear scores. Both start at 0, so
// only positive scores count: scores -2, 3, 1, 5 give class 3 with class 1 as second and score 5.
// If none is positive, the result and second are both -1 and the score is 0.
int CLinearClassification::Classification(CVector& v, double& score, int& second) {
  for (int f = 0; f < kFeatures; ++f) m_scaled.SetA(f, m_linear.scale[f] * v.GetA(f) + m_linear.translation[f]);
  double best = 0.0, runnerUp = 0.0;
  int k = -1;
  second = -1;
  for (int c = 0; c < kLinearClasses; ++c) {
    double s = -m_linear.threshold[c];
    // Weights are stored feature by feature: the weight of feature f for class c is at
    // kLinearClasses * f + c.
    for (int f = 0; f < kFeatures; ++f) s += m_scaled.GetA(f) * m_linear.weights[kLinearClasses * f + c];
    if (s > best) {
      // The former best becomes the runner-up before it is overwritten; on the first hit that is
      // still -1.
      second = k;
      runnerUp = best;
      best = s;
      k = c;
    } else if (s > runnerUp) {
      second = c;
      runnerUp = s;
    }
  }
  score = best;
  return k;
}

// Takes a wide, nearly solid box for a dash. The one-pixel border is left out of the count: a 12 x
// 5 box has 30 inner pixels and needs 28 of them set, since 27 is exactly 0.9.
int CLinearClassification::recognizeLine(CFeatures& features, CRect& rect) {
  int w = rect.Width(), h = rect.Height();
  CPictureInterface* picture = features.GetPictureInterface();
  // The height test comes before the division, and the minimum of 3 each way keeps the inner area
  // below from being zero.
  if (h <= 0 || !picture || static_cast<double>(w) / h < 1.5 || w < 3 || h < 3) return -1;
  int count = 0;
  for (int y = 1; y <= h - 2; ++y)
    for (int x = 1; x <= w - 2; ++x)
      if (picture->GetPixelValue(x, y) != 0) ++count;
  return static_cast<double>(count) / ((w - 2) * (h - 2)) > 0.9 ? kDash : -1;
}

// Checks features 1 upwards against the limits of class c, widened by 1 on both sides. Feature 0
// is left to Reject, which makes an exception for strokes.
int CLinearClassification::CheckVector(int c, CVector& v) {
  if (c < 0 || c >= kLinearClasses) return -1;
  const double* lower = m_linear.lower + kFeatures * c;
  const double* upper = m_linear.upper + kFeatures * c;
  int n = std::min(v.GetSize(), kFeatures);
  for (int f = 1; f < n; ++f)
    if (lower[f] - 1 > v.GetA(f) || v.GetA(f) > upper[f] + 1) return -1;
  return c;
}

// Returns c when the vector fits its limits, else -1. An index of kLinearClasses or more passes
// through untested, as there are no limits for it. For limits 2 and 4, feature 0 must lie strictly
// between 1 and 5, though a stroke class may exceed the 5.
int CLinearClassification::Reject(int c, CVector& v, int& second) {
  if (c == -1 || c >= kLinearClasses) return c;
  if (c < 0) return -1;
  double lower = m_linear.lower[kFeatures * c], upper = m_linear.upper[kFeatures * c];
  if (lower - 1 >= v.GetA(0)) return -1;
  if (v.GetA(0) >= upper + 1 && !IsStroke(c)) return -1;
  if (second < 0) second = c;
  return CheckVector(c, v);
}

// Second chance for a vector its class rejected: tries the special characters that resemble the
// class and returns the first result that is not -1. Table order matters: '4' is tried as '#',
// then '&', then ';'.
int CLinearClassification::SpecialChars(int c, CVector& v) {
  static const struct {
    const char* classes;
    char special;
  } kTried[] = {{"ctr0", '('}, {"yJol", ')'}, {"2ep", '?'}, {"lg", '!'}, {"l", '/'}, {"sh", '='},
                {"s", ':'},    {"4t", '#'},   {"b", '$'},   {"4", '&'},  {"4hi", ';'}};
  if (c < 0 || c >= kLinearClasses) return -1;
  char ch = kLinearSymbols[c];
  CSpecialChars special;
  for (const auto& t : kTried) {
    bool resembles = false;
    for (const char* p = t.classes; *p; ++p) resembles = resembles || *p == ch;
    if (!resembles) continue;
    int r = special.CheckSC(c, v, t.special);
    if (r != -1) return r;
  }
  return -1;
}

// Tries a dash, then the best class, then the runner-up, each of the two also as a special
// character; if all fail it splits the box or records a rejection. Mode 0 or 3 permits the split.
// Every outcome is written through m_linearResult, which the nested calls made by Split overwrite.
int CLinearClassification::Classification(CFeatures& features, CRect& rect, COCR* engine, double& score, int mode,
                                          int* classOut) {
  features.CreateFeaturesVector(kFeatures, m_features, m_pictureWidth, m_pictureHeight);
  COCRInfo& info = m_linearResult;
  if (recognizeLine(features, rect) == kDash) {
    info.Recognized = "-";
    info.Alternative = "";
    info.Rect = rect;
    info.Group = 1;
    if (engine) engine->Add(info);
    return kDash;
  }
  int second = -1;
  int best = Classification(m_features, score, second);
  CString text(ConvertToChar(best), 1);
  CSubClassificator corrector;
  CString corrected = corrector.correction(m_features, text);
  // Only the first character of the correction counts; an empty one gives -1, which Reject passes
  // on as a rejection.
  int c = corrected.GetLength() ? findClassIndex(corrected.GetAt(0)) : -1;
  // The caller gets the corrected class before Reject has judged it, so it can be set even when
  // the result is -1. A dash leaves it unwritten.
  if (classOut) *classOut = c;
  int t = -1;
  int r = Reject(c, m_features, t);
  if (r == -1) r = SpecialChars(c, m_features);
  int alternative = second;
  if (r == -1) {
    int r2 = Reject(second, m_features, t);
    if (r2 == -1) r2 = SpecialChars(second, m_features);
    r = r2;
    alternative = r2;
  }
  if (r != -1) {
    info.Recognized = CString(ConvertToChar(r), 1);
    info.Alternative = CString(ConvertToChar(alternative), 1);
    info.Rect = rect;
    info.Group = 1;
    int style = m_style.RecognizeStyle(m_features);
    // Odd positive style numbers count as italic.
    info.iItalic = style > 0 && style % 2 == 1 ? 1 : 0;
    if (engine) engine->Add(info);
    return r;
  }
  // This record is not added to the engine. It remains in m_linearResult only if Split returns
  // before classifying a half; otherwise a later record replaces it.
  if (rect.Height() > 16) {
    char counter[24];
    std::snprintf(counter, sizeof counter, "%i:", m_rejectCounter);
    info.Recognized = CString(counter) + CString(ConvertToChar(c), 1) + CString(ConvertToChar(second), 1);
    info.Alternative = CString(ConvertToChar(second), 1);
    info.Rect = rect;
    info.Group = -1;
    ++m_rejectCounter;
  }
  if (rect.Width() >= 17 && (mode == 0 || mode == 3)) {
    CPictureInterface* picture = features.GetPictureInterface();
    // In mode 3 the box already includes the picture's first column and row, and Split adds them
    // again. With first column 20, a left edge of 120 goes back to 100 here.
    if (mode == 3 && picture) {
      rect.left -= picture->GetFirstX();
      rect.top -= picture->GetFirstY();
    }
    double splitScore = 0.0;
    int answer = Split(features, rect, engine, splitScore);
    // Replaces the score of the undivided box; it is 0 when Split gives up before classifying.
    score = splitScore;
    return answer;
  }
  info.Recognized = "*";
  info.Alternative = CString(ConvertToChar(c), 1);
  info.Rect = rect;
  // A rejection is marked as one, not as an accepted character.
  info.Group = -1;
  if (engine) engine->Add(info);
  return -1;
}

// Cuts the picture in two by moving its limits, and classifies each half through the same picture
// and feature objects. The limits are not put back on return. Boxes less than half as wide as high
// are refused.
int CLinearClassification::Split(CFeatures& features, CRect& rect, COCR* engine, double& score) {
  CPictureInterface* picture = features.GetPictureInterface();
  if (!picture || rect.Height() <= 0 || static_cast<double>(rect.Width()) / rect.Height() < 0.5) return -1;
  auto* normalized = dynamic_cast<CNormalizedPictureInterface*>(picture);
  // Must run after each change of the limits, so that the features are computed from the half now
  // selected.
  auto recompute = [&] {
    picture->CalculateVerticalLimits();
    if (normalized) normalized->Normalization();
    features.CalculateFeatures();
  };
  auto part = [&] {
    return CRect(rect.left + picture->GetFirstX(), rect.top + picture->GetFirstY(), rect.left + picture->GetLastX(),
                 rect.top + picture->GetLastY());
  };
  int x = CalculateSplitPoint(picture);
  // Saved now because selecting the left half overwrites the limits, and the right half needs the
  // original ones.
  int firstX = picture->GetFirstX(), lastX = picture->GetLastX();
  int firstY = picture->GetFirstY(), lastY = picture->GetLastY();
  // A split column at the picture's last column leaves no right half.
  if (firstX + x >= lastX) return -1;
  picture->SetLastX(firstX + x);
  recompute();
  CRect left = part();
  int r1 = Classification(features, left, engine, score, 1, nullptr);
  // With first column 0, last column 29 and x 14, the left half is 0 to 14 and the right 15 to 29.
  // The row limits are reset too, as they were recalculated for the left half.
  picture->SetFirstX(firstX + x + 1);
  picture->SetLastX(lastX);
  picture->SetFirstY(firstY);
  picture->SetLastY(lastY);
  recompute();
  CRect right = part();
  // Mode 3 lets a right half at least 1.5 times as wide as high be split again; the left half, in
  // mode 1, is not.
  int mode = right.Height() > 0 && static_cast<double>(right.Width()) / right.Height() >= 1.5 ? 3 : 2;
  int r2 = Classification(features, right, engine, score, mode, nullptr);
  // The left half's answer wins unless only the right half was recognized.
  return r1 == -1 && r2 != -1 ? r2 : r1;
}

// Widens the observed range of class c to take in the sample: limits 2 and 4 with a sample of 5
// become 2 and 5. The first sample of a class seeds the range from m_linear, which itself stays
// unchanged.
void CLinearClassification::SetClass(CVector& sample, int c, bool) {
  if (c < 0 || c >= kLinearClasses) return;
  CVector& lo = m_classMin[c];
  CVector& hi = m_classMax[c];
  if (lo.GetSize() == 0) {
    lo = CVector(kFeatures, m_linear.lower + kFeatures * c);
    hi = CVector(kFeatures, m_linear.upper + kFeatures * c);
  }
  int n = std::min(sample.GetSize(), kFeatures);
  for (int f = 0; f < n; ++f) {
    lo.SetA(f, std::min(lo.GetA(f), sample.GetA(f)));
    hi.SetA(f, std::max(hi.GetA(f), sample.GetA(f)));
  }
}

void CLinearClassification::SetVector(int, CVector&, int, bool) {}
