// CLocTABRecognizer: the fret numbers of the tablature staves of a page.
// Every measure of a four- or six-line stave is cut into one band per line;
// compact groups of ink in a band, each widened to its digit's thin strokes
// and none taller than a line distance (a tablature clef's letters), are
// read by the text recognition's digit path (through the page's tablature
// number reader), a "1" with a digit just right of it becomes a two-digit
// number, numbers standing above one another become one vertical event,
// and the events go into the page score as tablature stems (placeholder
// value: a 128th, guessed after recognition) with their notes. The page
// model owns one.
#pragma once

#include <list>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"

class CLocPage;
class CLocScoreCreator;
class CProgressInterface;
class CRLE;
class ITabNumberReader;
struct RECOGNIZED_PAGE_INFO;

class CLocTABRecognizer {
 public:
  struct CRecognizedNumber {
    CRect rect;
    int stave = 0;
    int line = 0;  // 0 = the stave's top line
    int value = -1;  // the fret number; -1 = not read
  };
  struct CRecognizedVE {
    CRect rect;  // the union of its numbers' rectangles
    int stave = 0;
    std::list<CRecognizedNumber> numbers;
  };
  // The same vertical event under its shorter name.
  using CRecognizedV = CRecognizedVE;

  CLocTABRecognizer(CRLE* rle, CLocPage* page);

  // Search, reading, two-digit numbers and vertical events; with a progress,
  // a sub-process of three steps.
  void Recognize(const RECOGNIZED_PAGE_INFO* info, const PageDescr* descr, const BarlineRow* barlines,
                 CProgressInterface* progress);
  // The events into the page score; an event with no measure under it is
  // left out.
  void InsertToQVF(CLocScoreCreator* creator, int slot);
  void Clear();

  void SetReader(const ITabNumberReader* reader) { m_reader = reader; }
  const std::list<CRecognizedNumber>& GetNumbers() const { return m_numbers; }
  const std::list<CRecognizedVE>& GetVEs() const { return m_ves; }

  // The steps, in their order.
  void SearchForRects(const BarlineRow* barlines, CProgressInterface* progress);
  void SearchForNumbersInRect(const CRect& rect, int lineY, int line);
  void UpDownImproveRect(CRect& r, int lineY) const;
  // Whether the group's ink runs on without a break through the line's
  // rows (lineY - h6 to lineY + h6) for more than the stave's line distance:
  // no fret number is so tall. False without a page description.
  bool RunsOnBeyondALineDistance(const CRect& group, int lineY, int h6) const;
  void OcrInRects(const RECOGNIZED_PAGE_INFO* info);
  void ManageOCRedRects();
  void CreateVEs();
  static bool RemoveNotRecognizedTABNumber(const CRecognizedNumber& n) { return n.value == -1; }

  // Lets the search steps run on a page description without Recognize.
  void SetPageDescr(const PageDescr* descr) { m_descr = descr; m_staveCount = descr ? descr->staveCount : 0; }
  void SetCurrentStave(int stave) { m_currentStave = stave; }
  std::list<CRecognizedNumber>& Numbers() { return m_numbers; }

 private:
  CLocPage* m_page;
  CRLE* m_rle;
  std::list<CRecognizedNumber> m_numbers;
  std::list<CRecognizedVE> m_ves;
  const PageDescr* m_descr = nullptr;
  int m_currentStave = 0;
  int m_staveCount = 0;
  const ITabNumberReader* m_reader = nullptr;
};
