/*
 * Cleans recognised text in place: the marks are either deleted or first unified as "*" and then
 * turned into spaces.
 */
#include "score-model/structure/ILyricDictionary.h"

#include <initializer_list>

void ILyricDictionary::RemoveIncorrectLetters(CString& text, bool keepGaps) {
  if (!keepGaps) {
    for (char mark : {'~', '@', '^', '*'}) text.Remove(mark);
    return;
  }
  for (char mark : {'~', '@', '^'}) text.Replace(mark, '*');
  text.Replace("***", "*");
  text.Replace("**", "*");
  text.Replace('*', ' ');
}
