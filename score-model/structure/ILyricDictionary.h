// ILyricDictionary: the word list that checks recognised lyrics, as the
// score model asks it after a page is recognised. The dictionary itself
// lives with the text recognition, above the model, and implements this;
// the staff hands it each verse of its lyrics.
#pragma once

#include "framework/foundation/CString.h"

class CProgressInterface;
struct CLyricDictionaryData;

class ILyricDictionary {
 public:
  virtual ~ILyricDictionary() = default;

  // Corrects the words of the verse's text in place ("|" between the
  // syllables of a word, " " after each word).
  virtual void VerifyLyric(CLyricDictionaryData& verse, CProgressInterface* progress) = 0;
  // Corrects the words of a recognised text (UTF-8) in place.
  virtual void VerifyText(CString& text) const = 0;

  // Removes the marks recognition leaves for characters it could not read:
  // with keepGaps "~", "@" and "^" become "*", runs of "*" shrink to one and
  // every "*" becomes a space; without, "~", "@", "^" and "*" go. "$" stays
  // in both cases. Needs no word list.
  static void RemoveIncorrectLetters(CString& text, bool keepGaps);
};
