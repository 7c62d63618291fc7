/*
 * Builds and reads a rhythm text in steps of two characters, value letter then dot digit. The case
 * of the letter separates notes from rests, and the readers rely on Add having kept the pairs
 * whole.
 */
#include "score-model/structure/CDurString.h"

#include <map>
#include <string>

namespace {

// String-table texts: the value names follow 25100 by duration code.
const unsigned int kValueNames = 25100;
const unsigned int kNote = 25110;
const unsigned int kNotes = 25111;
const unsigned int kRest = 25112;
const unsigned int kRests = 25113;
const unsigned int kDotted = 25114;
const unsigned int kAnd = 25129;

CString Text(unsigned int id) {
  CString text;
  text.LoadString(id);
  return text;
}

bool IsRestLetter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

void CDurString::Add(bool rest, int durationCode, int dots) {
  // Needs a code of 1 to 26 and 0 to 9 dots to stay one letter and one digit: a note of code 5
  // with one dot gives E1.
  char element[3] = {static_cast<char>((rest ? 'a' : 'A') + durationCode - 1), static_cast<char>('0' + dots), 0};
  *this += element;
}

int CDurString::GetNumBeginingRests() const {
  std::string text(static_cast<const char*>(*this));
  int count = 0;
  for (size_t i = 0; i + 1 < text.size() && IsRestLetter(text[i]); i += 2) ++count;
  return count;
}

int CDurString::GetNumEndingRests() const {
  std::string text(static_cast<const char*>(*this));
  int count = 0;
  // i stands just past an element, so i - 2 is its letter; E1F0e0 counts one rest and stops at F.
  for (size_t i = text.size(); i >= 2 && IsRestLetter(text[i - 2]); i -= 2) ++count;
  return count;
}

CString CDurString::GetShortDescription() const {
  std::string text(static_cast<const char*>(*this));
  std::map<std::string, int> counts;
  // The map's byte order puts capitals before small letters and lower codes first, which yields
  // the order of the description.
  for (size_t i = 0; i + 1 < text.size(); i += 2) ++counts[text.substr(i, 2)];
  std::string description;
  size_t seen = 0;
  for (const auto& [code, count] : counts) {
    ++seen;
    if (!description.empty())
      description += seen == counts.size() ? " " + std::string(Text(kAnd)) + " " : std::string(", ");
    bool rest = IsRestLetter(code[0]);
    int duration = code[0] - (rest ? 'a' : 'A') + 1;
    description += std::string(Text(kValueNames + static_cast<unsigned int>(duration))) + " ";
    if (code[1] != '0') description += std::string(Text(kDotted)) + " ";
    description += std::string(Text(rest ? (count == 1 ? kRest : kRests) : (count == 1 ? kNote : kNotes)));
  }
  return CString(description.c_str());
}
