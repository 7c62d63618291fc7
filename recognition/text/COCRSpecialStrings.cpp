/*
 * Recognises two kinds of short text in a score: fixed expressions such as dynamics and tempo
 * words, and chord symbols. FindString strips the marks of unread characters and looks the rest up
 * in the table, a second time without punctuation if the first lookup fails. ConvertToGuitar reads
 * a chord symbol from left to right, with one position moving over root, kind, extension, addition
 * and bass. Each step consumes what it recognises, so the order of the steps is the grammar.
 */
#include "recognition/text/COCRSpecialStrings.h"

#include <cstring>

#include "score-base/chord-symbols/CGuitarChunkData.h"

namespace {

constexpr uint32_t D = COCRSpecialStrings::kDynamic;
constexpr uint32_t H = COCRSpecialStrings::kCrescendo;
constexpr uint32_t A = COCRSpecialStrings::kAccelerando;
constexpr uint32_t T = COCRSpecialStrings::kTempo;
constexpr uint32_t R = COCRSpecialStrings::kRepeat;
constexpr uint32_t TR = COCRSpecialStrings::kTrill;
constexpr uint32_t O = COCRSpecialStrings::kOctave;

}  // namespace

// Lookup compares whole texts and takes the first row that fits, so "To Coda" is never taken for
// "Coda". Misreadings have rows of their own: "(l)- Coda" and "(1)- Coda" carry the same kind and
// value as "Coda". The row with empty text ends the table for both loops that walk it, so a new
// row must go before it.
const COCRSpecialStrings::Record COCRSpecialStrings::data[] = {
    {"p", D, 5, 0, ""},
    {"(p)", D, 5, 0, ""},
    {"pp", D, 4, 0, ""},
    {"ppp", D, 3, 0, ""},
    {"pppp", D, 13, 0, ""},
    {"f", D, 8, 1, ""},
    {"(f)", D, 8, 1, ""},
    {"ff", D, 9, 1, ""},
    {"fff", D, 10, 1, ""},
    {"ffff", D, 14, 1, ""},
    {"fp", D, 15, 1, ""},
    {"mf", D, 7, 1, ""},
    {"mp", D, 6, 1, ""},
    {"cresc", H, 1, 1, "cresc."},
    {"cresc.", H, 1, 1, "cresc."},
    {"cresc,", H, 1, 1, "cresc."},
    {"crescendo", H, 1, 1, ""},
    {"decrescendo", H, 2, 1, ""},
    {"decr", H, 2, 1, ""},
    {"decr.", H, 2, 1, ""},
    {"dim.", H, 2, 1, "dim."},
    {"dim", H, 2, 1, "dim."},
    {"decresc.", H, 2, 1, ""},
    {"decresc", H, 2, 1, ""},
    {"accel", A, 3, 0, ""},
    {"accel.", A, 3, 0, ""},
    {"accelerando", A, 3, 0, ""},
    {"descel", A, 4, 0, ""},
    {"descel.", A, 4, 0, ""},
    {"descelerando", A, 4, 0, ""},
    {"poco ritard", A, 9, 0, "poco ritard."},
    {"poco rit", A, 9, 0, "poco rit."},
    {"poco rit.", A, 9, 0, "poco rit."},
    {"rit", A, 9, 0, ""},
    {"rit.", A, 9, 0, ""},
    {"rit,", A, 9, 0, ""},
    {"rit_", A, 9, 0, ""},
    {"ritard.", A, 9, 0, "ritard."},
    {"ritard", A, 9, 0, "ritard."},
    {"Lento", T, 1, 0, ""},
    {"Largo", T, 2, 0, ""},
    {"Adagio", T, 3, 0, ""},
    {"Andante", T, 4, 0, ""},
    {"Allegro", T, 5, 0, ""},
    {"Allegretto", T, 6, 0, ""},
    {"Presto", T, 7, 0, ""},
    {"Prestissimo", T, 8, 0, ""},
    {"atempo", T, 9, 0, ""},
    {"a tempo", T, 9, 0, ""},
    {"fine", R, 5, 0, ""},
    {"DC", R, 11, 0, ""},
    {"D.C.", R, 11, 0, ""},
    {"D. C.", R, 11, 0, ""},
    {"DS", R, 12, 0, ""},
    {"D.S.", R, 12, 0, ""},
    {"D. S.", R, 12, 0, ""},
    {"To Coda", R, 9, 0, ""},
    {"To Coda -", R, 9, 0, ""},
    {"ToCoda", R, 9, 0, ""},
    {"(l)- Coda", R, 8, 0, ""},
    {"(1)- Coda", R, 8, 0, ""},
    {"(I)- Coda", R, 8, 0, ""},
    {"Coda", R, 8, 0, ""},
    {"D.S. Al Coda", R, 2, 0, ""},
    {"D.X. Al Coda", R, 2, 0, ""},
    {"D.X Al Coda", R, 2, 0, ""},
    {"D S Al Coda", R, 2, 0, ""},
    {"S al Coda", R, 2, 0, ""},
    {"D S. Al C da", R, 2, 0, ""},
    {"D. C. Al Coda", R, 1, 0, ""},
    {"tr", TR, 0, 1, ""},
    {"Tr", TR, 0, 1, ""},
    {"8va", O, 5, 1, ""},
    {"8 a", O, 5, 1, ""},
    {"8a", O, 5, 1, ""},
    {"8vb", O, 6, 1, ""},
    {"", 0, 0, 0, ""},
};

int COCRSpecialStrings::RecordCount() {
  int n = 0;
  while (data[n].text[0] != '\0') ++n;
  return n;
}

namespace {

void Trim(CString& s) {
  s.TrimLeft();
  s.TrimRight();
}

const COCRSpecialStrings::Record* Lookup(const CString& text) {
  for (const COCRSpecialStrings::Record* r = COCRSpecialStrings::data; r->text[0] != '\0'; ++r) {
    // The row decides whether case counts. An empty text matches nothing, because the loop ends
    // before the row with empty text is compared.
    const bool equal = r->exact ? text.Compare(r->text) == 0 : text.CompareNoCase(r->text) == 0;
    if (equal) return r;
  }
  return nullptr;
}

// True when form stands in text at p, wholly.
bool At(const CString& text, int p, const char* form) {
  const int n = static_cast<int>(std::strlen(form));
  // The length test comes first, so the comparison never reads past the end of the text. Case
  // counts here, which keeps the kinds "m" and "M" apart.
  return p >= 0 && p + n <= text.GetLength() && std::memcmp(text.GetString() + p, form, n) == 0;
}

// The letter code 1..7 of C D E F G A B (small c too); 0 otherwise.
unsigned char NoteCode(char c) {
  // Apart from c, small letters give 0. In ConvertToGuitar a small b after a note letter is the
  // flat sign.
  switch (c) {
    case 'C':
    case 'c':
      return 1;
    case 'D':
      return 2;
    case 'E':
      return 3;
    case 'F':
      return 4;
    case 'G':
      return 5;
    case 'A':
      return 6;
    case 'B':
      return 7;
    default:
      return 0;
  }
}

void SetText(char* field, int size, const char* text) {
  // Clearing the whole field removes what an earlier chord left there. Copying at most size - 1
  // characters keeps the last byte zero, so a longer text is cut but still terminated.
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}

}  // namespace

bool COCRSpecialStrings::FindString(const CString& text, uint32_t* kind, int* value, CString& name,
                                    uint32_t* extra) {
  CString s = text;
  Trim(s);
  // Removing a mark between two blanks leaves both, which the next line joins: "a * tempo" becomes
  // "a tempo".
  for (char mark : {'~', '*', '@', '^', '$'}) s.Remove(mark);
  s.Replace("  ", " ");
  const Record* r = Lookup(s);
  if (r == nullptr) {
    // Punctuation goes only after the first lookup has failed, because some rows contain it. "D.C"
    // has no row of its own but is found as "DC". The trim also drops blanks that a removed mark
    // left at either end.
    for (char mark : {'.', '-', ',', '_'}) s.Remove(mark);
    s.Replace("  ", " ");
    Trim(s);
    r = Lookup(s);
  }
  if (r == nullptr) return false;
  // Nothing is written before this point, so a failed search leaves the caller's values as they
  // were. On success name is set even when the row's name is empty.
  if (kind != nullptr) *kind = r->kind;
  if (value != nullptr) *value = r->value;
  name = r->name;
  if (extra != nullptr) *extra = 0;
  return true;
}

bool COCRSpecialStrings::ConvertToGuitar(CString text, CGuitarChunkData& chord) {
  text.Remove(' ');
  // None of the kinds or additions below contains l or I, so turning both into 1 cannot damage
  // them: "Cl3" is read as "C13".
  text.Replace('l', '1');
  text.Replace('I', '1');
  text.Replace('%', 'b');
  // Until here chord is untouched. After this test it is filled step by step, so a later false can
  // leave it partly written.
  if (text.IsEmpty() || NoteCode(text[0]) == 0) return false;
  SetText(chord.m_kind, CGuitarChunkData::kKindSize, "");
  SetText(chord.m_alteration, CGuitarChunkData::kAlterationSize, "");

  chord.m_root = NoteCode(text[0]);
  int p = 1;
  // For "Bb7" the root becomes code 7 with the flat bit, and p moves to 2, where the kind is
  // looked for.
  if (text.GetLength() > 1 && text[1] == '#') {
    chord.m_root |= CGuitarChunkData::kSharp;
    p = 2;
  } else if (text.GetLength() > 1 && text[1] == 'b') {
    chord.m_root |= CGuitarChunkData::kFlat;
    p = 2;
  }

  // A small circle is the diminished sign, a plus the augmented one.
  static const struct {
    const char* form;
    const char* kind;
  } kKinds[] = {{"min", "m"}, {"maj", "M"}, {"aug", "aug"}, {"dim", "dim"}, {"ma'", "M"}, {"ma", "M"},
                {"m'", "m"},  {"m", "m"},   {"M", "M"},     {"o", "dim"},   {"+", "aug"}};
  // Longer forms stand before their own beginnings. If "m" came before "maj", "Cmaj7" would be
  // read as minor and stop at "aj7"; as it is, p goes from 1 to 4 and the extension finds the 7.
  for (const auto& k : kKinds) {
    if (At(text, p, k.form)) {
      SetText(chord.m_kind, CGuitarChunkData::kKindSize, k.kind);
      p += static_cast<int>(std::strlen(k.form));
      break;
    }
  }

  static const char* const kExtensions[] = {"11", "13", "6", "7", "9"};
  SetText(chord.m_extension, CGuitarChunkData::kExtensionSize, "");
  // At most one extension is taken. It has to be read before the additions: in "C7+5" the 7 moves
  // p to 2, where "+5" then matches.
  for (const char* e : kExtensions) {
    if (At(text, p, e)) {
      SetText(chord.m_extension, CGuitarChunkData::kExtensionSize, e);
      p += static_cast<int>(std::strlen(e));
      break;
    }
  }

  // Each addition with the forms that stand for it, first form first; a
  // bracketed addition is also known with only one of its brackets.
  static const struct {
    const char* forms[3];
    const char* addition;
  } kAdditions[] = {
      {{"(6)", "(6", "6)"}, "(6)"},
      {{"(7)", "(7", "7)"}, "(7)"},
      {{"(9)", "(9", "9)"}, "(9)"},
      {{"(11)", "(11", "11)"}, "(11)"},
      {{"(13)", "(13", "13)"}, "(13)"},
      {{"(b5)", "(b5", "b5)"}, "(b5)"},
      {{"(#5)", "(#5", "#5)"}, "(#5)"},
      {{"(b7)", "(b7", "b7)"}, "(b7)"},
      {{"(#7)", "(#7", "#7)"}, "(#7)"},
      {{"(b9)", "(b9", "b9)"}, "(b9)"},
      {{"(#9)", "(#9", "#9)"}, "(#9)"},
      {{"(add9)", "(add9", "add9)"}, "(add9)"},
      {{"(add13)", "(add13", "add13)"}, "(add13)"},
      {{"-5"}, "-5"},
      {{"+5"}, "+5"},
      {{"#7"}, "#7"},
      {{"-9"}, "-9"},
      {{"+9"}, "+9"},
      {{"+11"}, "+11"},
      {{"#"}, "#"},
      {{"b"}, "b"},
      {{"(#)"}, "#"},
      {{"(b)"}, "b"},
      {{"sus"}, "sus"},
      {{"(maj7)", "(maj7", "maj7)"}, "(maj7)"},
  };
  bool added = false;
  // The first fitting row wins, so the bare "#" and "b" stand after the longer forms that begin
  // with them. Within a row the fully bracketed form comes first, otherwise "(b5" would match and
  // leave the closing bracket behind.
  for (const auto& a : kAdditions) {
    for (const char* form : a.forms) {
      // Rows with fewer than three forms are filled up with null pointers, which At must not
      // receive because it measures the form's length.
      if (form != nullptr && At(text, p, form)) {
        SetText(chord.m_alteration, CGuitarChunkData::kAlterationSize, a.addition);
        p += static_cast<int>(std::strlen(form));
        added = true;
        break;
      }
    }
    if (added) break;
  }

  if (p < text.GetLength() && text[p] == '/') {
    // From here p stands on the bass letter itself, not behind it. A character that is no note
    // letter gives code 0, which means no bass.
    ++p;
    if (p < text.GetLength()) chord.m_bass = NoteCode(text[p]);
  }
  // An accidental after the bass letter belongs to the bass; with no bass
  // note it marks nothing (it still counts as read).
  int end = p + 1;
  if (p + 1 < text.GetLength() && (text[p + 1] == '#' || text[p + 1] == 'b')) {
    if ((chord.m_bass & CGuitarChunkData::kLetterMask) != 0)
      chord.m_bass |= text[p + 1] == '#' ? CGuitarChunkData::kSharp : CGuitarChunkData::kFlat;
    end = p + 2;
  }
  // In "C/G#" p is 2 on the G, the sharp is added to the bass and end becomes 4, the full length.
  // In "C7xy" p stays at 2 and end is 3 of 4, so the text is refused as a chord.
  return end >= text.GetLength();
}
