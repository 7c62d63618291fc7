// The page's whole-note search, run late in the page when the left-over
// symbols are known. On the staves it searches around the left-over
// rectangles (merged into areas unless a barline stands between them, cut
// per stave); outside the staves it searches along the ledger lines of every
// stave, found on the page with the erased ledger lines drawn back. The
// notes found are grouped into chords and handed to the page's whole-note
// collector.
#pragma once

#include <vector>

#include "framework/foundation/WinGdi.h"
#include "recognition/recognizers/LedgerLinesRecognizer.h"
#include "recognition/recognizers/WholeNotesRecognizer.h"
#include "varnok/Rect.h"

class CLocPage;
class CLocStave;
class CLocWholeNote;
struct RECOGNIZED_PAGE_INFO;

// Where the centre hands its chords: the page's whole-note collector.
class IWholeNoteCollector {
 public:
  virtual ~IWholeNoteCollector() = default;
  virtual void AddWholeNote(int stave, CLocWholeNote& note) = 0;
};

class WholeNotesRecognitionCenter {
 public:
  using WholeNote = WholeNotesRecognizer::WholeNote;

  WholeNotesRecognitionCenter(CLocPage& page, const RECOGNIZED_PAGE_INFO& info);

  // The left-over rectangles to search around, clipped to the page.
  std::vector<varnok::Rect>& FoundRects() { return m_foundRects; }

  void Recognize(std::vector<WholeNote>& found);
  // Notes of one stave at different positions within the first note's
  // width of each other become one chord; each chord goes to the collector.
  static void InsertToManager(std::vector<WholeNote>& found, IWholeNoteCollector& collector);

  void RecognizeOnStaves(std::vector<WholeNote>& found);
  void RecognizeOutsideStaves(std::vector<WholeNote>& found);

  // Drops rectangles mostly (over 399 per mille) covered by a recognised rest.
  void UpdateFoundRects();
  // The rectangles merged into search areas: one widened by a line distance
  // on each side joins every area it meets with no barline between them.
  std::vector<varnok::Rect> CreateSearchAreas() const;
  bool IsBarlineBetween(const varnok::Rect& a, const varnok::Rect& b) const;
  // Each area cut to the stretch of every stave it overlaps, from one line
  // distance above the top line to one below the bottom line.
  std::vector<varnok::Rect> DivideForStaves(const std::vector<varnok::Rect>& areas) const;
  // The page bitmap before the ledger lines are drawn back; false when the
  // page's remover has no bitmap.
  bool StoreBitmap();
  void RedrawLedgerLines();
  void RestoreBitmap();
  void RecognizeWholeNotesInLedgerGroup(const LedgerGroup& group, int stave, std::vector<WholeNote>& found);
  // The group's ledger lines interleaved with the spaces between them, and
  // the space beyond the outermost one.
  std::vector<varnok::Rect> PrepareStartingRects(const LedgerGroup& group, int stave) const;
  // Entries meeting a stemmed note are split around it; the rest are searched.
  void ProcessQueue(std::vector<varnok::Rect>& queue, int stave, int level, std::vector<WholeNote>& found);

 private:
  CLocPage& m_page;
  const RECOGNIZED_PAGE_INFO& m_info;
  WholeNotesRecognizer m_recognizer;
  std::vector<varnok::Rect> m_foundRects;
  BITMAPINFO* m_stored = nullptr;
};

// A barline rectangle lying horizontally wholly inside the box and meeting
// it vertically.
bool Check(const varnok::Rect& box, const varnok::Rect& barline);
