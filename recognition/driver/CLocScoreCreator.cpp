/*
 * Turns the staves and symbols found on scanned pages into a score, one part and page at a time.
 * The calls run BeginPart, BeginPage, CreatePageStructure, CreateOssias where needed, the symbol
 * inserters, EndPage, EndPart. A CSystem here is one bar across all staffs; a printed line is a
 * CRecogSystem, and m_lineStarts holds the first bar of each. Four contexts act as cursors of line
 * and stave, and the inserters place symbols through them. Input is mostly in pixels and is
 * converted to layout units of 9144 to the inch before bars are searched.
 */
#include "recognition/driver/CLocScoreCreator.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "operations/CScoreOperator.h"
#include "recognition/driver/IRecognitionHost.h"
#include "score-model/atoms/COpLongChunkEndCreate.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-base/user-libraries/CGuchLibrary.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/structure/ILyricDictionary.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CLongPedalStepChunk.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/IRecognisedArc.h"
#include "score-model/elements/COssiaChunkData.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// Passed to SetCurrentSystem or SetCurrentStave in place of an index, it means the one after the
// current. No real index may reach this value.
constexpr int kNext = 32767;
// Bit 27, which PitchAt sets in the pitches it returns. Shifted right by 8 it becomes 524288, the
// same bit as kSideNone, so the mark survives the change from fine pitches to whole steps.
constexpr int kPitchFlag = 134217728;
// Three quarters and a quarter of an inch in layout units.
constexpr int kMaxMargin = 6858;
constexpr int kQuarterInch = 2286;

// The count is forced into 1 to kMaxCuts, so that LastCut can index the array whatever the
// descriptor holds. A stave with a count of 0 is read as having the one cut at index 0.
int CutCount(const StaveDescr& s) { return std::clamp(int(s.w[StaveDescr::kCutCount]), 1, kMaxCuts); }
const StaveVCut& FirstCut(const StaveDescr& s) { return s.cut[0]; }
const StaveVCut& LastCut(const StaveDescr& s) { return s.cut[CutCount(s) - 1]; }
int LineCount(const StaveVCut& c) { return std::clamp(int(c.lineCount), 0, kMaxCutLines); }
int FirstLineY(const StaveVCut& c) { return c.y[0]; }
// Without lines there is no last index to use, so the first y stands in, and top and bottom then
// coincide.
int LastLineY(const StaveVCut& c) { return LineCount(c) > 0 ? c.y[LineCount(c) - 1] : c.y[0]; }

// The coordinates are narrowed to 16 bits, so they have to stay pixel values between -32768 and
// 32767. Layout units would soon exceed that: four inches are already 36576.
QZRECT MakeRect(int l, int t, int r, int b) {
  return QZRECT{int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
}

}  // namespace

// Gives a stave of fewer than four lines the height of a five-line one, centred on its own lines.
// With spacing 20, a single line at y 100 gets top 60 here and bottom 140 from StaveCutBottom5;
// three lines at 100, 120 and 140 get 80 and 160. Both are 80 high, which lets
// GetStafflineDistance divide by 4. Four or more lines keep their own extent.
int StaveCutTop5(const StaveVCut& cut, int d) {
  const int n = LineCount(cut);
  if (n < 4) return FirstLineY(cut) - ((5 - n) * d) / 2;
  return FirstLineY(cut);
}

int StaveCutBottom5(const StaveVCut& cut, int d) {
  const int n = LineCount(cut);
  if (n < 4) return LastLineY(cut) + ((5 - n) * d) / 2;
  return LastLineY(cut);
}

// Ids come from the page score's generator, so that new objects do not clash with those already in
// the score; the creator's own generator serves only where the score has none. The operation begun
// here stays open for the whole life of the object and is finished by the destructor.
CLocScoreCreator::CLocScoreCreator(CScore* pageScore, ILyricDictionary* dictionary)
    : m_pScore(pageScore), m_pDictionary(dictionary) {
  m_pIdGen = m_pScore ? m_pScore->GetIDGen() : nullptr;
  if (!m_pIdGen) m_pIdGen = &m_ownIdGen;
  m_pOperator = std::make_unique<CScoreOperator>(m_pScore ? m_pScore->GetDocument() : nullptr, nullptr, m_pIdGen);
  m_pOperator->SetScore(m_pScore);
  m_pOperator->BeginOperation(0);
}

CLocScoreCreator::~CLocScoreCreator() { m_pOperator->FinishOperation(); }

IPropertiesOwner* CLocScoreCreator::GetDocProperties() const {
  return m_pScore ? m_pScore->GetDocProperties() : nullptr;
}

// Without a host the value is 0. It decides where staffs are added to the grid and, to match, from
// which end the shown measures are counted; the two uses must agree.
int CLocScoreCreator::Hidden524() const { return m_pHost ? m_pHost->GetHiddenPropertyValue_int(524) : 0; }

// Needs a score with an id generator, else nothing is made and the state does not change. The page
// index starts at -1 because BeginPage raises it before use, so the part's first page is 0.
// m_bInitialBarFree notes that the part's first bar has not yet been given to a line.
void CLocScoreCreator::BeginPart() {
  if (!m_pScore || !m_pScore->GetIDGen()) return;
  CPart* part = new CPart(NextId());
  part->CreatePart(m_pScore);
  m_pScore->AddPart(part);
  // The page templates are handed out as a copy, so a change counts only once it is set back.
  // EndPage follows the same pattern.
  CPageInfoManager pages = part->GetPageTemplates();
  pages.m_mode = 0;
  part->SetPageTemplatesDirect(pages);
  m_pPart = part;
  m_bInitialBarFree = true;
  m_nState = 1;
  m_nPageIndex = -1;
}

void CLocScoreCreator::EndPart() {
  m_pPart = nullptr;
  m_nState = 0;
}

// Forgets the previous page's lines and starts an empty recognition page. The page index counts
// within the part and is stamped on the recognised rectangles, while m_nPageCounter is not reset
// by BeginPart. The page info is kept until EndPage, which fills in its margins.
void CLocScoreCreator::BeginPage(const char* imagePath, int pageNumber, const CPageInfo& page, int dpi) {
  m_nState = 2;
  m_lineStarts.clear();
  ++m_nPageCounter;
  ++m_nPageIndex;
  m_pRecogPage = std::make_unique<CRecogPage>();
  if (imagePath && m_pPart) m_pPart->AssociateImage(m_nPageIndex, imagePath, pageNumber, CString(""));
  m_pageInfo = page;
  // A page without a usable resolution is taken at 300 dpi, as the page
  // recogniser takes it.
  m_nResolution = dpi > 0 ? dpi : 300;
}

// The text must start with a capital A to G and hold at least one more character from the chord
// set. "Am" passes through its m, while a lone "C" fails and "Bob" fails because neither o nor b
// is in the set. One hit is enough, so "Gloria" passes through its i: this is a first sieve, not a
// proof of a chord.
bool CLocScoreCreator::CanBeGuitar(const CString& text) {
  const char* t = text.GetString();
  if (!t || !t[0] || !std::strchr("ABCDEFG", t[0])) return false;
  for (const char* c = t + 1; *c; ++c)
    if (std::strchr("ABCDEFG/+-majindugs0123456789#&%", *c)) return true;
  return false;
}

// At 300 dpi, 100 pixels become 100 * 9144 / 300 = 3048 units. The product is formed in 64 bits,
// since in 32 bits it would overflow from about 234,000 on. The division cuts towards zero, so
// converting two edges and subtracting can differ by a unit from converting their distance.
int CLocScoreCreator::PixelToQZDiuX(int x) const { return int(int64_t(x) * 9144 / m_nResolution); }

CRect CLocScoreCreator::PixelRectToQZDiuRect(const CRect& r) const {
  return CRect(PixelToQZDiuX(r.left), PixelToQZDiuX(r.top), PixelToQZDiuX(r.right), PixelToQZDiuX(r.bottom));
}

CPoint CLocScoreCreator::PixelPointToQZDiuPoint(const CPoint& p) const {
  return CPoint(PixelToQZDiuX(p.x), PixelToQZDiuX(p.y));
}

CMeasure* CLocScoreCreator::NewMeasure(CSystem* bar, CStaff* staff) {
  CMeasure* m = new CMeasure(NextId());
  m->CreateMeasure(bar, staff);
  return m;
}

// Each call handles one line and returns the index of the stave after it; a line has at least one
// stave, so the loop ends. The distances are set only after the last line, because each gap needs
// the stave above it and the lowest stave needs the page's bottom edge.
void CLocScoreCreator::CreatePageStructure(const PageDescr* page) {
  if (page && m_pPart && m_pRecogPage) {
    const int count = std::clamp(int(page->staveCount), 0, kMaxStaves);
    for (int first = 0; first < count;) first = CreateSystemOnPage(page, first);
    SetupStaffDistances();
  }
  m_nState = 3;
}

// Keeps the smallest and largest stave count of a line, how many lines have it and the page it was
// first met on. Pages count from 1 here: m_nPages rises only in EndPage, hence the + 1. Lines of
// 2, 4, 2 staves give smallest 2 seen twice and largest 4 seen once.
void CLocScoreCreator::CountStaves(int n) {
  ++m_nSystems;
  if (n < m_nSmallest) {
    m_nSmallest = n, m_nSmallestCount = 1, m_nSmallestPage = m_nPages + 1;
  } else if (n == m_nSmallest) {
    ++m_nSmallestCount;
  }
  if (n > m_nLargest) {
    m_nLargest = n, m_nLargestCount = 1, m_nLargestPage = m_nPages + 1;
  } else if (n == m_nLargest) {
    ++m_nLargestCount;
  }
}

int CLocScoreCreator::CreateSystemOnPage(const PageDescr* page, int first) {
  const int count = std::clamp(int(page->staveCount), 0, kMaxStaves);
  CSystemManager* grid = m_pPart->GetSystemManager();
  // The staves of the system: first and every stave joined to the one above.
  int last = first;
  while (last + 1 < count && (page->stave[last].w[StaveDescr::kConnection] & 4)) ++last;
  const int n = last - first + 1;
  // The width belongs to the bar and so is shared by its staves; one stave supplies it, the last
  // but one of several or the only one.
  const StaveDescr& widthStave = page->stave[n > 1 ? last - 1 : first];
  const int width = PixelToQZDiuX(LastCut(widthStave).x - FirstCut(widthStave).x);

  // The grid never shrinks: it grows to the largest line met so far, and shorter lines hide what
  // they do not use. With value 0 the new staff goes in at index 0, above the others, which fits
  // SetMeasuresVisibilityInSystem showing the lowest ones.
  while (grid->GetNumOfNoOssiaStaffs() < n) {
    const unsigned long at = Hidden524() == 0 ? 0 : 0x7fffffffUL;
    CStaff* staff = grid->InsertNewStaff(NextId(), 0, at);
    // Every staff needs a measure in every bar, also in bars of earlier pages, because measures
    // are looked up by the staff's index.
    for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
      CMeasure* m = NewMeasure(grid->GetSystemRef(b), staff);
      m->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE, 0);
      m->SetFavouriteMeasureParamDirect(MEASURE_BOTTOM_DISTANCE, 0);
      // The lines made before had no stave here: the staff stays empty and
      // hidden there.
      m->SetShown(false);
    }
  }

  CSystem* bar = nullptr;
  if (first == 0 && grid->GetNumOfSystems() == 1 && m_bInitialBarFree) {
    // The bar that a new part starts with.
    bar = grid->GetSystemRef(0);
    m_bInitialBarFree = false;
  } else {
    // Both ids are drawn before the call. As arguments they would be evaluated in an order C++
    // leaves open, and the same page could get different ids from different compilers. The other
    // places that need two ids do the same.
    const unsigned int a = NextId(), b = NextId();
    bar = grid->InsertNewSystem(b, a, 2147483647UL, false);
    for (int k = 0; k < grid->GetNumOfStaffs(); ++k) NewMeasure(bar, grid->GetStaffRef(k));
  }
  // This list must stay in step with the lines of m_pRecogPage: LineStart uses a context's line
  // number as the index here. Each line therefore adds one entry to both.
  m_lineStarts.push_back(bar);
  // Has to come before the loop over the measures below, which pairs the shown measures with the
  // page's staves.
  SetMeasuresVisibilityInSystem(bar, n);
  bar->SetFavouriteWidth(width);

  CRecogSystem& system = m_pRecogPage->AddNewSystem();
  int left = INT_MAX;
  for (int k = 0; k < n; ++k) {
    const StaveDescr& s = page->stave[first + k];
    const int d = s.w[StaveDescr::kSpacing];
    const StaveVCut& c = FirstCut(s);
    const QZRECT r = MakeRect(c.x, StaveCutTop5(c, d), LastCut(s).x, StaveCutBottom5(c, d));
    system.AddNewStaff(r, first + k, false, LineCount(c), d);
    left = std::min(left, int(r.left));
  }
  CountStaves(n);

  const int indent = PixelToQZDiuX(left);
  bar->SetFavouriteSystemParamDirect(SYSTEM_LEFT_INDENT, indent);
  // What remains of the page width once the indent and the line are taken off. A page of 77724
  // units with indent 9144 and line width 59436 leaves 9143. Both indents still include the page
  // margins; EndPage takes those out.
  bar->SetFavouriteSystemParamDirect(SYSTEM_RIGHT_INDENT, m_pageInfo.m_nWidth - indent - width - 1);

  int cursor = first;
  for (int i = 0; i < bar->GetNumOfMeasures(); ++i) {
    CMeasure* m = bar->GetMeasureRef(i);
    if (!m || !m->GetStaff() || m->GetStaff()->IsOssia()) continue;
    // The cursor moves only past shown measures, so the first shown one gets the line's first
    // stave. Hidden staffs before it borrow that stave's flags, and the bound keeps those after
    // the last shown one from reading the next line.
    const StaveDescr& s = page->stave[std::min(cursor, last)];
    CStaff* staff = m->GetStaff();
    unsigned int br = staff->GetBracketing();
    // In these two-bit fields 4 marks the first stave of a group, 8 the last and 12 one in
    // between, as the brace and bracket cases below show; 0 means no group. Three braced staves
    // carry 4, 12, 8. The flags are kept on the staff and not on the bar, so brace and bracket
    // bits once set by one line remain for the later ones.
    const int joined = s.w[StaveDescr::kSystem] & 12;
    if (joined == 0) br |= 2 | 4;
    else if (joined == 8) br &= ~2u;
    else if (joined == 4) br &= ~4u;
    else br &= ~(2u | 4u);
    // A brace joins the staves of one instrument (a piano's or an organ's
    // manuals): the grand-staff group, drawn as a brace, one part when the
    // score is written out. A bracket groups instruments of their own (a
    // choir, a quartet): the bracket group, drawn as a square bracket, each
    // staff its own part.
    const int brace = s.w[StaveDescr::kBrace] & 12;
    if (brace) br |= STAFF_GRAND_MEMBER;
    if (brace == 4) br |= STAFF_GRAND_FIRST;
    if (brace == 8) br |= STAFF_GRAND_LAST;
    const int bracket = s.w[StaveDescr::kBracket] & 12;
    if (bracket) br |= 16;
    if (bracket == 4) br |= 32;
    if (bracket == 8) br |= 64;
    staff->SetBracketing(br);

    const StaveVCut& c = FirstCut(s);
    // Kept in pixels and with the real outer lines, not the height padded to five lines that the
    // recognition staff was given above.
    m->SetRecogRectDirect(CRecogRect(m_nPageIndex, CRect(c.x, FirstLineY(c), LastCut(s).x, LastLineY(c))));
    int lines = LineCount(c);
    // Five lines from y 100 to 180 are 80 / 4 = 20 pixels apart, or 609 units at 300 dpi. One line
    // has no gap to measure, so the stave's spacing is used. With no line found, the count is
    // taken from the staff's previous measure, or 5 at the start, and the line distance is left
    // alone.
    if (lines >= 2) {
      m->SetFavouriteMeasureParamDirect(MEASURE_LINE_DISTANCE,
                                        PixelToQZDiuX((LastLineY(c) - FirstLineY(c)) / (lines - 1)));
    } else if (lines == 1) {
      m->SetFavouriteMeasureParamDirect(MEASURE_LINE_DISTANCE, PixelToQZDiuX(s.w[StaveDescr::kSpacing]));
    } else {
      CMeasure* prev = m->GetPrevMeasure();
      lines = prev ? prev->GetRealNumStaffLines() : 5;
    }
    m->AutoSetupNumLines(lines);
    if (m->IsShown()) ++cursor;
  }
  return first + n;
}

// Shows exactly n measures, or fewer if the bar has fewer, and hides the rest along with all
// ossias. With four plain staffs and n = 2, counting from the bottom shows indexes 3 and 2.
// Because ossias are hidden, a caller that wants to keep one visible must show it again
// afterwards.
void CLocScoreCreator::SetMeasuresVisibilityInSystem(CSystem* bar, int n) {
  const int count = bar->GetNumOfMeasures();
  const bool fromBottom = Hidden524() == 0;
  int shown = 0;
  for (int j = 0; j < count; ++j) {
    CMeasure* m = bar->GetMeasureRef(fromBottom ? count - 1 - j : j);
    if (!m) continue;
    const bool ossia = m->GetStaff() && m->GetStaff()->IsOssia();
    const bool show = !ossia && shown < n;
    if (show) ++shown;
    m->SetShown(show);
  }
}

// Finds the nth shown measure, counted from 0. The countdown runs only for shown measures, since
// the test stops earlier for the others. Shown ossias count too, which is why a line's recognition
// staves must list them at the same places; InsertOssia inserts into both.
CMeasure* CLocScoreCreator::VisibleMeasure(const CSystem* bar, int n) {
  if (!bar || n < 0) return nullptr;
  for (int i = 0; i < bar->GetNumOfMeasures(); ++i) {
    CMeasure* m = bar->GetMeasureRef(i);
    if (m && m->IsShown() && n-- == 0) return m;
  }
  return nullptr;
}

// Walks down the page with context 3, so a position held there is lost. The space between two
// staves is shared: 200 pixels at 300 dpi are 6096 units, 3048 below the upper and 3048 above the
// lower. The first stave takes the whole distance from the page's top, the last the whole rest to
// the bottom. It may be run again, as CreateOssias does.
void CLocScoreCreator::SetupStaffDistances() {
  if (!m_pRecogPage) return;
  CloseCurrentSystem(3);
  int j = 0;
  CMeasure* prevMeasure = nullptr;
  CSystem* prevBar = nullptr;
  int prevBottom = 0;
  CMeasure* lastMeasure = nullptr;
  int lastBottom = 0;
  while (SetCurrentSystem(3, kNext)) {
    while (SetCurrentStave(3, kNext)) {
      const CRecogStaff* staff = GetCurrentStaff(3);
      CMeasure* m = GetFirstMeasureOfCurrentStaff(3);
      const int top = staff->m_rect.top, bottom = staff->m_rect.bottom;
      if (m) {
        CSystem* bar = m->GetSystem();
        int gap = PixelToQZDiuX(j == 0 ? top : top - prevBottom);
        // A stave that begins above the previous one's bottom cannot have a negative distance; the
        // overlap moves the bar up instead. For the first stave of a bar without overlap the
        // offset is set to 0, which also clears one from an earlier run.
        if (gap < 0) {
          bar->SetFavouriteSystemParamDirect(SYSTEM_TOP_OFFSET, gap);
          gap = 0;
        } else if (bar != prevBar) {
          bar->SetFavouriteSystemParamDirect(SYSTEM_TOP_OFFSET, 0);
        }
        if (j == 0 || !prevMeasure) {
          m->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE, gap);
        } else {
          prevMeasure->SetFavouriteMeasureParamDirect(MEASURE_BOTTOM_DISTANCE, gap / 2);
          m->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE, gap / 2);
        }
        prevBar = bar;
        lastMeasure = m;
        lastBottom = bottom;
      }
      prevMeasure = m;
      prevBottom = bottom;
      ++j;
    }
  }
  if (lastMeasure)
    lastMeasure->SetFavouriteMeasureParamDirect(MEASURE_BOTTOM_DISTANCE,
                                                m_pageInfo.m_nHeight - PixelToQZDiuX(lastBottom));
}

// The index i runs through the descriptor while context 3 runs through the page. An inserted ossia
// takes the current place and pushes its host one down, so the host is met next. With staff,
// ossia, staff in the descriptor and two staves on the page, the ossia goes in before the second
// one and the numbers become 0, 1, 2.
void CLocScoreCreator::CreateOssias(const PageDescr* page) {
  if (!page || !m_pRecogPage || !m_pPart) return;
  CloseCurrentSystem(3);
  int i = 0;
  const int count = std::clamp(int(page->staveCount), 0, kMaxStaves);
  while (SetCurrentSystem(3, kNext)) {
    while (SetCurrentStave(3, kNext) && i < count) {
      if (page->stave[i].w[StaveDescr::kOssia] != 0) InsertOssia(page->stave[i], i, 3);
      if (CRecogStaff* s = GetCurrentStaff(3)) s->m_nNumber = i;
      ++i;
    }
  }
  SetupStaffDistances();
}

void CLocScoreCreator::InsertOssia(const StaveDescr& s, int /*number*/, int ctx) {
  int o1 = 0, o2 = 0;
  CMeasure* m1 = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(FirstCut(s).x), o1);
  CMeasure* m2 = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(LastCut(s).x), o2);
  CRecogSystem* system = GetCurrentSystem(ctx);
  CRecogStaff* current = GetCurrentStaff(ctx);
  if (!m1 || !m2 || !system || !current) return;
  CSystemManager* grid = m_pPart->GetSystemManager();
  CStaff* host = m1->GetStaff();
  CSystem* b1 = m1->GetSystem();
  CSystem* b2 = m2->GetSystem();
  const int saved = m_stave[ctx];
  int index = saved;
  while (index < system->NumOfStaffs() && system->m_staves[size_t(index)].m_bOssia) ++index;
  // Read before the insertion, because adding to the staff list may move its elements and leave
  // the pointer to the current one stale.
  const int hostNumber = current->m_nNumber;
  const StaveVCut& c = FirstCut(s);
  const QZRECT r = MakeRect(c.x, FirstLineY(c), LastCut(s).x, LastLineY(c));
  system->InsertNewStaff(index, r, hostNumber, true, LineCount(c), s.w[StaveDescr::kSpacing]);

  // The ossia gets the host's index and the host moves one down, so it stands directly above the
  // staff it belongs to.
  CStaff* ossia = grid->InsertNewStaff(NextId(), 1, static_cast<unsigned long>(host->GetIndex()));
  // The ossia shows in its own line only.
  for (int b = 0; b < grid->GetNumOfSystems(); ++b) NewMeasure(grid->GetSystemRef(b), ossia)->SetShown(false);
  CSystem* next = NextLineStart(ctx);
  const int distance = (PixelToQZDiuX(r.bottom) - PixelToQZDiuX(r.top)) / 4;
  // Shown in each bar from this line's first up to the next line's first. On the page's last line
  // the next start is null and the walk runs to the end of the grid.
  for (CSystem* bar = LineStart(ctx); bar && bar != next; bar = bar->GetNextSystem()) {
    CMeasure* m = bar->GetMeasureRef(ossia->GetIndex());
    if (!m) continue;
    m->SetShown(true);
    m->SetFavouriteMeasureParamDirect(MEASURE_LINE_DISTANCE, distance);
  }
  auto* data = new COssiaChunkData(NextId());
  data->InsertSelf(ossia);
  // The offsets were measured in the host's measures but hold here too, since the ossia's measures
  // lie in the same bars and a bar has one width.
  CMeasure* e1 = b1->GetMeasureRef(ossia->GetIndex());
  CMeasure* e2 = b2->GetMeasureRef(ossia->GetIndex());
  if (e1 && e2) {
    const unsigned int id1 = NextId(), id2 = NextId();
    COpLongChunkEndCreate::DoIt(data, e1, MakeTypeCode("oss["), id1, e1->Recog_GetLogPosForX(o1));
    COpLongChunkEndCreate::DoIt(data, e2, MakeTypeCode("oss]"), id2, e2->Recog_GetLogPosForX(o2));
  }
  m_stave[ctx] = saved;
}

// Turns what all lines have in common into page margins and leaves each line only its remainder.
// From here on the recognition page is gone, so lookups through a context find no stave until a
// new page is built; symbols have to be inserted before this call.
void CLocScoreCreator::EndPage() {
  m_nState = 1;
  m_pRecogPage.reset();
  if (!m_lineStarts.empty()) {
    // The smallest indent on each side becomes the margin. Left indents of 9144 and 11430 give a
    // margin of 9144 and leave 0 and 2286. The staff name position is set so that margin and
    // position together come to a quarter of an inch from the page's edge.
    int lm = INT_MAX, rm = INT_MAX;
    for (CSystem* bar : m_lineStarts) {
      lm = std::min(lm, bar->GetFavouriteSystemParam(SYSTEM_LEFT_INDENT));
      rm = std::min(rm, bar->GetFavouriteSystemParam(SYSTEM_RIGHT_INDENT));
    }
    m_pageInfo.m_nLeftMargin = lm;
    m_pageInfo.m_nRightMargin = rm;
    for (CSystem* bar : m_lineStarts) {
      bar->SetFavouriteSystemParamDirect(SYSTEM_LEFT_INDENT, bar->GetFavouriteSystemParam(SYSTEM_LEFT_INDENT) - lm);
      bar->SetFavouriteSystemParamDirect(SYSTEM_STAFF_NAME_POS, kQuarterInch - lm);
      bar->SetFavouriteSystemParamDirect(SYSTEM_RIGHT_INDENT, bar->GetFavouriteSystemParam(SYSTEM_RIGHT_INDENT) - rm);
    }
    if (CMeasure* f = m_lineStarts.front()->GetFirstVisibleMeasure()) {
      // At most three quarters of an inch goes to the margin and the rest stays above the stave,
      // so their sum is unchanged: 9144 becomes a margin of 6858 and a distance of 2286.
      const int above = f->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE);
      const int top = std::min(above, kMaxMargin);
      m_pageInfo.m_nTopMargin = top;
      f->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE, above - top);
    }
    if (CMeasure* g = m_lineStarts.back()->GetLastVisibleMeasure()) {
      const int below = g->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE);
      // Four line distances are held back below the last stave before the margin gets anything.
      // With d4 = 2438, a distance of 12000 gives a margin of 6858 and leaves 5142; 5000 gives
      // 2562 and leaves 2438; 2000 gives no margin at all.
      const int d4 = 4 * g->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE);
      const int bottom = std::max(0, std::min(below, d4 + kMaxMargin) - d4);
      m_pageInfo.m_nBottomMargin = bottom;
      g->SetFavouriteMeasureParamDirect(MEASURE_BOTTOM_DISTANCE, below - bottom);
    }
  }
  if (m_pPart) {
    CPageInfoManager pages = m_pPart->GetPageTemplates();
    pages.AppendRecognizedPageInfo(m_pageInfo);
    m_pPart->SetPageTemplatesDirect(pages);
  }
  ++m_nPages;
}

// Contexts.

int CLocScoreCreator::GetNumberOfSystemsOnPage() const {
  return m_pRecogPage ? int(m_pRecogPage->m_systems.size()) : 0;
}

// An index of -1 stands before the first line, so kNext from a closed context begins at 0.
// Reaching the end closes the context again, which makes a loop such as the one in
// SetupStaffDistances repeatable. Each new line also closes the stave, so that the inner loop
// starts at its first one.
int CLocScoreCreator::SetCurrentSystem(int ctx, int n) {
  if (!Valid(ctx)) return 0;
  const int index = n == kNext ? m_system[ctx] + 1 : n;
  if (index < 0 || index >= GetNumberOfSystemsOnPage()) {
    m_system[ctx] = m_stave[ctx] = -1;
    return 0;
  }
  m_system[ctx] = index;
  m_stave[ctx] = -1;
  return 1;
}

int CLocScoreCreator::SetCurrentStave(int ctx, int n) {
  if (!Valid(ctx)) return 0;
  // Here -1 asks for the stave before the current one. At the first stave, or with none set, there
  // is none: the stave is closed and 0 comes back.
  const int index = n == kNext ? m_stave[ctx] + 1 : n == -1 ? m_stave[ctx] - 1 : n;
  if (index < 0 || index >= GetNumberOfStavesInSystem(ctx)) {
    m_stave[ctx] = -1;
    return 0;
  }
  m_stave[ctx] = index;
  return 1;
}

void CLocScoreCreator::CloseCurrentSystem(int ctx) {
  if (Valid(ctx)) m_system[ctx] = m_stave[ctx] = -1;
}

void CLocScoreCreator::CloseCurrentStave(int ctx) {
  if (Valid(ctx)) m_stave[ctx] = -1;
}

void CLocScoreCreator::SetContextIndices(int from, int to) {
  if (!Valid(from) || !Valid(to)) return;
  m_system[to] = m_system[from];
  m_stave[to] = m_stave[from];
}

int CLocScoreCreator::SetStaveWithNumber(int ctx, int n) {
  if (!Valid(ctx) || !m_pRecogPage || n < 0) return 0;
  int before = 0;
  for (size_t s = 0; s < m_pRecogPage->m_systems.size(); ++s) {
    const int count = m_pRecogPage->m_systems[s].NumOfStaffs();
    if (n < before + count) {
      m_system[ctx] = int(s);
      m_stave[ctx] = n - before;
      return 1;
    }
    before += count;
  }
  return 0;
}

bool CLocScoreCreator::SetStaffForGuitar(int ctx, int y) {
  if (!m_pRecogPage) return false;
  const int n = m_pRecogPage->GetStaffForGuitar(y);
  return n >= 0 && SetStaveWithNumber(ctx, n) != 0;
}

bool CLocScoreCreator::SetStaffForLyric(int ctx, int y) {
  if (!m_pRecogPage) return false;
  const int n = m_pRecogPage->GetStaffForLyric(y);
  return n >= 0 && SetStaveWithNumber(ctx, n) != 0;
}

int CLocScoreCreator::SetStaffForText(int ctx, int y) {
  return m_pRecogPage ? SetStaveWithNumber(ctx, m_pRecogPage->GetStaffForText(y)) : 0;
}

int CLocScoreCreator::SetClosestStaff(int ctx, int y) {
  return m_pRecogPage ? SetStaveWithNumber(ctx, m_pRecogPage->GetClosestStaffNo(y)) : 0;
}

// Stores all four contexts at once on a stack, so saves may be nested as long as each has its own
// restore. A restore with nothing saved changes nothing.
void CLocScoreCreator::SaveContexts() {
  SContexts c;
  std::copy(m_system, m_system + 4, c.system);
  std::copy(m_stave, m_stave + 4, c.stave);
  m_saved.push_back(c);
}

void CLocScoreCreator::RestoreContexts() {
  if (m_saved.empty()) return;
  const SContexts& c = m_saved.back();
  std::copy(c.system, c.system + 4, m_system);
  std::copy(c.stave, c.stave + 4, m_stave);
  m_saved.pop_back();
}

CRecogSystem* CLocScoreCreator::GetCurrentSystem(int ctx) const {
  if (!Valid(ctx) || m_system[ctx] < 0 || m_system[ctx] >= GetNumberOfSystemsOnPage()) return nullptr;
  return &m_pRecogPage->m_systems[size_t(m_system[ctx])];
}

int CLocScoreCreator::GetNumberOfStavesInSystem(int ctx) const {
  const CRecogSystem* s = GetCurrentSystem(ctx);
  return s ? s->NumOfStaffs() : 0;
}

// The pointer leads into the line's own list of staves. Do not keep it across an insertion of an
// ossia or past EndPage, which destroys the list.
CRecogStaff* CLocScoreCreator::GetCurrentStaff(int ctx) const {
  CRecogSystem* s = GetCurrentSystem(ctx);
  if (!s || m_stave[ctx] < 0 || m_stave[ctx] >= s->NumOfStaffs()) return nullptr;
  return &s->m_staves[size_t(m_stave[ctx])];
}

int CLocScoreCreator::GetStaveNumberOnPage(int ctx) const {
  const CRecogStaff* s = GetCurrentStaff(ctx);
  return s ? s->m_nNumber : -1;
}

// In pixels, taken as a quarter of the stave's height. This counts on the height having been
// padded to five lines when there are fewer than four.
int CLocScoreCreator::GetStafflineDistance(int ctx) const {
  const CRecogStaff* s = GetCurrentStaff(ctx);
  return s ? (s->m_rect.bottom - s->m_rect.top) / 4 : 0;
}

CSystem* CLocScoreCreator::LineStart(int ctx) const {
  if (!Valid(ctx) || m_system[ctx] < 0 || m_system[ctx] >= int(m_lineStarts.size())) return nullptr;
  return m_lineStarts[size_t(m_system[ctx])];
}

// Null on the page's last line, where walks along the line end at the last bar instead; this works
// because a new page's bars are appended behind all others. The context must be a valid one, which
// the callers find out through LineStart first.
CSystem* CLocScoreCreator::NextLineStart(int ctx) const {
  const size_t next = size_t(m_system[ctx]) + 1;
  return next < m_lineStarts.size() ? m_lineStarts[next] : nullptr;
}

CMeasure* CLocScoreCreator::GetFirstMeasureOfCurrentStaff(int ctx) const {
  return VisibleMeasure(LineStart(ctx), Valid(ctx) ? m_stave[ctx] : -1);
}

CStaff* CLocScoreCreator::GetStaffForCurrentPos(int ctx) const {
  CMeasure* m = GetFirstMeasureOfCurrentStaff(ctx);
  return m ? m->GetStaff() : nullptr;
}

bool CLocScoreCreator::IsMeasureFirstInSystem(const CSystem* bar) const {
  return bar && std::find(m_lineStarts.begin(), m_lineStarts.end(), bar) != m_lineStarts.end();
}

bool CLocScoreCreator::IsMeasureFirstInSystem(const CMeasure* m) const {
  return m && IsMeasureFirstInSystem(m->GetSystem());
}

// The last bar of a line is the one followed by another line's first bar, or by nothing. It
// depends on m_lineStarts and so covers the current page only.
bool CLocScoreCreator::IsMeasureLastInSystem(const CSystem* bar) const {
  if (!bar) return false;
  CSystem* next = bar->GetNextSystem();
  return !next || IsMeasureFirstInSystem(next);
}

bool CLocScoreCreator::IsMeasureLastInSystem(const CMeasure* m) const {
  return m && IsMeasureLastInSystem(m->GetSystem());
}

// Takes x in layout units from the line's left end. With bars of 10000 and 8000, x = 12000 gives
// the second bar and offset 2000, and x = 10000 already belongs to the second with offset 0.
// Beyond the end the last bar is kept, so x = 20000 gives offset 10000, more than its width; left
// of the line the offset is negative. Callers that mind must test it.
CSystem* CLocScoreCreator::FindSystemInCurrentSystem(int ctx, int x, int& offset) const {
  CSystem* bar = LineStart(ctx);
  if (!bar) return nullptr;
  CSystem* next = NextLineStart(ctx);
  int sum = 0;
  while (sum + bar->GetFavouriteWidth() <= x) {
    CSystem* after = bar->GetNextSystem();
    if (!after || after == next) break;
    sum += bar->GetFavouriteWidth();
    bar = after;
  }
  offset = x - sum;
  return bar;
}

int CLocScoreCreator::SystemLeft(int ctx) const {
  const CRecogSystem* s = GetCurrentSystem(ctx);
  return s ? s->m_rect.left : 0;
}

// Unlike the search for a bar, this takes x from the page's left edge, still in layout units. The
// context needs both a line and a stave; with no stave set the result is null.
CMeasure* CLocScoreCreator::FindMeasureInCurrentStaff(int ctx, int x, int& offset) const {
  if (!GetCurrentSystem(ctx)) return nullptr;
  CSystem* bar = FindSystemInCurrentSystem(ctx, x - PixelToQZDiuX(SystemLeft(ctx)), offset);
  return VisibleMeasure(bar, m_stave[ctx]);
}

// The pitch has 256 parts to a step. Without a stave 8389632 is used, which is 32772 * 256, the
// same step that rests near it are drawn to.
int CLocScoreCreator::PitchAt(int ctx, int y) const {
  const CRecogStaff* s = GetCurrentStaff(ctx);
  return (s ? s->GetPitchExForY(y) : 8389632) | kPitchFlag;
}

// Bar-level symbols.

CBarlineChunk* CLocScoreCreator::InsertBarlineToCurrentSystem(int ctx, int x, int minEndDistance) {
  // Here x is in pixels from the line's left end, not from the page's edge. A barline found where
  // the bar already begins or ends returns the existing one; anywhere else the bar is cut in two
  // and the new bar's left barline is returned.
  int o = 0;
  CSystem* bar = FindSystemInCurrentSystem(ctx, PixelToQZDiuX(x), o);
  CRecogSystem* system = GetCurrentSystem(ctx);
  if (!bar || !system || system->m_staves.empty()) return nullptr;
  const QZRECT& first = system->m_staves.front().m_rect;
  // Half the height of the line's top stave is the nearest a cut may come to either end, so no
  // sliver of a bar arises. At the line's last bar the caller can widen this with minEndDistance;
  // a negative value switches that off.
  const int h = PixelToQZDiuX((first.bottom - first.top) / 2);
  const int width = bar->GetFavouriteWidth();
  if (o < h) return bar->GetBarline(true);
  if (width - o < h) return bar->GetBarline(false);
  if (minEndDistance >= 0 && IsMeasureLastInSystem(bar) && width - o < PixelToQZDiuX(minEndDistance))
    return bar->GetBarline(false);

  CSystemManager* grid = bar->GetSystemManager();
  const unsigned int a = NextId(), b = NextId();
  CSystem* split = grid->InsertNewSystem(b, a, grid->FindSystemPosition(bar) + 1, true);
  // The new bar needs a measure for every staff of the grid, hidden ones included. Distances, line
  // distance and line count are carried over so that both halves are spaced alike.
  for (int k = 0; k < grid->GetNumOfStaffs(); ++k) {
    CMeasure* old = bar->GetMeasureRef(k);
    CMeasure* m = NewMeasure(split, grid->GetStaffRef(k));
    if (!old) continue;
    for (measure_param p : {MEASURE_TOP_DISTANCE, MEASURE_BOTTOM_DISTANCE, MEASURE_LINE_DISTANCE})
      m->SetFavouriteMeasureParamDirect(p, old->GetFavouriteMeasureParam(p));
    m->AutoSetupNumLines(old->GetRealNumStaffLines());
    const CRecogRect& rr = old->GetRecogRect();
    const CRect r = rr.GetRect();  // a copy: the old measure's rectangle is replaced below
    // The cut is carried over to the scan in proportion. A rectangle starting at 300 and 600
    // pixels wide, in a bar of 18000 units cut at 6000, is split at 300 + 600 * 6000 / 18000 =
    // 500. The product is formed in 64 bits, and a bar without width is cut at its left edge.
    const int xs = width > 0 ? int(r.left + int64_t(r.Width()) * o / width) : int(r.left);
    old->SetRecogRectDirect(CRecogRect(rr.GetPage(), CRect(r.left, r.top, xs, r.bottom)));
    m->SetRecogRectDirect(CRecogRect(rr.GetPage(), CRect(xs, r.top, r.right, r.bottom)));
  }
  split->SetFavouriteWidth(width - o);
  bar->SetFavouriteWidth(o);
  SetMeasuresVisibilityInSystem(split, system->NumOfStaffs());
  // Both halves belong to the same line: each staff shows in the new bar as
  // it shows in the bar it was cut from, so that an ossia staff of the line
  // keeps its place among the shown measures and the notes of the staves
  // below it still find theirs.
  for (int k = 0; k < grid->GetNumOfStaffs(); ++k) {
    const CMeasure* old = bar->GetMeasureRef(k);
    CMeasure* m = split->GetMeasureRef(k);
    if (old && m) m->SetShown(old->IsShown());
  }
  return split->GetBarline(true);
}

CTimeSignatureChunk* CLocScoreCreator::InsertTimeSignatureToCurrentSystem(int ctx, const CRect& rect, int numerator,
                                                                          int denominator) {
  int o = 0;
  CRecogSystem* system = GetCurrentSystem(ctx);
  if (!system || system->m_staves.empty()) return nullptr;
  // The sign's right edge chooses the bar, so o is how far the sign reaches into it. One that ends
  // less than a line distance before the line's end is turned down.
  CSystem* bar = FindSystemInCurrentSystem(ctx, PixelToQZDiuX(rect.right - system->m_rect.left), o);
  if (!bar) return nullptr;
  const QZRECT& first = system->m_staves.front().m_rect;
  const int d = (first.bottom - first.top) / 4;
  if (rect.right + d > system->m_rect.right) return nullptr;
  auto* sig = new CTimeSignatureChunk(NextId());
  if (numerator == 0) sig->Set(denominator, 0, true);
  else sig->Set(numerator, denominator, true);
  sig->AssociateToSystem(bar, true);
  // The opening width only ever grows: clefs, keys and time signatures each raise it to their own
  // right edge, so the order in which they are inserted does not matter. A time signature applies
  // to all staffs of the bar, hence the loop.
  for (int i = 0; i < bar->GetNumOfMeasures(); ++i)
    if (CMeasure* m = bar->GetMeasureRef(i)) m->SetRecogOpeningWidth(std::max(m->GetRecogOpeningWidth(), o));
  return sig;
}

// The bar's left barline if x falls in its left half, else the right one: in a bar of 10000,
// offset 4000 gives the left. Set pageX when x counts from the page's edge, and clear it when the
// line's left end has already been taken off; in both cases x is in layout units.
CBarlineChunk* CLocScoreCreator::NearestBarline(int ctx, int x, bool pageX) const {
  int o = 0;
  if (pageX) x -= PixelToQZDiuX(SystemLeft(ctx));
  CSystem* bar = FindSystemInCurrentSystem(ctx, x, o);
  if (!bar) return nullptr;
  return bar->GetBarline(o < bar->GetFavouriteWidth() / 2);
}

void CLocScoreCreator::InsertEnding(int ctx, const CRect& rect, bool begins, bool ends, unsigned char number) {
  const int left = PixelToQZDiuX(rect.left - SystemLeft(ctx));
  const int right = PixelToQZDiuX(rect.right - SystemLeft(ctx));
  if (begins)
    if (CBarlineChunk* b = NearestBarline(ctx, left, false)) b->SetAltRepeatNumDirect(number == 0 ? 255 : number);
  if (ends)
    if (CBarlineChunk* b = NearestBarline(ctx, right, false)) b->SetAltRepeatEndDirect(true);
}

void CLocScoreCreator::InsertMultiMeasureRest(int ctx, const CRect& rect, int count) {
  int o = 0;
  const int centre = PixelToQZDiuX((rect.left + rect.right) / 2 - SystemLeft(ctx));
  if (CSystem* bar = FindSystemInCurrentSystem(ctx, centre, o)) bar->SetMultiRest(count);
}

CJumpChunk* CLocScoreCreator::InsertJumpSymbol(int ctx, const CRect& rect, int type) {
  const CRect r = PixelRectToQZDiuRect(rect);
  CBarlineChunk* barline = NearestBarline(ctx, (r.left + r.right) / 2, true);
  if (!barline) return nullptr;
  // Kinds 8 and 9 exclude each other at a barline, with 9 the stronger: a later 9 turns an
  // existing 8 into itself, and a later 8 is dropped. Null can therefore mean that the symbol is
  // already there, not only that no barline was found.
  if (type == 8 && barline->HasJumpSymbol(9)) return nullptr;
  if (type == 9) {
    if (CJumpChunk* j = barline->GetJumpSymbolOfKind(8)) {
      j->SetKindDirect(9);
      return j;
    }
  }
  if (barline->HasJumpSymbol(type)) return nullptr;
  auto* jump = new CJumpChunk(NextId(), type);
  jump->InsertSelfToBarline(barline);
  return jump;
}

// Takes over data: if either end finds no measure it is deleted here, so the caller must go by the
// returned pointer and not by the one passed in. The code is three letters, to which the brackets
// are added: "tri" gives "tri[" for the beginning and "tri]" for the end.
CLongChunkData* CLocScoreCreator::InsertLineSpanner(int ctx, const CRect& rect, CLongChunkData* data,
                                                    const char* code) {
  int o1 = 0, o2 = 0;
  CMeasure* m1 = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(rect.left), o1);
  CMeasure* m2 = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(rect.right), o2);
  if (!m1 || !m2) {
    delete data;
    return nullptr;
  }
  int p1 = m1->Recog_GetLogPosForX(o1), p2 = m2->Recog_GetLogPosForX(o2);
  // Positions in a measure run up to 32768, so within a single measure an accelerando is stretched
  // to the measure's end.
  if (data->GetType() == CAccelerandoChunkData::kType && m1 == m2) p2 = std::max(p2, 32767);
  data->InsertSelf(m1->GetStaff());
  const unsigned int id1 = NextId(), id2 = NextId();
  const char begin[5] = {code[0], code[1], code[2], '[', 0};
  const char end[5] = {code[0], code[1], code[2], ']', 0};
  COpLongChunkEndCreate::DoIt(data, m1, MakeTypeCode(begin), id1, p1);
  COpLongChunkEndCreate::DoIt(data, m2, MakeTypeCode(end), id2, p2);
  data->SetBasePitchEx(PitchAt(ctx, (rect.top + rect.bottom) / 2));
  return data;
}

CLongChunkData* CLocScoreCreator::InsertAll8ToCurrentStaff(int ctx, const CRect& rect) {
  // The sign's height picks the kind: 6 at pitch 8389632 or lower, 5 above it. With no stave the
  // centre is 0, but then the spanner finds no measure and is deleted.
  const int centre = GetCurrentStaff(ctx) ? GetCurrentStaff(ctx)->GetPitchExForY((rect.top + rect.bottom) / 2) : 0;
  return InsertLineSpanner(ctx, rect, new CAll8ChunkData(NextId(), centre <= 8389632 ? 6 : 5), "al8");
}

CLongChunkData* CLocScoreCreator::InsertTrillToCurrentStaff(int ctx, const CRect& rect) {
  return InsertLineSpanner(ctx, rect, new CTrillChunkData(NextId()), "tri");
}

CLongChunkData* CLocScoreCreator::InsertAccelerandoToCurrentStaff(int ctx, const CRect& rect, int subtype) {
  return InsertLineSpanner(ctx, rect, new CAccelerandoChunkData(NextId(), subtype), "acc");
}

CLongChunkData* CLocScoreCreator::InsertCrescendoToCurrentStaff(int ctx, const CRect& rect, int subtype) {
  return InsertLineSpanner(ctx, rect, new CCrescendoChunkData(NextId(), subtype), "cre");
}

CLongChunkData* CLocScoreCreator::InsertHearpinToCurrentStaff(int ctx, const CRect& rect, bool flag) {
  return InsertLineSpanner(ctx, rect, new CHairpinChunkData(NextId(), flag ? 1 : 2), "dyn");
}

// Arcs.

bool CLocScoreCreator::InsertArcToCurrentStaff(int ctx, const IRecognisedArc& arc, const CRect& body,
                                               const CRect& outer, bool slurAllowed, int* kind,
                                               const std::vector<const IRecognisedArc*>& allArcs) {
  // The tie is tried first because it has the stricter conditions; what fails them is still a slur
  // if slurs are allowed. The kind tells the caller which it became, 16414 for a tie and 16436 for
  // a slur.
  if (TryToInsertTie(ctx, arc, outer, allArcs)) {
    if (kind) *kind = 16414;
    return true;
  }
  if (!slurAllowed) return false;
  InsertSlur(ctx, arc, body, outer);
  if (kind) *kind = 16436;
  return true;
}

void CLocScoreCreator::InsertSlur(int ctx, const IRecognisedArc& arc, const CRect& body, const CRect& outer) {
  const int d = GetStafflineDistance(ctx);
  const CPoint S = arc.GetStartPoint(), E = arc.GetEndPoint();
  // The span is made to reach past the arc's tips, by a whole line distance on the left and a
  // quarter of one on the right.
  const CPoint p1 = PixelPointToQZDiuPoint(CPoint(S.x - d, S.y));
  const CPoint p2 = PixelPointToQZDiuPoint(CPoint(E.x + d / 4, E.y));
  const CPoint mid = PixelPointToQZDiuPoint(CPoint((body.left + body.right) / 2, (body.top + body.bottom) / 2));
  int o1 = 0, o2 = 0;
  CMeasure* m1 = FindMeasureInCurrentStaff(ctx, p1.x, o1);
  CMeasure* m2 = FindMeasureInCurrentStaff(ctx, p2.x, o2);
  if (!m1 || !m2) return;
  const int pos1 = m1->Recog_GetLogPosForX(o1), pos2 = m2->Recog_GetLogPosForX(o2);
  auto* slur = new CSlurChunkData(NextId());
  slur->InsertSelf(m1->GetStaff());
  const unsigned int id1 = NextId(), id2 = NextId();
  COpLongChunkEndCreate::DoIt(slur, m1, MakeTypeCode("slu["), id1, pos1);
  COpLongChunkEndCreate::DoIt(slur, m2, MakeTypeCode("slu]"), id2, pos2);
  // The outer points take absolute pitches, the inner ones offsets from them. All three pitches
  // carry the flag bit of PitchAt, which cancels out in peak - y0 and peak - y3. The arc's
  // orientation tells whether its peak is the bottom or the top of the outer rectangle.
  const int y0 = PitchAt(ctx, S.y), y3 = PitchAt(ctx, E.y);
  const int peak = PitchAt(ctx, arc.GetOrientation() ? outer.bottom : outer.top);
  slur->SetPointDirect(0, CPoint(slur->GetPoint(0).x, y0));
  slur->SetPointDirect(3, CPoint(slur->GetPoint(3).x, y3));
  slur->SetPointDirect(1, CPoint((p2.x - mid.x) / 3, peak - y0));
  slur->SetPointDirect(2, CPoint((mid.x - p1.x) / 3, peak - y3));
}

bool CLocScoreCreator::TryToInsertTie(int ctx, const IRecognisedArc& arc, const CRect& outer,
                                      const std::vector<const IRecognisedArc*>& allArcs) {
  const int d = GetStafflineDistance(ctx);
  const CPoint S = arc.GetStartPoint(), E = arc.GetEndPoint();
  // Ties are flat: with a line distance of 20, tips more than 60 pixels apart in height or an arc
  // taller than 100 rule one out.
  if (std::abs(S.y - E.y) > 3 * d || outer.Height() > 5 * d) return false;
  int o1 = 0, o2 = 0;
  CMeasure* m1 = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(S.x), o1);
  CMeasure* m2 = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(E.x), o2);
  if (!m1 || !m2) return false;
  int dist = 0;
  CNoteChunk* n1 = m1->Recog_FindNoteHeadForTie(arc, true, true, dist, &allArcs);
  CNoteChunk* n2 = m2->Recog_FindNoteHeadForTie(arc, false, true, dist, &allArcs);
  // A note can begin one tie and end one tie. If that side is already taken the note is set aside,
  // and the arc may still count as a tie running over a line break at its other end.
  if (n1 && n1->GetTie(1)) n1 = nullptr;
  if (n2 && n2->GetTie(0)) n2 = nullptr;
  if (!n1 && !n2) return false;
  // One note found for both tips belongs to the nearer side. An arc from 100 to 140 has its centre
  // at 120; over a note from 130 to 150, centre 140, it lies to the left and so ends there.
  // Otherwise it begins there.
  if (n1 && n1 == n2) {
    const CRect& r = n1->GetRecogRect().GetRect();
    if ((S.x + E.x) / 2 < (r.left + r.right) / 2) n1 = nullptr;
    else n2 = nullptr;
  }
  auto event = [](const CNoteChunk* n) {
    const CDurationChunk* stem = n->GetParent();
    return stem ? stem->GetVerticalEvent() : nullptr;
  };
  // Two notes must have the same pitch. A single one is accepted only where the tie can continue
  // on another line: its start at the last event of a line, or its end at the first.
  if (n1 && n2) {
    if (n1->GetPitch() != n2->GetPitch()) return false;
  } else if (n1) {
    if (!event(n1) || !IsVeAtEnd(event(n1))) return false;
  } else if (!event(n2) || !IsVeAtBegin(event(n2))) {
    return false;
  }
  auto* tie = new CTieChunkData(NextId());
  // A note that refuses the tie (it would close a cycle of ties) leaves the
  // score as it was.
  if ((n1 && !tie->AssociateDirect(0, n1)) || (n2 && !tie->AssociateDirect(1, n2))) {
    delete tie;
    return false;
  }
  tie->InsertSelf(m1->GetStaff());
  tie->SetPropertyDirect(TIE_PROPERTY_BELOW, arc.GetOrientation() ? 1 : 0);
  return true;
}

// Events of a stave's line.

std::list<CVerticalEventChunk*> CLocScoreCreator::GetVesFromCurrentStaff(int ctx) const {
  std::list<CVerticalEventChunk*> out;
  CSystem* start = LineStart(ctx);
  if (!start) return out;
  // The staff's place is looked up once, in the line's first bar, because measures stand in staff
  // order in every bar. Counting shown measures anew in each bar is not needed then.
  int index = 0;
  if (CMeasure* m = GetFirstMeasureOfCurrentStaff(ctx))
    for (int i = 0; i < start->GetNumOfMeasures(); ++i)
      if (start->GetMeasureRef(i) == m) index = i;
  CSystem* next = NextLineStart(ctx);
  for (CSystem* bar = start; bar && bar != next; bar = bar->GetNextSystem())
    if (CMeasure* m = bar->GetMeasureRef(index)) m->AddVesToList(out);
  return out;
}

bool CLocScoreCreator::IsVeAtBegin(const CVerticalEventChunk* ve) const {
  CMeasure* m = ve ? ve->GetMeasure() : nullptr;
  if (!IsMeasureFirstInSystem(m)) return false;
  // Only an event that ends wholly to the left of this one counts as earlier. With this one's left
  // edge at 200, a neighbour reaching to 210 overlaps and is passed over, such as an opposite stem
  // at the same beat; one ending at 190 makes the answer false.
  for (CMeasureChunk* c = m->GetPrevChunk(ve, CVerticalEventChunk::kType); c;
       c = m->GetPrevChunk(c, CVerticalEventChunk::kType))
    if (static_cast<CVerticalEventChunk*>(c)->GetRecogPosRight() < ve->GetRecogPosLeft()) return false;
  return true;
}

bool CLocScoreCreator::IsVeAtEnd(const CVerticalEventChunk* ve) const {
  CMeasure* m = ve ? ve->GetMeasure() : nullptr;
  if (!IsMeasureLastInSystem(m)) return false;
  for (CMeasureChunk* c = m->GetNextChunk(ve, CVerticalEventChunk::kType); c;
       c = m->GetNextChunk(c, CVerticalEventChunk::kType))
    if (static_cast<CVerticalEventChunk*>(c)->GetRecogPosLeft() > ve->GetRecogPosRight()) return false;
  return true;
}

// Symbols inside one measure.

namespace {

// Added to a note's pitch to form its step: pitch 132 gives 32772. The side marks sit above the
// low 16 bits and are joined by OR, so the sum has to stay between 0 and 65535 or it would disturb
// them.
constexpr int kPitchBase = 32640;
constexpr int kSideLeft = 2097152, kSideRight = 65536, kSideNone = 524288;

}  // namespace

// Takes x in pixels from the page's edge and gives the measure with the position inside it. Rests
// and tablature stems ask for a negative position to be raised to 0; grace notes, texts and signs
// keep it, as they may stand before the first beat.
CMeasure* CLocScoreCreator::MeasureAt(int ctx, int x, int& position, bool clamp) const {
  int offset = 0;
  CMeasure* m = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(x), offset);
  if (!m) return nullptr;
  position = m->Recog_GetLogPosForX(offset);
  if (clamp && position < 0) position = 0;
  return m;
}

// The position is set before the event joins the measure, so that it arrives with its place known.
// The other inserters keep this order for their chunks as well.
CVerticalEventChunk* CLocScoreCreator::NewEvent(CMeasure* m, int position) {
  auto* ve = new CVerticalEventChunk(NextId());
  ve->SetLogicalPos(position);
  ve->InsertSelfToMeasure(m);
  return ve;
}

CStemChunk* CLocScoreCreator::InsertStemWithVEToCurrentStaff(int ctx, int x, QVF_DURATION duration, int dots,
                                                             bool up, CBeamChunkData* beam) {
  int offset = 0;
  CMeasure* m = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(x), offset);
  if (!m) return nullptr;
  // An up-stem and a down-stem at one x keep their order: up first.
  offset += up ? -1 : 1;
  const int position = std::max(m->Recog_GetLogPosForX(offset), 0);
  CVerticalEventChunk* ve = NewEvent(m, position);
  auto* stem = new CStemChunk(NextId(), duration, dots);
  // The notes that follow go to this stem through InsertNoteToCurrentStem. If no measure is found
  // the previous stem remains current, so a caller has to see a stem come back before it adds
  // notes.
  m_pCurrentStem = stem;
  stem->InsertSelfToVE(ve);
  if (beam) beam->AssociateDirect(stem);
  return stem;
}

CNoteChunk* CLocScoreCreator::InsertNoteToCurrentStem(int, int pitch, unsigned char accidental, int side,
                                                      const CRect& rect) {
  if (!m_pCurrentStem) return nullptr;
  // Only these five accidental codes are passed on; any other value is stored as none.
  switch (accidental) {
    case 8: case 32: case 48: case 128: case 192: break;
    default: accidental = 0;
  }
  const int flag = side < 0 ? kSideLeft : side > 0 ? kSideRight : kSideNone;
  auto* note = new CNoteChunk(NextId(), (pitch + kPitchBase) | flag, accidental);
  note->InsertSelf(m_pCurrentStem);
  // The rectangle is needed later: TryToInsertTie compares its centre with the arc's when both
  // tips meet the same note.
  note->SetRecogRect(CRecogRect(m_nPageIndex, rect));
  return note;
}

void CLocScoreCreator::SetupStemHeight(int ctx, CStemChunk* stem, bool up, const CRect& rect) {
  if (!stem) return;
  const CRecogStaff* staff = GetCurrentStaff(ctx);
  const int p1 = staff ? staff->GetPitchExForY(rect.top) : 0;
  const int p2 = staff ? staff->GetPitchExForY(rect.bottom) : 0;
  const int h = std::abs(p1 - p2);
  // The sign carries the direction, positive for up, and the amount is the rectangle's height in
  // pitch units. The notes' sides are arranged afterwards because the direction must be known by
  // then; InsertGraceNote keeps the same order.
  stem->SetHeightDirect(up ? h : -h);
  stem->ManageNoteSides();
}

CRestChunk* CLocScoreCreator::InsertRestWithVEToCurrentStaff(int ctx, int x, QVF_DURATION duration, int dots,
                                                             const CRect& rect) {
  int position = 0;
  CMeasure* m = MeasureAt(ctx, x, position, true);
  if (!m) return nullptr;
  // Durations 1 to 3 are placed by the lower edge of their picture, all others by its middle.
  const int y = duration >= 1 && duration <= 3 ? int(rect.bottom) : int(rect.top + rect.bottom) / 2;
  const CRecogStaff* staff = GetCurrentStaff(ctx);
  // Rounds the fine pitch to a step, going up from 137 parts of 256: 8389632 + 136 still gives
  // 32772, and + 137 gives 32773. A step beside 32772 is then drawn to it, which absorbs small
  // errors of height.
  int step = ((staff ? staff->GetPitchExForY(y) : 8389632) + 119) >> 8;
  if (step >= 32771 && step <= 32773) step = 32772;
  // Lines lie two steps apart, so five lines span 8 steps. A rest more than 20 steps outside the
  // stave is refused, and this is decided before the event is made so that no empty event is left
  // in the measure.
  const int bottom = m->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD);
  const int top = bottom + 2 * (m->GetRealNumStaffLines() - 1);
  if (step - top > 20 || bottom - step > 20) return nullptr;
  CVerticalEventChunk* ve = NewEvent(m, position);
  auto* rest = new CRestChunk(NextId(), duration, dots);
  rest->InsertSelfToVE(ve);
  // From duration 4 on, a rest three or more steps away from 32772 is moved one step further out:
  // 32769 becomes 32768 and 32775 becomes 32776.
  if (duration >= 4) {
    if (step <= 32769) --step;
    if (step >= 32775) ++step;
  }
  rest->SetBasePitchDirect(step | kSideNone);
  rest->SetRecogRect(CRecogRect(m_nPageIndex, rect));
  return rest;
}

// Makes event, stem and note in one go, the stem at half its normal height. The current stem is
// left alone, so notes of the chord being built still go where they belong if a grace note comes
// between them.
CStemChunk* CLocScoreCreator::InsertGraceNote(int ctx, const CRect& rect, int pitch) {
  int position = 0;
  CMeasure* m = MeasureAt(ctx, rect.left, position, false);
  if (!m) return nullptr;
  CVerticalEventChunk* ve = NewEvent(m, position);
  ve->SetGraceDirect(true);
  auto* stem = new CStemChunk(NextId(), QVF_DURATION(5), 0);
  stem->InsertSelfToVE(ve);
  stem->SetHeightDirect(stem->GetNormHeight() / 2);
  stem->ManageNoteSides();
  auto* note = new CNoteChunk(NextId(), (pitch + kPitchBase) | kSideNone, 0);
  note->InsertSelf(stem);
  return stem;
}

CTabulatureStemChunk* CLocScoreCreator::InsertTabulatureStemWithVEToCurrentStaff(int ctx, const CRect& rect,
                                                                                 QVF_DURATION duration, int dots) {
  int position = 0;
  CMeasure* m = MeasureAt(ctx, rect.left, position, true);
  if (!m) return nullptr;
  CVerticalEventChunk* ve = NewEvent(m, position);
  auto* stem = new CTabulatureStemChunk(NextId(), duration, dots);
  stem->InsertSelfToVE(ve);
  stem->SetRecogRect(CRecogRect(m_nPageIndex, rect));
  return stem;
}

// Tablature stems never become the current stem, so the caller passes the one it got from the
// insertion. Parameter 6 holds the string and 5 the fret.
CTabulatureNoteChunk* CLocScoreCreator::InsertTabulatureNoteToTabulatureStem(CTabulatureStemChunk* stem, int string,
                                                                             int fret, const CRect& rect) {
  if (!stem) return nullptr;
  auto* note = new CTabulatureNoteChunk(NextId());
  note->SetParamDirect(NoteParamType(6), string);
  note->SetParamDirect(NoteParamType(5), fret);
  note->InsertSelf(stem);
  note->SetRecogRect(CRecogRect(m_nPageIndex, rect));
  return note;
}

int CLocScoreCreator::InsertClefToCurrentStaff(int ctx, const CRect& rect, int clef) {
  int offset = 0;
  CMeasure* m = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(rect.left), offset);
  if (!m) return 0;
  auto* chunk = new CClefChunk(NextId());
  const int position = m->Recog_GetLogPosForX(offset);
  // A clef past the middle of an ossia measure changes the clef there.
  if (m->GetStaff() && m->GetStaff()->IsOssia() && position > 16384) clef |= 128;
  // Bit 128 marks a change of clef at the place where it stands. Without it the clef belongs to
  // the measure's opening: it goes to position 0 and widens the opening. The bit only steers this
  // choice and is removed before the type is stored.
  if (clef & 128) {
    chunk->SetLogicalPos(position);
  } else {
    chunk->SetLogicalPos(0);
    // The bracket is the measure's left edge on the page, so the result is the clef's right edge
    // measured from there. With left 1000, offset 200 and right 1500 it is 1500 - 800 = 700. The
    // key signature below does the same from its centre.
    const int right = PixelToQZDiuX(rect.right) - (PixelToQZDiuX(rect.left) - offset);
    m->SetRecogOpeningWidth(std::max(m->GetRecogOpeningWidth(), right));
  }
  chunk->SetClefTypeDirect(clef & ~128);
  chunk->InsertSelfToMeasure(m);
  return 0;
}

int CLocScoreCreator::InsertKeySignToCurrentStaff(int ctx, const CRect& rect, unsigned char accidental, int count) {
  int offset = 0;
  const int c = (PixelToQZDiuX(rect.left) + PixelToQZDiuX(rect.right)) / 2;
  CMeasure* m = FindMeasureInCurrentStaff(ctx, c, offset);
  if (!m) return 0;
  auto* key = new CKeySignatureChunk(NextId());
  key->Set(count, accidental, false);
  key->AssociateToMeasure(m);
  m->SetRecogOpeningWidth(std::max(m->GetRecogOpeningWidth(), PixelToQZDiuX(rect.right) - (c - offset)));
  return 0;
}

void CLocScoreCreator::InsertTempoSymbolToCurrentStaff(int ctx, const CRect& rect, int symbol) {
  int position = 0;
  CMeasure* m = MeasureAt(ctx, rect.left, position, false);
  if (!m) return;
  auto* chunk = new CTempoSymbolChunk(NextId(), symbol);
  chunk->SetLogicalPos(position);
  chunk->SetPitchExDirect(PitchAt(ctx, rect.bottom));
  chunk->InsertSelfToMeasure(m);
}

CGuitarChordChunk* CLocScoreCreator::InsertGuitarToCurrentStaff(int ctx, const CRect& rect,
                                                                const CGuitarChunkData& chord, bool fromText,
                                                                int kind) {
  int offset = 0;
  const int c = (PixelToQZDiuX(rect.left) + PixelToQZDiuX(rect.right)) / 2;
  CMeasure* m = FindMeasureInCurrentStaff(ctx, c, offset);
  if (!m) return nullptr;
  // A centre right of the line's last bar lies outside every measure of the
  // stave: the chord would sit past the end of the last bar.
  if (offset >= m->GetSystem()->GetFavouriteWidth()) return nullptr;
  auto* chunk = new CGuitarChordChunk(NextId());
  chunk->SetLogicalPos(m->Recog_GetLogPosForX(offset));
  chunk->SetChordDirect(chord, kind);
  chunk->SetPitchExDirect(PitchAt(ctx, rect.bottom));
  chunk->InsertSelfToMeasure(m);
  CGuchLibrary& library = GetGuchLibrary();
  if (!fromText) {
    // The key in force: the nearest key signature at or before the measure.
    const CKeySignatureChunk* key = nullptr;
    for (const CMeasure* k = m; k != nullptr && key == nullptr; k = k->GetPrevMeasure()) key = k->GetKeySignature();
    const bool flats = key != nullptr && key->GetKind() == 32;
    const bool sharps = key != nullptr && key->GetKind() == 128;
    // A chord that already has a root is kept as read. One without is compared with the library,
    // and the key in force is passed along for the choice of sharps or flats.
    if (chunk->GetChord().m_root == 0) chunk->CompareWithLibrary(library, sharps, flats);
  } else {
    // A chord that came from text is replaced by the library's entry with the same label; if the
    // library has none, the chord is reset.
    const int index = library.FindLabel(&chunk->GetChord(), 0);
    if (library.GetAt(index, &chunk->GetChord()) < 0) chunk->MxReset();
  }
  return chunk;
}

// The library is loaded on first use and then kept, even if nothing could be read. The user's file
// is tried first, then the default one; if both fail it is emptied, so that no half-read entries
// remain. UseGuchLibrary puts another in its place, and after a null one the files are read again
// at the next use.
CGuchLibrary& CLocScoreCreator::GetGuchLibrary() {
  if (!m_pGuchLibrary) {
    m_pGuchLibrary = std::make_unique<CGuchLibrary>();
    // Read quietly: the pages are recognised on worker threads, where a
    // message box would wait for an answer nobody can give.
    CString path;
    if (CGuchLibrary::GenerateLibFileName(path) <= 0 || m_pGuchLibrary->Load(path) < 0) {
      CGuchLibrary::GenerateDefaultLibFileName(path);
      if (m_pGuchLibrary->Load(path) < 0) m_pGuchLibrary->RemoveAll();
    }
  }
  return *m_pGuchLibrary;
}

void CLocScoreCreator::UseGuchLibrary(std::unique_ptr<CGuchLibrary> library) { m_pGuchLibrary = std::move(library); }

CTextChunk* CLocScoreCreator::InsertTextToCurrentStaff(int ctx, const CRect& rect, const CString& text, int size,
                                                       bool italic) {
  // The text's size in points (127 layout units make a point).
  const int points = PixelToQZDiuX(size) / 127;
  CString corrected = text;
  // The percent sign stands for a b in the recognised text and is replaced before the dictionary
  // sees the word. Blanks are trimmed only after wrong letters are removed, since their removal
  // can leave blanks at the ends; a text with nothing left makes no chunk.
  corrected.Replace('%', 'b');
  if (m_pDictionary != nullptr) m_pDictionary->VerifyText(corrected);
  ILyricDictionary::RemoveIncorrectLetters(corrected, true);
  corrected.TrimLeft();
  corrected.TrimRight();
  if (corrected.IsEmpty()) return nullptr;
  int position = 0;
  CMeasure* m = MeasureAt(ctx, rect.left, position, false);
  if (!m) return nullptr;
  // Texts of one size and slant share a recognition style of the page
  // score; a text whose size was not measured keeps the first style.
  int style = 0;
  if (points > 0) {
    // Having found a measure implies a page score: without one BeginPart makes no part, and there
    // would be no measure.
    CETextStyleMgr& styles = m_pScore->GetTextStyles();
    style = styles.FindRecogStyle(points, italic);
    if (style < 0) style = styles.AddRecogStyle(points, italic);
  }
  auto* chunk = new CTextChunk(NextId());
  chunk->SetDataDirect(CTextData(corrected, style));
  chunk->SetLogicalPos(position);
  chunk->SetPitchExDirect(PitchAt(ctx, rect.top));
  chunk->InsertSelfToMeasure(m);
  return chunk;
}

void CLocScoreCreator::InsertDynaSymbolCurrentStaff(int ctx, const CRect& rect, int kind) {
  int position = 0;
  CMeasure* m = MeasureAt(ctx, rect.left, position, false);
  if (!m) return;
  auto* chunk = new CDynaSymbolChunk(NextId(), kind);
  chunk->SetLogicalPos(position);
  chunk->SetPitchExDirect(PitchAt(ctx, (rect.top + rect.bottom) / 2));
  chunk->InsertSelfToMeasure(m);
}

void CLocScoreCreator::InsertPedalToCurrentStaff(int ctx, const CRect& rect, int kind) {
  int position = 0;
  CMeasure* m = MeasureAt(ctx, rect.left, position, false);
  if (!m) return;
  auto* chunk = new CPedalChunk(NextId(), kind);
  chunk->SetLogicalPos(position);
  chunk->SetPitchExDirect(PitchAt(ctx, (rect.top + rect.bottom) / 2));
  chunk->InsertSelfToMeasure(m);
}

CArpeggioChunk* CLocScoreCreator::InsertArpeggio(int ctx, CVerticalEventChunk* ve, const CRect& rect,
                                                 CArpeggioChunk* above) {
  if (!ve) return nullptr;
  auto* arpeggio = new CArpeggioChunk(NextId(), 0);
  arpeggio->InsertSelfToVe(ve);
  // Whole steps are wanted here, so the 256 parts of a step are shifted away.
  arpeggio->SetPitchesDirect(PitchAt(ctx, rect.top) >> 8, PitchAt(ctx, rect.bottom) >> 8);
  if (above) above->ConnectDownToDirect(arpeggio, true);
  return arpeggio;
}

void CLocScoreCreator::InsertMeasureRepeat(int ctx, const CRect& rect, bool onlyIfEmpty) {
  int offset = 0;
  CMeasure* m = FindMeasureInCurrentStaff(ctx, (PixelToQZDiuX(rect.left) + PixelToQZDiuX(rect.right)) / 2, offset);
  if (!m || (onlyIfEmpty && m->GetFirstChunk(0))) return;
  m->SetRepeatLastMeasureDirect(true);
}

// Spanning symbols.

CLongChunkData* CLocScoreCreator::InsertTupletToCurrentStaff(int ctx, const CRect& rect, int number) {
  // The host can limit recognition to triplets; any other number is then refused.
  if (m_pHost && m_pHost->GetHiddenPropertyValue_bool(533) && number != 3) return nullptr;
  int o1 = 0, o2 = 0;
  CMeasure* m1 = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(rect.left), o1);
  CMeasure* m2 = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(rect.right), o2);
  if (!m1 || !m2) return nullptr;
  int p1 = m1->Recog_GetLogPosForX(o1), p2 = m2->Recog_GetLogPosForX(o2);
  // A bracket over a barline is kept in the measure holding its longer part.
  if (m1 != m2) {
    // Compares what the bracket covers on each side of the barline. From 20000 to 5000 it covers
    // 12768 before and 5000 after, so it ends at 32767 in the first measure; from 30000 to 10000
    // it covers 2768 and 10000, so it starts at 1 in the second.
    if (p2 < 32768 - p1) {
      m2 = m1, p2 = 32767;
    } else {
      m1 = m2, p1 = 1;
    }
  }
  // Each end moves to one position outside the nearest event, so that the first and last event of
  // the group lie inside the bracket and not on its edge.
  if (CVerticalEventChunk* ve = m1->FindClosestVerticalEvent(p1, 0)) p1 = ve->GetLogicalPos() - 1;
  if (CVerticalEventChunk* ve = m2->FindClosestVerticalEvent(p2, -1)) p2 = ve->GetLogicalPos() + 1;
  auto* data = new CTupletChunkData(NextId());
  data->InsertSelf(m1->GetStaff());
  const unsigned int id1 = NextId(), id2 = NextId();
  COpLongChunkEndCreate::DoIt(data, m1, MakeTypeCode("tup["), id1, p1);
  COpLongChunkEndCreate::DoIt(data, m2, MakeTypeCode("tup]"), id2, p2);
  data->SetStringNumber(number);
  // A rectangle given upside down is a signal, not an error: both heights are set to 142604800,
  // which is the pitch flag plus 32762 * 256, ten steps below 32772.
  if (rect.top > rect.bottom) {
    data->SetParamDirect(TUPLET_LEFT_HEIGHT, 142604800);
    data->SetParamDirect(TUPLET_RIGHT_HEIGHT, 142604800);
  }
  return data;
}

// Only the beam's line is made here. Stems join it one by one when it is handed to
// InsertStemWithVEToCurrentStaff.
CBeamChunkData* CLocScoreCreator::CreateBeamInCurrentStaff(int ctx, int leftY, int rightY) {
  CStaff* staff = GetStaffForCurrentPos(ctx);
  if (!staff) return nullptr;
  auto* beam = new CBeamChunkData(NextId());
  beam->SetLeftPitchExDirect(PitchAt(ctx, leftY));
  beam->SetRightPitchExDirect(PitchAt(ctx, rightY));
  beam->InsertSelf(staff);
  return beam;
}

CLongChunkData* CLocScoreCreator::InsertLongPedalToCurrentStaff(int ctx, const CRect& rect,
                                                                const std::list<int>& steps) {
  const CRecogStaff* staff = GetCurrentStaff(ctx);
  const int top = staff ? staff->GetPitchExForY(rect.top) : 8389632;
  const int bottom = staff ? staff->GetPitchExForY(rect.bottom) : 8389632;
  int o1 = 0, o2 = 0;
  CMeasure* m1 = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(rect.left), o1);
  CMeasure* m2 = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(rect.right), o2);
  if (!m1 || !m2) return nullptr;
  auto* data = new CLongPedalChunkData(NextId(), 8);
  data->InsertSelf(m1->GetStaff());
  const auto step = [&](CMeasure* m, int position) {
    auto* s = new CLongPedalStepChunk(NextId());
    s->SetLogicalPos(position);
    s->InsertSelfToMeasure(m);
    data->AssociateDirect(s);
  };
  // The two ends are joined to the pedal first and the steps between them after, so the order of
  // joining is not the order from left to right.
  step(m1, m1->Recog_GetLogPosForX(o1));
  step(m2, m2->Recog_GetLogPosForX(o2));
  // The base pitch carries the flag but the height is a plain difference, so top and bottom are
  // read from the stave directly and not through PitchAt.
  data->SetBasePitchEx(bottom | kPitchFlag);
  data->SetHeightDirect(top - bottom);
  for (int x : steps) {
    int o = 0;
    CMeasure* m = FindMeasureInCurrentStaff(ctx, PixelToQZDiuX(x), o);
    // The first step for which no measure is found ends the loop; the pedal stays with its two
    // ends and the steps made so far.
    if (!m) break;
    step(m, m->Recog_GetLogPosForX(o));
  }
  return data;
}
