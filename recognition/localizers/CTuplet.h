// One tuplet mark found on a recognised page: a bracket (or half a bracket)
// over or under a group of notes with the tuplet number in its gap, or a
// number by a beam. The arc localizer finds the shapes, keeps the tuplets in
// its list and enters the valid ones into the page score; the tuplet itself
// grows from its two halves, finds the hooks at a bracket's ends, completes a
// half bracket by looking for its other half, joins two halves and reads its
// number (from the page's text results, from its single digits, or by cutting
// a number rectangle out of the page and reading it).
//
// All coordinates are page pixels; CRect right and bottom edges are
// exclusive. I is the stave's line distance, W its half-note notehead width.
#pragma once

#include <list>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/ITupletNumberReader.h"

class CLocArches;
class CLocPage;
class CLocScoreCreator;
class CLocStaveParams;
class CRLE;

class CTuplet {
 public:
  // How the arc localizer found the tuplet; kNone until a step sets it, and
  // no insertion takes a tuplet of that source.
  enum RecognitionSource { kArc = 0, kBracket = 1, kBeam = 2, kNone = 3 };

  CTuplet(CRLE* rle, CLocPage* page);
  CTuplet(const CTuplet& o) = default;
  // Every field but the page image; a number below 2 becomes 3.
  CTuplet& operator=(const CTuplet& o);
  virtual ~CTuplet() = default;

  // A part is stored and the tuplet rectangle grows to cover it (its left,
  // respectively right, edge becomes the part's).
  void SetLeftRect(const CRect& r);
  void SetRightRect(const CRect& r);
  const CRect& GetLeftRect() const { return m_left; }
  const CRect& GetRightRect() const { return m_right; }
  bool IsComplete() const { return !m_left.IsRectEmpty() && !m_right.IsRectEmpty(); }
  const CRect& GetTuplet() const { return m_rect; }
  // Complete, and r lies inside the tuplet rectangle grown by 10 pixels.
  bool IsTuplet(const CRect& r) const;
  // r meets the tuplet rectangle, touching edges included.
  bool IsPartOfTuplet(const CRect& r) const;
  // r and the number rectangle overlap by more than 649 per mille of r.
  bool IsTupletNumber(const CRect& r) const;

  void SetDirection(int d) { m_direction = d; }
  int GetDirection() const { return m_direction; }
  // Clamped to the page's staves.
  void SetStave(int s);
  int GetStave() const { return m_stave; }
  void SetLocArches(CLocArches* a) { m_arches = a; }
  int GetNumber() const { return m_number; }
  void SetNumber(int n) { m_number = n; }
  const CRect& GetNumberRect() const { return m_numberRect; }
  void SetNumberRect(const CRect& r) { m_numberRect = r; }
  RecognitionSource GetSource() const { return m_source; }
  void SetSource(RecognitionSource s) { m_source = s; }

  // Where the number is looked for: between the parts of a complete
  // tuplet, otherwise width pixels beside its one part (empty for width 0).
  CRect CalculateTriRect(int width) const;
  // The column of [x0, x1) whose ink through row y reaches furthest up or
  // down from y (a bracket's hook); length and down describe it.
  static int FindBrace(const CRLE& rle, int x0, int x1, int y, int& length, bool& down);
  // Joins other as this tuplet's missing half when both point the same way
  // and lie close enough, reading the number between them.
  bool ConnectTuplets(CTuplet* other, CLocStaveParams* params, int& number, CRect& numberRect);
  // Looks for the other half of a half bracket along its rows; always true
  // (a success shows in IsComplete).
  bool RecognizeHalfHorizontalTuplet(CLocArches* arches, CLocStaveParams* params);
  // The number in or near area, its rectangle in out; -1 when none.
  static int RecognizeNumber(CRect& out, const ITupletNumberReader& reader, const CRLE& rle, CLocPage& page,
                             const CLocStaveParams& params, const CRect& area, bool quick, std::list<CRect>* tried);
  // Enters the tuplet into the page score on its stave.
  void InsertToEMF(CLocScoreCreator& creator, int context);

  // Steps of the number reading.
  // A number read by the text engine is no wider than it is high for each of
  // its leading digits: a tie, a slur or a pair of noteheads it takes for a
  // digit is flat or wide.
  static bool IsNumberShaped(const ITupletNumberReader::TChar& c);
  static int FindNumberInTextRecogResults(const ITupletNumberReader* reader, CRect& r);
  static int FindNumberInSingleDigits(const std::vector<ITupletNumberReader::TDigit>& digits, CRect& r);
  static CRect FindNumberRectBase(const CRect& area, const CRLE& rle, const StaveVCut& cut, int t, int d);
  static bool FindNearestBlackLine(const CRLE& rle, int x, int y, int& l, int& r);
  static bool InflateNumberRect(CRect& out, const StaveVCut& cut, int l, int r, int y, int areaL, int areaR, int t,
                                int d);
  static void CorrectNumberRectVertical(const CRect& area, CRect& out, const CRLE& rle, const StaveVCut& cut, int t,
                                        int d);
  static void CorrectNumberRectHorizontal(CRect& r, const CRLE& rle, int d);
  static int RecognizeNumberInRect(CRect& r, const ITupletNumberReader& reader, const CLocPage& page,
                                   const CLocStaveParams& params);
  static int OcrResultsToNumber(const std::vector<ITupletNumberReader::TChar>& results, const CLocPage& page,
                                CRect& r);
  static bool MoveRectOutOfStaff(CRect& out, const CRect& area, const CRLE& rle, const StaveVCut& cut);
  static int ExtendNumber(const ITupletNumberReader& reader, const CRLE& rle, CLocPage& page,
                          const CLocStaveParams& params, CRect& r, int n, std::list<CRect>* tried);
  static bool IsRectProcessed(const std::list<CRect>& tried, const CRect& r);

  // Helpers the page pipeline does not call.
  static bool IsStaffLine(const StaveVCut& cut, int x0, int x1, int y, int tolerance, int minLength);
  static int RecognizedCharToNumber(char c);
  static void GetBiggestPart(const CRLE& rle, CRect& r);

 private:
  CRLE* m_rle;
  int m_direction = 0;
  int m_stave = 0;
  CRect m_rect{0, 0, 0, 0};
  CRect m_left{0, 0, 0, 0};
  CRect m_right{0, 0, 0, 0};
  CLocArches* m_arches = nullptr;
  CLocPage* m_page;
  int m_number = 3;
  CRect m_numberRect{0, 0, 0, 0};
  RecognitionSource m_source = kNone;
};
