// CLineInfo: the metrics of one text line that the engine learns while it
// assigns characters to lines: its reference box, base line, letter
// heights (a small and a large cluster: x-height and capital height) and
// gaps (a small and a large cluster: letter gap and word gap).
//
// CLineResults: one recognised line, its words left to right.
#pragma once

#include <list>

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "recognition/ocr/COCRInfo.h"

class CLineInfo {
 public:
  static const char REJECTED;

  CLineInfo();
  // The line started by character c.
  explicit CLineInfo(COCRInfo& c);
  explicit CLineInfo(CRect& r);

  // Adds character c to the line (and may turn c into "'" or ",").
  void Update(COCRInfo& c);
  // Learns the line's letter heights again from its characters once the
  // pieces of broken letters are joined (chars: every character of the
  // page, those of this line among them, left to right).
  void RelearnLetterHeights(const std::list<COCRInfo>& chars);
  // Learns the base line again from its characters once the pieces of
  // broken letters are joined, where a character that drew it is no longer
  // one of the line's (a piece joined into its letter: the upper ring of a
  // "%" that stood first, read "o", tilted it): the first and the last
  // letter that stands on it, as Update takes them.
  void RelearnBaseLine(const std::list<COCRInfo>& chars);
  CPoint GetAnchorPoint() const;
  int GetLineHeight() const;
  double GetBase(int x) const;
  bool IsUnderLine(const COCRInfo& c) const;
  bool IsBigLetter(const COCRInfo& c) const;
  // Diagnostics: every field on a line of its own after indent tabs.
  void toString(CString& out, int indent) const;

  int nLine;
  double littleGapWidth;
  int littleGapCount;
  double hugeGapWidth;
  int hugeGapCount;
  CRect rcLine;
  COCRInfo last;
  int avgCharWidth;
  int avgCharHeight;
  int littleLetterHeight;
  int hugeLetterHeight;
  int littleLetterCount;
  int hugeLetterCount;
  int nChar;
  int probBigLettersHeight;
  int nBigLetters;
  int probSmallLettersHeight;
  int nSmallLetters;
  int probSpecialCharsHeight;
  int nSpecialChars;
  int group;
  int xp, yp, xk, yk;
  CPoint AnchorPoint;

 private:
  // The small letters of the two kinds (kSmallLetters, kSmallShapes) and
  // the sums of their heights, of which nSmallLetters and
  // probSmallLettersHeight are taken.
  int nSureSmall, sureSmallHeight, nShapeSmall, shapeSmallHeight;

  void RecognizeComa(COCRInfo& c);
  void FeedHeight(int v);
  void FeedLetterHeights(const COCRInfo& c);
  void FeedSmallLetter(const COCRInfo& c);
  void FeedBaseLine(const COCRInfo& c);
  void FeedGap(double v);
};

class CLineResults {
 public:
  // Every word's text followed by one space.
  CString getLineText() const;
  // More than half of the words are italic.
  bool IsItalic() const;
  // The union of the words' boxes; the stored rect when there is none.
  CRect getLineRect() const;
  // Diagnostics: the stored rect, then each word's record one tab deeper.
  void toString(CString& out, int indent) const;

  std::list<COCRInfo> words;
  CRect rect;
};
