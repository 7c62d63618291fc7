/*
 * Keeps a word list searchable by length, letter and position, and uses it to repair words that
 * were read with doubtful characters. AddWord gives each stored word a number and enters it in
 * ascending lists, which VerifyWord intersects to find the words that fit. CorrectWord checks
 * reduced and respelled forms through VerifyCorrection and hands a form that fits only through
 * marks to CorrectUnrecognized. VerifyLyric and VerifyText cut running text into words, which
 * VerifySpan replaces in place. Lookups use the application's encoding while the running text
 * stays UTF-8, so VerifySpan converts both ways.
 */
#include "recognition/text/CDictionary.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "framework/foundation/CEncodingConversion.h"
#include "score-model/structure/CLyricDictionaryData.h"
#include "services/CProgressInterface.h"
#include "services/PathUtils.h"

namespace {

// The order sets a preference and excludes no letter: the four long tables hold the same 53
// characters and the four short ones the same 27. A "$" is therefore tried as g first but can
// still become an a.
const char kAllChars[] = "'abcdefghijklmnopqrtsuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kNoCapitalChars[] = "'abcdefghijklmnopqrtsuvwxyz";
const char kAllCharsSmallFirst[] = "'acemnosuvwxrzibdfghjklpqtyABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kNoCapitalCharsSmallFirst[] = "'acemnosuvwxrzibdfghjklpqty";
const char kAllCharsTopFirst[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZbdfhkltij'acegmnopqrsuvwxyz";
const char kNoCapitalCharsTopFirst[] = "bdfhkltij'acegmnopqrsuvwxyz";
const char kAllCharsBottomFirst[] = "gpqjyf'abcdehiklmnortsuvwxzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kNoCapitalCharsBottomFirst[] = "gpqjyf'abcdehiklmnortsuvwxz";

bool IsMark(char c) { return c == '*' || c == '@' || c == '^' || c == '$'; }

// Lower case in the application's encoding: ASCII and the capitals with
// umlaut or acute accent that the word lists hold.
unsigned char Lower(char ch) {
  // The index keys and the lookups both go through here, which is what makes matching ignore case.
  // A letter lowered on one side only would no longer be found.
  const unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
  switch (c) {
    case 0x80:
      return 0x8A;  // Ä
    case 0x83:
      return 0x8E;  // É
    case 0x85:
      return 0x9A;  // Ö
    case 0x86:
      return 0x9F;  // Ü
    default:
      return c;
  }
}

unsigned char Upper(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  return c;
}

// Upper changes ASCII letters only, so a small umlaut does not count as small here, while
// IsCapital does know the four capitals that Lower maps.
bool IsSmall(char c) { return Upper(c) != static_cast<unsigned char>(c); }
bool IsCapital(char c) { return Lower(c) != static_cast<unsigned char>(c); }

int FirstMark(const CString& word, int from) {
  for (int i = std::max(from, 0); i < word.GetLength(); ++i)
    if (IsMark(word[i])) return i;
  return -1;
}

const char* OrderFor(char mark, bool capitals) {
  switch (mark) {
    case '@':
      return capitals ? kAllCharsSmallFirst : kNoCapitalCharsSmallFirst;
    case '^':
      return capitals ? kAllCharsTopFirst : kNoCapitalCharsTopFirst;
    case '$':
      return capitals ? kAllCharsBottomFirst : kNoCapitalCharsBottomFirst;
    case '~':
      return kAllChars;
    default:
      return capitals ? kAllChars : kNoCapitalChars;
  }
}

CString ToUtf8(const CString& macRoman) {
  if (macRoman.IsEmpty()) return CString();
  return CEncodingConversion::Mac_ConvertEncoding(macRoman, plat::TextEncoding::MacRoman, plat::TextEncoding::UTF8);
}

}  // namespace

CDictionary::CReplacement::CReplacement() {
  static const struct {
    const char* readAs;
    std::vector<const char*> standsFor;
  } kRows[] = {
      {"l", {"u", "i", "I", "T"}}, {"c", {"e"}},       {"e", {"c"}},  {"m", {"rn"}},  {"t", {"l"}},
      {"T", {"r"}},                {"n", {"h", "ri"}}, {"I", {"l", "L"}}, {"Nl", {"M"}}, {"ll", {"n"}},
      {"u", {"a"}},                {"i", {"r", "f"}},  {"In", {"m"}}, {"ln", {"m"}},  {"nl", {"m", "in"}},
      {"nI", {"m"}},               {"U", {"Li"}},      {"1", {"l", "I"}}, {"f", {"r"}}, {"l)", {"D"}},
      {"I)", {"D"}},               {"(l", {"d"}},      {"li", {"h"}}, {"r", {"T"}},   {"(", {"o"}},
  };
  // Row order is trial order: CorrectWord stops at the first respelling that fits, so moving a row
  // can change which word a misreading becomes.
  for (const auto& row : kRows) {
    ReplacementStruct r;
    r.readAs = row.readAs;
    for (const char* s : row.standsFor) r.standsFor.emplace_back(s);
    m_List.push_back(r);
  }
}

const CDictionary::CReplacement CDictionary::m_Replacement;

void CDictionary::LoadFromTextFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  LoadFromStream(in);
}

void CDictionary::LoadFromStream(std::istream& in) {
  // A stream that failed to open returns before m_bLoaded is set. One that opens but holds no
  // words still counts as loaded.
  if (!in) return;
  std::string word;
  while (in >> word) {
    const CString converted = convUTF8toASCII(CString(word.c_str()));
    AddWord(converted);
  }
  m_bLoaded = true;
}

void CDictionary::AddWord(const char* word) {
  if (word == nullptr || word[0] == '\0') return;
  CString full(word);
  CString plain = full;
  const int marks = plain.Remove('|');
  const int length = plain.GetLength();
  // The test comes before any number is given out, so a rejected word leaves no gap. The number is
  // the index into both m_Words and m_PlainWords, which must grow together.
  if (length == 0 || length > kMaxWordLength) return;
  const int id = static_cast<int>(m_Words.size());
  m_Words.push_back(full);
  m_PlainWords.push_back(plain);
  if (static_cast<int>(m_LetterIndex.size()) <= length) m_LetterIndex.resize(length + 1);
  // For "a|men" the plain form has length 4, so its number goes under a at 0, m at 1, e at 2 and n
  // at 3, and under 2 syllables. Numbers only grow, so each list stays ascending without sorting,
  // as IntersectList requires.
  auto& byLetter = m_LetterIndex[length];
  for (int k = 0; k < length; ++k) {
    std::vector<std::vector<int>>& positions = byLetter[Lower(plain[k])];
    if (static_cast<int>(positions.size()) < length) positions.resize(length);
    positions[k].push_back(id);
  }
  const int syllables = marks + 1;
  if (static_cast<int>(m_SyllableIndex.size()) <= syllables) m_SyllableIndex.resize(syllables + 1);
  m_SyllableIndex[syllables].push_back(id);
}

CString CDictionary::GetWord(int id, bool withSyllables) const {
  if (id < 0 || id >= GetWordCount()) return CString();
  return withSyllables ? m_Words[id] : m_PlainWords[id];
}

const std::vector<int>* CDictionary::LetterList(int length, char c, int position) const {
  // A null result means that no list exists, but a list that is returned may still be empty, as
  // the positions are sized together. The pointer leads into the index and must not be kept across
  // AddWord.
  if (length >= static_cast<int>(m_LetterIndex.size())) return nullptr;
  const auto& byLetter = m_LetterIndex[length];
  auto it = byLetter.find(Lower(c));
  if (it == byLetter.end() || position >= static_cast<int>(it->second.size())) return nullptr;
  return &it->second[position];
}

int CDictionary::VerifyWord(const CString& word, int syllables, bool allowUnrecognized,
                            std::vector<int>* matches) const {
  const int length = word.GetLength();
  // This value is one past the last valid number, so GetWord answers it with an empty string.
  if (length == 0) return GetWordCount();
  if (!allowUnrecognized && word.FindOneOf("*@^$~") >= 0) return -1;
  if (length >= static_cast<int>(m_LetterIndex.size()) || m_LetterIndex[length].empty()) return -1;

  std::vector<int> set;
  bool marked = false;
  int k = 0;
  // The starting set comes from the syllable list when a count is given, otherwise from the first
  // character that is no mark. Without a count, a word made up of marks alone has nothing to start
  // from and fails.
  if (syllables >= 1) {
    if (syllables >= static_cast<int>(m_SyllableIndex.size())) return -1;
    // Only the words of this length: the positions below may all be marks.
    for (int id : m_SyllableIndex[syllables])
      if (m_PlainWords[id].GetLength() == length) set.push_back(id);
    if (set.empty()) return -1;
  } else {
    while (k < length && IsMark(word[k])) ++k;
    if (k == length) return -1;
    marked = k > 0;
    const std::vector<int>* first = LetterList(length, word[k], k);
    if (first == nullptr || first->empty()) return -1;
    set = *first;
    ++k;
  }
  for (; k < length; ++k) {
    if (IsMark(word[k])) {
      marked = true;
      continue;
    }
    const std::vector<int>* list = LetterList(length, word[k], k);
    if (list == nullptr) return -1;
    IntersectList(set, *list);
    if (set.empty()) return -1;
  }
  if (matches != nullptr) *matches = set;
  // With "cat", "cot" and "cut" stored, "c*t" keeps all three and gives -2, with their numbers in
  // matches. Without marks the front is the lowest number, the word added first. The -1 returns
  // leave matches untouched.
  return marked ? -2 : set.front();
}

// Lists each way of keeping or dropping the marks, so n marks give 2^n forms. "*a*" yields "*a*",
// "*a", "a*" and "a" in that order; CorrectWord walks the list backwards and so begins with the
// form that has no marks.
void CDictionary::AddCandidates(const CString& word, std::list<CString>& list, int from) {
  if (from == 0) list.push_back(word);
  const int i = FirstMark(word, from);
  if (i < 0) return;
  AddCandidates(word, list, i + 1);
  CString shorter = word;
  shorter.Delete(i, 1);
  list.push_back(shorter);
  // Passing 0 would push the shortened word a second time. -1 avoids that, and FirstMark raises it
  // to 0 again for the search.
  AddCandidates(shorter, list, i == 0 ? -1 : i);
}

int CDictionary::VerifyCorrection(const CString& word, int syllables) const {
  std::vector<int> matches;
  const int result = VerifyWord(word, syllables, true, &matches);
  if (result < 0) return result;
  for (int id : matches) {
    const CString& plain = m_PlainWords[id];
    bool keeps = true;
    // Only a small letter read against a stored capital rejects a word: "us" does not become "US",
    // but "The" still matches "the". A result of -2 has already left above without this test.
    for (int i = 0; keeps && i < word.GetLength() && i < plain.GetLength(); ++i)
      keeps = !(IsSmall(word[i]) && IsCapital(plain[i]));
    if (keeps) return id;
  }
  return -1;
}

int CDictionary::CorrectWord(CString& word, int syllables) const {
  const int length = word.GetLength();
  // A word of 4 or 5 letters may hold one mark and a longer one two, which bounds the forms to
  // four. One-letter words have limit 0 and are never corrected.
  const int limit = length < 8 ? length / 2 : 3;
  if (GetNumUnrecognized(word) >= limit) return -1;

  const CString original = word;
  std::list<CString> candidates;
  AddCandidates(word, candidates, 0);
  for (auto c = candidates.rbegin(); c != candidates.rend(); ++c) {
    word = *c;
    int result = VerifyCorrection(word, syllables);
    for (auto row = m_Replacement.m_List.begin(); result == -1 && row != m_Replacement.m_List.end(); ++row) {
      // Each trial respells one place in the untouched candidate, so two misreadings are never
      // repaired together. "tlie" becomes "the" through the row "li", provided no earlier trial
      // gave a word. The search runs on the candidate, not on word, because word is overwritten by
      // each trial.
      for (int at = c->Find(row->readAs); result == -1 && at >= 0; at = c->Find(row->readAs, at + 1)) {
        for (const CString& by : row->standsFor) {
          word = c->Left(at) + by + c->Mid(at + row->readAs.GetLength());
          result = VerifyCorrection(word, syllables);
          if (result != -1) break;
        }
      }
    }
    if (result >= 0) return result;
    if (result == -2) return CorrectUnrecognized(word, FirstMark(word, 0), syllables, true, AllowCapitals(word));
  }
  word = original;
  return -1;
}

int CDictionary::CorrectUnrecognized(CString& word, int position, int syllables, bool unused, bool capitals) const {
  if (position < 0) position = FirstMark(word, 0);
  if (position < 0 || position >= word.GetLength() || !IsMark(word[position])) return -1;
  const char mark = word[position];
  const char* order = OrderFor(mark, capitals);
  const CString saved = word;

  // The mark may stand for nothing.
  word.Delete(position, 1);
  int next = FirstMark(word, position);
  // Dropping the mark is tried before filling it, so a shorter word wins over one of full length.
  int result = next >= 0 ? CorrectUnrecognized(word, next, syllables, unused, capitals)
                         : VerifyWord(word, syllables, false);
  if (result != -1) return result;
  word = saved;

  next = FirstMark(word, position + 1);
  if (next < 0) {
    std::vector<int> matches;
    // With one mark left, this single lookup shows whether any stored word fits at all and spares
    // the letter loop when none does.
    if (VerifyWord(word, syllables, true, &matches) != -2) return -1;
    if (matches.size() == 1) {
      const CString& plain = m_PlainWords[matches.front()];
      for (int i = 0; i < word.GetLength() && i < plain.GetLength(); ++i) {
        if (!IsMark(word[i])) continue;
        // The stored word supplies the letters. For "C*T" matching just "cat", capitals is true
        // and the result is "CAT"; a "@" or "$" keeps the stored case.
        const bool upper = capitals && (word[i] == '*' || word[i] == '^');
        word.SetAt(i, upper ? static_cast<char>(Upper(plain[i])) : plain[i]);
      }
      return matches.front();
    }
  }
  // The first letter that leads to a word wins: with "cat" and "cut" stored, "c@t" becomes "cat",
  // since a precedes u in that order. Word is restored after each miss, because the nested call
  // may have changed it.
  for (const char* ch = order; *ch != '\0'; ++ch) {
    word.SetAt(position, *ch);
    result = next >= 0 ? CorrectUnrecognized(word, next, syllables, unused, capitals)
                       : VerifyWord(word, syllables, false);
    if (result != -1) return result;
    word = saved;
  }
  word = saved;
  return -1;
}

int CDictionary::GetEndPos(const CString& text, int from) {
  const int n = text.GetLength();
  for (int i = std::max(from, 0); i < n; ++i) {
    const char c = text[i];
    if (std::strchr(" ,.-?!:\"_", c) != nullptr) return i;
    // A bracket ends a word only at the word's outer edge. Inside a word it stays, since it may be
    // a misread letter that the replacement table can turn back.
    if (c == '(' && (i == 0 || text[i - 1] == ' ')) return i;
    if (c == ')' && (i + 1 == n || text[i + 1] == ' ' || text[i + 1] == '.' || text[i + 1] == ',')) return i;
  }
  return -1;
}

int CDictionary::VerifySpan(CString& text, int pos, int length, bool lyric) const {
  CString word = convUTF8toASCII(text.Mid(pos, length));
  int syllables = -1;
  if (lyric) syllables = word.Remove('|') + 1;
  if (word.IsEmpty()) return -1;
  if (!lyric && VerifyNumOnly(word) == 0) return -1;
  // A word that is already known also returns -1, meaning nothing was replaced, so the caller
  // keeps its own end position.
  if (!HasUnrecognized(word) && VerifyWord(word, syllables, false) >= 0) return -1;
  const int id = CorrectWord(word, syllables);
  if (id < 0) return -1;
  // A lyric takes the stored spelling, because the "|" marks were removed for the lookup and have
  // to come back. Plain text keeps the corrected form with the capitals that were read.
  const CString replacement = ToUtf8(lyric ? GetWord(id, true) : word);
  if (replacement.IsEmpty()) return -1;
  text = text.Left(pos) + replacement + text.Mid(pos + length);
  return pos + replacement.GetLength();
}

void CDictionary::VerifyLyric(CLyricDictionaryData& verse, CProgressInterface* progress) {
  CString& text = verse.m_strText;
  if (progress != nullptr) progress->BeginSubproces(1000);
  int pos = 0;
  while (pos < text.GetLength()) {
    int end = GetEndPos(text, pos);
    const int length = end <= 0 ? text.GetLength() - pos : end - pos;
    const int corrected = VerifySpan(text, pos, length, true);
    // The replacement may differ in length, so the old end no longer points at the separator and
    // the returned one must be used. A negative end means that the last word is done.
    if (corrected >= 0) end = corrected;
    if (end < 0) break;
    pos = end + 1;
    if (progress != nullptr && text.GetLength() > 0)
      progress->SetSubprogressPos(static_cast<int>(static_cast<long long>(pos) * 1000 / text.GetLength()));
  }
  if (progress != nullptr) progress->EndSubproces();
}

void CDictionary::VerifyText(CString& text) const {
  // An apostrophe counts as a letter, while a double quote separates words; joining the pair first
  // keeps it out of the neighbouring word.
  text.Replace("''", "\"");
  int pos = 0;
  while (pos < text.GetLength()) {
    int end = GetEndPos(text, pos);
    const int length = end <= 0 ? text.GetLength() - pos : end - pos;
    const int corrected = VerifySpan(text, pos, length, false);
    if (corrected >= 0) end = corrected;
    if (end < 0) break;
    pos = end + 1;
  }
}

int CDictionary::GetNumUnrecognized(const CString& text) {
  int n = 0;
  for (int i = 0; i < text.GetLength(); ++i)
    if (IsMark(text[i])) ++n;
  return n;
}

bool CDictionary::HasUnrecognized(const CString& text) { return GetNumUnrecognized(text) > 0; }

bool CDictionary::AllowCapitals(const CString& text) {
  int small = 0, capitals = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    if (c >= 'a' && c <= 'z') ++small;
    if (c >= 'A' && c <= 'Z') ++capitals;
  }
  // Equal counts give false: "Am*n" has one capital against two small letters and gets small
  // letters, "AM*n" gets capitals. Letters outside ASCII are not counted.
  return small == 0 || capitals > small;
}

int CDictionary::VerifyNumOnly(const CString& text) {
  // 0 means digits only, which an empty text also satisfies; -1 means something else was found.
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] < '0' || text[i] > '9') return -1;
  return 0;
}

void CDictionary::IntersectList(std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> out;
  out.reserve(std::min(a.size(), b.size()));
  // Both lists must be ascending. The result is ascending too, which lets VerifyWord intersect
  // again and take the front as the lowest number.
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  a.swap(out);
}
