// CDictionary: the word list of one language that corrects recognised text
// and lyrics. Unread characters are marked in recognised text ("*" any, "@"
// small, "^" tall, "$" with descender, "~" of no class); characters the
// engine confuses are listed in a fixed replacement table; the dictionary
// decides which of the forms those allow is a real word. For lyrics it also
// knows each word's syllables, so that a corrected word keeps the syllable
// count of its notes.
//
// Filled once (LoadFromTextFile on the main thread) and only read afterwards:
// several recognition workers may then look words up at the same time.
#pragma once

#include <istream>
#include <list>
#include <map>
#include <vector>

#include "framework/foundation/CString.h"
#include "score-model/structure/ILyricDictionary.h"

class CDictionary : public ILyricDictionary {
 public:
  // Words longer than this (syllable marks not counted) are not stored.
  static constexpr int kMaxWordLength = 64;

  class CReplacement {
   public:
    struct ReplacementStruct {
      CString readAs;
      std::vector<CString> standsFor;  // tried in this order
    };
    CReplacement();
    std::list<ReplacementStruct> m_List;
  };
  static const CReplacement m_Replacement;

  CDictionary() = default;
  ~CDictionary() override = default;

  // Reads the file (whitespace-separated UTF-8 words, "|" between
  // syllables). An unreadable file leaves the dictionary not loaded.
  void LoadFromTextFile(const char* path);
  void LoadFromStream(std::istream& in);
  // Adds one word in the application's encoding, with its "|" marks; an
  // empty or over-long word is ignored.
  void AddWord(const char* word);
  bool IsLoaded() const { return m_bLoaded; }
  int GetWordCount() const { return static_cast<int>(m_Words.size()); }
  CString GetWord(int id, bool withSyllables) const;

  // The identifier of the first word that matches (case ignored, marks
  // standing for any letter when allowed; with syllables ≥ 1 only words of
  // that syllable count); -2 when words match only through marks; -1 when
  // none; the number of words for an empty word. matches, when given,
  // receives every matching identifier.
  int VerifyWord(const CString& word, int syllables, bool allowUnrecognized, std::vector<int>* matches = nullptr) const;
  // Corrects the word in place; the identifier found, or -1 (word unchanged).
  // A correction never puts a word with a capital where the engine read a
  // small letter (a name or an abbreviation for a plain word).
  int CorrectWord(CString& word, int syllables) const;
  // VerifyWord for a corrected form: the first matching word that keeps the
  // form's small letters small.
  int VerifyCorrection(const CString& word, int syllables) const;
  // Fills the mark at position (the first mark for -1) and those after it.
  int CorrectUnrecognized(CString& word, int position, int syllables, bool unused, bool capitals) const;

  // Correct every word of a verse (UTF-8, "|" between syllables) or of a
  // text (UTF-8) in place.
  void VerifyLyric(CLyricDictionaryData& verse, CProgressInterface* progress) override;
  void VerifyText(CString& text) const override;

  // Small tests and helpers.
  static int GetNumUnrecognized(const CString& text);
  static bool HasUnrecognized(const CString& text);
  static bool AllowCapitals(const CString& text);
  static int VerifyNumOnly(const CString& text);
  static void IntersectList(std::vector<int>& a, const std::vector<int>& b);
  static int GetEndPos(const CString& text, int from);
  static void AddCandidates(const CString& word, std::list<CString>& list, int from);

 private:
  const std::vector<int>* LetterList(int length, char c, int position) const;
  // Replaces the word at [pos, pos + length) of text (UTF-8) when the
  // dictionary corrects it and returns the end of the new word; -1 when the
  // word stays.
  int VerifySpan(CString& text, int pos, int length, bool lyric) const;

  std::vector<CString> m_Words;
  std::vector<CString> m_PlainWords;
  // By word length, lower-case letter and position: ascending identifiers.
  std::vector<std::map<unsigned char, std::vector<std::vector<int>>>> m_LetterIndex;
  // By syllable count: ascending identifiers.
  std::vector<std::vector<int>> m_SyllableIndex;
  bool m_bLoaded = false;
};
