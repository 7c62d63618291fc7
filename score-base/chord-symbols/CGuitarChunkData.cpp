/*
 * Converts the fixed chord record to and from its stream bytes and translates it into a MusicXML
 * harmony. For the harmony, the root and bass bytes become steps, and the kind and extension texts
 * together select one MusicXML kind, whose semitones are then looked up. The alteration text is
 * analysed last because its meaning depends on those semitones: "b9" adds a degree to a seventh
 * chord but alters one in a 13th chord. Saving and loading must handle the fields in the same
 * order, with the grid size before the string cells, since it gives their number.
 */
#include "score-base/chord-symbols/CGuitarChunkData.h"

#include <cstring>
#include <map>
#include <regex>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "services/IPropertiesOwner.h"

namespace {

// Document property 8196: chord kinds in their long spelling.
const unsigned int kLongChordNamesProperty = 8196;

// The values are the row numbers of the table in ChooseKind, so the order here and the order of
// the rows there must change together.
enum KindClass { KIND_NONE, KIND_MAJOR, KIND_MINOR, KIND_DIMINISHED, KIND_AUGMENTED };

// MusicXML kind values and their integer notation.
const std::map<std::string, IntegerNotationChord>& KindTable() {
  // Columns are the 3rd, 5th, 7th, 9th, 11th and 13th. The upper three are reduced by an octave
  // (2, 5, 9 instead of 14, 17, 21), and 0 marks an absent degree. Every kind ChooseKind returns
  // needs an entry here, because the lookup with at() throws on a missing key.
  static const std::map<std::string, IntegerNotationChord> table = {
      {"major", {4, 7, 0, 0, 0, 0}},
      {"minor", {3, 7, 0, 0, 0, 0}},
      {"augmented", {4, 8, 0, 0, 0, 0}},
      {"diminished", {3, 6, 0, 0, 0, 0}},
      {"dominant", {4, 7, 10, 0, 0, 0}},
      {"major-seventh", {4, 7, 11, 0, 0, 0}},
      {"minor-seventh", {3, 7, 10, 0, 0, 0}},
      {"diminished-seventh", {3, 6, 9, 0, 0, 0}},
      {"augmented-seventh", {4, 8, 10, 0, 0, 0}},
      {"half-diminished", {3, 6, 10, 0, 0, 0}},
      {"major-minor", {3, 7, 11, 0, 0, 0}},
      {"major-sixth", {4, 7, 9, 0, 0, 0}},
      {"minor-sixth", {3, 7, 9, 0, 0, 0}},
      {"dominant-ninth", {4, 7, 10, 2, 0, 0}},
      {"major-ninth", {4, 7, 11, 2, 0, 0}},
      {"minor-ninth", {3, 7, 10, 2, 0, 0}},
      {"dominant-11th", {4, 7, 10, 2, 5, 0}},
      {"major-11th", {4, 7, 11, 2, 5, 0}},
      {"minor-11th", {3, 7, 10, 2, 5, 0}},
      {"dominant-13th", {4, 7, 10, 2, 5, 9}},
      {"major-13th", {4, 7, 11, 2, 5, 9}},
      {"minor-13th", {3, 7, 10, 2, 5, 9}},
      {"suspended-second", {2, 7, 0, 0, 0, 0}},
      {"suspended-fourth", {5, 7, 0, 0, 0, 0}},
  };
  return table;
}

// The comparison is exact and case matters: "m" is minor, "M" is major. Unknown texts count as no
// kind, so "xyz" with "11" still ends as dominant-11th.
KindClass ClassifyKind(const std::string& k) {
  if (k == "m" || k == "min") return KIND_MINOR;
  if (k == "M" || k == "maj") return KIND_MAJOR;
  if (k == "dim") return KIND_DIMINISHED;
  if (k == "aug") return KIND_AUGMENTED;
  return KIND_NONE;
}

// Column of the kind choice: no extension, "6", "7", "9", "11", "13".
int ClassifyExtension(const std::string& extension) {
  // The position plus one is the column in ChooseKind, so "9" at index 2 gives column 3. Column 0
  // is left for an empty or unknown extension.
  static const char* const kExtensions[] = {"6", "7", "9", "11", "13"};
  for (int i = 0; i < 5; ++i)
    if (extension == kExtensions[i]) return i + 1;
  return 0;
}

const char* ChooseKind(KindClass kind, int extension) {
  // Rows follow KindClass, columns follow ClassifyExtension. A bare "7" is dominant, while "maj"
  // with "7" is major-seventh. Combinations without a kind of their own hold "major", for example
  // "dim" with "9".
  static const char* const kChoice[5][6] = {
      {"major", "major-sixth", "dominant", "dominant-ninth", "dominant-11th", "dominant-13th"},
      {"major", "major-sixth", "major-seventh", "major-ninth", "major-11th", "major-13th"},
      {"minor", "minor-sixth", "minor-seventh", "minor-ninth", "minor-11th", "minor-13th"},
      {"diminished", "major", "diminished-seventh", "major", "major", "major"},
      {"augmented", "major", "augmented-seventh", "major", "major", "major"},
  };
  return kChoice[kind][extension];
}

// The step and alteration of a root or bass byte; no step for letter 0.
void SetStep(unsigned char note, std::string& step, int& alter) {
  // Six bits allow codes up to 63, so the modulo keeps the index within the seven letters: code 9
  // gives (9 - 1) % 7 = 1, a D.
  const int letter = note & CGuitarChunkData::kLetterMask;
  if (letter == 0) return;
  step = std::string(1, "CDEFGAB"[(letter - 1) % 7]);
  const int accidental = note & (CGuitarChunkData::kSharp | CGuitarChunkData::kFlat);
  alter = accidental == CGuitarChunkData::kSharp ? 1 : accidental == CGuitarChunkData::kFlat ? -1 : 0;
}

// The text of a fixed-width field: up to its terminator or the field's end.
std::string FieldText(const char* field, int width) { return std::string(field, strnlen(field, width)); }

// Reads a fixed-width text of the record, terminated within its field.
void LoadFixedText(CQVFLoader& loader, char* field, int width) {
  // Clearing first leaves zeros behind a short text instead of remains of an earlier record.
  std::memset(field, 0, width);
  loader.GetString(field, width, CEncodingConversion::UTF8);
}

// Reads the degree of an alteration text into the harmony.
void AnalyseAlteration(const std::string& alteration, const IntegerNotationChord& chord,
                       const CString& kindText, const std::string& extension, MusicXmlHarmony& h) {
  // The whole text must match, so a single alteration is accepted and "x5" or "b5b9" is ignored.
  // The digits may be missing, which gives d = 0 below.
  static const std::regex kPattern(R"((\(?)(add|#|b|\+|-|maj|sus)(2?|4?|5|7|9|11|13)(\)?))");
  std::smatch m;
  if (!std::regex_match(alteration, m, kPattern)) return;
  const std::string op = m[2].str(), digits = m[3].str();
  int d = digits.empty() ? 0 : std::stoi(digits);
  const bool open = m[1].length() > 0, close = m[4].length() > 0;
  // An unpaired parenthesis, as in "(add9", leaves the harmony as it was.
  if (open != close) return;
  h.parentheses = open;

  // The sign is stored before it is known whether a degree results, so degreeAlter can be set
  // while degreeType stays empty. Callers must go by degreeType.
  if (op == "#") h.degreeAlter = 1;
  if (op == "b") h.degreeAlter = -1;
  if (op == "+" || op == "-") {
    h.degreeAlter = op == "+" ? 1 : -1;
    h.plusMinus = true;
  }

  if (op == "add") {
    // Only a degree the chord lacks is added: "add7" works on a plain major chord but does nothing
    // on a dominant one.
    if ((d == 5 || d == 7 || d == 9 || d == 11 || d == 13) && chord.ValueOf(d) == 0) {
      h.degreeType = "add";
      h.degreeValue = d;
    }
  } else if (op == "sus") {
    // A bare "sus" means the fourth. The third is then moved to 5 or 2 semitones: on a major chord
    // "sus4" gives 5 - 4 = 1 and "sus2" gives 2 - 4 = -2. The degree is not printed because
    // kindText already spells it out.
    if (d == 0) d = 4;
    if (d == 4 || d == 2) {
      h.degreeValue = 3;
      h.degreeType = "alter";
      h.degreeAlter = (d == 4 ? 5 : 2) - chord.ValueOf(3);
      h.degreePrinted = false;
      h.kindText = std::string(kindText.GetString()) + extension + "sus" + digits;
    }
  } else if (op == "maj") {
    // Raises an existing seventh to 11 semitones; a dominant chord's 10 gives an alteration of 1.
    if (d == 7 && chord.ValueOf(7) != 0) {
      h.degreeType = "alter";
      h.degreeValue = 7;
      h.degreeAlter = 11 - chord.ValueOf(7);
    }
  } else if (d != 0 && d != 2 && d != 4) {
    // A signed degree is added when it is missing but the one below it is present: "b9" on a
    // seventh chord. It is altered when both it and the next one up are present: "b5" on a seventh
    // chord, but not on a triad.
    if (chord.ValueOf(d) == 0 && chord.ValueOf(d - 2) > 0) {
      h.degreeType = "add";
      h.degreeValue = d;
    } else if (chord.ValueOf(d) != 0 && d + 2 < 13 && chord.ValueOf(d + 2) != 0) {
      h.degreeType = "alter";
      h.degreeValue = d;
    }
  }
}

}  // namespace

IntegerNotationChord::IntegerNotationChord(int third, int fifth, int seventh, int ninth, int eleventh,
                                           int thirteenth)
    : m_values{third, fifth, seventh, ninth, eleventh, thirteenth} {}

int IntegerNotationChord::ValueOf(int degree) const {
  // The check keeps the index within the six values: degree 3 maps to 0 and degree 13 to 5.
  if (degree < 3 || degree > 13 || degree % 2 == 0) return 0;
  return m_values[degree / 2 - 1];
}

CString NormalizeChordKind(const char* kind, bool longForm) {
  const std::string k = kind != nullptr ? kind : "";
  if (k == "maj" || k == "ma" || k == "M") return longForm ? "maj" : "M";
  if (k == "min" || k == "mi" || k == "m") return longForm ? "min" : "m";
  return CString(k.c_str());
}

// The record holds only plain numbers and characters, so clearing its bytes is a complete
// initialisation.
CGuitarChunkData::CGuitarChunkData() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

char CGuitarChunkData::GetRootName() const {
  const int letter = m_root & kLetterMask;
  // The leading space lines code 1 up with C. Codes above 7 give 0 here, whereas SetStep wraps
  // them around.
  return letter >= 1 && letter < 8 ? " CDEFGAB"[letter] : 0;
}

void CGuitarChunkData::SaveContents(CQVFSaver& saver, bool) const {
  saver.AddNumber(reinterpret_cast<const char*>(&m_root), 1);
  saver.AddNumber(reinterpret_cast<const char*>(&m_bass), 1);
  saver.AddString(m_kind, kKindSize, CEncodingConversion::UTF8);
  saver.AddString(m_extension, kExtensionSize, CEncodingConversion::UTF8);
  saver.AddString(m_alteration, kAlterationSize, CEncodingConversion::UTF8);
  saver.AddNumber(reinterpret_cast<const char*>(&m_gridSize), 1);
  saver.AddNumber(reinterpret_cast<const char*>(&m_gridPosition), 1);
  for (int i = 0; i < GetStringCount(); ++i) saver.AddNumber(reinterpret_cast<const char*>(&m_strings[i]), 2);
}

// The grid size must be read before the loop, which takes its count from it. Its high nibble is at
// most 15, so the 16 cells suffice. Cells beyond the count keep their previous contents.
void CGuitarChunkData::Load(CQVFLoader& loader) {
  loader.GetNumber(reinterpret_cast<char*>(&m_root), 1);
  loader.GetNumber(reinterpret_cast<char*>(&m_bass), 1);
  LoadFixedText(loader, m_kind, kKindSize);
  LoadFixedText(loader, m_extension, kExtensionSize);
  LoadFixedText(loader, m_alteration, kAlterationSize);
  loader.GetNumber(reinterpret_cast<char*>(&m_gridSize), 1);
  loader.GetNumber(reinterpret_cast<char*>(&m_gridPosition), 1);
  for (int i = 0; i < GetStringCount(); ++i) {
    m_strings[i] = 0;
    loader.GetNumber(reinterpret_cast<char*>(&m_strings[i]), 2);
  }
}

MusicXmlHarmony CGuitarChunkData::ToMusicXmlHarmony(IPropertiesOwner* docProperties) const {
  MusicXmlHarmony h;
  SetStep(m_root, h.rootStep, h.rootAlter);
  SetStep(m_bass, h.bassStep, h.bassAlter);
  const std::string kind = FieldText(m_kind, kKindSize);
  const std::string extension = FieldText(m_extension, kExtensionSize);
  h.kind = ChooseKind(ClassifyKind(kind), ClassifyExtension(extension));
  const IntegerNotationChord& chord = KindTable().at(h.kind);
  // The name form reaches only kindText, which is filled for suspended chords alone; "min" with
  // "sus4" reads "msus4" in the short form.
  const bool longForm =
      docProperties == nullptr || docProperties->GetPropertyValue_bool(kLongChordNamesProperty);
  AnalyseAlteration(FieldText(m_alteration, kAlterationSize), chord, NormalizeChordKind(kind.c_str(), longForm),
                    extension, h);
  return h;
}
