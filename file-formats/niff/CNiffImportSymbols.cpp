// The NIFF import of the symbols that are not notes or rests: breath
// marks, jump signs, dynamics, hairpins, fingerings, chord symbols and
// fret grids, texts and staff names, tempo markings, piano pedals, octave
// lines (ImportOthers, after the notes) and ornaments (from the note walk);
// and the text styles that the file's fonts stand for.
//
// A symbol's x is its absolute placement added to the current point of the
// staff walk, scaled to the score staff; vertical placements are not
// imported: every symbol keeps its class's default height.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "file-formats/niff/CNiffImport.h"
#include "file-formats/niff/CNiffScoreCreator.h"
#include "file-formats/niff/FinChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/structure/CScore.h"
#include "file-formats/niff/NiffShared.h"

namespace {

const int kTagStaffName = 0x29;
const int kTagFont = 0x0D;

// The anchor a chunk names (tag 0x03), as a four-character code; 0 without.
DWORD Anchor(const CNiffRead& read, const BYTE* chunk) {
  const BYTE* tag = read.GetSpecifiedTag(chunk, kTagAnchor);
  // A shorter tag cannot hold four characters, and reading on would run into the next bytes.
  if (tag == nullptr || tag[1] < 4) return 0;
  // The characters start at tag[2], after the tag's id and length. The first one goes into the
  // highest byte, the order the comparisons with FourCC need.
  return (static_cast<DWORD>(tag[2]) << 24) | (static_cast<DWORD>(tag[3]) << 16) | (static_cast<DWORD>(tag[4]) << 8) |
         tag[5];
}

CString Trimmed(const CString& text) {
  const char* s = text.GetString();
  // The casts matter because isspace is undefined for negative char values. Text made of blanks
  // alone ends with begin equal to end and gives an empty string.
  int begin = 0, end = text.GetLength();
  while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
  return text.Mid(begin, end - begin);
}

}  // namespace

// ---------------------------------------------------------------------------
// Chord symbols

CChordAnalysis::CChordAnalysis(const CString& text) {
  // The parts are cut off the front in turn, so their order is fixed: root, kind, extension,
  // alterations, bass. "F#m7b5/A" gives root 68 (4 for F plus 64 for the sharp), kind "m",
  // extension "7", alterations "b5" and bass 6.
  std::string rest(Trimmed(text).GetString());
  // '@' is taken as a flat sign. Replacing it first lets the root, the alterations and the bass
  // deal with one spelling.
  std::replace(rest.begin(), rest.end(), '@', 'b');
  // Reads a note name and erases it from the string. Text that does not start with a note letter
  // gives 0 and stays as it was. Lower case is accepted, so "bb" is B flat: 7 + 128 = 135.
  const auto root = [](std::string& s) -> unsigned char {
    if (s.empty()) return 0;
    const char* letters = "CDEFGAB";
    const char* at = std::strchr(letters, std::toupper(static_cast<unsigned char>(s[0])));
    // strchr also finds the terminating zero, so a zero character has to be ruled out separately.
    if (at == nullptr || *at == 0) return 0;
    unsigned char code = static_cast<unsigned char>(at - letters + 1);
    s.erase(0, 1);
    if (!s.empty() && s[0] == '#') {
      code += 64;
      s.erase(0, 1);
    } else if (!s.empty() && s[0] == 'b') {
      code += 128;
      s.erase(0, 1);
    }
    return code;
  };
  m_nRoot = root(rest);
  // Longer names stand before their own beginnings. If "m" were tried first, "maj7" would become
  // kind "m" with "aj7" left over.
  for (const char* kind : {"maj", "ma", "min", "mi", "m", "dim", "aug"})
    if (rest.compare(0, std::strlen(kind), kind) == 0) {
      m_strKind = kind;
      rest.erase(0, std::strlen(kind));
      break;
    }
  // Digits after "sus" are not part of the extension: "sus4" gives extension "sus" and leaves "4"
  // to the alterations.
  if (rest.compare(0, 3, "sus") == 0) {
    m_strExtension = "sus";
    rest.erase(0, 3);
  } else {
    size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    m_strExtension = rest.substr(0, digits).c_str();
    rest.erase(0, digits);
  }
  const size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    m_strAlterations = rest.substr(0, slash).c_str();
    rest.erase(0, slash + 1);
  } else {
    m_strAlterations = rest.c_str();
    // Without a slash nothing may be left for the bass, or an alteration such as "b5" would be
    // read again as the note B.
    rest.clear();
  }
  m_nBass = root(rest);
}

void CChordAnalysis::GetInfo(unsigned char& root, unsigned char& bass, CString& kind, CString& extension,
                             CString& alterations) const {
  root = m_nRoot;
  bass = m_nBass;
  kind = m_strKind;
  extension = m_strExtension;
  alterations = m_strAlterations;
}

// ---------------------------------------------------------------------------
// Text styles

void CNiffImport::InitTextStyleMgr() {
  // Finds or adds a score style for each font of the file and keeps its index in m_Fonts at the
  // font's own position. ImportOthers looks text fonts up there, so this has to run before it.
  // Style 0 must exist, because new styles are copied from it.
  CETextStyleMgr& styles = m_pScore->GetTextStyles();
  // The fields after the font's name move with the width of the string reference, so they are
  // addressed from w.
  const size_t w = m_Read.HasLongOffsets() ? 4 : 2;
  m_Fonts.clear();
  for (int i = 0; i < m_Read.GetFontCount(); ++i) {
    const BYTE* font = m_Read.GetFontChunk(i);
    const CString name = m_Read.GetString(m_Read.ReadStringRef(font, 0));
    const long size = CNiffRead::ReadS16(font, w);
    const long style = CNiffRead::ReadU8(font, w + 6);
    const bool bold = (style & 1) != 0, italic = (style & 2) != 0, underline = (style & 4) != 0;
    // Sizes are in twentieths: 240 gives -12, and 250 also gives -12 because the fraction is cut.
    // A negative lfHeight asks Windows for the character height rather than the cell height.
    const int height = -static_cast<int>(std::trunc(size * 0.05));
    int found = -1;
    for (int k = 0; k < styles.GetSize() && found < 0; ++k) {
      const LOGFONTA& lf = styles[k].lf;
      // A style is reused only when every one of these properties agrees. Only a weight of exactly
      // 700 counts as bold, and the face name is compared with regard to case.
      if ((lf.lfWeight == 700) == bold && lf.lfHeight == height && (lf.lfItalic != 0) == italic &&
          (lf.lfUnderline != 0) == underline && std::strcmp(lf.lfFaceName, name.GetString()) == 0)
        found = k;
    }
    if (found < 0) {
      // Whatever is not set below, such as the weight of a font that is not bold, comes from style
      // 0.
      tagETextStyle made = styles[0];
      std::memset(made.szName, 0, sizeof made.szName);
      // Clearing the field and copying one byte less than its size keeps a long name terminated.
      // The face name below is handled the same way.
      std::strncpy(made.szName, name.GetString(), sizeof made.szName - 1);
      made.lf.lfHeight = height;
      if (bold) made.lf.lfWeight = 700;
      made.lf.lfItalic = italic ? 1 : 0;
      made.lf.lfUnderline = underline ? 1 : 0;
      // 1 is DEFAULT_CHARSET, which replaces the character set copied from style 0.
      made.lf.lfCharSet = 1;
      std::memset(made.lf.lfFaceName, 0, sizeof made.lf.lfFaceName);
      std::strncpy(made.lf.lfFaceName, name.GetString(), sizeof made.lf.lfFaceName - 1);
      found = static_cast<int>(styles.Add(made));
    }
    // One entry is added per font, even when two share a style, so that positions in m_Fonts match
    // the font numbers in the file.
    m_Fonts.push_back(found);
  }
}

// ---------------------------------------------------------------------------
// The walk

void CNiffImport::ImportOthers(int ctx) {
  // Walks the same chunks as ImportStemNotes, but with its own position. Symbols that need a place
  // or a width to be drawn are left out when the file gives none, while others fall back on the
  // current point.
  int measureX = 0;
  CPoint point(0, 0);
  // Holds the latest chord grid, so that a chord symbol anchored to a grid can fill it. The grid
  // has to come before its symbol.
  CGuitarChordChunk* grid = nullptr;
  for (const BYTE* c = m_Read.SetCurrentSymbolChunk(ctx, 0); c != nullptr;
       c = m_Read.SetCurrentSymbolChunk(ctx, NIFF_NAV_NEXT)) {
    if (StepPosition(ctx, c, measureX, point)) continue;
    const DWORD id = CNiffRead::ChunkId(c);
    const bool hidden = Hidden(c);
    CPoint place;
    const bool placed = m_Read.GetAbsPlace(c, place);
    const int x = ScaleX(point.x + place.x);
    // Set only for symbols whose insert call takes no hidden flag; the flag is then applied once
    // after the branches.
    CMeasureChunk* made = nullptr;
    if (id == FourCC("rest")) {
      // This shape is a breath mark stored as a rest. The note walk passes over it because its
      // number is outside the note values.
      if (CNiffRead::ReadU8(c, 0) == 14 && placed) m_pCreator->InsertBreath(x);
    } else if (id == FourCC("rept")) {
      ImportRepeatSign(c, x);
    } else if (id == FourCC("dynm")) {
      // Heights count down from the top line; a mark without a place of its
      // own stands where marks are written, under the staff.
      ImportDynamic(c, x, placed && point.y + place.y < m_nStaffHeight / 2);
    } else if (id == FourCC("hrpn")) {
      const BYTE* width = m_Read.GetSpecifiedTag(c, kTagWidth);
      const BYTE* height = m_Read.GetSpecifiedTag(c, kTagHeight);
      // Under the staff unless its middle stands over the staff's middle.
      if (placed && width != nullptr && height != nullptr)
        m_pCreator->InsertHairpin(x, ScaleX(point.x + place.x + CNiffRead::TagS16(width, 0)),
                                  CNiffRead::ReadU8(c, 0) != 1, hidden,
                                  point.y + place.y + CNiffRead::TagS16(height, 0) / 2 >= m_nStaffHeight / 2);
    } else if (id == FourCC("fing")) {
      const int shape = static_cast<int>(CNiffRead::ReadU8(c, 0));
      // Only a placed chunk anchored to a time slice counts here: it becomes a rehearsal mark
      // numbered by its shape, 1 to 10. Other fingerings are dropped.
      if (placed && Anchor(m_Read, c) == FourCC("tmsl") && shape >= 1 && shape <= 10)
        m_pCreator->InsertRehearsal(x, shape);
    } else if (id == FourCC("chrd")) {
      ImportChordSymbol(c, x, grid);
    } else if (id == FourCC("text")) {
      const CString text = m_Read.GetString(m_Read.ReadStringRef(c, 0));
      // A text with this tag names the staff and is not placed as a symbol, whatever its position.
      if (m_Read.GetSpecifiedTag(c, kTagStaffName) != nullptr) {
        if (!text.IsEmpty()) m_pCreator->SetStaffName(text);
      } else if (!text.IsEmpty() && (placed || !hidden)) {
        const BYTE* font = m_Read.GetSpecifiedTag(c, kTagFont);
        // Style 0 serves texts without a font tag or with a number past the table. A negative
        // number takes the first font of the file, if there is one.
        int style = 0;
        if (font != nullptr) {
          const int f = CNiffRead::TagS16(font, 0);
          if (f < 0 && !m_Fonts.empty())
            style = m_Fonts[0];
          else if (f >= 0 && f < static_cast<int>(m_Fonts.size()))
            style = m_Fonts[static_cast<size_t>(f)];
        }
        made = m_pCreator->InsertText(x, text, style);
      }
    } else if (id == FourCC("tmpo")) {
      ImportTempoMarking(c, x);
    } else if (id == FourCC("pdlp")) {
      const int shape = static_cast<int>(CNiffRead::ReadU8(c, 0));
      if (shape == 1 || shape == 2) m_pCreator->InsertPedal(x, shape == 1 ? 1 : 0);
    } else if (id == FourCC("octv")) {
      const BYTE* width = m_Read.GetSpecifiedTag(c, kTagWidth);
      // Both ends are needed: the right one is the left plus the width, added before scaling.
      if (placed && width != nullptr && CNiffRead::ReadU8(c, 0) != 0)
        m_pCreator->InsertAll8(x, ScaleX(point.x + place.x + CNiffRead::TagS16(width, 0)),
                               CNiffRead::ReadU8(c, 1) == 1 ? 5 : 6, hidden);
    } else if (id == FourCC("gtgr")) {
      grid = ImportGuitarGrid(c, x);
      made = grid;
    }
    if (made != nullptr && hidden) made->SetHiddenDirect(true);
  }
}

void CNiffImport::ImportRepeatSign(const BYTE* chunk, int x) {
  const int type = static_cast<int>(CNiffRead::ReadS16(chunk, 0));
  static const int kJumps[22] = {0, 6, 8, 0, 0, 0, 0, 0, 0, 0, 0, 11, 3, 4, 0, 12, 7, 5, 8, 9, 1, 2};
  // Has an insert call of its own and must be caught first, since its table entry of 0 would drop
  // it.
  if (type == 7) {
    m_pCreator->InsertRepeatLastMeasure(x);
    return;
  }
  // The type is signed and comes from the file, so the range is checked before it is used as an
  // index. An entry of 0 marks a type with no jump in the score.
  if (type < 1 || type > 21 || kJumps[type] == 0) return;
  m_pCreator->InsertJump(x, kJumps[type]);
}

// Codes 1 to 10 go through the table, so code 3 becomes kind 4. Codes 16 and 17 give one kind of
// crescendo text and 18 and 19 the other, without a side. All other codes are ignored.
void CNiffImport::ImportDynamic(const BYTE* chunk, int x, bool above) {
  const int code = static_cast<int>(CNiffRead::ReadU8(chunk, 0));
  static const int kKinds[11] = {0, 13, 3, 4, 5, 6, 7, 8, 9, 10, 14};
  if (code >= 1 && code <= 10) {
    m_pCreator->InsertDyna(x, kKinds[code], !above);
  } else if (code >= 16 && code <= 19) {
    m_pCreator->InsertCrescendo(x, code <= 17 ? 1 : 2);
  }
}

// A marking is either a text or a metronome figure. A text reference of 0 or more settles it: the
// numbers are then not read, even if the word is unknown.
void CNiffImport::ImportTempoMarking(const BYTE* chunk, int x) {
  const bool hidden = Hidden(chunk);
  const size_t w = m_Read.HasLongOffsets() ? 4 : 2;
  const long offset = m_Read.ReadStringRef(chunk, 0);
  if (offset >= 0) {
    const CString text = Trimmed(m_Read.GetString(offset));
    if (text.IsEmpty()) return;
    static const struct {
      const char* word;
      int number;
    } kWords[] = {{"Lento", 1},  {"Largo", 2},  {"Adagio", 3},      {"Andante", 4}, {"Allegro", 5},
                  {"Allegretto", 6}, {"Presto", 7}, {"Prestissimo", 8}, {"a tempo", 9}},
      kChanges[] = {{"Rit.", 9}, {"Ritenuto", 9}, {"Accel.", 3}, {"Accelerando", 3}, {"Decel.", 4}};
    // The whole text must match, apart from case and outer blanks: "allegro" is found, "Allegro
    // moderato" is not.
    for (const auto& w : kWords)
      if (text.CompareNoCase(w.word) == 0) {
        m_pCreator->InsertTempoSymbol(x, w.number, hidden);
        return;
      }
    for (const auto& c : kChanges)
      if (text.CompareNoCase(c.word) == 0) {
        m_pCreator->InsertAccelerando(x, c.number);
        return;
      }
    return;
  }
  // The beat's fraction and its rate follow the string reference, so they move with its width.
  const long num = CNiffRead::ReadS16(chunk, w), den = CNiffRead::ReadS16(chunk, w + 2);
  const long bpm = CNiffRead::ReadS16(chunk, w + 4);
  if (num == 0 || den == 0 || bpm < 30 || bpm > 200) return;
  QVF_DURATION d = QVF_QUARTER;
  int dots = 0;
  // The fraction is the length of the beat, and only four are accepted. 3/8 is a dotted quarter: d
  // keeps its starting value and one dot is added.
  if (num == 1 && den == 8)
    d = QVF_EIGHTH;
  else if (num == 1 && den == 4)
    d = QVF_QUARTER;
  else if (num == 3 && den == 8)
    dots = 1;
  else if (num == 1 && den == 2)
    d = QVF_HALF;
  else
    return;
  m_pCreator->InsertTempoMark(x, d, dots, static_cast<int>(bpm), hidden);
}

void CNiffImport::ImportChordSymbol(const BYTE* chunk, int x, CGuitarChordChunk* grid) {
  const CChordAnalysis analysis(m_Read.GetString(m_Read.ReadStringRef(chunk, 0)));
  unsigned char root = 0, bass = 0;
  CString kind, extension, alterations;
  analysis.GetInfo(root, bass, kind, extension, alterations);
  const DWORD anchor = Anchor(m_Read, chunk);
  // The anchor decides where the chord goes: into the grid read last, or into a new chunk at x for
  // a time slice. With any other anchor, or with no grid read yet, the symbol is dropped.
  CGuitarChordChunk* target = nullptr;
  if (anchor == FourCC("gtgr"))
    target = grid;
  else if (anchor == FourCC("tmsl"))
    target = m_pCreator->InsertGuitar(x);
  if (target == nullptr) return;
  target->SetChordData(root, bass, kind, extension, alterations);
  // Only the chunk made here takes the symbol's hidden flag. A grid keeps the visibility it got
  // from its own chunk.
  if (Hidden(chunk) && anchor == FourCC("tmsl")) target->SetHiddenDirect(true);
}

// Returns the new chunk so that the walk can hand it to a chord symbol that follows, or null when
// it could not be inserted.
CGuitarChordChunk* CNiffImport::ImportGuitarGrid(const BYTE* chunk, int x) {
  const int frets = static_cast<int>(CNiffRead::ReadU8(chunk, 0));
  const int strings = std::min(static_cast<int>(CNiffRead::ReadU8(chunk, 1)), 16);
  const CString text = m_Read.GetString(m_Read.ReadStringRef(chunk, 2));
  CGuitarChordChunk* chord = m_pCreator->InsertGuitar(x);
  if (chord == nullptr) return nullptr;
  CGuitarChunkData& data = chord->GetChord();
  // Frets go into the low four bits and strings above them: 4 frets and 6 strings give 4 + 96 =
  // 100.
  data.m_gridSize = static_cast<unsigned char>((frets | (strings << 4)) & 0xFF);
  data.m_gridPosition = 0;
  const char* s = text.GetString();
  const int length = text.GetLength();
  // The text has one character per string. If it is shorter than the number of strings, the
  // remaining ones keep what the new chunk held.
  for (int i = 0; i < strings && i < length; ++i) {
    const char c = s[i];
    // A digit from 1 to 8 keeps its value with 16 added: '3' gives 19. '0' and '9' are set apart
    // first, since the general rule would give them 16 and 25.
    unsigned short word = 0;
    if (c == '0')
      word = 0;
    else if (c == '9')
      word = 16;
    else if (m_Read.IsFFIN() && c == 'A')
      word = 32;
    else
      word = static_cast<unsigned short>(((c - '0') | 16) & 0xFF);
    data.m_strings[i] = word;
  }
  if (!m_Read.IsFFIN()) return chord;
  // FFIN texts go on with codes: ties and the starting fret.
  const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : -1; };
  // Starts behind the string characters. A code cut short by the end of the text is ignored.
  for (int i = std::min(strings, length); i < length; ++i) {
    if (s[i] == '\\' && i + 3 < length) {
      // The end comes before the beginning in the text: a backslash followed by 142 ties string 1
      // from 2 to 4.
      const int string = digit(s[i + 1]), end = digit(s[i + 2]), begin = digit(s[i + 3]);
      if (string >= 0 && string < 16 && end >= 0 && begin >= 0) {
        chord->MxSetTieBeg(string, begin);
        chord->MxSetTieEnd(string, end);
      }
      // The operands are passed over even when they were not valid, so that none is taken for the
      // start of another code.
      i += 3;
    } else if (s[i] == '/' && i + 1 < length) {
      const int start = digit(s[i + 1]);
      // Only four bits are kept: "/5" starts at 5, and a value of 16 or more loses its upper part.
      if (start >= 0) data.m_gridPosition = static_cast<unsigned char>(start & 15);
      i += 1;
    }
  }
  return chord;
}

// ---------------------------------------------------------------------------
// Ornaments, from the note walk

void CNiffImport::ImportOrnament(const BYTE* chunk, const BYTE* next, CDurationChunk* target) {
  // Trills are collected in m_Trills, to be inserted later by InsertTrills. The other ornaments
  // become marks in the stem's articulation at once.
  const int shape = static_cast<int>(CNiffRead::ReadS16(chunk, 0));
  auto* stem = dynamic_cast<CStemChunk*>(target);
  const int side = CNiffRead::TagU8(m_Read.GetSpecifiedTag(chunk, kTagLogPlace), 1);
  const bool above = side == 1 ? true : side == 2 ? false : stem != nullptr && stem->IsInverted();
  unsigned char accidental = 0;
  // The following accidental is the ornament's only when it is anchored to an ornament. The note
  // walk leaves anchored ones alone, so the sign is not set on the note too.
  if (next != nullptr && CNiffRead::ChunkId(next) == FourCC("acdl") && Anchor(m_Read, next) == FourCC("ornm")) {
    switch (CNiffRead::ReadU8(next, 0)) {
      case 3: accidental = 8; break;
      case 4: accidental = 128; break;
      case 2: accidental = 32; break;
      default: break;
    }
  }
  const bool hidden = Hidden(chunk);
  if (shape == 7 || shape == 10) {
    if (stem == nullptr) return;
    // The note walk records this x when it makes the stem. count is tested first because
    // operator[] would add an entry for an unknown stem.
    const int x = m_StemX.count(stem) ? m_StemX[stem] : 0;
    const BYTE* idTag = m_Read.GetSpecifiedTag(chunk, kTagId);
    // With nodes the chunk opens a trill: a width makes it complete, so x 200 and a scaled width
    // of 80 give 200 to 280, while an id leaves it open for AddEnd. Without nodes, an id closes a
    // trill, and no id means a short one.
    if (m_Read.GetSpecifiedTag(chunk, kTagNodes) != nullptr) {
      const BYTE* width = m_Read.GetSpecifiedTag(chunk, kTagWidth);
      if (width != nullptr)
        m_Trills.AddLong(CPoint(x, 0), CPoint(x + ScaleX(CNiffRead::TagS16(width, 0)), 0), accidental, hidden);
      else if (idTag != nullptr)
        m_Trills.AddBeg(CPoint(x, 0), accidental, CNiffRead::TagS16(idTag, 0), hidden);
    } else if (idTag != nullptr) {
      m_Trills.AddEnd(CPoint(x, 0), accidental, CNiffRead::TagS16(idTag, 0));
    } else {
      m_Trills.AddShort(CPoint(x, 0), accidental, hidden);
    }
    return;
  }
  // Marks in the articulation are set without a hidden flag, so a hidden ornament is left out
  // rather than shown.
  if (hidden || stem == nullptr) return;
  CStemArticulation articulation = stem->GetArticulation();
  const auto signOf = [&](int value) { return static_cast<signed char>(value == 255 ? -1 : value); };
  // 255 is turned into -1 by signOf, the value that ImportArticulation also stores for a mark
  // above.
  const int mark = above ? 255 : 1;
  // When no known accidental was found, the upper and lower accidental fields are left untouched
  // instead of being set to 0.
  const bool keep = accidental == 32 || accidental == 8 || accidental == 128;
  switch (shape) {
    case 1:
      articulation.Set(CStemArticulation::kInvertedMordent, signOf(mark));
      if (keep) articulation.Set(above ? CStemArticulation::kUpperAccidental : CStemArticulation::kLowerAccidental,
                                 static_cast<signed char>(accidental));
      break;
    case 2:
      articulation.Set(CStemArticulation::kMordent, signOf(mark));
      if (keep) articulation.Set(above ? CStemArticulation::kUpperAccidental : CStemArticulation::kLowerAccidental,
                                 static_cast<signed char>(accidental));
      break;
    // A turn is stored without its accidental.
    case 5: articulation.Set(CStemArticulation::kTurn, signOf(mark)); break;
    default: return;
  }
  stem->SetArticulationDirect(articulation);
}

// ---------------------------------------------------------------------------
// Trills

void CTrilData::AddEnd(CPoint p, unsigned char accidental, int id) {
  // The opening entry is found by id and copied with the end filled in. The copy goes to the back
  // and the opening stays where it is. An end whose id was never opened adds nothing.
  for (const Trill& t : m_Trills)
    if (t.id == id) {
      Trill copy = t;
      copy.end = CPoint(p.x, t.begin.y + 1);
      copy.accidental = accidental;
      m_Trills.push_back(copy);
      // Leaving right after the push keeps the loop from running on over a container that has just
      // changed.
      return;
    }
}

void CTrilData::InsertTrills(CNiffScoreCreator* creator) {
  // Entries are taken off as they are read, so a second call inserts nothing twice.
  while (!m_Trills.empty()) {
    const Trill t = m_Trills.front();
    m_Trills.pop_front();
    // An entry with a negative x at either end is not a finished trill and is discarded.
    if (t.begin.x >= 0 && t.end.x >= 0) creator->InsertTrill(t.begin.x, t.end.x, t.accidental, t.hidden != 0);
  }
}
