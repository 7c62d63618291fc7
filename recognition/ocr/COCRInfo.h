// COCRInfo: one recognised character of the own text engine, and after
// word joining one word: its box, text, status and line.
//
// Status (Group): -2 rejected by the rejector limits, -1 rejected, 1
// accepted, 2 accepted as one of several characters split out of one blob,
// 3 accepted after re-recognition on the page image, 4 replaced by the
// recognition library's text symbol. A text starting with the rejected
// mark "*" was not recognised.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"

class COCRInfo {
 public:
  // The rejected mark.
  static const char REJECTED;

  COCRInfo();

  bool IsFiltr() const { return Group == -2; }
  bool IsBad() const { return Group < 0; }
  bool IsPositive() const { return Group > 0; }
  bool IsSplit() const { return Group == 2; }
  bool IsCorrected() const { return Group == 3; }

  // Compares Group, Line, countBlack, the box and Recognized.
  bool operator==(const COCRInfo& o) const;
  bool operator!=(const COCRInfo& o) const { return !(*this == o); }

  // More italic letters than half the text's length.
  bool isItalic() const;
  void setItalic(bool italic) { iItalic = italic ? 1 : 0; }
  CString GetRecognized() const { return Recognized; }

  // Whether this character continues a line whose reference box is R,
  // whose mean character height is avgH and whose last character is last.
  bool theSameLine(const CRect& R, int avgH, const COCRInfo& last) const;
  // Whether this character sits as an apostrophe after the box R.
  bool posAphostrophe(const CRect& R) const;

  // Appends ten "label value" lines, each after indent tabs (diagnostics).
  void toString(CString& out, int indent) const;

  CRect Rect;             // right and bottom exclusive
  CString Recognized;     // "*" when rejected
  CString Alternative;    // the best guess of a rejected character
  // A rejected character's reading with one near decision of the tree
  // reversed (CSVMClassifier::NearMiss); empty when there is none.
  CString NearMiss;
  // For a word, one character for each of Recognized: '1' where the word's
  // character is a rejected character's near miss (CheckChar), '0'
  // elsewhere; for a character, "1" when its text is its near miss. Empty
  // when no near miss was taken.
  CString NearMissTaken;
  int Group;
  // How surely the blob stage read the character: the margin of the
  // reading that gave it its text (COCR::Margin), 1 where no reading of the
  // tree set it.
  double Margin;
  int Line;
  int sLine;
  int iItalic;
  int countBlack;
  int Umlaut;             // -1 none, 0 umlaut dots, > 0 dots above
  bool bInserted;
  // Where the word's letters end when an extender line read with them runs
  // on after them ("old_", right exclusive); 0 when the word has none.
  int LettersRight;
};
