// The NIFF import of one staff's notes and rests, with their beams, dots,
// accidentals, articulations, tuplets, lyrics, slurs and ties; and the
// clefs and signatures read before them.
//
// A stem chunk comes before its noteheads and several of its marks, and the
// stem's duration is known only from its first notehead: the walk keeps the
// stem pending until then, with the marks that wait for it.
#include <algorithm>
#include <cstdlib>

#include "file-formats/niff/CNiffImport.h"
#include "file-formats/niff/CNiffScoreCreator.h"
#include "file-formats/niff/FinChunk.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "file-formats/niff/NiffShared.h"

namespace {

const int kTagGrace = 0x0E;
const int kTagFlags = 0x1B;
const int kTagRestNumeral = 0x23;
const int kTagDirection = 0x2C;
const int kTagTuplet = 0x2D;
const int kTagVoice = 0x2F;

// The bottom line of the note's own five-line staff.
const int kBottomLine = 0x88000;

// An absent tag reads as 0, so a caller for whom absence and zero differ must test the pointer
// first, as voiceOf does. tag[1] is the length of the tag's data: two bytes or more are read as a
// signed 16-bit value, a single byte as unsigned.
int TagValue(const BYTE* tag) {
  if (tag == nullptr) return 0;
  return tag[1] >= 2 ? CNiffRead::TagS16(tag, 0) : CNiffRead::TagU8(tag, 0);
}

}  // namespace

// Walks one staff's symbol chunks. Pass 0 takes plain stems and rests, pass 1 the grace stems, and
// a stem of the other kind is skipped with its noteheads. The result is true only from pass 0 when
// a grace stem was met, which tells the caller that pass 1 has something to import.
bool CNiffImport::ImportStemNotes(int ctx, int pass) {
  bool metGrace = false;
  int measureX = 0;
  CPoint point(0, 0);
  // newSlice is set when the walk's position moves and cleared once a stem or rest has its event,
  // so everything between two moves shares one event in pass 0.
  bool newSlice = false, skipping = false;
  const BYTE* pendingStem = nullptr;
  CPoint stemPoint(0, 0);
  bool stemHidden = false, stemUp = true;
  int flags = 0, voice = -1;
  const BYTE* pendingBeam = nullptr;
  const BYTE* pendingTremolo = nullptr;
  // current is the last stem or rest made and note the last notehead. Marks read after them attach
  // here, so both must be reset wherever an older symbol should no longer receive marks.
  CVerticalEventChunk* event = nullptr;
  CDurationChunk* current = nullptr;
  CNoteChunk* note = nullptr;
  // The loop header sets this, so it is right even after a continue. The parenthesis branch relies
  // on it to see whether an accidental came immediately before.
  DWORD previous = 0;
  std::vector<const BYTE*> articulations, lyrics, slurs;
  // Ornaments wait with the chunk that follows them (their accidental).
  std::vector<std::pair<const BYTE*, const BYTE*>> ornaments;
  const NiffStaffRec* staffRec = m_Read.GetCurrentStaffDescr(ctx);
  const BYTE* staffList = staffRec != nullptr ? staffRec->list : nullptr;
  // Starting from an empty queue keeps tuplets still waiting from an earlier walk away from this
  // walk's stems.
  m_TupletQueue = CTuplData();

  // Gives -1 for a chunk without a voice tag, which differs from voice 0. Larger numbers wrap into
  // four voices: 5 becomes 1.
  const auto voiceOf = [&](const BYTE* c) {
    const BYTE* tag = m_Read.GetSpecifiedTag(c, kTagVoice);
    return tag != nullptr ? TagValue(tag) % 4 : -1;
  };

  for (const BYTE* c = m_Read.SetCurrentSymbolChunk(ctx, 0); c != nullptr;
       previous = CNiffRead::ChunkId(c), c = m_Read.SetCurrentSymbolChunk(ctx, NIFF_NAV_NEXT)) {
    const DWORD id = CNiffRead::ChunkId(c);
    const bool hidden = Hidden(c);
    if (StepPosition(ctx, c, measureX, point)) {
      newSlice = true;
      continue;
    }
    if (id == FourCC("stem")) {
      const bool grace = m_Read.GetSpecifiedTag(c, kTagGrace) != nullptr;
      if (grace) metGrace = true;
      if (grace != (pass == 1)) {
        skipping = true;
        continue;
      }
      skipping = false;
      const BYTE* logical = m_Read.GetSpecifiedTag(c, kTagLogPlace);
      // Without a placement tag the first stem of a slice points up and later ones down, because
      // newSlice is cleared when the first stem gets its notehead.
      stemUp = logical != nullptr ? CNiffRead::TagU8(logical, 1) == 1 : newSlice;
      flags = TagValue(m_Read.GetSpecifiedTag(c, kTagFlags));
      voice = voiceOf(c);
      CPoint place;
      m_Read.GetAbsPlace(c, place);
      stemPoint = point + place;
      stemHidden = hidden;
      pendingStem = c;
      // Beam and tremolo chunks follow their stem, so those of the previous stem are dropped here
      // and cannot change the duration of this one.
      pendingBeam = pendingTremolo = nullptr;
      continue;
    }
    if (id == FourCC("note")) {
      if (skipping) continue;
      // The step is signed and counts from the bottom line: 0 gives 0x88000, and -2 gives 0x87FFE.
      const int pitch = kBottomLine + static_cast<int>(CNiffRead::ReadS8(c, 1));
      // With no stem pending, the notehead joins the chord on the current stem. After a rest the
      // cast gives null and the notehead is dropped.
      if (pendingStem == nullptr) {
        if (auto* stem = dynamic_cast<CStemChunk*>(current)) note = m_pCreator->InsertNote(stem, pitch);
        continue;
      }
      int shape = static_cast<int>(CNiffRead::ReadU8(c, 0));
      if (shape == 0 || shape > 4) shape = 4;
      // Each flag moves the duration code one further: shape 4 with two flags gives 6.
      int code = shape + std::clamp(flags, 0, 8);
      // Beam counts replace the flags, and the greater side decides: shape 4 with one beam to the
      // left and two to the right gives 6. When both sides are 0 the code from the flags stands.
      if (pendingBeam != nullptr) {
        const int left = static_cast<int>(CNiffRead::ReadU8(pendingBeam, 0));
        const int right = static_cast<int>(CNiffRead::ReadU8(pendingBeam, 1));
        if (left != 0 || right != 0) code = shape + std::max(left, right);
      }
      code = std::min(code, 9);
      // In pass 0 only the first stem of a slice makes an event and the others reuse it. In pass 1
      // each grace stem gets an event of its own, at its own x.
      if (newSlice || pass == 1) event = m_pCreator->InsertVerticalEvent(ScaleX(stemPoint.x), pass == 1);
      // The stem stays pending here, so its next notehead tries again.
      if (event == nullptr) continue;
      // Only beams on the left side count: the first stem of a group, with left 0 and right 1, is
      // passed as not beamed.
      const bool beamed = pendingBeam != nullptr && CNiffRead::ReadU8(pendingBeam, 0) != 0;
      CStemChunk* stem = m_pCreator->InsertStem(event, voice, static_cast<QVF_DURATION>(code), 0, stemUp, beamed);
      pendingStem = nullptr;
      newSlice = false;
      // Without this reset the remaining noteheads of the chord would be added to the stem before
      // it.
      if (stem == nullptr) {
        current = nullptr;
        note = nullptr;
        continue;
      }
      current = stem;
      // Must be stored before the waiting ornaments are imported below: ImportOrnament looks up
      // the stem's x here and places a trill at 0 when it finds none.
      m_StemX[stem] = ScaleX(stemPoint.x);
      note = m_pCreator->InsertNote(stem, pitch);
      if (stemHidden) stem->SetHiddenDirect(true);
      ImportTuplets(stem);
      for (const BYTE* a : articulations) ImportArticulation(a, stem);
      for (const auto& [o, after] : ornaments) ImportOrnament(o, after, stem);
      if (pendingTremolo != nullptr) {
        // The marks are changed in a copy and written back as a whole, so that articulations set
        // just above are kept.
        CStemArticulation articulation = stem->GetArticulation();
        articulation.Set(CStemArticulation::kTremolo, static_cast<signed char>(CNiffRead::ReadU8(pendingTremolo, 0)));
        stem->SetArticulationDirect(articulation);
      }
      for (const BYTE* l : lyrics) ImportLyric(l, event);
      for (const BYTE* s : slurs) RememberSlur(stem, s);
      // The waiting marks now belong to this stem. If they stayed queued, the next stem would
      // receive them again.
      articulations.clear();
      ornaments.clear();
      lyrics.clear();
      slurs.clear();
      continue;
    }
    if (id == FourCC("rest")) {
      if (pass == 1) {
        skipping = true;
        continue;
      }
      const int shape = static_cast<int>(CNiffRead::ReadU8(c, 0));
      int code = 0;
      if (shape >= 1 && shape <= 9) {
        code = shape;
      } else if (shape == 12) {
        // Codes from 128 up stand for a multi-measure rest: a numeral of 4 gives 132, no numeral
        // gives 129. Both are above 9 and are turned away by the next test.
        const BYTE* numeral = m_Read.GetSpecifiedTag(c, kTagRestNumeral);
        code = numeral != nullptr ? 128 + (TagValue(numeral) & 0xFF & 127) : 129;
      }
      // Multi-measure rests have no duration of their own here: only the
      // note values enter the score.
      if (code == 0 || code > 9) {
        skipping = true;
        continue;
      }
      // A rest that shares its slice with an earlier stem or rest uses the event already made, and
      // its own x is then not read.
      if (newSlice) {
        CPoint place;
        m_Read.GetAbsPlace(c, place);
        event = m_pCreator->InsertVerticalEvent(ScaleX(point.x + place.x), false);
      }
      if (event != nullptr) {
        current = m_pCreator->InsertRest(event, voiceOf(c), static_cast<QVF_DURATION>(code), 0);
        if (current != nullptr && hidden) current->SetHiddenDirect(true);
        for (const BYTE* l : lyrics) ImportLyric(l, event);
        lyrics.clear();
      }
      newSlice = skipping = false;
      // Ties and accidentals that follow a rest must not reach back to the last note before it.
      note = nullptr;
      continue;
    }
    if (id == FourCC("beam")) {
      if (!hidden) pendingBeam = c;
    } else if (id == FourCC("tmlo")) {
      if (!hidden) pendingTremolo = c;
    } else if (id == FourCC("slur")) {
      if (skipping) continue;
      // While a stem is pending, current is still the previous symbol, so the slur has to wait.
      // Otherwise it goes to the current stem, and a slur after a rest is dropped.
      if (pendingStem != nullptr)
        slurs.push_back(c);
      else if (auto* stem = dynamic_cast<CStemChunk*>(current))
        RememberSlur(stem, c);
    } else if (id == FourCC("tie ")) {
      if (skipping) continue;
      // Only a chunk with the nodes tag starts a tie, and it starts at the last notehead read. The
      // side is 0 without a direction tag, -1 for direction 1 and 1 for the others.
      if (m_Read.GetSpecifiedTag(c, kTagNodes) != nullptr && note != nullptr) {
        const BYTE* direction = m_Read.GetSpecifiedTag(c, kTagDirection);
        m_Ties.AddBeg(note, direction == nullptr ? 0 : TagValue(direction) == 1 ? -1 : 1, hidden ? 1 : 0);
      }
    } else if (id == FourCC("acdl")) {
      // An accidental with an anchor belongs to another symbol, such as an ornament, where
      // ImportOrnament reads it. Setting it here would alter the note as well.
      if (hidden || skipping || note == nullptr || m_Read.GetSpecifiedTag(c, kTagAnchor) != nullptr) continue;
      static const unsigned char kAccidentals[6] = {0, 48, 32, 8, 128, 192};
      const long shape = CNiffRead::ReadU8(c, 0);
      note->SetAccidentalDirect(shape >= 1 && shape <= 5 ? kAccidentals[shape] : 0);
    } else if (id == FourCC("augd")) {
      if (hidden || skipping || current == nullptr) continue;
      auto* stem = dynamic_cast<CStemChunk*>(current);
      // Dots are kept per stem, not per notehead. A chord may carry one dot for each head, so only
      // dots read while the stem has a single note are counted: two dotted heads in turn give one
      // dot.
      if (stem != nullptr && stem->GetNumNotes() > 1) continue;
      current->SetNumDotsDirect(std::min(current->GetNumDots() + 1, 3));
    } else if (id == FourCC("artc")) {
      if (hidden || skipping) continue;
      if (pendingStem != nullptr)
        articulations.push_back(c);
      else if (current != nullptr)
        ImportArticulation(c, current);
    } else if (id == FourCC("ornm")) {
      if (skipping) continue;
      const BYTE* after = m_Read.GetNextListChunk(staffList, c);
      if (pendingStem != nullptr)
        ornaments.emplace_back(c, after);
      else if (event != nullptr && current != nullptr)
        ImportOrnament(c, after, current);
    } else if (id == FourCC("tupl")) {
      if (skipping) continue;
      const BYTE* idTag = m_Read.GetSpecifiedTag(c, kTagId);
      const BYTE* description = m_Read.GetSpecifiedTag(c, kTagTuplet);
      const BYTE* nodes = m_Read.GetSpecifiedTag(c, kTagNodes);
      int placement = 0;
      if (m_Read.IsFFIN()) {
        const int side = CNiffRead::TagU8(m_Read.GetSpecifiedTag(c, kTagLogPlace), 1);
        placement = side == 1 ? 1 : side == 2 ? 2 : 0;
      }
      const int actual = CNiffRead::TagS16(description, 0) & 0xFF;
      const int normal = CNiffRead::TagS16(description, 2) & 0xFF;
      // An id without nodes refers to a tuplet described earlier. An id with nodes describes a new
      // one and says how many nodes it has. Without an id no later chunk can refer to it, so it is
      // queued for one node with id -1.
      if (idTag != nullptr && nodes == nullptr)
        m_TupletQueue.RefTuplet(CNiffRead::TagS16(idTag, 0));
      else if (idTag != nullptr && description != nullptr)
        m_TupletQueue.DesTuplet(actual, normal, static_cast<short>(TagValue(nodes) & 0xFF),
                                static_cast<short>(CNiffRead::TagS16(idTag, 0)), placement, hidden ? 1 : 0);
      else if (idTag == nullptr && description != nullptr)
        m_TupletQueue.DesTuplet(actual, normal, 1, -1, placement, hidden ? 1 : 0);
    } else if (id == FourCC("pren")) {
      if (hidden || skipping || CNiffRead::ReadU8(c, 0) != 7) continue;
      // The bit is added to the accidental already set, so 8 becomes 12 and the sign itself is
      // kept.
      if (note != nullptr && previous == FourCC("acdl"))
        note->SetAccidentalDirect(static_cast<QVF_ACCIDENTAL>(note->GetAccidental() | 4));
    } else if (id == FourCC("lyrc")) {
      if (hidden || pass == 1) continue;
      // Until the slice has its first stem or rest, event is still that of the slice before, so
      // the lyric waits.
      if (newSlice)
        lyrics.push_back(c);
      else if (event != nullptr)
        ImportLyric(c, event);
    } else {
      continue;
    }
    skipping = false;
  }
  return metGrace && pass == 0;
}

// Takes each tuplet record waiting for this stem. The first stem fixes the start and the ratio,
// later ones only move the end: over three stems, first stays on stem one while last goes from one
// to three. The null test lets a record already seen start at this stem if none was stored before.
void CNiffImport::ImportTuplets(CDurationChunk* stem) {
  CTuplData::Record record;
  while (m_TupletQueue.GetWaiting(record)) {
    Tuplet& t = m_Tuplets[record.id];
    if (record.seen == 0 || t.first == nullptr) {
      t.first = t.last = stem;
      t.actual = record.actual;
      t.normal = record.normal;
      t.above = record.placement != 2;
    } else {
      t.last = stem;
    }
  }
}

// Works on a stem or a rest, but a rest takes only a fermata. A side given in the file wins;
// otherwise fermatas go above, and other marks go above only when the stem is inverted. Above is
// stored as -1 and below as 1.
void CNiffImport::ImportArticulation(const BYTE* chunk, CDurationChunk* target) {
  const int shape = static_cast<int>(CNiffRead::ReadS16(chunk, 0));
  auto* stem = dynamic_cast<CStemChunk*>(target);
  const int side = CNiffRead::TagU8(m_Read.GetSpecifiedTag(chunk, kTagLogPlace), 1);
  bool above = false;
  if (side == 1)
    above = true;
  else if (side == 2)
    above = false;
  else
    above = stem == nullptr || shape == 8 || stem->IsInverted();
  if (shape == 8) {
    target->SetFermataDirect(above ? -1 : 1);
    return;
  }
  if (stem == nullptr) return;
  int index = -1;
  switch (shape) {
    case 1: index = CStemArticulation::kStrongAccent; break;
    case 2: index = CStemArticulation::kAccent; break;
    case 3: index = CStemArticulation::kTenuto; break;
    case 4: index = CStemArticulation::kStaccato; break;
    default: return;
  }
  CStemArticulation articulation = stem->GetArticulation();
  articulation.Set(index, static_cast<signed char>(above ? -1 : 1));
  stem->SetArticulationDirect(articulation);
}

void CNiffImport::ImportLyric(const BYTE* chunk, CVerticalEventChunk* event) {
  if (event == nullptr) return;
  const long offset = m_Read.ReadStringRef(chunk, 0);
  // The verse number follows the string reference, which is 4 bytes wide with long offsets and 2
  // without.
  const int verse = static_cast<int>(CNiffRead::ReadU8(chunk, m_Read.HasLongOffsets() ? 4 : 2));
  const CString text = m_Read.GetString(offset);
  const BYTE* idTag = m_Read.GetSpecifiedTag(chunk, kTagId);
  CString syllable = text;
  char joiner = ' ';
  if (idTag != nullptr) {
    const auto id = static_cast<short>(CNiffRead::TagS16(idTag, 0));
    // The text is stored under its id before a syllable is asked for, so the chunk that brings the
    // text gets its first syllable. Later chunks with the same id and no text take the following
    // ones.
    if (!text.IsEmpty()) m_Lyrics.Add(text, id);
    syllable = m_Lyrics.GetSyllable(id);
    // Asked after the syllable is taken: a hyphen joins it to the next while more remain under
    // this id, and the last one ends with a space.
    joiner = m_Lyrics.IsEmpty(id) ? ' ' : '-';
  }
  // Verses beyond what an event holds are left out.
  if (!syllable.IsEmpty() && verse < 32) event->SetLyricLineDirect(CLyricSyllabe(syllable, joiner, verse), verse);
}

void CNiffImport::RememberSlur(CStemChunk* stem, const BYTE* chunk) {
  const BYTE* idTag = m_Read.GetSpecifiedTag(chunk, kTagId);
  // The two ends of a slur are matched by id, so a chunk without one cannot be used.
  if (idTag == nullptr) return;
  const auto id = static_cast<short>(CNiffRead::TagS16(idTag, 0));
  // The nodes tag marks the chunk that opens the slur; one with only the id closes it.
  if (m_Read.GetSpecifiedTag(chunk, kTagNodes) == nullptr) {
    m_Slurs.AddEnd(stem, id);
    return;
  }
  const BYTE* direction = m_Read.GetSpecifiedTag(chunk, kTagDirection);
  int side = 0;
  if (direction != nullptr)
    side = TagValue(direction) == 1 ? -1 : 1;
  else
    side = stem->IsInverted() ? -1 : 1;
  m_Slurs.AddBeg(stem, id, side, Hidden(chunk) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Clefs and signatures

void CNiffImport::ImportClef(const BYTE* chunk, const CPoint& point) {
  // An unplaced clef goes half a staff height left of the current point, or right of it when the
  // point is at 0, where left would be negative. With a staff height of 40, point 100 gives 80 and
  // point 0 gives 20.
  CPoint place;
  int x = 0;
  if (m_Read.GetAbsPlace(chunk, place))
    x = place.x + point.x;
  else
    x = point.x == 0 ? m_nStaffHeight / 2 : point.x - m_nStaffHeight / 2;
  const int shape = static_cast<int>(CNiffRead::ReadU8(chunk, 0));
  const int step = static_cast<int>(CNiffRead::ReadS8(chunk, 1));
  const int octave = static_cast<int>(CNiffRead::ReadU8(chunk, 2));
  // For shapes 1 and 2 the octave byte picks the variant, for shape 3 the step does. A value not
  // listed falls back to the last choice of its line.
  int type = 0;
  switch (shape) {
    case 1: type = octave == 1 ? 6 : octave == 2 ? 7 : 1; break;
    case 2: type = octave == 1 ? 8 : octave == 2 ? 9 : 2; break;
    case 3: type = step == 2 ? 3 : step == 4 ? 4 : 5; break;
    case 4: type = 10; break;
    default: return;  // no clef of this shape
  }
  m_pCreator->InsertClef(ScaleX(x), type, Hidden(chunk));
}

void CNiffImport::ImportTimeSign(const BYTE* chunk, const CPoint& point) {
  CPoint place;
  // Without a place of its own the signature goes half a staff height to the right of the point,
  // whereas ImportClef normally goes to the left, which keeps the clef in front.
  const int x = m_Read.GetAbsPlace(chunk, place) ? place.x + point.x : point.x + m_nStaffHeight / 2;
  const int top = static_cast<int>(CNiffRead::ReadU8(chunk, 0));
  const int bottom = static_cast<int>(CNiffRead::ReadU8(chunk, 1));
  int num = top, den = bottom;
  // Tops of 255 and 254 are codes, not counts, and enter with a lower number of 0. They must be
  // tested before the range check, which would reject them.
  if (top == 255) {
    num = 4;
    den = 0;
  } else if (top == 254) {
    num = 2;
    den = 0;
  } else if (top == 0 || bottom == 0 || top > 99 || bottom > 64) {
    return;  // not a time signature the score can hold
  }
  m_pCreator->InsertTimeSignature(ScaleX(x), num, den, Hidden(chunk));
}

void CNiffImport::ImportKeySign(const BYTE* chunk, const CPoint& point) {
  CPoint place;
  const int x = m_Read.GetAbsPlace(chunk, place) ? place.x + point.x : point.x + m_nStaffHeight / 2;
  const int code = static_cast<int>(CNiffRead::ReadS8(chunk, 0));
  if (code < 0) return;
  // Codes past seven flats name no key.
  if (code > 14) return;
  // A measure without a key in force keeps none for a key of no accidentals.
  if (code == 0 && !m_pCreator->HasKeyAt(ScaleX(x))) return;
  // Codes up to 7 are themselves the number of accidentals; those from 8 to 14 start again at one.
  // Code 3 gives a count of 3 with 128, code 10 a count of 3 with 32. Code 0 gets here only where
  // a key is in force.
  if (code <= 7)
    m_pCreator->InsertKeySignature(ScaleX(x), 128, code, Hidden(chunk));
  else
    m_pCreator->InsertKeySignature(ScaleX(x), 32, code - 7, Hidden(chunk));
}
