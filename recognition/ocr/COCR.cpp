#include "recognition/ocr/COCR.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <iterator>
#include <vector>

#include "recognition/ocr/CTabs_OCR.h"

namespace {

const int kMaxWidth = 350;

// The umlaut letters of the Mac OS Roman set for a, A, u, U, o, O.
char Umlaut(char c) {
  switch (c) {
    case 'a': return '\x8A';
    case 'A': return '\x80';
    case 'u': return '\x9F';
    case 'U': return '\x86';
    case 'o': return '\x9A';
    case 'O': return '\x85';
    default: return 0;
  }
}

void Reject(COCRInfo& info) {
  info.Recognized = CString(COCRInfo::REJECTED);
  info.Alternative = "";
  info.NearMiss = "";
}

}  // namespace

COCR::COCR() : m_part(m_parts.end()), m_image(nullptr), m_offsetX(0), m_offsetY(0), m_area(0, 0, 0, 0) {}

COCR::COCR(CImage* img) : COCR() { m_image = img; }

void COCR::SetImage(CImage* img, int x, int y) {
  m_image = img;
  m_offsetX = x;
  m_offsetY = y;
}

double COCR::Recognize(CImage* img, CRect r, COCRInfo& info, bool allowSplit) {
  m_parts.clear();
  if (info.Umlaut == 0) return -1.0;
  int count = 0;
  double score = Recognize(img, r, info, allowSplit, true, count, 0, 0);
  info.Rect = r;
  if (info.Umlaut > 0) {
    if (info.Recognized.GetLength() > 0) {
      char u = Umlaut(info.Recognized.GetAt(0));
      if (u) info.Recognized = CString(u, 1);
    }
    m_parts.clear();
    m_parts.push_back(info);
  }
  bool accepted = (count <= 6 && score >= 0.5) || count == 1;
  AddBlob(accepted, info);
  return score;
}

double COCR::RecognizeTAB(CImage* img, CRect r, COCRInfo& info, bool allowSplit) {
  m_parts.clear();
  int count = 0;
  double score = RecognizeTAB(img, r, info, allowSplit, true, count, 0, 0);
  info.Rect = r;
  // The digit path never counts, so a blob is accepted on its score alone.
  bool accepted = (count <= 6 && score >= 0.5) || count == 1;
  AddBlob(accepted, info);
  return score;
}

double COCR::RecognizeTAB(CImage* img, CRect r, COCRInfo& info, bool, bool, int&, int x0, int y0) {
  if (r.Height() < 2 || r.Width() > kMaxWidth || r.Width() < 1) {
    ::Reject(info);
    return 0.0;
  }
  m_picture.SetImage(img, r, x0, y0);
  int firstY = m_picture.GetFirstY();
  r.top += firstY - y0;
  r.bottom = r.top + (m_picture.GetLastY() - firstY) + 1;
  m_features.SetPictureInterface(&m_picture);
  // A box that is ink throughout is a piece of a beam or a line, no digit.
  if (m_picture.GetBlack() == 1.0) {
    ::Reject(info);
    return 0.0;
  }
  if (r.Height() <= 11) {
    if (r.Width() <= 11 && RecognizeDot(r, img) > 0) {
      info.Recognized = ".";
      info.Alternative = "";
      return 0.25;
    }
    if (RecognizeLine(r, img) > 0) {
      info.Recognized = "-";
      info.Alternative = "";
      return 0.25;
    }
    if (r.Height() <= 6) {
      ::Reject(info);
      return 0.0;
    }
  }
  m_features.CalculateFeatures(false);
  CTabs_OCR digits;
  double surety = 0.0;
  int best = -1;
  const int k = digits.Classification(m_features, r, this, surety, 0, &best);
  if (k == -1) info.Alternative = CTabs_OCR::ConvertToChar(best);
  info.Recognized = CTabs_OCR::ConvertToChar(k);
  return info.Recognized.FindOneOf(".-=_/") < 0 ? 1.0 : 0.25;
}

void COCR::AddBlob(bool accepted, COCRInfo& info) {
  if (!accepted) {
    m_parts.clear();
    info.Group = -1;
  }
  size_t n = m_parts.size();
  if (n == 0) {
    if (info.Recognized.GetLength() == 0) info.Recognized = CString(COCRInfo::REJECTED);
    m_parts.push_back(info);
  }
  m_part = m_parts.begin();
  // The line stage may find the cut wrong where the whole was a letter
  // that hangs below the base line (KeepDescendersWhole): it keeps the
  // whole as the tree rejected and named it.
  if (n >= 2 && !info.Alternative.IsEmpty()) {
    CutBlob cut{info, n, info.NearMiss};
    cut.whole.Rect.OffsetRect(m_offsetX, m_offsetY);
    cut.whole.Recognized = CString(COCRInfo::REJECTED);
    cut.whole.NearMiss = "";
    cut.whole.Group = -1;
    m_cuts.push_back(cut);
  }
  for (COCRInfo& part : m_parts) {
    part.Rect.OffsetRect(m_offsetX, m_offsetY);
    auto at = std::find_if(m_characters.begin(), m_characters.end(),
                           [&](const COCRInfo& c) { return c.Rect.left > part.Rect.left; });
    m_characters.insert(at, part);
  }
  if (n >= 2) info.Recognized = CString(COCRInfo::REJECTED);
}

double COCR::Recognize(CImage* img, CRect r, COCRInfo& info, bool allowSplit, bool keepParts, int& count, int x0,
                       int y0) {
  m_margin = -1.0;
  if (r.Height() < 2 || r.Width() > kMaxWidth || r.Width() < 1) {
    ::Reject(info);
    return 0.0;
  }
  m_picture.SetImage(img, r, x0, y0);
  int firstY = m_picture.GetFirstY();
  r.top += firstY - y0;
  r.bottom = r.top + (m_picture.GetLastY() - firstY) + 1;
  m_features.SetPictureInterface(&m_picture);
  if (r.Height() <= 11) {
    if (r.Width() <= 11 && RecognizeDot(r, img) > 0) {
      info.Recognized = ".";
      info.Alternative = "";
      count += 1;
      m_margin = 0.0;
      return 0.25;
    }
    if (RecognizeLine(r, img) > 0) {
      info.Recognized = "-";
      info.Alternative = "";
      count += 1;
      m_margin = 0.0;
      return 0.25;
    }
    if (r.Height() <= 6) {
      ::Reject(info);
      return 0.0;
    }
  }
  m_features.CalculateFeatures(false);
  // The classification writes the box, the texts, the group and the italic
  // value; the blob's own fields (ink count, umlaut, line) stay.
  const COCRInfo& result = *ClassificationSVM(m_features, r, this, 0);
  info.Rect = result.Rect;
  info.Recognized = result.Recognized;
  info.Alternative = result.Alternative;
  info.NearMiss = result.NearMiss;
  info.Group = result.Group;
  info.iItalic = result.iItalic;
  m_margin = info.Group >= 0 ? m_svm.Margin() : -std::abs(m_svm.Margin());
  // Two shapes the tree's inner nodes send astray: a "c" whose ball almost
  // closes its bowl goes to the "e" (which has a bar across its middle), a
  // "t" with no turn at its foot to the "f" (whose arm makes it wide at the
  // top).
  if (info.Group >= 0 && info.Recognized == "e" && OpenInTheMiddle()) info.Recognized = "c";
  if (info.Group >= 0 && info.Recognized == "f" && NarrowAtTheTop()) info.Recognized = "t";
  // Two letters that touch may read as one "m": a heavy "r" whose arm
  // meets the next letter ("ra", "ru", "re"). The counters of an "m" open
  // at its foot; where the whole blob encloses a bowl or holds a counter
  // open at the top, it is cut once, as a rejected blob is, and where the
  // cut reads two letters, one of which has that bowl or counter, those
  // letters stand.
  if (info.Group >= 0 && allowSplit && keepParts && count == 0 && info.Recognized == "m" && r.Width() > 14) {
    const NotOfAnM shown = CountersNoMHas(img, x0, firstY, r.Width(), r.Height());
    if (shown != NotOfAnM::kNone) {
      const COCRInfo before = info;
      const double margin = m_margin;
      const size_t kept = m_parts.size();
      // One cut, as a rejected blob's first; each half is read as it is,
      // not cut again.
      m_picture.SetNormalized(false);
      const int s = CalculateSplitPoint(&m_picture);
      m_picture.SetNormalized(true);
      if (s > 2 && r.Width() - s > 2) {
        CRect left(r.left, r.top, r.left + s, r.bottom), right(r.left + s, r.top, r.right, r.bottom);
        int pieces = 0;
        Recognize(img, left, info, false, true, pieces, x0, firstY);
        Recognize(img, right, info, false, true, pieces, x0 + s, firstY);
        if (CutReadsTheLettersOfAnM(kept, shown)) {
          count = pieces;
          return 1.0;
        }
      }
      m_parts.resize(kept);
      info = before;
      m_margin = margin;
    }
  }
  // Letters that touch may read as one letter of a shape the blob lacks:
  // "uil" or "ri" as a letter round a bowl ("Q", "d") where the blob
  // encloses no paper, "hi", "ur" or "me" as a "w" where it stands on
  // stems of its full height, which a "w" has none of. Such a blob is cut
  // as a rejected one is, and where every piece reads as a letter the tree
  // accepts, none of them one that has the shape the whole lacked, those
  // letters stand.
  if (info.Group >= 0 && allowSplit && keepParts && count == 0 && r.Width() > 14 &&
      LacksTheShapeOfItsLetter(info.Recognized, img, x0, firstY, r.Width(), r.Height())) {
    const COCRInfo before = info;
    const double margin = m_margin;
    const size_t kept = m_parts.size();
    int pieces = 0;
    const double score = SplitSVM(m_features, r, img, info, pieces, x0, firstY);
    if (CutReadsOtherLetters(kept, before.Recognized)) {
      count = pieces;
      return score;
    }
    m_parts.resize(kept);
    info = before;
    m_margin = margin;
  }
  if (info.Group >= 0) {
    if (count >= 1) info.Group = 2;
    count += 1;
    info.Margin = m_margin;
    if (keepParts) m_parts.push_back(info);
    return info.Recognized.FindOneOf(".-=_/") < 0 ? 1.0 : 0.25;
  }
  double score = 0.0;
  if (keepParts && count == 0 && m_image) {
    int black = CountBlackPixels(m_image, r, r.left, r.top);
    if (0.95 * black > info.countBlack) {
      CString keep = info.Alternative, keepNear = info.NearMiss;
      score = Recognize(m_image, r, info, false, false, count, r.left, r.top);
      if (score > 0) {
        info.Group = 3;
      } else {
        info.Alternative = keep;
        info.NearMiss = keepNear;
      }
      info.countBlack = black;
      count = 0;
    }
  }
  if (allowSplit && info.IsBad()) {
    if (static_cast<double>(r.Width()) / r.Height() >= 0.5 && r.Width() > 14) {
      CString keep = count == 0 ? info.Alternative : CString();
      const bool first = count == 0;
      const CString keepNear = info.NearMiss;
      // A whole blob the tree's leaf rejected but named a small letter,
      // no wider than one and a half times its height: if the cut reads
      // nothing but letters and rejected pieces, or nothing but stems and
      // brackets, it cut one letter apart (the one-storey "a" into a "c"
      // and a rejected stroke, the oblique one into "l", "(" and "i"), so
      // the blob keeps the letter; a blob named "a" keeps it too when the
      // cut reads its bowl and its stem ("c" and "t", or "c" and "2" where
      // the stem keeps the arcs of the bowl's right half). Any other cut
      // that reads a mark, a digit or a hyphen beside it keeps its pieces:
      // those are characters that touch.
      const bool whole = keepParts && count == 0 && info.Group == -1 && keep.GetLength() == 1 &&
                         std::islower(static_cast<unsigned char>(keep.GetAt(0))) && r.Width() <= 1.5 * r.Height();
      const COCRInfo before = info;
      const double wholeMargin = m_margin;
      const int italic = whole ? m_style.RecognizeStyle(CLinearClassification::m_features) : 0;
      const size_t kept = m_parts.size();
      score = SplitSVM(m_features, r, img, info, count, x0, firstY);
      if (keep.GetLength() > 0) info.Alternative = keep;
      // The cut wrote each piece's reading over the whole's; where the cut
      // is not taken (AddBlob), the whole is read by its own near miss, not
      // by its last piece's.
      if (first) info.NearMiss = keepNear;
      if (whole && (CutReadsOneLetter(kept) || (keep.GetAt(0) == 'a' && CutReadsBowlAndStem(kept)))) {
        m_parts.resize(kept);
        info = before;
        info.Recognized =
            CString(LetterByItsBowl(keep.GetAt(0), keepNear, img, x0, firstY, r.Width(), r.Height()), 1);
        info.Alternative = "";
        info.Group = 1;
        info.Margin = wholeMargin;
        info.iItalic = italic;
        count = 1;
        m_parts.push_back(info);
        return 1.0;
      }
      return score;
    }
    count += 1;
    if (keepParts) m_parts.push_back(info);
    return 0.0;
  }
  count += 1;
  if (keepParts) m_parts.push_back(info);
  return score;
}

bool COCR::OpenInTheMiddle() const {
  const int x0 = m_picture.GetFirstX(), x1 = m_picture.GetLastX(), y0 = m_picture.GetFirstY(),
            y1 = m_picture.GetLastY();
  const int h = y1 - y0 + 1;
  if (h < 9 || x1 - x0 < 6) return false;
  // The bar of an "e" crosses the middle columns in the upper part of the
  // bowl (three to six tenths of its height); below it the lower stroke of
  // a small bold "c" curves in as far as those columns.
  for (int x = (x0 + x1) / 2 - 1; x <= (x0 + x1) / 2 + 1; ++x)
    for (int y = y0 + 3 * h / 10; y <= y0 + 6 * h / 10; ++y)
      if (m_picture.GetPixel(x, y) == 0) return false;
  // The mouth of the "c": a row of its lower part with paper across the
  // right quarter, beneath the ball (a closed bowl, an "o", is no "c").
  for (int y = y0 + 3 * h / 10; y <= y0 + 8 * h / 10; ++y) {
    bool paper = true;
    for (int x = x1 - (x1 - x0) / 4; x <= x1 && paper; ++x) paper = m_picture.GetPixel(x, y) != 0;
    if (paper) return true;
  }
  return false;
}

bool COCR::NarrowAtTheTop() const {
  const int x0 = m_picture.GetFirstX(), x1 = m_picture.GetLastX(), y0 = m_picture.GetFirstY(),
            y1 = m_picture.GetLastY();
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  if (h < 12 || w < 5) return false;
  // The arm of an "f" spans more than 0.35 of its width in the top fifth
  // in 98 % of the training faces' "f" (in every clean one).
  for (int y = y0; y <= y0 + h / 5; ++y) {
    int left = -1, right = -1;
    for (int x = x0; x <= x1; ++x)
      if (m_picture.GetPixel(x, y) == 0) {
        if (left < 0) left = x;
        right = x;
      }
    if (left >= 0 && right - left + 1 > 0.35 * w) return false;
  }
  return true;
}

bool COCR::CutReadsBowlAndStem(size_t first) const {
  auto piece = m_parts.begin();
  std::advance(piece, first);
  if (static_cast<size_t>(std::distance(piece, m_parts.end())) != 2) return false;
  const COCRInfo& bowl = *piece;
  const COCRInfo& stem = *std::next(piece);
  auto reads = [](const COCRInfo& p, const char* set) {
    return !p.IsBad() && p.Recognized.GetLength() == 1 && std::strchr(set, p.Recognized.GetAt(0)) != nullptr;
  };
  return reads(bowl, "co") && reads(stem, "tlIi12");
}

bool COCR::CutReadsOneLetter(size_t first) const {
  auto piece = m_parts.begin();
  std::advance(piece, first);
  // The strokes of one letter: the cut reads nothing but stems and at least
  // one bracket ("l(l": the bowl and stem of an oblique one-storey "a").
  bool strokes = true, stem = false, bracket = false;
  for (auto p = piece; p != m_parts.end() && strokes; ++p) {
    const CString& t = p->Recognized;
    strokes = !p->IsBad() && t.GetLength() == 1 && std::strchr("lLIi1()", t.GetAt(0)) != nullptr;
    if (!strokes) break;
    (t.GetAt(0) == '(' || t.GetAt(0) == ')' ? bracket : stem) = true;
  }
  if (strokes && stem && bracket) return true;
  bool rejected = false, letter = false;
  for (; piece != m_parts.end(); ++piece) {
    if (piece->IsBad()) {
      rejected = true;
      continue;
    }
    if (piece->Recognized.GetLength() != 1 || !std::isalpha(static_cast<unsigned char>(piece->Recognized.GetAt(0))))
      return false;
    letter = true;
  }
  return rejected && letter;
}

COCR::NotOfAnM COCR::CountersNoMHas(const CImage* img, int x0, int y0, int w, int h) {
  if (!img || w < 6 || h < 6) return NotOfAnM::kNone;
  // The paper of the box, 4-connected, region by region: whether it
  // touches the box's top, bottom or sides, how low it reaches, how many
  // pixels it holds.
  std::vector<int> region(static_cast<size_t>(w) * h, -1);
  std::vector<int> stack;
  // A speck of paper the thickening left between two strokes is no bowl:
  // a bowl holds a few pixels at least.
  const int smallest = std::max(3, (w * h) / 200);
  bool openAtTheTop = false;
  for (int start = 0; start < w * h; ++start) {
    const int sx = start % w, sy = start / w;
    if (region[start] >= 0 || img->GetAtXY(x0 + sx, y0 + sy)) continue;
    region[start] = start;
    stack.assign(1, start);
    bool top = false, bottom = false, sides = false;
    int lowest = 0, pixels = 0;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      const int x = at % w, y = at / w;
      ++pixels;
      top = top || y == 0;
      bottom = bottom || y == h - 1;
      sides = sides || x == 0 || x == w - 1;
      lowest = std::max(lowest, y);
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
        const int k = n[1] * w + n[0];
        if (region[k] >= 0 || img->GetAtXY(x0 + n[0], y0 + n[1])) continue;
        region[k] = start;
        stack.push_back(k);
      }
    }
    if (!top && !bottom && !sides && pixels >= smallest) return NotOfAnM::kBowl;
    // The notch between the arches of an "m" stays in the top of its rows.
    if (top && !bottom && !sides && 5 * lowest >= 3 * h) openAtTheTop = true;
  }
  return openAtTheTop ? NotOfAnM::kOpenAtTheTop : NotOfAnM::kNone;
}

char COCR::LetterByItsBowl(char named, const CString& nearMiss, const CImage* img, int x0, int y0, int w, int h) {
  if (named == 0 || std::strchr("fhijklmnrstuvwxyz", named) == nullptr || nearMiss.GetLength() != 1 ||
      std::strchr("aeo", nearMiss.GetAt(0)) == nullptr)
    return named;
  return CountersNoMHas(img, x0, y0, w, h) == NotOfAnM::kBowl ? nearMiss.GetAt(0) : named;
}

bool COCR::CutReadsTheLettersOfAnM(size_t first, NotOfAnM shown) const {
  auto piece = m_parts.begin();
  std::advance(piece, first);
  const long n = std::distance(piece, m_parts.end());
  if (n != 2) return false;
  const char* explains = shown == NotOfAnM::kBowl ? "abdegopqADOPQR0689" : "uvwy";
  bool explained = false;
  for (; piece != m_parts.end(); ++piece) {
    if (piece->IsBad() || piece->Recognized.GetLength() != 1) return false;
    const char c = piece->Recognized.GetAt(0);
    if (!std::isalnum(static_cast<unsigned char>(c)) || c == 'm') return false;
    explained = explained || std::strchr(explains, c) != nullptr;
  }
  return explained;
}

namespace {

// The letters that are drawn round a bowl large enough to stay open in
// heavy print: their ink encloses paper.
const char kBowlLetters[] = "bdopqDOQ";

// The stems of the w by h box at (x0, y0) of img: runs of neighbouring
// columns whose ink runs unbroken down nine tenths of the rows or more.
int FullHeightStems(const CImage* img, int x0, int y0, int w, int h) {
  int stems = 0;
  bool inStem = false;
  for (int x = 0; x < w; ++x) {
    int longest = 0;
    for (int y = 0, run = 0; y < h; ++y) {
      run = img->GetAtXY(x0 + x, y0 + y) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    const bool stem = 10 * longest >= 9 * h;
    if (stem && !inStem) ++stems;
    inStem = stem;
  }
  return stems;
}

}  // namespace

bool COCR::LacksTheShapeOfItsLetter(const CString& letter, const CImage* img, int x0, int y0, int w, int h) {
  if (!img || letter.GetLength() != 1) return false;
  const char c = letter.GetAt(0);
  if (std::strchr(kBowlLetters, c) != nullptr) return CountersNoMHas(img, x0, y0, w, h) != NotOfAnM::kBowl;
  // The strokes of a "w" lean: none runs down a column the whole height.
  // A heavy one's stroke may, so one stem is not taken for a fault.
  if (c == 'W' || c == 'w') return FullHeightStems(img, x0, y0, w, h) >= 2;
  return false;
}

bool COCR::CutReadsOtherLetters(size_t first, const CString& whole) const {
  auto piece = m_parts.begin();
  std::advance(piece, first);
  if (std::distance(piece, m_parts.end()) < 2) return false;
  const auto of = static_cast<unsigned char>(whole.GetAt(0));
  const bool bowl = std::strchr(kBowlLetters, whole.GetAt(0)) != nullptr;
  for (; piece != m_parts.end(); ++piece) {
    if (piece->IsBad() || piece->Recognized.GetLength() != 1) return false;
    const auto c = static_cast<unsigned char>(piece->Recognized.GetAt(0));
    if (!std::isalpha(c) || std::tolower(c) == std::tolower(of)) return false;
    // A bowl that broke open reads as a "c" beside the rest of its letter
    // ("cl" for a "d"); the halves of a "w" itself read as "v" or "y".
    if (std::strchr(bowl ? "abcdegopqABDOPQR" : "vVwWyY", c) != nullptr) return false;
  }
  return true;
}

double COCR::SplitSVM(CFeatures&, CRect& r, CImage* img, COCRInfo& info, int& count, int x0, int firstY) {
  // The cut is a column of the box as it lies in the image, so it is found
  // on the raw box, not on the normalised grid.
  m_picture.SetNormalized(false);
  int s = CalculateSplitPoint(&m_picture);
  m_picture.SetNormalized(true);
  if (s <= 2 || r.Width() - s <= 2) s = r.Width() / 2;
  CRect left(r.left, r.top, r.left + s, r.bottom), right(r.left + s, r.top, r.right, r.bottom);
  int cL = count;
  double sL = Recognize(img, left, info, true, true, cL, x0, firstY);
  int cR = count;
  double sR = Recognize(img, right, info, true, true, cR, x0 + s, firstY);
  count = cL + cR;
  double aL = static_cast<double>(left.Width()) * left.Height(), aR = static_cast<double>(right.Width()) * right.Height();
  double weight = aL * cL + aR * cR;
  // Halves that were neither counted nor kept (too thin to read) weigh
  // nothing: no score rather than a division by zero.
  if (weight <= 0) return 0.0;
  return (sL * aL * cL + sR * aR * cR) / weight;
}

double COCR::SplitVertical(CFeatures& f, CRect& r, CImage* img, COCRInfo& info, int& count, int x0, int y0) {
  const CProjection& rows = f.GetHorizontal();
  const int size = rows.GetSize();
  if (size <= 0 || r.Height() <= 0) return 0.0;
  int k1 = 0;
  while (k1 < size && rows.GetProjection(k1) == 0) ++k1;
  while (k1 < size && rows.GetProjection(k1) != 0) ++k1;
  int k2 = size - 1;
  while (k2 >= 0 && rows.GetProjection(k2) == 0) --k2;
  while (k2 >= 0 && rows.GetProjection(k2) != 0) --k2;
  if (k2 < 0) k2 = 0;
  if (k1 > k2 || std::max(k1, size - k2) < size / 2.0) return 0.0;
  const int y = r.top + k1 * r.Height() / size;
  CRect top(r.left, r.top, r.right, y), bottom(r.left, y, r.right, r.bottom);
  if (0.25 * bottom.Height() > top.Height()) return 0.0;
  const double sT = Recognize(img, top, info, true, true, count, x0, y0);
  const double sB = Recognize(img, bottom, info, true, true, count, x0, y0 + (y - r.top));
  return (sT + sB) / 2.0;
}

CString COCR::CodeResult(CString& s) {
  static const struct {
    char mark;
    const char* code;
  } kCodes[] = {{'\'', "sa"}, {'-', "sm"}, {'!', "se"}, {'#', "sh"}, {'.', "sd"}, {'&', "sn"}, {'(', "sl"}, {')', "sr"},
                {',', "sc"},  {':', "si"}, {';', "sj"}, {'=', "st"}, {'?', "sq"}, {'%', "sf"}, {'/', "ss"}};
  if (s.IsEmpty()) {
    s = CString(COCRInfo::REJECTED);
  } else if (s.GetAt(0) == COCRInfo::REJECTED) {
    s = "n";
  } else {
    for (const auto& c : kCodes)
      if (s.GetAt(0) == c.mark) {
        s = c.code;
        break;
      }
  }
  return s;
}

int COCR::RecognizeDot(CRect& r, CImage* img) {
  int w = r.Width(), h = r.Height();
  if (w < 3 || h < 3 || !img) return -1;
  int ink = 0;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) ink += img->GetAtXY(x, y);
  double ratio = static_cast<double>(w) / h;
  if (static_cast<double>(ink) / ((w - 2) * (h - 2)) < 0.8 || ratio < 0.8 || ratio > 1.2) return -1;
  COCRInfo part;
  part.Rect = r;
  part.Recognized = ".";
  part.Alternative = ".";
  part.Group = 1;
  m_parts.push_back(part);
  return 1;
}

int COCR::RecognizeLine(CRect& r, CImage*) {
  int w = r.Width(), h = r.Height();
  if (w < 3 || h < 3 || static_cast<double>(w) / h < 1.5) return -1;
  int ink = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ink += m_picture.CPictureInterface::GetPixelValue(x, y) != 0;
  if (static_cast<double>(ink) / ((w - 2) * (h - 2)) <= 0.8) return -1;
  COCRInfo part;
  part.Rect = r;
  part.Recognized = "-";
  part.Group = 1;
  m_parts.push_back(part);
  return 45;
}

int COCR::CountBlackPixels(CImage* img, CRect r, int x0, int y0) {
  if (!img) return 0;
  int ink = 0;
  for (int y = y0; y < y0 + r.Height(); ++y)
    for (int x = x0; x < x0 + r.Width(); ++x) ink += img->GetAtXY(x, y);
  return ink;
}

bool COCR::GetFirstPart(COCRInfo& out) {
  m_part = m_parts.begin();
  if (m_part == m_parts.end()) return false;
  out = *m_part;
  return true;
}

bool COCR::GetNextPart(COCRInfo& out, bool restart) {
  if (restart) return GetFirstPart(out);
  if (m_part == m_parts.end() || ++m_part == m_parts.end()) return false;
  out = *m_part;
  return true;
}

void COCR::Replace(COCRInfo& info) {
  if (!m_characters.empty()) m_characters.back() = info;
}
