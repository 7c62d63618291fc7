/*
 * Reads the text around the staves with two recognisers and merges their answers into one
 * character list. The engine reads ink blobs line by line and fills the list; the library then
 * reads the same rectangles, and its symbols, sorted from the left, confirm, replace, reject or
 * add characters according to per-type surety limits. The steps in Recognize depend on their
 * order, since the merge needs the engine's finished characters and the dot removal needs the
 * merged ones. Other entry points read a single rectangle, either as blobs, as one character or as
 * a tablature number, and skip the full merge.
 */
#include "recognition/text/CQZOcr.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <utility>
#include <vector>

#include "imaging/ImgEdit.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/ocr/CDocArea.h"
#include "recognition/recognizers/RecogImg.h"
#include "recognition/recognizers/VarnokUtil.h"
#include "services/CProgressInterface.h"
#include "varnok/SymbolTypeQuery.h"

namespace {

// One row of the surety tables; a negative value takes the default.
struct SuretyRow {
  // The character a row is for; a library type is its character code less 31, so '1' (49) is type
  // 18.
  char c;
  // Limits for overruling a reading the engine accepted: the library's best surety must exceed the
  // first number and its runner-up stay below the second. For '8' that is above 0.7051 and below
  // 0.0539.
  float good[2];
  // The same pair of limits for a character the engine could not read, when its alternative does
  // not settle the matter.
  float badNoAlt[2];
  // The single, usually lower, limit that applies when the engine's alternative names the same
  // type as the library.
  float badAlt;
  // Below this surety the library's answer counts against there being a character at all.
  float falsePositive;
};

constexpr float kD = -1;  // the default
const SuretyRow kRows[] = {
    {',', {kD, kD}, {0.87f, 0.18f}, kD, kD},       {'.', {kD, kD}, {0.87f, 0.07f}, kD, kD},
    {'1', {0.9975f, 0.0037f}, {kD, kD}, kD, kD},   {'2', {kD, kD}, {kD, kD}, 0.38f, kD},
    {'8', {0.7051f, 0.0539f}, {kD, kD}, 0.19f, kD}, {'B', {0.3845f, 0.066f}, {kD, kD}, kD, kD},
    {'C', {kD, kD}, {0.57f, 0.02f}, kD, kD},       {'F', {kD, kD}, {0.5f, 0.02f}, kD, kD},
    {'I', {0.9983f, 0.0019f}, {kD, kD}, kD, kD},   {'N', {0.5785f, 0.0302f}, {kD, kD}, kD, kD},
    {'P', {kD, kD}, {0.64f, 0.02f}, kD, kD},       {'_', {kD, kD}, {0.76f, 0.3f}, kD, kD},
    {'a', {kD, kD}, {0.14f, 0.1f}, 0.31f, kD},     {'c', {0.7588f, 0.3105f}, {kD, kD}, 0.19f, kD},
    {'e', {0.752f, 0.0206f}, {0.82f, 0.02f}, 0.12f, 0.03f},
    {'f', {0.1259f, 0.0444f}, {0.25f, 0.07f}, kD, kD},
    {'g', {kD, kD}, {0.87f, 0.24f}, kD, kD},       {'h', {0.639f, 0.0209f}, {kD, kD}, kD, kD},
    {'i', {0.2529f, 0.2792f}, {kD, kD}, kD, kD},   {'n', {0.6882f, 0.3657f}, {0.14f, 0.06f}, 0.17f, kD},
    {'r', {0.8729f, 0.0063f}, {0.4f, 0.19f}, 0.1f, kD},
    {'s', {0.3453f, 0.0279f}, {0.79f, 0.1f}, 0.15f, kD},
    {'t', {0.1459f, 0.043f}, {0.25f, 0.13f}, 0.21f, kD},
    {'w', {kD, kD}, {kD, kD}, 0.63f, kD},
};

// Gives null for types outside 1 to 95 (character codes 32 to 126) and for characters without a
// row; the callers then use the defaults.
const SuretyRow* RowOf(int type) {
  if (type < 1 || type > 95) return nullptr;
  const char c = static_cast<char>(type + 31);
  for (const SuretyRow& r : kRows)
    if (r.c == c) return &r;
  return nullptr;
}

float Or(float v, float d) { return v < 0 ? d : v; }

// With 31 added, the three ranges are '0' to '9', 'A' to 'Z' and 'a' to 'z'.
bool IsDigitOrLetter(int t) { return (t >= 17 && t <= 26) || (t >= 34 && t <= 59) || (t >= 66 && t <= 91); }

// The punctuation types that the combination accepts from the library.
bool IsPunctuation(int t) {
  // With 31 added, these are ! " ( ) , - . : ; and ?.
  switch (t) {
    case 2:
    case 3:
    case 9:
    case 10:
    case 13:
    case 14:
    case 15:
    case 27:
    case 28:
    case 32:
      return true;
    default:
      return false;
  }
}

// One acceptable candidate is enough, even if it is not the best one. EncodeTextSymbol looks at
// the symbol's own type again and may still refuse it.
bool Allowed(const varnok::ComplexSymbolData& s) {
  for (unsigned k = 0; k < s.size(); ++k) {
    const int t = s.candidate(k).type;
    if (IsDigitOrLetter(t) || IsPunctuation(t) || t == 64) return true;
  }
  return false;
}

CRect RectOf(const varnok::ComplexSymbolData& s) {
  const varnok::Rect& r = s.rect();
  return CRect(r.x, r.y, r.x + r.width, r.y + r.height);
}

// The ink of the blobs arrives as clear bits; the engine reads set bits.
void InvertOwnImage(const CBlob& b) {
  // This flips the blob's pixels in place although the blob is const, so it must happen exactly
  // once per blob: a second call would undo the first.
  if (CImage* img = b.GetImage()) InvertImg(img->GetImage());
}

}  // namespace

bool VarnokCharacterComparator::operator()(const std::shared_ptr<varnok::ComplexSymbolData>& a,
                                           const std::shared_ptr<varnok::ComplexSymbolData>& b) const {
  // Orders by left edge, then by top edge. Equal positions compare false both ways, as std::sort
  // requires.
  return a->rect().x < b->rect().x || (a->rect().x == b->rect().x && a->rect().y < b->rect().y);
}

namespace {

// The five tables filled from the rows above: every type without a row, and
// every column a row leaves at the default, takes the default row.
struct SuretyTables {
  std::array<CQZOcr::SuretyPair, CQZOcr::kTypes> good2, badNoAlt2;
  std::array<float, CQZOcr::kTypes> badAlt1, falsePositive1, none1;
};

SuretyTables MakeSuretyTables() {
  SuretyTables t;
  for (int type = 0; type < CQZOcr::kTypes; ++type) {
    const SuretyRow* r = RowOf(type);
    const size_t i = size_t(type);
    // For type 18 ('1') this gives 0.9975 and 0.0037 from the row, while its badNoAlt pair below
    // falls back to 0.87 and 0.02.
    t.good2[i] = r ? CQZOcr::SuretyPair{Or(r->good[0], 0.9999f), Or(r->good[1], 0.0007f)}
                   : CQZOcr::SuretyPair{0.9999f, 0.0007f};
    t.badNoAlt2[i] = r ? CQZOcr::SuretyPair{Or(r->badNoAlt[0], 0.87f), Or(r->badNoAlt[1], 0.02f)}
                       : CQZOcr::SuretyPair{0.87f, 0.02f};
    t.badAlt1[i] = r ? Or(r->badAlt, 0.8f) : 0.8f;
    t.falsePositive1[i] = r ? Or(r->falsePositive, 0.01f) : 0.01f;
    t.none1[i] = 0.44f;
  }
  return t;
}

// Filled during static initialisation, so initialisers of statics in other source files must not
// rely on these values.
const SuretyTables kTables = MakeSuretyTables();

// Types beyond the tables read the default row (type 0 has no row).
size_t TableIndex(int type) { return type >= 0 && type < CQZOcr::kTypes ? size_t(type) : 0; }

}  // namespace

const std::array<CQZOcr::SuretyPair, CQZOcr::kTypes>& CQZOcr::suretyTableGood2 = kTables.good2;
const std::array<CQZOcr::SuretyPair, CQZOcr::kTypes>& CQZOcr::suretyTableBadNoAlt2 = kTables.badNoAlt2;
const std::array<float, CQZOcr::kTypes>& CQZOcr::suretyTableBadAlt1 = kTables.badAlt1;
const std::array<float, CQZOcr::kTypes>& CQZOcr::suretyTableFalsePositive1 = kTables.falsePositive1;
const std::array<float, CQZOcr::kTypes>& CQZOcr::suretyTableNone1 = kTables.none1;

CQZOcr::SuretyPair CQZOcr::SuretyGood2(int type) { return suretyTableGood2[TableIndex(type)]; }
CQZOcr::SuretyPair CQZOcr::SuretyBadNoAlt2(int type) { return suretyTableBadNoAlt2[TableIndex(type)]; }
float CQZOcr::SuretyBadAlt1(int type) { return suretyTableBadAlt1[TableIndex(type)]; }
float CQZOcr::SuretyFalsePositive1(int type) { return suretyTableFalsePositive1[TableIndex(type)]; }
float CQZOcr::SuretyNone1(int type) { return suretyTableNone1[TableIndex(type)]; }

CQZOcr::CQZOcr(varnok::Varnok& library, CLocScoreCreator* creator)
    : m_pCreator(creator), m_library(library), m_pVarnokOCR(new VarnokOCR), m_engine(new COCR) {}

CQZOcr::~CQZOcr() {
  delete m_pVarnokOCR;
  delete m_engine;
}

// Leaves s as it was for types outside 1 to 95, so the caller should pass a string whose old
// content is acceptable.
void CQZOcr::VarnokSymbolToString(int type, CString& s) {
  if (type >= 1 && type <= 95) s = CString(static_cast<char>(type + 31));
}

// Builds the areas to read, in page coordinates: the band above the first stave, the gaps between
// neighbouring staves and the band below the last. The list is rebuilt on each call, so Recognize
// and Recognize_varnok can both call this for the same page. It stays empty without a page image
// or staves.
void CQZOcr::PrepareRecogRects(RECOGNIZED_PAGE_INFO* page, PageDescr* staves) {
  m_rects.clear();
  if (page == nullptr || staves == nullptr || page->pageImage == nullptr) return;
  int width = 0, height = 0;
  GetImgSize(page->pageImage, &width, &height);
  const int count = std::clamp(staves->staveCount, 0, kMaxStaves);
  if (count == 0) return;
  auto firstCut = [](const StaveDescr& s) -> const StaveVCut& { return s.cut[0]; };
  auto lastCut = [](const StaveDescr& s) -> const StaveVCut& {
    // The stored count is clamped, so the index stays within the cut array even for a count of 0
    // or one that is too large.
    return s.cut[std::clamp(s.w[StaveDescr::kCutCount], 1, kMaxCuts) - 1];
  };
  auto topY = [](const StaveVCut& c) { return c.y[0]; };
  auto bottomY = [](const StaveVCut& c) { return c.y[std::clamp(c.lineCount, 1, kMaxCutLines) - 1]; };
  // A rectangle without height lies where staves overlap: nothing to read.
  auto add = [this](const CRect& r) {
    if (r.bottom > r.top && r.right > r.left) m_rects.push_back(r);
  };

  const StaveDescr& first = staves->stave[0];
  // The band reaches down to the lower of the stave's two top ends, so that text above the low end
  // of a sloping stave is included.
  add(CRect(0, 0, width, std::max(topY(firstCut(first)), topY(lastCut(first)))));
  for (int i = 0; i + 1 < count; ++i) {
    const StaveDescr& a = staves->stave[i];
    const StaveDescr& b = staves->stave[i + 1];
    // The gap starts at the higher of the upper stave's two bottom ends, again to allow for slope.
    // With bottom ends at 400 and 410 and the next stave's first cut starting at 600, it runs from
    // 400 to 600.
    add(CRect(std::min(firstCut(a).x, firstCut(b).x), std::min(bottomY(firstCut(a)), bottomY(lastCut(a))),
              std::max(lastCut(a).x, lastCut(b).x), topY(firstCut(b))));
  }
  const StaveDescr& last = staves->stave[count - 1];
  add(CRect(0, std::max(bottomY(firstCut(last)), bottomY(lastCut(last))), width, height));
}

// Feeds the blobs to the engine, which gathers the characters. maxWidth is exclusive, so a blob
// exactly that wide is skipped.
void CQZOcr::RecognizeLines(CDocArea& area, int maxWidth, CProgressInterface* progress) {
  for (CDocLine* line : area.GetLines()) {
    m_engine->InitLine();
    for (const CBlob& b : *line->blobs) {
      if (b.width >= maxWidth) continue;
      // The blobs need this inversion of their own even though the callers have already inverted
      // the area image.
      InvertOwnImage(b);
      COCRInfo info;
      info.countBlack = b.inkCount;
      info.Umlaut = b.umlaut;
      m_engine->Recognize(b.GetImage(), CRect(b.position.x, b.position.y, b.position.x + b.width,
                                              b.position.y + b.height),
                          info, true);
    }
    // One step per line, matching the line count that Recognize announces to the progress display.
    if (progress != nullptr) progress->Step(1);
  }
}

void CQZOcr::Recognize(RECOGNIZED_PAGE_INFO* page, PageDescr* staves, CProgressInterface* progress) {
  PrepareRecogRects(page, staves);
  // No rectangle with height: nothing on this page to read.
  if (m_rects.empty()) return;

  // Starts as an inverted box so that the first rectangle sets left and top; right and bottom can
  // start at 0 because page coordinates grow from there.
  CRect box(INT_MAX, INT_MAX, 0, 0);
  for (const CRect& r : m_rects) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  int pageWidth = 0, pageHeight = 0;
  GetImgSize(page->pageImage, &pageWidth, &pageHeight);
  IMGSTRUCT* cut = ExtractImgArea(page->pageImage, box.left, box.top, box.Width(), box.Height());
  if (cut == nullptr) return;
  auto* areaImage = new CImage;
  areaImage->SetImageNoCopy(cut);
  std::unique_ptr<CImage> engineImage(new CImage(cut));
  InvertImg(areaImage->GetImage());
  InvertImg(engineImage->GetImage());

  CDocArea area;
  std::list<CRect> inArea;
  for (CRect r : m_rects) {
    // The document area works on the cut-out, so rectangles are shifted to its origin: with the
    // box starting at x 100, a left edge of 120 becomes 20.
    r.OffsetRect(-box.left, -box.top);
    inArea.push_back(r);
  }
  area.SetRectangles(inArea);
  area.SetImage(areaImage);
  area.OCR();
  m_engine->SetImage(engineImage.get(), box.left, box.top);

  // The 5 covers the single steps after the library's reading. With 40 lines and 6 rectangles the
  // total is 51: 40 from RecognizeLines, 6 from Recognize_varnok and 5 here.
  if (progress != nullptr)
    progress->BeginSubproces(static_cast<int>(area.GetLines().size() + m_rects.size()) + 5);
  // Blobs at least half as wide as the page are not offered as characters; on a page 2400 pixels
  // wide that means 1200 and more.
  RecognizeLines(area, pageWidth / 2, progress);
  // The blobs were passed with positions inside the cut-out, while the library is asked in page
  // coordinates. This call, which receives the page box, therefore has to come before the merge
  // compares the rectangles.
  m_engine->PostAreaRecognition(box);
  Recognize_varnok(page, staves, progress);
  if (progress != nullptr) progress->Step(1);
  // CombineTextSymbols goes through the symbols with one cursor into the engine's characters,
  // which suits a left-to-right order.
  std::sort(m_pVarnokOCR->symbols.begin(), m_pVarnokOCR->symbols.end(), VarnokCharacterComparator());
  if (progress != nullptr) progress->Step(1);
  CombineTextSymbols();
  if (progress != nullptr) progress->Step(1);
  // Runs after the merge because a dot may only overlap a character once the library's rectangle
  // has replaced the engine's.
  RemoveRedundantDotsAndCommas();
  if (progress != nullptr) progress->Step(1);
  m_engine->PostRecognition();
  // The engine holds a plain pointer to the image, so it is detached before the image is freed.
  m_engine->SetImage(nullptr, 0, 0);
  engineImage.reset();
  if (progress != nullptr) {
    progress->Step(1);
    progress->EndSubproces();
  }
}

void CQZOcr::Recognize_varnok(RECOGNIZED_PAGE_INFO* page, PageDescr* staves, CProgressInterface* progress) {
  if (page == nullptr) return;
  PrepareRecogRects(page, staves);
  // Symbols are gathered rectangle by rectangle, so the list is not in left-to-right order until
  // the caller sorts it.
  for (const CRect& r : m_rects) {
    m_library.recognizeTextSymbols(VarnokUtil::toVarnokRect(r), m_pVarnokOCR->symbols, 4);
    if (progress != nullptr) progress->Step(1);
  }
}

// Reads a rectangle of any content with the engine alone; the library is not asked. The result is
// left in the engine's character list.
void CQZOcr::RecognizeInRect(RecogImg& image, CRect rect) {
  if (image.bitmap == nullptr || rect.Width() <= 0 || rect.Height() <= 0) return;
  // The page bitmap holds paper as set bits whatever its colours say: its
  // bits are taken as they are (no palette) and inverted below.
  const auto* bits = reinterpret_cast<const char*>(image.bitmap) + image.bitmap->bmiHeader.biSize + 8;
  IMGSTRUCT* pageImage = DibToImg(image.bitmap, nullptr, bits);
  if (pageImage == nullptr) return;
  IMGSTRUCT* cut = ExtractImgArea(pageImage, rect.left, rect.top, rect.Width(), rect.Height());
  FreeImg(pageImage);
  if (cut == nullptr) return;
  auto* areaImage = new CImage;
  areaImage->SetImageNoCopy(cut);
  std::unique_ptr<CImage> engineImage(new CImage(cut));
  InvertImg(areaImage->GetImage());
  InvertImg(engineImage->GetImage());
  m_rects.push_back(CRect(0, 0, areaImage->GetWidth(), areaImage->GetHeight()));

  CDocArea area;
  area.SetRectangles(m_rects);
  area.SetImage(areaImage);
  area.OCR();
  m_engine->SetImage(engineImage.get(), rect.left, rect.top);
  // No blob is too wide here, since the rectangle was chosen by the caller and may hold one large
  // character.
  RecognizeLines(area, INT_MAX, nullptr);
  m_engine->PostAreaRecognition(rect);
  m_engine->PostRecognition();
  m_engine->SetImage(nullptr, 0, 0);
}

// Treats the whole rectangle as one character, without splitting it into blobs, and then lets the
// library correct the result if it sees a digit.
void CQZOcr::RecognizeInRectNoBlob(RecogImg& image, CRect rect) {
  if (image.bitmap == nullptr || rect.Width() <= 0 || rect.Height() <= 0) return;
  // The pixels follow the header and a palette of two four-byte entries: with a 40-byte header
  // they start at byte 48.
  const auto* bits = reinterpret_cast<const char*>(image.bitmap) + image.bitmap->bmiHeader.biSize + 8;
  IMGSTRUCT* pageImage = DibToImg(image.bitmap, nullptr, bits);
  if (pageImage == nullptr) return;
  IMGSTRUCT* cut = ExtractImgArea(pageImage, rect.left, rect.top, rect.Width(), rect.Height());
  FreeImg(pageImage);
  if (cut == nullptr) return;
  std::unique_ptr<CImage> engineImage(new CImage(cut));
  std::unique_ptr<CImage> blob(new CImage);
  blob->SetImageNoCopy(cut);
  InvertImg(engineImage->GetImage());
  // One inversion is enough here because this image does not pass through CDocArea; the ink count
  // below relies on it having been done.
  InvertImg(blob->GetImage());
  const CRect box(0, 0, rect.Width(), rect.Height());
  COCRInfo info;
  info.countBlack = COCR::CountBlackPixels(blob.get(), box, 0, 0);
  info.Umlaut = -1;  // no dots above
  m_engine->InitLine();
  m_engine->SetImage(engineImage.get(), rect.left, rect.top);
  m_engine->Recognize(blob.get(), box, info, false);
  m_engine->SetImage(nullptr, 0, 0);
  // The library's reading of the same rectangle.
  std::list<COCRInfo>& chars = m_engine->Characters();
  if (chars.empty()) return;
  const std::shared_ptr<varnok::SymbolData> symbol = m_library.recognizeTextSymbol(VarnokUtil::toVarnokRect(rect));
  if (!symbol) return;
  COCRInfo& first = chars.front();
  // A digit from the library replaces an accepted reading (Group 1) only above 0.9, but an
  // unaccepted one at any surety. At 0.6 an accepted "l" stays, while a rejected character becomes
  // "1". Only the text changes, not Group.
  if ((symbol->surety > 0.9 || first.Group != 1) && varnok::SymbolTypeQuery::isDigit(symbol->type)) {
    CString digit;
    VarnokSymbolToString(symbol->type, digit);
    first.Recognized = digit;
  }
}

int CQZOcr::RecognizeTABNumberInRect(RecogImg& image, CRect rect) { return RecognizeTABNumberInRect_mlocr(image, rect); }

// Converts the bitmap for the duration of the call and frees it on the way out; -1 means that no
// number was read.
int CQZOcr::RecognizeTABNumberInRect_mlocr(RecogImg& image, CRect rect) {
  if (image.bitmap == nullptr || rect.Width() <= 0 || rect.Height() <= 0) return -1;
  const auto* bits = reinterpret_cast<const char*>(image.bitmap) + image.bitmap->bmiHeader.biSize + 8;
  IMGSTRUCT* pageImage = DibToImg(image.bitmap, nullptr, bits);
  if (pageImage == nullptr) return -1;
  const int value = RecognizeTABNumberInRect(pageImage, rect, *m_engine);
  FreeImg(pageImage);
  return value;
}

// Reads the number by cutting the rectangle at ink-free columns and joining the readings from left
// to right, so "1" and "2" give 12. Returns -1 for an empty cut, no ink or a piece that is not a
// digit. The page itself is not changed.
int CQZOcr::RecognizeTABNumberInRect(const IMGSTRUCT* page, CRect rect, COCR& engine) {
  if (page == nullptr || rect.Width() <= 0 || rect.Height() <= 0) return -1;
  IMGSTRUCT* cut = ExtractImgArea(page, rect.left, rect.top, rect.Width(), rect.Height());
  if (cut == nullptr) return -1;
  CImage area;
  area.SetImageNoCopy(cut);
  InvertImg(area.GetImage());
  const int w = area.GetWidth(), h = area.GetHeight();
  // The pieces: runs of columns holding ink. A two-digit number whose
  // digits stand apart is read digit by digit, one blob each.
  std::vector<std::pair<int, int>> pieces;
  // The loop runs one column past the end; that column counts as blank and closes a run touching
  // the right edge. With w = 15 and ink in columns 3 to 7 and 10 to 14, the pieces are 3 to 8 and
  // 10 to 15, right ends exclusive.
  for (int x = 0, start = -1; x <= w; ++x) {
    bool ink = false;
    for (int y = 0; x < w && y < h && !ink; ++y) ink = area.GetAtXY(x, y) != 0;
    if (ink && start < 0) start = x;
    if (!ink && start >= 0) {
      pieces.emplace_back(start, x);
      start = -1;
    }
  }
  if (pieces.empty()) return -1;
  engine.InitLine();
  engine.SetImage(&area, rect.left, rect.top);
  CString text;
  for (const auto& [left, right] : pieces) {
    // The piece keeps the full height, so the digit's vertical place in the rectangle is
    // preserved. Its ink is copied as set bits and needs no further inversion.
    CImage piece(right - left, h);
    piece.Erase(0);
    for (int y = 0; y < h; ++y)
      for (int x = left; x < right; ++x)
        if (area.GetAtXY(x, y)) piece.SetAtXY(x - left, y, 1);
    // A fresh record for each piece keeps one piece's reading from carrying over to the next.
    COCRInfo scratch;
    engine.RecognizeTAB(&piece, CRect(left, 0, right, h), scratch, false);
    text += scratch.Recognized;
  }
  // The image is a local object, so the engine must let go of it before this function returns.
  engine.SetImage(nullptr, 0, 0);
  // Only digits make a number: a piece read as "_", "*", "." or "-" spoils
  // it.
  for (int i = 0; i < text.GetLength(); ++i)
    if (text.GetAt(i) < '0' || text.GetAt(i) > '9') return -1;
  const int value = std::atoi(text.GetString());
  // atoi gives 0 for an empty text as well as for "0"; the first character tells the two apart.
  if (value == 0 && text.GetAt(0) != '0') return -1;
  return value;
}

// Merges the library's symbols into the engine's characters in place. If the engine found nothing,
// nothing is added, because an inserted character is modelled on an existing one.
void CQZOcr::CombineTextSymbols() {
  std::list<COCRInfo>& chars = m_engine->Characters();
  if (chars.empty()) return;
  auto position = chars.begin();
  // Supplies the remaining fields of inserted characters, and is refreshed from the latest match
  // so that they resemble their neighbourhood.
  COCRInfo pattern = *position;
  for (const auto& symbol : m_pVarnokOCR->symbols) {
    const varnok::ComplexSymbolData& s = *symbol;
    if (!Allowed(s)) continue;
    if (FindMatchingTextSymbol(position, s)) {
      // The library's rectangle is adopted only together with its reading; otherwise the engine's
      // own outline stays.
      if (UpdateTextSymbol(*position, s)) position->Rect = RectOf(s);
      pattern = *position;
    } else if (s.surety() > SuretyNone1(s.type())) {
      // A symbol without an engine counterpart is added only above 0.44: at 0.5 it goes in, at 0.4
      // it is dropped. The cursor then stands on the new character.
      pattern.Rect = RectOf(s);
      if (EncodeTextSymbol(pattern, s)) position = chars.insert(position, pattern);
    }
  }
}

// Looks for engine characters lying wholly inside the symbol's rectangle. The cursor first moves
// back past characters that start at or right of the box, then the scan goes forward. On success
// the cursor stands on the first match, which the caller updates.
bool CQZOcr::FindMatchingTextSymbol(std::list<COCRInfo>::iterator& position, const varnok::ComplexSymbolData& s) {
  std::list<COCRInfo>& chars = m_engine->Characters();
  const varnok::Rect& r = s.rect();
  // One pixel of slack on each side absorbs small differences in outline: a symbol at x 50 with
  // width 20 accepts characters from 49 to 71.
  const CRect box(r.x - 1, r.y - 1, r.x + r.width + 1, r.y + r.height + 1);
  while (position != chars.begin() && position->Rect.left >= r.x - 1) --position;
  const int t = s.type();
  bool found = false;
  auto first = chars.end();
  for (auto it = position; it != chars.end();) {
    // Stopping here relies on the characters being ordered by left edge.
    if (it->Rect.left > r.x + r.width + 1) break;
    const CRect& c = it->Rect;
    if (c.left < box.left || c.top < box.top || c.right > box.right || c.bottom > box.bottom) {
      ++it;
      continue;
    }
    if (!found) {
      found = true;
      first = it;
      position = it;
      // A symbol this unsure still counts as a match, but may not swallow further pieces.
      if (s.surety() < 0.18f) return true;
      ++it;
      continue;
    }
    // A sure library letter takes the place of every engine piece inside
    // it; two engine dots inside a sure library colon become that colon.
    if (s.surety() > 0.9f && (IsDigitOrLetter(t) || (t == 27 && it->Recognized == "."))) {
      // Erasing from a std::list leaves first and position valid. Group 4 marks the survivor as
      // merged, which makes UpdateTextSymbol take the library's reading without further limits: an
      // "m" read as "r" and "n" becomes one character.
      it = chars.erase(it);
      first->Group = 4;
      continue;
    }
    ++it;
  }
  return found;
}

// Decides whether the library's reading replaces the engine's, and returns true only if it did.
// The proof demanded depends on Group: 1 for an accepted reading, -1 and -2 for an unread one, 4
// for merged pieces.
bool CQZOcr::UpdateTextSymbol(COCRInfo& r, const varnok::ComplexSymbolData& s) {
  const int t = s.type();
  const float p0 = s.surety();
  // A missing runner-up counts as 0 and so passes the limits on the second candidate.
  const float p1 = s.size() > 1 ? s.candidate(1).surety : 0.0f;
  // The limit is 0.03 for 'e' and 0.01 otherwise. An accepted reading is kept as the alternative
  // before being marked rejected, so it is not lost.
  if (p0 < SuretyFalsePositive1(t)) {
    if (r.Group == 1) {
      r.Alternative = r.Recognized;
      r.Recognized = CString(COCRInfo::REJECTED);
    }
    r.Group = -1;
    return false;
  }
  switch (r.Group) {
    case 4:
      return EncodeTextSymbol(r, s);
    case -1:
    case -2: {
      // Agreement with the engine's alternative lowers the bar: an 'e' at 0.5 is taken if the
      // alternative is "e" (limit 0.12), but otherwise needs more than 0.82 and a runner-up below
      // 0.02.
      if (DecodeTextSymbol(r.Alternative) == t && p0 > SuretyBadAlt1(t)) return EncodeTextSymbol(r, s);
      const SuretyPair limit = SuretyBadNoAlt2(t);
      if (p0 > limit.best && p1 < limit.second) return EncodeTextSymbol(r, s);
      return false;
    }
    case 1: {
      // Accepted readings are hard to displace. An 'h' at 0.7 with a runner-up at 0.01 succeeds,
      // while a 'k', which has the default limit of 0.9999, fails even at 0.99.
      const SuretyPair limit = SuretyGood2(t);
      if (p0 > limit.best && p1 < limit.second) return EncodeTextSymbol(r, s);
      return false;
    }
    default:
      return false;
  }
}

// Writes the symbol's type into the character and marks it accepted. When it returns false the
// character is untouched.
bool CQZOcr::EncodeTextSymbol(COCRInfo& r, const varnok::ComplexSymbolData& s) {
  const int t = s.type();
  if (IsDigitOrLetter(t)) {
    const char c = static_cast<char>(t + 31);
    // If both readers agree except for case, the engine's case is kept: "S" stays "S" when the
    // library says 's'.
    const bool sameLetter = r.Recognized.GetLength() == 1 &&
                            CString::CompareIgnoringCase(r.Recognized, CString(c)) == 0;
    if (!sameLetter) r.Recognized = CString(c);
    r.Alternative.Empty();
    r.Group = 1;
    if (s.size() > 0 && (s.candidate(0).flags & varnok::ComplexSymbolData::kUmlautFlag) != 0) {
      r.Umlaut = 1;
      // Mac OS Roman codes for the letters with two dots. A flagged letter without a row keeps its
      // plain form, though Umlaut is set all the same.
      static const struct {
        char plain;
        unsigned char umlaut;
      } kUmlauts[] = {{'A', 0x80}, {'O', 0x85}, {'U', 0x86}, {'a', 0x8A}, {'o', 0x9A}, {'u', 0x9F}};
      for (const auto& u : kUmlauts)
        if (r.Recognized.GetLength() == 1 && r.Recognized[0] == u.plain)
          r.Recognized = CString(static_cast<char>(u.umlaut));
    }
    return true;
  }
  if (IsPunctuation(t) || t == 64) {
    // An underscore (type 64) is written as a hyphen, just like type 14; the others map directly,
    // so 13 gives ",".
    r.Recognized = t == 64 ? CString('-') : CString(static_cast<char>(t + 31));
    r.Alternative.Empty();
    r.Group = 1;
    return true;
  }
  return false;
}

// Turns an engine code into a library type so that the two can be compared; 0 means no
// counterpart. Letters and digits reverse the usual shift, so "A" (65) gives 34.
int CQZOcr::DecodeTextSymbol(const CString& code) {
  if (code.GetLength() == 1) {
    const char c = code[0];
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return c - 31;
    switch (c) {
      case '"': return 3;
      case '*': return 11;
      case ',': return 13;
      case '-': return 14;
      case '.': return 15;
      case ':': return 27;
      case ';': return 28;
      case '?': return 32;
      case '_': return 64;
      default: return 0;
    }
  }
  // A leading underscore is skipped and the second character decides, so "_A" gives 34 like "A".
  if (code.GetLength() == 2 && code[0] == '_') return DecodeTextSymbol(CString(code[1]));
  if (code.GetLength() == 2 && code[0] == 's') {
    // Two-letter codes beginning with s stand for signs and can share a type with the sign itself:
    // "sc" gives 13, as "," does.
    switch (code[1]) {
      case 'a': return 8;
      case 'c': return 13;
      case 'd': return 15;
      case 'e': return 2;
      case 'f': return 6;
      case 'h': return 120;
      case 'i': return 27;
      case 'j': return 28;
      case 'l': return 9;
      case 'm': return 14;
      case 'n': return 7;
      case 'q': return 32;
      case 'r': return 10;
      case 's': return 16;
      case 't': return 30;
      default: return 0;
    }
  }
  return 0;
}

// Erases accepted dots and commas whose rectangle overlaps another character's. Merely touching
// edges do not count. Of two overlapping dots only the first goes, because the second is tested
// after that one has left the list.
void CQZOcr::RemoveRedundantDotsAndCommas() {
  std::list<COCRInfo>& chars = m_engine->Characters();
  auto overlaps = [](const CRect& a, const CRect& o) {
    return o.left < a.right && o.right > a.left && o.top < a.bottom && o.bottom > a.top;
  };
  for (auto it = chars.begin(); it != chars.end();) {
    bool redundant = false;
    if (it->Group == 1 && (it->Recognized == "." || it->Recognized == ",")) {
      const CRect& r = it->Rect;
      for (auto b = it; b != chars.begin() && !redundant;) {
        --b;
        // A character further left may still be wide enough to reach the dot, so the backward scan
        // goes on until one ends more than 100 pixels before it.
        if (b->Rect.right + 100 < r.left) break;
        redundant = overlaps(r, b->Rect);
      }
      for (auto a = std::next(it); a != chars.end() && !redundant; ++a) {
        // Going forward, the first character starting beyond the dot's right edge ends the scan,
        // since later ones start no further left.
        if (a->Rect.left > r.right) break;
        redundant = overlaps(r, a->Rect);
      }
    }
    it = redundant ? chars.erase(it) : std::next(it);
  }
}
