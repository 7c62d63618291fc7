// The page recogniser of one recognition worker: its page units, the page
// header and run-length page, the page description, and the classic
// routines that find a page's staff lines, staves and stave descriptions.
// One instance per worker, reused for every page the worker takes.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/foundation/WinTypes.h"
#include "recognition/driver/CRLE.h"
#include "recognition/driver/IPageNotation.h"
#include "recognition/driver/PageRecords.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"

class IRecognitionHost;

struct tagIMGSTRUCT;
class CRect;
namespace varnok {
struct HorLine;
class Varnok;
struct Rect;
}  // namespace varnok

// A stave trace: 15 rows of 40 values; row 0 the header, rows 1-13 lines.
typedef int16_t StaveTrace[15][40];

// Sizes of the page's working blocks.
constexpr int kLineTableBytes = 4000;
constexpr int kTraceStoreBytes = 44400;
constexpr int kScratchBytes = 2500;

class CRecogRoutines {
 public:
  CRecogRoutines();
  ~CRecogRoutines();
  CRecogRoutines(const CRecogRoutines&) = delete;
  CRecogRoutines& operator=(const CRecogRoutines&) = delete;

  // Sets the page units from the page's resolution: 300 dpi when it has
  // none or one outside 50..2400 dpi.
  void SetResolution(int dpiValue);
  // Describes a 1-bit page and its resolution; inkBits: the image
  // library's own images hold ink as 1-bits, the page-image object's hold
  // paper as 1-bits. False for a page the run-length form cannot hold.
  bool SetPage(const tagIMGSTRUCT* img, bool inkBits = true);
  // One page of a recognition run: its page structure. False when the page
  // has no staves, or (with its skew set) when it asks to be turned.
  bool CallRecognition(struct RECOGNIZED_PAGE_INFO* page, class CProgressInterface* progress);
  // Run-length conversion and page structure of the page set by SetPage
  // (or of bits described by the page header); nonzero on success.
  int FileConvert(const BYTE* bits);
  // Frees every page block (run-length buffers, page description, tables).
  void FreePage();
  // The notation stages of the page in hand (IPageNotation); 0 when no
  // page notation was installed.
  int RecognizePageNotation(PageDescr* page, BarlineRow* staveBars, RECOGNIZED_PAGE_INFO* info,
                            CProgressInterface* progress);
  IPageNotation* GetPageNotation() const { return m_notation; }
  // The ossia pass: the zone above every measure of every stave is searched
  // for a short stave of five lines (through the page notation). An ossia
  // found enters the page description just before its host; the rows of
  // the barline tables move down with the staves, the ossia's stave row
  // being a copy of its host's (the stages read an ossia's measures from
  // its host's barlines), and the page model's records follow their
  // staves. The page score then gets its ossia staves. The result is always
  // 0; a failure only ends the pass.
  int RecognizeOssia(PageDescr* page, BarlineRow* staveBars, RECOGNIZED_PAGE_INFO* info,
                     CProgressInterface* progress);
  // The staves before and after page stave s for the routines that look
  // beyond a stave: ossia staves are passed over, and the halves of a
  // broken system stay together. Sets the page's previous, current and
  // next stave; staves[0] and [2] are null at the page's ends.
  void SetNeighbourStaves(PageDescr* page, int s, StaveDescr* staves[3]);
  // Lets go of the page's text recogniser; returns result (the notation
  // stages end through it).
  int CleanUpAndReturn(int result);
  // The hidden setting that runs the ossia pass on every page.
  static constexpr int kOssiaSetting = 529;
  // Hook for tests: the ossia pass cannot allocate its trace buffers.
  bool m_failOssiaBuffers = false;
  // The dynamics stage of the page notation: pedal marks and dynamics.
  void LocalizePedalsAndDynamic(RECOGNIZED_PAGE_INFO* page, PageDescr* descr, CProgressInterface* progress) {
    if (m_notation) m_notation->LocalizePedalsAndDynamic(page, descr, progress);
  }
  // With a page notation installed: the page's barlines corrected, converted
  // and handed to the page model, then the notation stages run on the page
  // in hand (they place the barlines and what they find in the page score).
  // True at once without one; false when the stages fail or are cancelled.
  bool RunPageNotation(struct RECOGNIZED_PAGE_INFO* page, class CProgressInterface* progress);
  // Hands every stave's converted barlines to the page model as barlines of
  // that stave alone (not placed in the score, type 1), each with the
  // pieces of the gap above the stave that start within two units of it.
  void AddStaveBarlinesToPageModel();
  // Sets the maker of every recogniser made from now on (before a run
  // starts its workers); null makes recognisers without notation stages.
  static void SetPageNotationMaker(PageNotationMaker maker);

  // Staff-line finding.
  int16_t GetPageStruct();
  int GetPageStruct_Simple();
  // The staves of a page whose staffs need not have five lines (tablature,
  // percussion lines, systems broken into halves): the page description,
  // skew and systems from the alternative localizer; 0 when it finds none.
  int16_t GetPageStruct_NonStandard();
  // The page is localized by GetPageStruct_NonStandard (the run's hidden
  // option for tablature pages, copied from the page record).
  bool m_nonStandardPage = false;
  // The ossia pass follows the page's staves (the run's hidden option 529,
  // copied from the page record).
  bool m_ossiaSearch = false;
  int16_t GetLineHandles(int16_t* lineTable, int16_t* rowImage);
  int16_t GetLineTrace(int16_t y, int16_t** rowCursor, int16_t* lineTable, int16_t halfWidth, int16_t x0);
  int16_t GetBlackMultiRuns(int16_t* row, int16_t x, int16_t* end);
  int16_t GetBlackRunLength(int16_t* row, int16_t x, int16_t* end);
  int16_t ExpandLines(int16_t* lineTable, int16_t* rowImage, int16_t mode);
  int16_t GetLineExtent(int16_t* line, int16_t* row, int16_t side);
  int16_t ReduceShortLines(int16_t* lineTable, int16_t minLength);
  int16_t ReduceNearLines(int16_t* lineTable);
  int16_t GetStaffLineDistance(int16_t* lineTable);
  int16_t ReduceFarLines(int16_t* lineTable);

  // Stave tracing and stave ends.
  int16_t GetStaveHandles(int16_t* lineTable);
  int16_t GetStaveTrace(int mode, int16_t firstLine, StaveTrace* trace, int16_t* lineTable);
  int16_t CheckLine(int16_t y, int16_t rows, int16_t halfWidth, int16_t x0, int16_t (*tmp)[2][10],
                    int16_t* rowImage);
  void CopyToStaveTrace(int16_t* row, const int16_t* line, int16_t coarse);
  void GetStaveEnds(StaveTrace* trace, int16_t* lineTable, int16_t side);
  int16_t ReduceStaveTrace(StaveTrace* trace, int16_t pad);
  int16_t ExtendStaveEnds(StaveTrace* trace, int16_t* lineTable, int16_t mode, int16_t side);
  int16_t GetMultiExtent(int16_t* probe, int16_t side, int16_t mode);
  int16_t ReachStaveEnds(StaveTrace* trace, int16_t* lineTable, int16_t mode, int16_t side);
  int16_t ImproveEnds(StaveTrace* trace, int16_t* endX, QZRECT* window, int16_t mode, int16_t side);
  int16_t GetVerticalTrace(int16_t* y, int16_t* width, int16_t d, int16_t max, int16_t thr, int16_t* projection,
                           int16_t rows);
  int16_t GetHorizontalTrace(int16_t* pos, int16_t width, int16_t side, int16_t* projection);

  // Stave descriptions and refinement.
  int FillStaveDescr(PageDescr* page, StaveTrace* trace);
  // The white gaps inside a stave: runs of columns between ink on both
  // sides, wider than a margin of a quarter of a line distance (at least
  // the fine unit), that most of the stave's lines do not cross (a line
  // crosses a column when ink lies within that margin of its course);
  // *widestPiece receives the width of the widest inked piece between
  // them. A stave's lines run through its notes and barlines (a system
  // broken in two halves has one such gap; thin lines that break or fade
  // lose one or two lines in a column, not most), while the fret lines of
  // a row of chord diagrams, evenly spaced like staff lines, all stop
  // between the diagrams.
  int StaveWhiteGaps(const StaveDescr& stave, int* widestPiece) const;
  int16_t GetVLinePosition(int16_t x, const int16_t* row);
  void ImproveStaffLocaltion(PageDescr* page);
  // With the ossia pass to follow: takes out of the page the staves that are
  // ossias of the stave below them (smaller, shorter, close above it), so
  // that they join no system and the ossia pass finds them above their bars.
  // The number of staves taken out.
  int SetAsideOssiaStaves(PageDescr* page);
  // Re-centres the cut's lines on the bands of a row projection of the
  // window; an even band whose line leans on a slope takes the middle row on
  // the side it leans to. With centres, each line's band middle in quarter
  // rows of the page (-1 where the line was left as it was).
  void ImproveStaveVCut(QZRECT* window, int16_t max, int16_t d, StaveVCut* cut, int16_t* rowProjection,
                        int32_t* centres = nullptr);
  void ImproveStaveBeg(QZRECT* window, int16_t max, StaveDescr* stave, int16_t* columnProjection);
  void ImproveStaveEnd(QZRECT* window, int16_t max, StaveDescr* stave, int16_t* columnProjection);
  int16_t GetRightBlackMargin(StaveDescr* stave, int16_t* buffer, int16_t extra);
  void CorrectStaveCuts();

  // Systems, piano scores and skew.
  int GetSystems();
  void CheckSystemsInPianoScore();
  int CorrectImageSkew();
  // Splits the first system whose lines stop for a white gap into its two
  // halves; 0 when its buffer is not available.
  int FindBrokenSystems();
  // 1 when the vertical stroke in the window is a barline of the stave (its
  // lines go on evenly on both sides); 0, -1 or -2 otherwise.
  int AnalyseSpaceBarSidesBalance(StaveDescr* stave, QZRECT* window, int16_t width);

  // Barlines. Two tables of kMaxStaves rows of kBarRowEntries entries of
  // five values: entry 0 of a row its header (value 0 one more than the
  // entries), then entries (left, top, right, bottom, kind). The stave
  // table holds the barlines found on each stave; kinds: 1 weak, 2 thin,
  // 4 thick, 8 the opening line at the stave's left end, 0 none.
  static constexpr int kBarRowEntries = 150;
  int16_t* StaveBarRow(int stave) { return &m_staveBars[size_t(stave) * kBarRowEntries * 5]; }
  int16_t* GapBarRow(int stave) { return &m_gapBars[size_t(stave) * kBarRowEntries * 5]; }
  // Fills the barline tables of the page: line thickness, then every
  // stave's traces tested one by one. 0 when its buffer is not available.
  int GetBarLines();
  // The runs of the rectangle's columns whose projection reaches the
  // threshold: traces[0] is 2k for k runs (at most 99), run t is
  // (x, width) at traces[2t], traces[2t + 1]. Returns 2k.
  int GetBarTrace(int16_t threshold, const QZRECT* rect, const int16_t* projection, int16_t* traces);
  // One trace of barTrace (index m) on the current stave, written to entry
  // (the row's entry j): 0 none, 1 weak, 2 thin, 4 thick. dd is the line
  // distance the tests use; up/down: the line may run on beyond the stave.
  int AnalyseStaveBarTrace(int m, int j, int dd, int16_t* entry, bool up, bool down);
  int AnalyseSingleStaveBarTrace(int m, int j, int dd, int16_t* entry);
  // True when the line (x, width) holds ink on every row from the stave's
  // top line y0 to its bottom line y4, less a quarter unit: a barline of a
  // one-stave system reaches both outer lines, where a stem beside a
  // notehead on an outer line stops short of the other one.
  bool CoversStave(int x, int width, int y0, int y4);
  // The quarter tests of a stave line (x, width) between the stave's top
  // line y0 and bottom line y4: at each end quarter, unless the line's
  // measured height (endHeight) falls short of the quarter by more than two
  // units, the window round the line holds columns lighter than the line
  // by a unit or more; false when an end is buried in ink.
  bool StandsOutAtBothEnds(int x, int width, int y0, int y4, int endHeight);
  // True when the gap pass found a thin or thick line crossing the gap above
  // the stave (its gap row) within a unit of the columns x .. x + width.
  bool CrossesGapAbove(int stave, int x, int width);
  // One trace of barTrace (index m) in the gap above the current stave,
  // written to entry (left, top, right, bottom): 0 no barline, 1 a short
  // line of at most 4u, 2 thin, 3 a short wide line, 4 thick, 5 ragged, 6 a
  // short line of no known profile. dd is the line distance of the window.
  int AnalyseSpaceBarTrace(int m, int j, int dd, int16_t* entry);
  // The gap traces between the staves joined by barlines, into the gap
  // table (row i: the gap above stave i). 1.
  int GetGapBarTraces();
  // The line in a window seeded at its middle and grown over the columns
  // reaching t, then t2: 2 thin, 4 thick, 0 too wide or a blob, -1 no
  // seed (0 with single).
  int AnalyseStaveBarlineTrace(const QZRECT* window, int t, int mx, int me, int16_t* x, int16_t* width,
                               const int16_t* projection, bool single = false);
  // The same test for a stave that is a system by itself: 0 without a seed.
  int AnalyseSingleStaveBarlineTrace(const QZRECT* window, int t, int mx, int me, int16_t* x, int16_t* width,
                                     const int16_t* projection) {
    return AnalyseStaveBarlineTrace(window, t, mx, me, x, width, projection, true);
  }
  // The line through the window reaching maximum - 2u, grown to low: 2
  // thin, 4 thick, 0 none or ragged.
  int PreAnalyseStaveBarlineTrace(const QZRECT* window, int low, int maximum, int16_t* x, int16_t* width,
                                  const int16_t* projection);
  // The quick test of a stave that is a system by itself: the same test.
  int PreAnalyseSingleStaveBarlineTrace(const QZRECT* window, int low, int maximum, int16_t* x, int16_t* width,
                                        const int16_t* projection) {
    return PreAnalyseStaveBarlineTrace(window, low, maximum, x, width, projection);
  }
  // Hands the barlines found on each system's staves to the page score:
  // a line thin or thick on every stave of its system splits the bar it
  // stands in. The number of barlines handed on.
  int InsertFoundBarlines();
  int16_t barTrace[2000] = {};
  // The histogram of a stave's column runs that its line thickness is read
  // from; each recogniser owns one, as it owns barTrace, because recognisers
  // run at once on worker threads.
  int16_t localVhist[2000] = {};

  // The system pass: the gap pieces of each system merged into one list of
  // candidates (in the gap row of the system's first stave, kind 4), then
  // each candidate followed through every stave of its system; a candidate
  // the staves confirm takes the same index in every stave's row.
  void MergeSpaceBarTraces();
  void FindSystemBarLinesOnPage();
  void FindSystemBarLines(int16_t first, int16_t end, int16_t mode);
  void FindVerticalBarLinesInSystem(int16_t candidate, int16_t first, int16_t end, int16_t referenceTop, int16_t mode);
  // The line seeded at the window's middle and grown over the columns
  // reaching t (projection: the window's column counts): 2 thin, 4 thick,
  // 32 too wide, 0 none.
  int AnalyseSystemBarlineTrace(const QZRECT* window, int t, int16_t* x, int16_t* width, const int16_t* projection);
  // 2 or 4 when a thin or thick line runs through the window, else 0.
  int PreAnalyseSystemBarlineTrace(const QZRECT* window, int low, int maximum, const int16_t* projection);
  // The dark run nearest the window's middle (its middle half searched) at
  // maximum − 2 fine units: its left column, its width there and its width
  // grown down to low; false when there is none.
  bool SeedTraceWidths(const QZRECT* window, int low, int maximum, const int16_t* projection, int& left,
                       int& highWidth, int& lowWidth) const;
  // A line inside a stave: -1 it runs on beyond the stave, 0 rejected, else
  // the side balance of the stave (1 or -2).
  int AnalyseStaveBarBalance(StaveDescr* stave, const QZRECT* line, int distance);
  int AnalyseStaveBarSidesBalance(StaveDescr* stave, const QZRECT* line, int distance);
  // True when the line stops at the current stave's top (bottom) line.
  bool CheckThisBarline_UP(const QZRECT* line);
  bool CheckThisBarline_DOWN(const QZRECT* line);
  // The alignment of the staves of each system to its first stave: inverse
  // slope, left and right shift, and (first stave) 2 aligned / 1 not.
  int m_barSlope[kMaxStaves] = {}, m_barLeftShift[kMaxStaves] = {}, m_barRightShift[kMaxStaves] = {};
  int m_barAlignment[kMaxStaves] = {};

  // Ledger lines at a notehead of the stave: fills the 25-level ladder
  // (levels 10 to 14 the stave's lines at the notehead's left x, the rest
  // a line distance apart) with the ledger lines found at their rows, and
  // records the levels the notehead may stand on in ladder[0] (first) and
  // ladder[24] (last). 0 when the rectangle lies off the page or no range
  // results. projection holds at least as many values as the stave's line
  // distance x 2 + 2.
  int FindLedgerLines(const StaveDescr* stave, const QZRECT* note, int16_t* projection, int16_t* ladder);
  // The search window of one level: 0 for no line, the line's length, or
  // minus (length + a quarter step) when it stands out; out and projection
  // (its rows) are filled.
  int GetLdgrLnRc(QZRECT* out, const QZRECT* note, int16_t* projection, const int16_t* ladder, int level, int s);
  // Checks a level's ledger line and corrects the ladder from it: the
  // outermost level still on the page, or -1 when there is no line.
  int SetLedgerLine(int16_t* ladder, int level, int length, int minLength, const int16_t* projection,
                    const QZRECT* rect);

  // Traces and the bands of a stave. A list: value 0 its used length (4
  // when empty), value 1 the start of its latest batch, then records of
  // four values; trace lists stop filling beyond 999 values, rectangle
  // lists hold less than 3000.
  // The zone above (rects[1]), the stave band (rects[2]) and the zone
  // below (rects[3]) of staves[1]; staves[0] and staves[2] are the staves
  // above and below (null at the page's ends); cuts[0] and cuts[2] are
  // filled at the stave's ends.
  int SetStaveRectangles(StaveDescr* staves[3], StaveVCut* cuts[3], QZRECT* rects);
  // A record (x, width, largest count, band centre) per run of columns
  // (rows for GetHorTraces) whose projection reaches threshold; the
  // list's record count.
  int GetVertTraces(int threshold, const QZRECT* rect, const int16_t* projection, int16_t* list);
  int GetHorTraces(int threshold, const QZRECT* rect, const int16_t* projection, int16_t* list);
  // The three bands' traces merged in increasing x into out from its batch
  // start; the number of merged records.
  int MergeTraces(int16_t* out, int16_t* above, int16_t* stave, int16_t* below);
  // part's column counts taken off rect's where they overlap; 0 when they
  // do not.
  static int SubtractProjections(const QZRECT* rect, int16_t* projection, const QZRECT* part,
                                 const int16_t* partProjection);
  // Rectangle lists ordered by left edge, then top edge.
  static int InsertNewTrace(const QZRECT* r, int16_t* list);
  static void SortTraces(int16_t* list);
  static bool IntersectSegments(int a1, int a2, int b1, int b2);
  // The bands of measure k of staves[1] into rects[1..3] (zone above, stave
  // band, zone below), bounded by barline k - 1 (or the stave's start for
  // the row's first barline) and barline k (or the stave's end when k is
  // the row's count), and on the left by rects[0] (the stave's opening
  // symbols). 0 when there is no measure k: its left barline lies within a
  // line distance of the stave's end, or k lies outside the row.
  int SetMeasureRectangles(int k, StaveDescr* staves[3], StaveVCut* cuts[3], QZRECT* rects,
                           const int16_t (*barlines)[5]);
  // The vertical traces of the measure whose bands SetMeasureRectangles
  // set: each band's traces (lists 1 to 3, leave-out areas of lists 6 and 7
  // taken off), merged into list 0 and made global (GetGlobalTraces). Buffers
  // 4 and 5 are projection scratch as wide and as tall as the measure. 0
  // when the zone above is empty.
  int GetTracesInMeasure(StaveDescr* staves[3], int16_t* buffers[11], QZRECT* rects);
  // Widens the merged traces of list 0's latest batch over the columns of
  // the measure's full height that reach the global threshold, unites the
  // ones that then overlap, and cuts each into its vertical runs of ink.
  void GetGlobalTraces(StaveDescr* staves[3], int16_t* buffers[11], QZRECT* rects);
  // The leave-out areas as full-height columns: list 6's reach up to the
  // zone above's top, and a copy of each of list 7's, reaching down to the
  // zone below's bottom, joins list 6.
  static void CompactGuitarTraces(int16_t* buffers[11], const QZRECT* rects);
  void TakeAreasOff(const QZRECT& band, const int16_t* areas, bool toBottom, int d, int16_t* projection,
                    int16_t* scratch) const;
  // Barline correction: the widths of the barlines of staves first to
  // end - 1 of the stave barline table in use classified thin (kind 2) or
  // thick (kind 4); their positions aligned across each system's staves
  // (missing ones supplied, stray ones removed, every row of a system
  // ending with the same count) and their kinds settled by the system's
  // majority. CorrectBarlineRecognition returns 1.
  void UnifyBarsWidthInSystem(int16_t first, int16_t end);
  int CorrectBarlineRecognition(PageDescr* page, int16_t (*table)[kMaxStaves][kBarEntries][5]);
  // Converts every system's barlines: close pairs and triples become
  // double, final and repeat barlines, each system position of its first
  // stave goes to the page model, and the rows are rewritten to the
  // converted lines (header value 2: the first after the leading lines).
  // Returns 1.
  int ConvertBarlinesToEmf(PageDescr* page, int16_t (*table)[kMaxStaves][kBarEntries][5], int unused);
  // Supplies an opening line to a staff whose first barline starts more
  // than a sixth of an inch right of it, and drops a second opening line.
  int InitialBarlineCorrection(int16_t (*table)[kMaxStaves][kBarEntries][5]);
  // Whether a measure end of the current staff of the context lies under
  // the rectangle: the staff's measures are walked from its first one on
  // the current system up to the first measure of the next system, and
  // each measure's recognised rectangle, cut to a strip two units wide
  // round its right edge, is tested against the rectangle. False without
  // a score creator or a current staff. The creator's contexts are kept.
  bool IsBarlineInEmf(const varnok::Rect& rect, int context);

  // Repeat barlines: compacts every stave's row of the stave barline table
  // and marks with kind bit 16 each line of a close pair that has repeat
  // dots beside it. CheckForDots looks beside one line (side +1 right, -1
  // left; pairKind 6 thick and thin, 4 two thick, 2 two thin lines) on the
  // current stave; 1 when the dots are there.
  void FindRepeatBarlines();
  int CheckForDots(int16_t* entry, int16_t side, int16_t pairKind);
  // The hook and line of an ending bracket above a barline: 128 for a
  // bracket ending at its left, 64 for one starting at its right, 192 for a
  // line passing over it with its hook; 0 for none.
  int LookForAlternativeEndings(QZRECT* line, StaveDescr* stave);

  // Braces and brackets left of the staves: sets bit 4 (joined to the
  // stave below) and bit 8 (joined to the stave above) of the bracket and
  // brace flag words; returns 1.
  int FindBracesBrackets();
  // Appends the dark column ranges of the window, right to left from fromX,
  // to the stave's row of picks (pairs stored from the row's end).
  int FindBraceBracketPick(int16_t (*picks)[kMaxStaves][10], int16_t* projection, int16_t* index, QZRECT* window,
                           int16_t stave, int16_t fromX, int16_t threshold);
  // 1 when the level profile of the window has a brace's shape, in a stave
  // or in the gap between two staves.
  int SetStaveCondition(QZRECT* window, int16_t* profile);
  int SetSpaceCondition(QZRECT* window, int16_t* profile);

  // Symbol routines on the run-length page (defined in recognition/symbols,
  // which links this module).
  //
  // Clefs. BegClefRecognize: the clef kind at the start of the stave (0
  // none, 1 treble, 2 bass, 3/4/5 C clef on the second/middle/fourth line,
  // 10 percussion) and its rectangle. ClefRecognize: records every clef
  // change of the measure (kind + 128) in the stave's symbol list and with
  // the page notation; returns 0. Buffers: the stave's eleven working
  // buffers (5 the window profile, 4 the shape tests' scratch, 10 the
  // stave's symbol list).
  int BegClefRecognize(QZRECT* clefRect, int16_t* (*buffers)[11], StaveDescr* stave, int staveIndex);
  int ClefRecognize(QZRECT* measure, int16_t* (*buffers)[11], int staveIndex);
  int ClefMakeMeasRect(QZRECT* measure, QZRECT* left, QZRECT* right);
  void ClefFillBoundTable(const QZRECT* rect, int16_t (*table)[2]);
  void ClefBassInMeasure(int mode, int staveIndex, QZRECT* A, QZRECT* B, QZRECT* W, int16_t h, int16_t* profile,
                         int16_t* scratch, int16_t* symbols, QZRECT* best, double* bestScore);
  void ClefViolinInMeasure(int mode, int staveIndex, QZRECT* A, QZRECT* B, QZRECT* W, int16_t* profile,
                           int16_t minColumn, int16_t* scratch, int16_t* symbols, QZRECT* best, double* bestScore);
  void ClefVoiceInMeasure(int mode, int staveIndex, QZRECT* A, QZRECT* B, QZRECT* W, int16_t* profile,
                          int16_t minColumn, int16_t* scratch, int16_t* symbols, QZRECT* best, double* bestScore,
                          int16_t* bestKind);
  void ClefDrumInMeasure(int mode, int staveIndex, QZRECT* A, QZRECT* B, QZRECT* W, int16_t* profile,
                         int16_t minColumn, int16_t* scratch, int16_t* symbols, QZRECT* found, double* score);
  void ClefCheckToInsert(int staveIndex, int16_t* symbols, QZRECT* candidate, double score, QZRECT* pending,
                         double* pendingScore, unsigned char kind);
  void ClefInsertToStave(int staveIndex, int16_t* symbols, QZRECT* rect, unsigned char kind);
  // The peaks of a column profile that the treble and C-clef segmenters
  // cut: CRFindClosestPeak finds the next one from column from (false when
  // none), CRGetPeak the extent [first, last] of the one holding column c.
  static bool CRFindClosestPeak(const int16_t* p, int n, int from, int T, int* first, int* last);
  static void CRGetPeak(const int16_t* p, int n, int c, int T, int* first, int* last);
  // The shape tests of the three clef families: a score in [0, 1]; the
  // rectangle is rewritten to the clef's extent unless the test gives up
  // early. atStaveStart: 1 at the stave start, 0 inside a measure.
  double ClefViolin(QZRECT* rect, int16_t* scratch, int atStaveStart);
  double ClefBass(QZRECT* rect, int16_t* scratch, int atStaveStart);
  double ClefVoice(QZRECT* rect, int16_t* scratch);
  // The feature values of the last shape test that measured its features,
  // in the order of that test's feature table.
  double m_clefFeatures[11] = {};

  // Dots. The rule-based detector: the dot's rightmost column (non-zero)
  // and its rectangle, or 0. proj holds one value per area row, edges six
  // per area row; m, M the size bounds, g a right margin (0 for none).
  int16_t IsDotInRect(QZRECT* area, int16_t* proj, int16_t* edges, int16_t m, int16_t M, int16_t g,
                      QZRECT* dot) const;
  // The run-growing detector: the dot, or all zeros; blobs that touch one
  // of the avoided rectangles are refused, doubtful ones go to the dot net.
  varnok::Rect IsDotInRect(const varnok::Rect& area, const varnok::Rect* avoid, int count,
                           class CLocStaveParams& params) const;
  varnok::Rect DotFromLine(const varnok::HorLine& seed, int row, const varnok::Rect& area,
                           const varnok::Rect* avoid, int count, class CLocStaveParams& params) const;
  varnok::Rect DotPartFromLine(const varnok::HorLine& seed, int row, const varnok::Rect& area, int direction,
                               class CLocStaveParams& params, bool* closed) const;
  // The dot net on a square round the candidate's middle, 1.6 times its larger
  // side (the windows the net was trained on) and at most side.
  bool DotVerify(const varnok::Rect& candidate, int side) const;
  // The recognition library's facade of the page in hand (the dot net);
  // without one no doubtful dot is confirmed.
  const varnok::Varnok* m_facade = nullptr;

  // Accidentals in a rectangle: a confidence (per mille) or 0; out receives
  // the rectangle on success. yc the row of its staff step, hw half its
  // width, a = 2H / 5, H the stave height; proj the caller's buffer.
  int CheckForSharpInRectangle(QZRECT r, QZRECT* out, int16_t yc, int16_t hw, int16_t a, int16_t H,
                               int16_t* proj) const;
  int CheckForFlatInRectangle(QZRECT r, QZRECT* out, int16_t yc, int16_t H, int16_t* proj) const;
  int CheckForNaturalInRectangle(QZRECT r, QZRECT* out, int16_t yc, int16_t hw, int16_t a, int16_t H,
                                 int16_t* proj) const;
  // Accidentals in front of the noteheads of one stem (at most 16): on
  // entry notes[i] is the notehead's box (its left edge the search limit)
  // and the low 16 bits of values[i] its staff step code; on return values[i]
  // is the accidental's code (0 none, 0x08 natural, 0x20 flat, 0x30 double
  // flat, 0x80 sharp, 0xC0 double sharp) and notes[i] its box. 1 when some
  // notehead received one. proj: the stave's projection buffer.
  struct ACCENTRY {
    int32_t flag;  // first entry: the notehead is searched again
    QZRECT box;
    int16_t code;
    int16_t yc;
    int16_t conf;  // per mille; 0 or less: no candidate
  };
  // The selected (first: sharp or natural), flat, double-sharp candidates
  // and the one left of a found flat.
  struct ACCDATA {
    ACCENTRY e[4];
  };
  int CheckForAccidentals(QZRECT* notes, unsigned long* values, int count, int16_t* proj,
                          const StaveDescr* stave) const;
  // The locators: note is {left limit, top, step code, bottom}, yc its
  // centre row, cut the stave's first cut. A confidence (0 none) with the
  // candidate's box; code receives 0x80 or 0x08.
  int TryToFindSharpOrNatural(QZRECT note, int16_t yc, int16_t H, QZRECT* box, int16_t* proj,
                              const StaveDescr* stave, int16_t* code, StaveVCut cut) const;
  int TryToFindFlat(QZRECT note, int16_t yc, int16_t H, QZRECT* box, int16_t* proj, const StaveDescr* stave,
                    StaveVCut cut) const;
  int TryToFindDoubleSharp(QZRECT note, int16_t yc, int16_t H, QZRECT* box, int16_t* proj,
                           const StaveDescr* stave, StaveVCut cut) const;
  // Settles one notehead's candidates into its first entry; 1 when it then
  // holds one.
  int SelectAccidentalForNote(ACCDATA* acc, int16_t* proj) const;
  // The overlap of a and b per mille of a's area when a corner of one lies
  // inside the other, else 0.
  static int CheckIfRectColission(const QZRECT* a, const QZRECT* b);
  // 1 when the tallest column of a is taller than the tallest column of b.
  int SelectRectangleForAccWhenEqualPoints(const QZRECT* a, const QZRECT* b, int16_t* proj) const;
  // Key signatures. A step s counts from the bottom line (0) upwards in
  // lines and spaces; routines pass it as 128 + s. A key code is 0 for no
  // key, else the accidental count (1 to 7) with 0x100 for sharps or 0x200
  // for flats. FindKeySign searches right of the right edge of rects[0]
  // (atSystemStart 1 at a stave's start, 0 at a key change inside a
  // system) and on success fills rects[0..n) with the accidentals' boxes.
  // CheckForKeySign walks one table of seven steps (rects[0].top carries
  // the accidental kind: 16 sharp, 1 flat) and returns the count found.
  // CheckForAccd, CheckForSharp and CheckForFlat test one accidental in
  // the window at the step: a confidence, 0 when missing. FindBackKey:
  // the accidentals of oldKey cancelled by a row of naturals right of
  // rect's right edge (rect receives their box), 0 when none.
  int FindKeySign(int16_t atSystemStart, int16_t clefKind, QZRECT* rects, StaveDescr** (*staves)[3],
                  int16_t* (*buffers)[11]);
  int CheckForKeySign(QZRECT* rects, const unsigned char* table, int16_t* proj, StaveDescr* stave, int insideSystem);
  int CheckForAccd(int16_t kind, QZRECT* rect, int16_t stepCode, int16_t* proj, StaveDescr* stave);
  int CheckForSharp(QZRECT* rect, int16_t stepCode, int16_t* proj, StaveDescr* stave);
  int CheckForFlat(QZRECT* rect, int16_t stepCode, int16_t* proj, StaveDescr* stave);
  int FindBackKey(int16_t clefKind, int16_t oldKey, QZRECT* rect, StaveDescr** (*staves)[3], int16_t* (*buffers)[11]);
  // The sharp and flat step tables of a clef kind; false for a clef that
  // takes no key (none, percussion).
  static bool KeyTables(int clefKind, const unsigned char** sharps, const unsigned char** flats);

  // Time signatures. A time code is 0 for none, numerator x 256 +
  // denominator for numbers, 2 for cut time and 4 for common time.
  // LookForTimeSignature looks right of rect's right edge and leaves the
  // signature's box in rect. TimeSign2QVF lets each system's staves vote
  // and records the winner on every stave (slots: per stave 0 the clef,
  // 1..7 the key's accidentals, 8 the time signature's place).
  // GetSgnClfChange: a key change and time signature at column x of a
  // stave inside a system. CheckForTimeSignature: nonzero when the box
  // the key walk found is (part of) a time signature.
  int LookForTimeSignature(QZRECT* rect, int16_t* proj, StaveDescr* stave);
  int IsNumTimeSignature(QZRECT* rect, int16_t* proj, StaveDescr* stave);
  int CheckCCommonTimeSignature(QZRECT* rect, StaveVCut* cut, int16_t* proj);
  int CheckCCutTimeSignature(QZRECT* rect, StaveVCut* cut, int16_t* proj);
  int TimeSign2QVF(int16_t ctx, StaveDescr** (*staves)[3], int16_t* (*buffers)[11], QZRECT (*slots)[100][9],
                   int16_t (*keys)[100], int16_t (*times)[100], PageDescr* page);
  bool GetSgnClfChange(int16_t stave, int16_t x, int16_t (*clefs)[100], int16_t (*keys)[100], int16_t (*times)[100],
                       QZRECT (*rects)[100][9], StaveDescr** (*staves)[3], int16_t* (*buffers)[11]);
  int CheckForTimeSignature(QZRECT* rect, int16_t* proj, StaveDescr* stave);
  // The last column of the barline near column x that crosses the stave
  // from its top line to its bottom line, or -1 where none starts within
  // 2u left to u right of x.
  int BarlineInkRight(int x, StaveDescr* stave, int16_t* proj) const;
  // The vote of one system's time codes (TimeSign2QVF's steps 2 and 3):
  // the system's code, 0 for none.
  static int VoteTimeSignature(const int16_t* codes, int staves);

  // Time-signature numbers: NumTSRecognize reads the upper and the lower
  // number of the signature in rect (1 when both are read and allowed).
  int NumTSRecognize(QZRECT* rect, int16_t* upper, int16_t* lower, int16_t* scratch);
  void NTSGetLevels(QZRECT* rect, QZRECT* upperRect, QZRECT* lowerRect, int16_t* levels);
  int NTSNumberRecognize(QZRECT* rect, int16_t* scratch, int16_t levTop, int16_t levMid, int16_t levBottom);
  int NTSDigitRecognize(QZRECT* rect, int16_t* scratch, int16_t levTop, int16_t levMid, int16_t levBottom);
  void NTSExpandOrShrinkRect(QZRECT* rect);
  void NTSShrinkRect(QZRECT* rect);
  void NTSSplashRect(QZRECT* rect, int16_t levMid);
  // The half-plane profiles of a digit rectangle into out: rows of its
  // left half (LHP), right half (RHP), left quarter (LLHP), the quarters
  // right of the middle (RLHP) and at the right edge (RRHP), and columns
  // of its lower half (LVP). Each returns how many values it wrote and,
  // through the pointers that are not null, their minimum, maximum and
  // rounded mean.
  int NTSMakeLHP(const QZRECT* rect, int16_t* out, int16_t* mn = nullptr, int16_t* mx = nullptr,
                 int16_t* mean = nullptr) const;
  int NTSMakeRHP(const QZRECT* rect, int16_t* out, int16_t* mn = nullptr, int16_t* mx = nullptr,
                 int16_t* mean = nullptr) const;
  int NTSMakeLLHP(const QZRECT* rect, int16_t* out, int16_t* mn = nullptr, int16_t* mx = nullptr,
                  int16_t* mean = nullptr) const;
  int NTSMakeRLHP(const QZRECT* rect, int16_t* out, int16_t* mn = nullptr, int16_t* mx = nullptr,
                  int16_t* mean = nullptr) const;
  int NTSMakeRRHP(const QZRECT* rect, int16_t* out, int16_t* mn = nullptr, int16_t* mx = nullptr,
                  int16_t* mean = nullptr) const;
  int NTSMakeLVP(const QZRECT* rect, int16_t* out, int16_t* mn = nullptr, int16_t* mx = nullptr,
                 int16_t* mean = nullptr) const;
  int ShapeCheck2(QZRECT* rect, int16_t levMid);
  int ICheck3689(const QZRECT* half, int16_t startRow, int upperHalf);
  int UICheck3689(QZRECT* rect, int16_t levMid, int* closedFlag);
  int UICheck4(QZRECT* rect, int16_t levMid);
  int UICheck5(QZRECT* rect, int16_t midRow);

  // The time signatures and keys the page stages record (with the page
  // notation when one is installed).
  IPageNotation* Notation() const { return m_notation; }
  // The stave whose time signature is being read (its cuts give the
  // number levels); the page's current stave when null.
  StaveDescr* m_signatureStave = nullptr;

  // Profile helpers of the accidental tests. zv_FindVal_max scans the n
  // values of p from index 0: the index where p reaches m, or the first
  // index of the best value above m - k once the profile falls below both
  // m - k and that best value; the _toleft form scans from i0 down to 0.
  static int zv_FindVal_max(const int16_t* p, int n, int m, int k);
  static int zv_FindVal_max_toleft(const int16_t* p, int i0, int m, int k);
  static int zv_Min(const int16_t* p, int from, int to);
  int GetVerticalGap(const QZRECT* r, const int16_t* p);
  void GetSampleProjectionYconst(int x1, int x2, int y, int16_t* p, int16_t* max, int16_t* min) const;
  void GetSampleProjectionYconstT(int x1, int x2, int y, int16_t* p, int16_t* max, int16_t* min, int g,
                                  int k) const;
  void GetSkewSampleProjection(QZRECT r, int16_t* p, int16_t* max, int16_t* min, int d) const;

  // Flags at the free end of a stem without beams. stemUp: the notehead
  // sits at the stem's lower end and the flags hang down from its top.
  // CheckForFlag traces the black leaving the stem's right side (or, when
  // no trace holds, finds a band of short runs there) and lets the flag net
  // count the flags in a square round it: 1 to 5, or 0 for none, also when
  // the net is missing or answers anything but a flag count.
  // CheckForFlagBeamLike counts flags as short beam segments of the band
  // right of the stem. Both use the stave's trace buffers 4 and 5 and write
  // flag with the rectangle they found.
  int CheckForFlag(CRect& stem, bool stemUp, CRect& flag, class CLocStaveParams& params) const;
  int CheckForFlagBeamLike(CRect& stem, bool stemUp, CRect& flag, class CLocStaveParams& params) const;
  // The number of flags traced from the stem's cleaned profile (0 to 6);
  // flag receives their union.
  int CheckForNFlag(CRect& stem, bool stemUp, CRect& flag, class CLocStaveParams& params,
                    const int16_t* profile) const;
  // The next peak of the profile after pos (pos moves past its valley) and
  // the flag traced from it; trace holds the stem's right edge, top and
  // height on entry and the traced flag on return.
  bool LookForNFlag(int& pos, int n, QZRECT& trace, const int16_t* profile, class CLocStaveParams& params,
                    int stemWidth, bool stemUp) const;
  bool FinalFlagLookingFor(QZRECT& trace, int peak, int peakWidth, int stemWidth, class CLocStaveParams& params,
                           bool stemUp) const;
  // A band of short runs two line distances high right of the stem, grown
  // in the flag's direction while its rows hold ink (up to seven line
  // distances; a stem down's, past three, not into the half line distance
  // at its head); the run starts and ends of the band's rows go to trace
  // buffers 5 and 4 (GetFlagProjection: false off the page).
  bool FindPotentialFlag(const CRect& stem, bool stemUp, CRect& flag, class CLocStaveParams& params) const;
  bool GetFlagProjection(const varnok::Rect& area, const CRect& stem, class CLocStaveParams& params) const;
  // Per row first..last, the ink right of max(run start, xmin) in the run
  // holding column x, 0 on paper.
  void GetSampleProyectionXConst_xmin(int16_t x, int16_t first, int16_t last, int16_t xmin, int16_t* out) const;
  // Cleans a profile of n values: with smooth, values above limit and
  // sudden jumps are dropped; dropped (negative) values are interpolated.
  static void NormalizeBuffer(int16_t* buffer, int n, int limit, bool smooth);
  // Arpeggio lines. IsArpeggioInRect: a tall, narrow wavy line fills the
  // candidate (its edges wave together with periods of at most `period`);
  // on true the candidate becomes the line's tightened rectangle. The
  // scratch buffer holds `limit` entries; a candidate needing more is
  // refused before anything is written beyond them.
  bool IsArpeggioInRect(CRect& candidate, int16_t* scratch, int limit, int period) const;
  // The same test with the recogniser's own scratch buffer and a fifth of
  // the height as the period; the tightened rectangle is not returned.
  bool CheckRectForArpeggio(const QZRECT* candidate);
  // The black run of row y that forms the line between left and right;
  // both become -1 when no run qualifies.
  void GetArpeggioLine(int& left, int& right, int row) const;
  // The first peak at or after start; end (in: the length) receives the
  // index of the valley after it. -1 when start reaches the length.
  static int FindFirstLocalMaximum(const int16_t* buffer, int start, int& end);
  // True when the profile falls off from the peak towards the stem's free
  // end the way a flag's first rows do.
  static bool IsCorrectFlagBegin(int peak, int n, const int16_t* buffer, bool stemUp);
  // The bounding rectangle of a and b.
  static QZRECT RectangleAdd(const QZRECT& a, const QZRECT& b);

  // Articulation marks of a note (the union of its stem and noteheads):
  // result bits 1024 (staccato above, into first) or 2048 (below, into
  // second; above is looked at only when there is none below), 256 and 512
  // (portato line above and below). Buffers: the stave's trace buffers
  // (5 and 4 as scratch, each at least the rows plus the columns of the
  // widened area plus 2 values, buffer 5 six values per strip row).
  int LookForStaccato(QZRECT* note, int16_t T, int16_t* (*buffers)[11], QZRECT* first, QZRECT* second) const;
  int LookForPortato(QZRECT* note, int16_t T, int16_t q, int16_t* (*buffers)[11], QZRECT* first,
                     QZRECT* second) const;
  // A portato line in the area (widened by q / 2 on each side), searched
  // upwards from its bottom (side 0) or downwards from its top (side 1).
  bool IsPortatoInRect(QZRECT* area, int16_t T, int16_t q, int16_t* (*buffers)[11], QZRECT* out, int side) const;

  // Inverted accents (an apex and two straight arms) at a note: bit 64
  // above (apex at the top, into first), bit 128 below (apex at the
  // bottom, into second); stave top and bottom are the stave's first and
  // last line at the note. The last argument is not used.
  int LookForInvAccent(QZRECT* note, int16_t T, int16_t q, int staveTop, int staveBottom, int16_t* (*buffers)[11],
                       QZRECT* first, QZRECT* second, int) const;
  // An apex with two arms in the area (side 0: apex at the top, arms
  // running down; 1: the mirror); widths: the arms' mean run widths, -1
  // for both when the two arms are one stroke.
  bool IsVAccentInRect(QZRECT* area, int T, int q, int16_t* (*buffers)[11], int side, QZRECT* out, int* widthA,
                       int* widthB) const;
  // The column of x1..x2 whose vertical ink run through row y reaches
  // furthest down (up), runs of limit or more not counting; order -1 the
  // first such column, 1 the last, 0 the first from the middle outwards.
  // Bowing signs above a note: bit 2 a bracket (a bar with two legs
  // hanging down, into first), bit 1 a V (apex at the bottom, into
  // second). IsPiBowingInRect: the bracket in the area; the second
  // argument is not used.
  int LookForBowing(QZRECT* note, int16_t T, int16_t q, int staveTop, int staveBottom, int16_t* (*buffers)[11],
                    QZRECT* first, QZRECT* second) const;
  bool IsPiBowingInRect(QZRECT* area, int16_t, int16_t q, int16_t* (*buffers)[11], QZRECT* out) const;
  // Accents (two arms meeting in a tip on the right) at a note: bit 16
  // above (into first), 32 below (into second).
  int LookForAccent(QZRECT* note, int16_t T, int16_t q, int staveTop, int staveBottom, int16_t* (*buffers)[11],
                    QZRECT* first, QZRECT* second) const;
  bool IsAccentInRect(QZRECT* area, int16_t T, int16_t q, int16_t* (*buffers)[11], QZRECT* out) const;
  // The row of y1..y2 whose horizontal ink run through column x reaches
  // furthest right (left), runs of limit or more not counting; order 0 the
  // first such row, 1 the last.
  int FindBestWayToRight(int x, int y1, int y2, int order, int limit) const;
  int FindBestWayToLeft(int x, int y1, int y2, int order, int limit) const;
  int FindBestWayHorizontal(int x, int y1, int y2, int order, int limit, bool right) const;
  int FindBestWayToDown(int x1, int x2, int y, int order, int limit) const;
  // Fermatas at a note: bit 4 above (into first), bit 8 below (into
  // second); the stave height argument is not used. IsFermataInRect: an
  // arc (apex side as IsVAccentInRect) with arms of like widths and a dot
  // inside it; the dot extends the rectangle.
  int LookForFermata(QZRECT* note, int16_t T, int16_t q, int staveTop, int staveBottom, int16_t* (*buffers)[11],
                     int staveHeight, QZRECT* first, QZRECT* second) const;
  bool IsFermataInRect(QZRECT* area, int T, int q, int16_t* (*buffers)[11], int side, QZRECT* out, int* widthA,
                       int* widthB) const;
  bool ApexShapeInRect(QZRECT* area, int T, int q, int16_t* (*buffers)[11], int side, QZRECT* out, int* widthA,
                       int* widthB, bool fermata) const;
  int FindBestWayToUp(int x1, int x2, int y, int order, int limit) const;
  int FindBestWayVertical(int x1, int x2, int y, int order, int limit, bool down) const;

  // Chord diagrams above the first stave of a system. buffers[0] is the
  // candidate string-line list (records x, width, top, length) and
  // buffers[6] receives the diagrams' rectangles; each diagram read goes
  // to the page notation as a chord record and a frame the trace searches
  // leave out. The hidden application values read: integer 513 (the
  // strings a diagram must have, any count when 0 or less) and boolean 535
  // (no diagrams are searched). Every operation returns 1 except those
  // described otherwise.
  int GetGuitarFretsInStave(int16_t index, StaveDescr** (*staves)[3], int16_t* (*buffers)[11], QZRECT* rects);
  int GetGuitarLines(int16_t d, int16_t start, QZRECT* area, int16_t* diagrams, int16_t* traces,
                     int16_t* projection);
  // The most common spacing of the string lines from start on, or 0.
  int GetLineDistance(int16_t* traces, int16_t d, int16_t start);
  int FindGuitarTraces(int16_t index, QZRECT* area, int16_t d, int16_t* (*buffers)[11]);
  // 0 when the frame holds no diagram; else 1 with a barre arc, -1
  // without, the frame set to the diagram's grid.
  int GetGuitarTrace(int16_t index, QZRECT* frame, int16_t spacing, int16_t* (*buffers)[11]);
  // Regularises a line list (pair 0: count + 1; then first, last).
  int CheckGuitarTrace(int16_t lines[20][2], int step);
  // 1 with the barre's rectangle in area, or -1.
  int GetGuitarArc(int16_t index, QZRECT* area, int16_t spacing);
  // A ring followed upward from the horizontal line at area's bottom: its
  // outer extent and hole (left, top, right, bottom; zeros for none).
  bool FindOpenCircle(QZRECT* area, int16_t spacing, int16_t outer[4], int16_t inner[4]);
  bool InkAt(int x, int y) const;
  // The chord record of the diagram read last.
  CGuitarChunkData m_lastGuitarChord;
  // The application's hidden settings (none: defaults).
  IRecognitionHost* m_host = nullptr;

  // Page units and records.
  int16_t dpi = 0;
  int16_t fineUnit = 0;
  int16_t coarseUnit = 0;
  TiffStruct m_page{};
  TiffStruct* m_pageHeader = &m_page;
  CRLE m_rle;
  PageDescr* m_pageDescr = nullptr;
  CStaffCuts m_cuts;
  // The stave barline table the barline corrections work on.
  BarlineRow* m_correctedBars = nullptr;

  // The score creator of the page in hand (set by the worker); without one
  // the page is recognised without a page score.
  class CLocScoreCreator* m_pCreator = nullptr;
  CLocScoreCreator* GetScoreCreator() const { return m_pCreator; }

  // Hook for tests: a lock of the scratch block that fails.
  bool m_failScratchLock = false;
  // Hook for tests: the systems' projection buffer is not available.
  bool m_failSystemsBuffer = false;
  // Hook for tests: false leaves each stave's barline row as the stave
  // tests wrote it (no alignment, kind vote or width classes per system),
  // so that the tests of one stave's lines see their own verdicts.
  bool m_settleSystemBarlines = true;
  // Hook for tests: barline finding cannot have its work buffer.
  bool m_failBarlineBuffer = false;

 private:
  int16_t* LockScratch();
  void UnlockScratch();
  int16_t ColumnMax(QZRECT& r, int16_t* proj, int16_t* minOut = nullptr);

  std::vector<int16_t> m_barProjection;
  // The scratch buffer of CheckRectForArpeggio.
  std::vector<int16_t> m_arpeggioScratch = std::vector<int16_t>(10240);
  IPageNotation* m_notation = nullptr;
  std::vector<int16_t> m_staveBars = std::vector<int16_t>(size_t(kMaxStaves) * kBarRowEntries * 5);
  std::vector<int16_t> m_gapBars = std::vector<int16_t>(size_t(kMaxStaves) * kBarRowEntries * 5);
  std::vector<int16_t> m_barWork;
  // The trace-test kernel shared by the stave and single-stave tests.
  int StaveTraceTest(int m, int j, int dd, int16_t* entry, bool single, bool up, bool down);
  // Column projection of the rectangle clipped to the page into
  // m_barWork; false when nothing of it lies on the page.
  bool Project(QZRECT& r, int16_t* mn, int16_t* mx, int16_t* me);
  int RowMin(QZRECT r);
  // The rectangle cut to the page, and the highest column of its projection
  // (0 when nothing of it lies on the page).
  QZRECT ClipToPage(int left, int top, int right, int bottom) const;
  int ColumnMax(QZRECT r);

  // The kind of the clef change waiting to be recorded inside a measure.
  unsigned char m_pendingClefKind = 0;
  const tagIMGSTRUCT* m_img = nullptr;
  HLOCAL m_descrHandle = nullptr;
  HLOCAL m_lineHandle = nullptr;
  int16_t* m_lineTable = nullptr;
  HLOCAL m_traceHandle = nullptr;
  int16_t* m_traceStore = nullptr;
  HLOCAL m_scratchHandle = nullptr;
  int16_t m_scratchSize = 0;
};
