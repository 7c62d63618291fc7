/*
 * Implements a chord symbol in a measure: a name composed from root, kind, extension, alteration
 * and bass, and a fret diagram packed into one 16-bit cell per string. ConstructChordName supplies
 * the text for both the width estimate in CalculateChunkRectangles and the drawer in Draw.
 * SetChordData and the Mx methods write m_Chord directly, while ChangeChord, Remove and
 * PasteCopyOfSelf go through operation atoms. Display settings come from the document's
 * properties, with fallbacks for a chord that has none. The library methods match a chord by its
 * fingering or its name and can replace m_Chord with the record they find.
 */
#include "score-model/elements/CGuitarChordChunk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CGuitarChordChunkDrawer.h"
#include "score-drawing/CMarcantoFont.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpGuitarChordChunkChange.h"
#include "score-model/atoms/COpGuitarChordChunkDel.h"
#include "score-model/atoms/COpGuitarChordChunkIns.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CMeasure.h"
#include "services/IPropertiesOwner.h"
#include "score-base/user-libraries/CGuchLibrary.h"

namespace {

// Document settings of chord symbols.
const unsigned int PROPERTY_CHORD_COLOUR = 8193;
const unsigned int PROPERTY_CHORD_DISPLAY = 8194;
const unsigned int PROPERTY_CHORD_LONG_NAMES = 8196;
const unsigned int PROPERTY_CHORD_FACE = 8197;
const unsigned int PROPERTY_CHORD_ITALIC = 8198;
const unsigned int PROPERTY_CHORD_BOLD = 8200;
const unsigned int PROPERTY_CHORD_SIZE = 8201;
const unsigned int PROPERTY_CHORD_SCALE = 8203;

const unsigned int kChordCommand = 16531;
const unsigned int IDS_UNDO_DELETE_CHORD_SYMBOL = 44067;
// The first file version that stores the display mode.
const unsigned short kDisplayModeVersion = 515;
// 72 points per inch divided by 2.54 centimetres per inch.
const double kPointsPerCentimetre = 28.346456692913385;
// Height of one rectangle step in the units of GetPitchEx; CalculateChunkRectangles multiplies its
// step counts by it.
const int kChordPitchStep = 256;
// Cell bits.
const unsigned short kFretBits = 0x000F;
const unsigned short kMarkBits = 0x0030;
// Fret and marks together, plus bit 6. The barre methods keep these bits and MxSetShape replaces
// just them, so a string's shape and its barre can be edited independently.
const unsigned short kShapeBits = 0x007F;
const unsigned short kBarreStart = 0x0080;
// The string where a barre ends; 0 means that it has not ended. The fret of the barre lies in bits
// 8 to 11. For example, 0x5183 is fret 3 on the string itself, with a barre starting here at fret
// 1 and ending on string 5.
const unsigned short kEndStringBits = 0xF000;

// Shared by all chord symbols and set through SetChooserFactory. While it is null, GCLAttachSymbol
// returns -1 without doing anything.
IGuchChooser* (*s_chooserFactory)() = nullptr;

// The chord record's text fields and their widths.
const int kMaxTextField = 10;

}  // namespace

// Display mode 0 means that the document's mode applies. The view scale of 100 counts only while
// there are no document properties.
CGuitarChordChunk::CGuitarChordChunk(unsigned int id)
    : CMeasureSimplePosChunk(id, kType, PITCHEX_FREE_SYMBOL_DEFAULT),
      m_nDisplayMode(0),
      m_pDocProperties(nullptr),
      m_nViewMode(0),
      m_nViewScale(100) {
  m_Chord.m_gridSize = DEFAULT_GRID_SIZE;
}

// ---- Names

CString CGuitarChordChunk::GetNormTonality(const char* kind, int longForm) {
  // Any nonzero longForm selects the long form. SetTonality and SetChordData store the kind
  // normalised with 16, thus in the long form; the short form is derived when a name is built.
  return NormalizeChordKind(kind, longForm != 0);
}

// Without document properties the long form is used, as in ConstructChordName.
CString CGuitarChordChunk::GetNormTonality() const {
  IPropertiesOwner* properties = GetDocProperties();
  const bool longForm = properties == nullptr || properties->GetPropertyValue_bool(PROPERTY_CHORD_LONG_NAMES);
  return GetNormTonality(CString(m_Chord.m_kind, CGuitarChunkData::kKindSize).GetString(), longForm);
}

void CGuitarChordChunk::SetTonality(const char* text) {
  SetChordDataString(m_Chord.m_kind, GetNormTonality(text, 16).GetString(), CGuitarChunkData::kKindSize);
}

// Appends to out and does not clear it. Letters 1 to 7 are C to B and 0 gives a blank, so letter 5
// with kSharp appends "G#". A letter above 7 adds no name, but its accidentals are still appended.
void CGuitarChordChunk::ConstructChordRootName(CString& out, int note) const {
  const int letter = note & CGuitarChunkData::kLetterMask;
  if (letter < 8) {
    const char name = " CDEFGAB"[letter];
    out += CString(&name, 1);
  }
  if (note & CGuitarChunkData::kSharp) out += "#";
  if (note & CGuitarChunkData::kFlat) out += "b";
}

namespace {

// A fixed text field as a string (it may lack its terminator).
CString Field(const char* field, int size) { return CString(field, static_cast<int>(strnlen(field, size))); }

}  // namespace

// Replaces out and returns the length of the name, which the rectangle code uses to estimate the
// width. Root 1 with bass 5 gives a name that starts with "C" and ends with "/G".
int CGuitarChordChunk::ConstructChordName(CString& out, bool longForm) const {
  out = "";
  ConstructChordRootName(out, m_Chord.m_root);
  out += GetNormTonality(Field(m_Chord.m_kind, CGuitarChunkData::kKindSize).GetString(), longForm);
  out += Field(m_Chord.m_extension, CGuitarChunkData::kExtensionSize);
  out += Field(m_Chord.m_alteration, CGuitarChunkData::kAlterationSize);
  // Bass 0 means no bass note; without this test the name would end in a slash and the blank of
  // letter 0.
  if (m_Chord.m_bass != 0) {
    out += "/";
    ConstructChordRootName(out, m_Chord.m_bass);
  }
  return out.GetLength();
}

int CGuitarChordChunk::ConstructChordName(CString& out) const {
  IPropertiesOwner* properties = GetDocProperties();
  return ConstructChordName(out, properties == nullptr || properties->GetPropertyValue_bool(PROPERTY_CHORD_LONG_NAMES));
}

// Root and bass are always written, whereas a null text leaves its field as it was. The result
// tells whether anything stored is now different.
bool CGuitarChordChunk::SetChordData(int root, int bass, const char* kind, const char* extension,
                                     const char* alteration) {
  // Compared after narrowing, because one byte is what gets stored: 257 counts as equal to a
  // stored 1.
  bool changed = m_Chord.m_root != static_cast<unsigned char>(root) || m_Chord.m_bass != static_cast<unsigned char>(bass);
  m_Chord.m_root = static_cast<unsigned char>(root);
  m_Chord.m_bass = static_cast<unsigned char>(bass);
  if (kind != nullptr) {
    const CString normal = GetNormTonality(kind, 16);
    // The |= evaluates its right side even when changed is already true, so a changed root does
    // not keep the texts from being stored.
    changed |= SetChordDataString(m_Chord.m_kind, normal.GetString(), CGuitarChunkData::kKindSize);
  }
  if (extension != nullptr)
    changed |= SetChordDataString(m_Chord.m_extension, extension, CGuitarChunkData::kExtensionSize);
  if (alteration != nullptr)
    changed |= SetChordDataString(m_Chord.m_alteration, alteration, CGuitarChunkData::kAlterationSize);
  return changed;
}

// Stores text in a fixed field, cut to fit, always terminated and padded with zeros, and returns
// whether the visible text changed. A null text empties the field.
bool CGuitarChordChunk::SetChordDataString(char* field, const char* text, int size) {
  if (field == nullptr || size < 1) return false;
  if (text == nullptr) {
    const bool wasEmpty = field[0] == 0;
    memset(field, 0, static_cast<size_t>(size));
    return !wasEmpty;
  }
  // One byte is kept for the terminator, and the local buffer limits the text to 9 characters
  // whatever the field's size. A field of 4 bytes keeps "sus" of "sus4".
  const int room = std::min(size, kMaxTextField) - 1;
  char result[kMaxTextField] = {};
  // The text is copied out before the field is cleared, so text may point into the field itself.
  strncpy(result, text, static_cast<size_t>(room));
  const bool changed = strncmp(result, field, static_cast<size_t>(size)) != 0;
  memset(field, 0, static_cast<size_t>(size));
  memcpy(field, result, static_cast<size_t>(room));
  return changed;
}

// Root C without a bass; the null texts leave kind, extension and alteration as they are.
void CGuitarChordChunk::SetDefault() { SetChordData(1, 0, nullptr, nullptr, nullptr); }

// ---- Fret diagram

void CGuitarChordChunk::MxReset() {
  m_Chord.m_gridSize = 0;
  m_Chord.m_gridPosition = 0;
  std::fill(std::begin(m_Chord.m_strings), std::end(m_Chord.m_strings), 0);
}

void CGuitarChordChunk::MxSetDefault() {
  // Must come first, since it zeroes the grid size and the position that are set next.
  MxReset();
  m_Chord.m_gridSize = DEFAULT_GRID_SIZE;
  m_Chord.m_gridPosition = 1;
}

// The flags share a byte with the first fret: flags in the high four bits, fret in the low four.
// Bits in mask are cleared, then value is added without being limited to mask. With 0x25, mask 2
// and value 1 the byte becomes 0x15; the fret 5 stays.
void CGuitarChordChunk::MxSetFlags(int mask, int value) {
  const int flags = ((m_Chord.m_gridPosition >> 4) & ~mask) | (value & 15);
  m_Chord.m_gridPosition = static_cast<unsigned char>((m_Chord.m_gridPosition & 0x0F) | ((flags & 15) << 4));
}

// Clamps s into the usable strings rather than rejecting it; null means that there are too few
// strings. Reserve 1 allows the last string, reserve 2 stops one before it. With six strings, s =
// 5 and reserve 2 give cell 4.
unsigned short* CGuitarChordChunk::Cell(int s, int reserve) {
  const int last = std::min(GetStringCount(), static_cast<int>(CGuitarChunkData::kStrings)) - reserve;
  if (last < 0) return nullptr;
  return &m_Chord.m_strings[std::clamp(s, 0, last)];
}

void CGuitarChordChunk::MxClearString(int s) {
  // Any string may be cleared, the last one too (only a barre needs a
  // string after its own).
  if (unsigned short* cell = Cell(s, 1)) *cell = 0;
}

// Replaces fret and marks and keeps a barre that starts on the string. Cell 0x5180 with fret 3 and
// marks 0x10 becomes 0x5193. The marks are given in their place in the cell, not shifted down.
void CGuitarChordChunk::MxSetShape(int s, int fret, int marks) {
  unsigned short* cell = Cell(s, 1);
  if (cell == nullptr) return;
  // The inner max keeps the upper bound from falling below 0 when the grid has no frets;
  // std::clamp requires ordered bounds.
  fret = std::clamp(fret, 0, std::max(GetFretCount() - 1, 0));
  *cell = static_cast<unsigned short>((*cell & ~kShapeBits) | ((marks | fret) & kShapeBits));
}

// Starts a barre and drops the fret and end of an earlier one on this string. Cell 0x0003 with
// fret 2 becomes 0x0283, which stays open until MxSetTieEnd gives it an end string.
void CGuitarChordChunk::MxSetTieBeg(int s, int fret) {
  unsigned short* cell = Cell(s, 2);
  if (cell == nullptr) return;
  fret = std::clamp(fret, 0, std::max(GetFretCount() - 1, 0));
  *cell = static_cast<unsigned short>((*cell & kShapeBits) | kBarreStart | ((fret & 15) << 8));
}

// Call it after MxSetTieBeg with the same s: both clamp s alike and so reach the same cell. End
// string 5 turns 0x0283 on string 0 into 0x5283.
void CGuitarChordChunk::MxSetTieEnd(int s, int endString) {
  unsigned short* cell = Cell(s, 2);
  if (cell == nullptr) return;
  // Taken from the cell and not from s, which Cell may have clamped.
  const int first = static_cast<int>(cell - m_Chord.m_strings);
  endString = std::clamp(endString, 0, GetStringCount() - 1);
  *cell = static_cast<unsigned short>(*cell & ~kEndStringBits);
  // An end at or before the starting string leaves the end bits 0, so the barre counts as not
  // ended and MxClearNotEndedTies drops it. No valid barre can end on string 0, which makes 0 free
  // for this meaning.
  if (first < endString) *cell = static_cast<unsigned short>(*cell | ((endString & 15) << 12));
}

// Drops barres that were begun without a valid end and keeps the string's own shape: 0x0283
// becomes 0x0003, while 0x5283 is left alone.
void CGuitarChordChunk::MxClearNotEndedTies() {
  for (unsigned short& cell : m_Chord.m_strings)
    if ((cell & kBarreStart) && (cell & kEndStringBits) == 0) cell = static_cast<unsigned short>(cell & kShapeBits);
}

// Unlike the setters, which clamp, this throws on a bad index; a negative one arrives as a large
// unsigned value and is caught too. The marks come back unshifted, as MxSetShape expects them.
void CGuitarChordChunk::MxGetShape(unsigned int s, int& fret, int& marks) const {
  if (s >= static_cast<unsigned int>(GetStringCount()) || s >= CGuitarChunkData::kStrings)
    throw std::out_of_range("string index out of bounds");
  fret = m_Chord.m_strings[s] & kFretBits;
  marks = m_Chord.m_strings[s] & kMarkBits;
}

// ---- Display settings

IPropertiesOwner* CGuitarChordChunk::GetDocProperties() const {
  // The measure's properties take precedence; m_pDocProperties serves a chord outside a measure.
  // The result may be null, so callers need a fallback.
  return GetMeasure() != nullptr ? GetMeasure()->GetDocProperties() : m_pDocProperties;
}

int CGuitarChordChunk::GetViewScale() const {
  IPropertiesOwner* properties = GetDocProperties();
  return properties != nullptr ? properties->GetPropertyValue_int(PROPERTY_CHORD_SCALE) : m_nViewScale;
}

// Stores the value within 1 to 100 but returns the scale in effect. With document properties that
// is the document's scale, whatever was stored here.
int CGuitarChordChunk::SetViewScale(int value) {
  m_nViewScale = std::clamp(value, 1, 100);
  return GetViewScale();
}

void CGuitarChordChunk::FillGuchFont(LOGFONTA* font, const CString& face, bool bold, bool italic, int size,
                                     int mode) {
  if (font == nullptr) return;
  memset(font, 0, sizeof(*font));
  // The face travels in score files: copied bounded and terminated.
  strncpy(font->lfFaceName, face.GetString(), sizeof(font->lfFaceName) - 1);
  font->lfItalic = italic ? 1 : 0;
  font->lfWeight = bold ? 700 : 0;
  // A negative height asks for a character height rather than a cell height. The product is formed
  // in 64 bits so that a large size cannot overflow. Size 150 gives -21 in mode 2 and -15 in the
  // others.
  font->lfHeight = static_cast<LONG>(static_cast<long long>(mode == 2 ? -14 : -10) * size / 100);
}

// The chord's own mode is stored one higher, leaving 0 for "as the document": a stored 3 means
// mode 2. The result is -1 if neither the chord nor a document sets a mode, and the rectangle code
// then reserves no extra room.
int CGuitarChordChunk::GetEffectiveDisplayMode() const {
  if (m_nDisplayMode != 0) return m_nDisplayMode - 1;
  IPropertiesOwner* properties = GetDocProperties();
  return properties != nullptr ? properties->GetPropertyValue_int(PROPERTY_CHORD_DISPLAY) : -1;
}

int CGuitarChordChunk::ChordSizePercent() const {
  IPropertiesOwner* properties = GetDocProperties();
  return properties != nullptr ? properties->GetPropertyValue_int(PROPERTY_CHORD_SIZE) : 100;
}

int CGuitarChordChunk::NameFontHeight(bool small) const {
  const int height = CMarcantoFont::ChordNameHeight(ChordSizePercent());
  return small ? height * 3 / 4 : height;
}

// Estimates a character as 11/20 of the font height instead of measuring the text. Height 20 and 4
// characters give 11 * 4 / 2 = 22. The divisions truncate, so their order affects the result.
int CGuitarChordChunk::NameHalfWidth(int length, bool small) const {
  return NameFontHeight(small) * 11 / 20 * length / 2;
}

// Nonzero only in mode 2, where the rectangle is sized for the name alone.
int CGuitarChordChunk::GetNameHalfWidth() const {
  if (GetEffectiveDisplayMode() != 2) return 0;
  CString name;
  return NameHalfWidth(ConstructChordName(name), false);
}

LOGFONTA CGuitarChordChunk::ChordFont(int mode) const {
  LOGFONTA font;
  IPropertiesOwner* properties = GetDocProperties();
  if (properties == nullptr) {
    FillGuchFont(&font, CString(), false, false, 100, mode);
    return font;
  }
  FillGuchFont(&font, properties->GetPropertyValue_string(PROPERTY_CHORD_FACE),
               properties->GetPropertyValue_bool(PROPERTY_CHORD_BOLD),
               properties->GetPropertyValue_bool(PROPERTY_CHORD_ITALIC),
               properties->GetPropertyValue_int(PROPERTY_CHORD_SIZE), mode);
  return font;
}

// ---- Library

namespace {

// The frets of the strings of a chord, shifted so that the lowest fret
// above 0 becomes 1; the shift is added to position.
std::vector<int> NormalisedFrets(const CGuitarChunkData& chord, int count, int& position) {
  std::vector<int> frets;
  int lowest = 0;
  for (int s = 0; s < count && s < CGuitarChunkData::kStrings; ++s) {
    const int fret = chord.m_strings[s] & kFretBits;
    frets.push_back(fret);
    if (fret > 0 && (lowest == 0 || fret < lowest)) lowest = fret;
  }
  if (lowest > 0) {
    // Open strings are shifted too: 0 3 5 becomes -2 1 3 and position grows by 2. A fingering with
    // open strings therefore equals another only if both have the same lowest fret.
    for (int& fret : frets) fret -= lowest - 1;
    position += lowest - 1;
  }
  return frets;
}

// The chord symbol of a library record, for comparisons.
CGuitarChordChunk ChunkOf(const CGuitarChunkData& record) {
  CGuitarChordChunk chunk;
  chunk.GetChord() = record;
  return chunk;
}

}  // namespace

// Same fingering, possibly shifted along the neck: both fingerings are moved
// so that their lowest fretted string is on fret 1; the other chord's place
// on the neck (its first fret plus that move) must not lie below this one's
// (0 plus its move).
bool CGuitarChordChunk::IsSimilarTo(const CGuitarChordChunk* other) const {
  // Only frets are compared; marks and barres play no part. If this chord has frets 3 5 5, its
  // move is 2, and another with frets 1 3 3 matches when its first fret is 2 or higher.
  if (other == nullptr || other->GetStringCount() != GetStringCount()) return false;
  int otherPosition = other->m_Chord.m_gridPosition & 15;
  int ownPosition = 0;
  std::vector<int> otherFrets = NormalisedFrets(other->m_Chord, GetStringCount(), otherPosition);
  std::vector<int> ownFrets = NormalisedFrets(m_Chord, GetStringCount(), ownPosition);
  if (otherPosition < ownPosition) return false;
  return otherFrets == ownFrets;
}

bool CGuitarChordChunk::CompareWithLibrary(const CGuchLibrary& library, bool sharps, bool flats) {
  bool taken = false;
  for (int i = 0; i < library.GetSize(); ++i) {
    CGuitarChunkData record;
    if (library.GetAt(i, &record) < 0) continue;
    CGuitarChordChunk entry = ChunkOf(record);
    // The library entry is the receiver, so it is the symbol's place on the neck that must not lie
    // below the entry's.
    if (!entry.IsSimilarTo(this)) continue;
    const bool flatRoot = (record.m_root & CGuitarChunkData::kFlat) != 0;
    const bool sharpRoot = (record.m_root & CGuitarChunkData::kSharp) != 0;
    const bool preferred = (flats && flatRoot) || (sharps && sharpRoot);
    // The first similar entry is taken provisionally; a later one replaces it if its root has a
    // wanted accidental. With neither flag set, the first similar entry ends the search.
    if (!taken || preferred) {
      // The record replaces the rest of the chord, including its position, but the symbol keeps
      // its own grid size.
      const unsigned char gridSize = m_Chord.m_gridSize;
      m_Chord = record;
      m_Chord.m_gridSize = gridSize;
      // A flat root leaves the choice open, so the next similar entry may replace it even without
      // a wanted accidental.
      taken = !flatRoot;
    }
    if ((!sharps && !flats) || preferred) return true;
  }
  return false;
}

// Among entries with a similar fingering, picks the one whose short or long name shares the
// longest beginning with name, case included. For "Cm7", an entry named "Cm" scores 2 and one
// named "Cm7" scores 3. On a tie the earlier entry stays.
bool CGuitarChordChunk::CompareWithLibrary(const CGuchLibrary& library, const CString& name) {
  int best = 0;
  CGuitarChunkData candidate;
  bool found = false;
  for (int i = 0; i < library.GetSize(); ++i) {
    CGuitarChunkData record;
    if (library.GetAt(i, &record) < 0) continue;
    CGuitarChordChunk entry = ChunkOf(record);
    if (!entry.IsSimilarTo(this)) continue;
    int score = 0;
    for (bool longForm : {false, true}) {
      CString formName;
      // A name no longer than the best score cannot beat it, so the comparison is skipped.
      if (entry.ConstructChordName(formName, longForm) <= best) continue;
      int common = 0;
      while (common < formName.GetLength() && common < name.GetLength() &&
             formName.GetString()[common] == name.GetString()[common])
        ++common;
      score = std::max(score, common);
    }
    if (score > best) {
      best = score;
      candidate = record;
      found = true;
    }
  }
  // Without even a common first character the chord stays untouched.
  if (best < 1 || !found) return false;
  // The whole record is taken, grid size included, unlike in the other overload.
  m_Chord = candidate;
  return true;
}

void CGuitarChordChunk::SetChooserFactory(IGuchChooser* (*factory)()) { s_chooserFactory = factory; }

// Looks the chord up in the library, shows the chooser if mode asks for it, and returns the
// library index or -1. The chord itself changes only when FindChord did not find it.
int CGuitarChordChunk::GCLAttachSymbol(CScoreOperator* op, GCLAttachMode mode) {
  if (s_chooserFactory == nullptr) return -1;
  // The object from the factory is owned here and deleted on every return.
  std::unique_ptr<IGuchChooser> chooser(s_chooserFactory());
  if (chooser == nullptr || !chooser->CopyChunkDataFrom(this, GetDocProperties())) return -1;
  CGuchLibrary library;
  if (library.LoadLibraryA() <= 0 || library.GetSize() == 0) return -1;
  int index = library.FindChord(&m_Chord);
  const bool fretsFound = index >= 0;
  if (!fretsFound) {
    index = library.FindLabel(&m_Chord, 0);
    if (index >= 0) {
      CGuitarChunkData record;
      library.GetAt(index, &record);
      // Preloads the chooser with the record found by label, because the chord applied at the end
      // is read from the chooser whether or not the dialog was shown.
      chooser->SetChord(record);
    }
  }
  // Mode 1 shows the dialog only when both lookups failed, mode 2 in any case, other modes not at
  // all. If the dialog does not return 1, index keeps the result of the lookups.
  if ((mode == 1 && index < 0) || mode == 2) {
    if (chooser->DoModal() == 1) index = chooser->GetSelectedIndex();
  }
  if (!fretsFound && index >= 0) ChangeChord(op, chooser->GetChord(), chooser->GetDisplayMode());
  return index;
}

// ---- Editing

void CGuitarChordChunk::ChangeChord(CScoreOperator* op, const CGuitarChunkData& chord, int displayMode) {
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpGuitarChordChunkChange(this, chord, displayMode));
  else
    SetChordDirect(chord, displayMode);
}

bool CGuitarChordChunk::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return false;
  // The three steps are enclosed in one operation: chord data and pitch are reset while the chunk
  // still exists, and only then is it deleted.
  op->BeginOperation(IDS_UNDO_DELETE_CHORD_SYMBOL);
  CGuitarChunkData empty;
  empty.m_gridSize = DEFAULT_GRID_SIZE;
  CScoreAtomOperation::ExecuteThrough(op, new COpGuitarChordChunkChange(this, empty, 0));
  SetBasePitchEx(op, 0);
  CScoreAtomOperation::ExecuteThrough(op, new COpGuitarChordChunkDel(this));
  op->FinishOperation();
  return true;
}

void CGuitarChordChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*,
                                        ClipboardData*, int offset) {
  if (op == nullptr || measure == nullptr) return;
  const unsigned int id = op->GetNewID();
  // The insertion takes just measure, identifier and position, so the chord data and the pitch
  // follow as separate steps.
  if (!CScoreAtomOperation::ExecuteThrough(op, new COpGuitarChordChunkIns(measure, id, GetLogicalPos() + offset)))
    return;
  // The new chunk is reachable only through the identifier it was inserted with.
  auto* copy = dynamic_cast<CGuitarChordChunk*>(measure->FindChunkByID(id));
  if (copy == nullptr) return;
  CScoreAtomOperation::ExecuteThrough(op, new COpGuitarChordChunkChange(copy, m_Chord, m_nDisplayMode));
  copy->SetBasePitchEx(op, GetPitchEx());
}

void CGuitarChordChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                              CStaffRect* rect) {
  CMeasureSimplePosChunk::CreateEditShapePoints(pool, points, rect);
}

unsigned int CGuitarChordChunk::GetMainCommand(CStaffRect*) { return kChordCommand; }

// Bit 0 of flags accepts everything, and operation bits 0x100 and 0x100000 accept any command. Bit
// 0x40 takes the chord command or 0. Bit 0x10 takes the chord command, and command 0 only together
// with 0x10000: 0x10010 with command 0 passes, 0x10 alone does not.
bool CGuitarChordChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if (flags & 1) return true;
  if ((operation & 0x40) && (command == kChordCommand || command == 0)) return true;
  if (operation & (0x100 | 0x100000)) return true;
  if (!(operation & 0x10)) return false;
  return ((operation & 0x10000) && command == 0) || command == kChordCommand;
}

// ---- Record, rectangle, drawing

bool CGuitarChordChunk::Load(CQVFLoader& loader) {
  // The reading order must match SaveContents: base part, chord, display mode. Records from before
  // kDisplayModeVersion lack the mode and get 0, so they follow the document.
  CMeasureSimplePosChunk::Load(loader);
  m_Chord.Load(loader);
  m_nDisplayMode = loader.GetVersion() >= kDisplayModeVersion ? static_cast<int>(loader.GetValue(1)) : 0;
  // Running out of data is checked once, after all fields have been read.
  return !loader.HasReadPastEnd();
}

void CGuitarChordChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMeasureSimplePosChunk::SaveContents(saver, flag);
  m_Chord.SaveContents(saver, flag);
  saver.AddValue(static_cast<unsigned int>(m_nDisplayMode) & 0xFF, 1);
}

void CGuitarChordChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit,
                                                 std::list<int>& rects, unsigned long) {
  if (pool == nullptr || GetMeasure() == nullptr) return;
  const int strings = GetStringCount();
  const int frets = GetFretCount();
  const int firstFret = m_Chord.m_gridPosition & 15;
  const int scale = GetViewScale();
  const double k = scale * kPointsPerCentimetre / 100;
  CString name;
  const int length = ConstructChordName(name);
  // At least 1, because the step counts are divided by it.
  const int half = std::max(unit / 2, 1);
  const int m = GetEffectiveDisplayMode();

  // A string interval is 18 * k wide and a fret 20 * k high. At scale 100 with six strings, k is
  // about 28.35, so gridW is 3061 and span 2551.
  int gridW = static_cast<int>(k * 18 * strings);
  const int span = static_cast<int>(k * 18 * (strings - 1));
  // Half the span to the left, which centres the diagram on the chunk's x; for six strings at
  // scale 100 it is -1275. The values left and right are counted from this shifted point.
  const int shift = -static_cast<int>(scale * kPointsPerCentimetre / 200 * 18 * (strings - 1));
  int left = 0, right = 0, steps = 0;
  // Names are centred on the chunk's x and measured in layout units from
  // the chord font's height, as they print.
  if (m == 0 || m == 1) {
    // A first fret above 1 widens the right side by 40 units, and one above 9, with its two
    // digits, by 20 more.
    if (firstFret > 1) gridW += 40;
    if (firstFret > 9) gridW += 20;
    const int textW = m == 0 ? 2 * NameHalfWidth(length, true) : 0;
    // Half the span is subtracted because the shift already covers it. At least one string
    // interval remains beside the diagram, even under a short name.
    left = std::max(textW / 2 - span / 2, static_cast<int>(k * 18));
    right = std::max(textW / 2 + gridW / 2, gridW);
    steps = static_cast<int>(frets * 20 * k / half) + 1;
    // Above the diagram the small name stands a fret and a half over its
    // top and rises by its ascent.
    if (m == 0) steps += (static_cast<int>(1.5 * 20 * k) + NameFontHeight(true) * 9 / 10 + half - 1) / half;
  } else if (m == 2) {
    const int t = NameHalfWidth(length, false);
    // Together with the shift, the left edge lands about 20 units before the start of the name.
    left = t - span / 2 + 20;
    right = t + gridW / 2;
    // The name stands on pitchEx: its rectangle rises by the ascent of the
    // font it is drawn in (nine tenths of the font's height), in steps of
    // half a line distance, so that line heights and bar numbers make room
    // for it.
    steps = (NameFontHeight(false) * 9 / 10 + half - 1) / half;
  }
  const int sx = GetMeasure()->LogicalToScreen(GetLogicalPos()) + x;
  const int index = pool->GetNew();
  pool->GetAt(index)->Set(this, sx + shift - left, GetPitchEx() - DownPitchSize() * kChordPitchStep, sx + shift + right,
                          GetPitchEx() + (UpPitchSize() + steps) * kChordPitchStep, sx);
  // The list receives the index in the pool; the rectangle itself stays in the pool.
  rects.push_back(index);
}

void CGuitarChordChunk::Draw(CScoreDC* dc, CStaffRect*, unsigned long flags, bool) {
  // The position comes from the chunk's own rectangle, so nothing is drawn until one exists.
  CStaffRect* rect = GetSingleStaffRect();
  if (dc == nullptr || rect == nullptr) return;
  const unsigned long colourFlags = IsSelected() ? flags | DRAW_SELECTED : flags;
  dc->SetDefaultColor(colourFlags, GetVoice(), 0);
  IPropertiesOwner* properties = GetDocProperties();
  const int documentMode = properties != nullptr ? properties->GetPropertyValue_int(PROPERTY_CHORD_DISPLAY) : 0;
  CString name;
  ConstructChordName(name);
  // The drawer receives the address of this local copy, so the copy is declared first and outlives
  // it.
  CGuitarChunkData chord = m_Chord;
  const unsigned long colour = properties != nullptr ? properties->GetPropertyValue_dword(PROPERTY_CHORD_COLOUR) : 0;
  CGuitarChordChunkDrawer drawer(&chord, name, ChordFont(documentMode), colour);
  // The view scale is a percentage of the diagram's size in points per
  // centimetre of layout units, as the rectangle counts it.
  drawer.SetUnitMode(1);
  dc->DrawGuitarChord(rect->GetAnchorX(), GetPitchEx(), GetViewScale(), &drawer, colourFlags,
                      static_cast<unsigned long>(GetEffectiveDisplayMode()));
  // Pairs with SetDefaultColor above; a return added between them would leave the chord's colour
  // set.
  dc->RestoreColor(1);
}
