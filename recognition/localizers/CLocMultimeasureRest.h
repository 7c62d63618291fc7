// The multi-measure rest of one measure of a five-line stave: a thick bar on
// the middle line closed at both ends by strokes from the second to the
// fourth line, with the number of measures printed above the stave. The
// measure is scanned column by column along the middle line for the opening
// stroke, the bar and the closing stroke; each part is rated, and the
// number is read by the text recogniser.
#pragma once

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/IRectTextReader.h"
#include "recognition/localizers/ITupletNumberReader.h"

class CRLE;

class CLocMultimeasureRest {
 public:
  // The text reader may be null: then no number is read and the count is 2.
  // The character reader (one character per rectangle) may be null: then
  // every piece the text reader gives counts as a digit of its own.
  CLocMultimeasureRest(CRLE& rle, const StaveDescr& stave, const IRectTextReader* reader,
                       const ITupletNumberReader* characters = nullptr);

  // The measure holds a multi-measure rest; its rectangle and measure
  // count stay in the object.
  bool Recognize(const CRect& measure);
  // The stave's lines at column x; false unless its first cut has 5 lines.
  bool FindLines(int x);

  bool RecognizeSymbol(const CRect& measure);
  // The three ratings (opening stroke, bar, closing stroke) make a rest.
  static bool Accepts(double s1, double s2, double s3);
  double FindBeginning(int ym, int xEnd, int a, int b);
  void FindPreBeginning(int ym, int xStart);
  void ContinueFindBeginning(int ym, int xEnd, int topMin, int topMax, int bottomMin, int bottomMax);
  double FindMiddle(int ym, int xEnd, int a, int b);
  double FindEnding(int ym, int xEnd, int a, int b);

  bool RecognizeNumber(const CRect& measure);
  void CorrectNumberRect(CRect& r) const;
  static int GetNumberFromOcrInfo(const IRectTextReader::TText& info);
  // The digits of the text reader's pieces in reading order. The text
  // reader cuts a bold digit it cannot read whole into parts (a 7 into a
  // stroke and a tick, the 1 of a touching 12 into its flag and its stem),
  // each of which would count as a digit or as nothing. Pieces that touch
  // (one begins where the one before ends: parts of one blob) are joined,
  // the widest run of them first that is no wider than the number is high,
  // when the character reader reads the joined rectangle as one digit.
  // Where it reads none of them so, and the widest run stands the number's
  // height while some piece of it does not (a part of a digit, not a digit:
  // every digit stands the number's whole height, give or take a tenth),
  // the run gives one digit, the digit network's reading of it; without the
  // network, its whole pieces give their own digits and its parts none.
  // That holds only where some piece of the run would count as a digit.
  // Every other piece gives its own digit, as the text reader read it.
  std::vector<int> DigitsOf(const std::vector<IRectTextReader::TText>& pieces) const;
  static int GetNumberFromOcrChar(char c);

  const CRect& GetRect() const { return m_rect; }
  void SetRect(const CRect& r) { m_rect = r; }
  int GetMeasureCount() const { return m_count; }
  const StaveVCut& GetCut() const { return m_cut; }

 private:
  // The column run through (x, y): [start, end), ink or paper; an empty
  // paper run outside the page.
  struct Run {
    int start, end;
    bool black;
    int length() const { return end - start; }
    int last() const { return end - 1; }
  };
  Run Column(int x, int y) const;
  // Ink of row y over [x0, x1).
  int RowInk(int y, int x0, int x1) const;
  int Thin() const;

  CRLE& m_rle;
  const StaveDescr& m_stave;
  const IRectTextReader* m_reader;
  const ITupletNumberReader* m_characters;
  CRect m_rect{0, 0, 0, 0};
  int m_count = 2;
  StaveVCut m_cut{};
};
