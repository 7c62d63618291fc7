// CEMF_FIN: stems, rests, noteheads and grace notes, and the spanners that
// hang on them: beams, ties, slurs, tuplets, trills, glissandi, arpeggios.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "file-formats/niff/CEMF_FIN.h"
#include "file-formats/niff/FinScore.h"
#include "layout/CQVFStaff.h"
#include "score-model/elements/CBeamChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "file-formats/niff/NiffShared.h"

namespace {

// Code 1 is a double whole note, 2 a whole, 3 a half, 4 a quarter, and so on: 1 / 2^(code - 2).
// Codes below 1 count as a whole, and the shift is capped at 30 to stay inside a 32-bit value.
CFraction Nominal(int code) {
  const int shift = code < 2 ? 0 : (code - 2 > 30 ? 30 : code - 2);
  return code == 1 ? CFraction(2, 1) : CFraction(1, 1u << shift);
}

CDurationChunk* AsDuration(CChunk* chunk) { return dynamic_cast<CDurationChunk*>(chunk); }

// Gives the data behind an end marker of a long mark, or null for another kind of chunk, so
// callers need only one test.
CLongChunkData* DataOf(CChunk* chunk) {
  auto* marker = dynamic_cast<CLongChunkEnd*>(chunk);
  return marker != nullptr ? marker->GetLongChunkData() : nullptr;
}

}  // namespace

// Registers a fresh id for a spanner whose first node is being written. The key keeps the low 16
// bits, and an entry already stored under it is replaced.
short CEMF_FIN::MapNew(std::map<unsigned short, short>& map, unsigned int key) {
  const short id = NewID();
  map[static_cast<unsigned short>(key & 0xFFFF)] = id;
  return id;
}

// Gives -1 for a key that was not registered. Callers pass remove at the spanner's last node, so
// that the key can be used again later.
short CEMF_FIN::MapGet(std::map<unsigned short, short>& map, unsigned int key, bool remove) {
  auto it = map.find(static_cast<unsigned short>(key & 0xFFFF));
  if (it == map.end()) return -1;
  const short id = it->second;
  if (remove) map.erase(it);
  return id;
}

// The point that stands for a stem in the file. FINConvertStem places the stem by it and the slurs
// measure their ends from it, so both must use this one calculation.
CPoint CEMF_FIN::CalcStemRefPoint(int offset) const {
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  CDurationChunk* stem = AsDuration(m_Iterator.GetChunk(offset));
  const bool inverted = stem != nullptr && stem->IsInverted();
  const int d = stem != nullptr ? static_cast<int>(stem->GetDuration()) : 4;
  const int y = inverted ? r.bottom : r.top;
  int x = r.right;
  // Inverted stems and durations up to 2 use the left edge. An unbeamed flagged stem uses the
  // middle of its rectangle, and the rest the right edge. A chunk that is no duration is treated
  // as an upright quarter.
  if (inverted || d <= 2)
    x = r.left;
  else if (d >= 5 && (stem == nullptr || !stem->HasBeam()))
    x = (r.left + r.right) / 2;
  return CPoint(x, y);
}

bool CEMF_FIN::AddArticulation(short shape, unsigned char vertical) {
  chk_Articln* c = m_pTree->add_chk_Articln(nullptr);
  if (c == nullptr) return false;
  c->set_shape(shape);
  // A vertical of 0 leaves the side open and writes no placement tag.
  return vertical == 0 || AddLogPlace(c, 0, vertical, 0);
}

bool CEMF_FIN::AddOrnament(short shape, unsigned char vertical) {
  chk_Ornament* c = m_pTree->add_chk_Ornament(nullptr);
  if (c == nullptr) return false;
  c->set_shape(shape);
  return AddLogPlace(c, 0, vertical, 0);
}

bool CEMF_FIN::AddMarkAccidental(int code, unsigned char vertical) {
  chk_Accidental* c = m_pTree->add_chk_Accidental(nullptr);
  if (c == nullptr) return false;
  c->set_shape(code == 128 ? 4 : code == 32 ? 2 : 3);
  // Anchored to "ornm", so the small accidental belongs to the ornament and not to a note. It must
  // therefore be written right after its ornament.
  return m_pTree->add_tag_SmallSize(c) != nullptr && AddAnchorOvr(c, "ornm") && AddLogPlace(c, 0, vertical, 0);
}

bool CEMF_FIN::FINConvertStem(int offset) {
  CDurationChunk* stem = AsDuration(m_Iterator.GetChunk(offset));
  if (stem == nullptr) return false;
  const bool grace = m_Grace.count > 0;
  // Grace stems take no time of the measure; they must not advance the calculator, which stays at
  // the main event.
  if (!grace) m_pTimeCalc->SetNextStem(stem);
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  const int d = static_cast<int>(stem->GetDuration());
  chk_Stem* c = m_pTree->add_chk_Stem(nullptr);
  if (c == nullptr) return false;
  const CPoint ref = CalcStemRefPoint(offset);
  tag_Height* height = nullptr;
  if (!AddAbsPlace(c, ref.x - m_E.x, ref.y - m_E.y) || (height = m_pTree->add_tag_Height(c)) == nullptr) return false;
  // Durations below 3 have no visible stem, so the height is 0 even though the chunk is still
  // written.
  height->set_height(d < 3 ? 0 : r.bottom - r.top);
  if (!AddLogPlace(c, 0, stem->IsInverted() ? 2 : 1, 0)) return false;
  // Duration 5 gets one flag, 6 two, and so on. Beamed stems get none, as FINConvertBeam writes
  // their beam parts.
  if (d >= 5 && !stem->HasBeam()) {
    tag_NumFlags* flags = m_pTree->add_tag_NumFlags(c);
    if (flags == nullptr) return false;
    flags->set_num_of_flags(d - 4);
  }
  tag_VoiceID* voice = m_pTree->add_tag_VoiceID(c);
  if (voice == nullptr) return false;
  voice->set_id(stem->GetVoice());
  if (!AddInvisible(c, stem->IsHidden())) return false;
  if (grace) {
    CFraction start = m_Grace.start;
    start.Simplify();
    tag_GraceNote* note = nullptr;
    if (m_pTree->add_tag_Slashed(c) == nullptr || m_pTree->add_tag_SmallSize(c) == nullptr ||
        (note = m_pTree->add_tag_GraceNote(c)) == nullptr)
      return false;
    // The tag takes the start before this stem's own length is added. With a scale of 1/4, two
    // grace eighths start at 0 and 1/32.
    note->set_start_time(static_cast<short>(start.Num()), static_cast<short>(start.Den()));
    CFraction step = Nominal(d) * m_Grace.scale;
    m_Grace.start += step;
    m_Grace.start.Simplify();
  }
  // The marks, each a chunk of its own after the stem.
  const auto vertical = [](int mark) -> unsigned char { return mark < 0 ? 1 : 2; };
  // The cast restores the sign if the value arrives as a plain byte, so 255 is read as -1.
  const int fermata = static_cast<signed char>(stem->GetFermata());
  if (fermata != 0 && !AddArticulation(8, vertical(fermata))) return false;
  auto* notes = dynamic_cast<CStemChunk*>(stem);
  // Fermatas apply to any duration, but the marks below exist only on a CStemChunk, so other
  // durations are finished here.
  if (notes == nullptr) return true;
  const CStemArticulation& a = notes->GetArticulation();
  const int accent = a.Get(CStemArticulation::kAccent), strong = a.Get(CStemArticulation::kStrongAccent);
  const int staccato = a.Get(CStemArticulation::kStaccato), tenuto = a.Get(CStemArticulation::kTenuto);
  const int turn = a.Get(CStemArticulation::kTurn), mordent = a.Get(CStemArticulation::kMordent);
  const int inverted = a.Get(CStemArticulation::kInvertedMordent);
  // Compares the byte with 255, that is -1. Unlike the test above, another negative value such as
  // -2 gives 2 here.
  const auto byteVertical = [](int mark) -> unsigned char { return static_cast<unsigned char>(mark) == 255 ? 1 : 2; };
  if (accent != 0 && !AddArticulation(2, vertical(accent))) return false;
  if (strong != 0 && !AddArticulation(1, vertical(strong))) return false;
  if (staccato != 0 && !AddArticulation(4, byteVertical(staccato))) return false;
  if (tenuto != 0 && !AddArticulation(3, byteVertical(tenuto))) return false;
  if (turn != 0 && !AddOrnament(5, vertical(turn))) return false;
  // The accidental follows its ornament at once, before the next ornament is written, and takes
  // the same side.
  if (mordent != 0) {
    if (!AddOrnament(1, vertical(mordent))) return false;
    const int accidental = static_cast<unsigned char>(a.Get(CStemArticulation::kUpperAccidental));
    if (accidental != 0 && !AddMarkAccidental(accidental, vertical(mordent))) return false;
  }
  if (inverted != 0) {
    if (!AddOrnament(2, vertical(inverted))) return false;
    const int accidental = static_cast<unsigned char>(a.Get(CStemArticulation::kLowerAccidental));
    if (accidental != 0 && !AddMarkAccidental(accidental, vertical(inverted))) return false;
  }
  // The stroke count is read as an unsigned byte; the strokes are written as attached to this
  // stem, with none unattached.
  const int strokes = static_cast<unsigned char>(a.Get(CStemArticulation::kTremolo));
  if (strokes != 0) {
    chk_Tremolo* tremolo = m_pTree->add_chk_Tremolo(nullptr);
    if (tremolo == nullptr) return false;
    tremolo->set_attached(strokes);
    tremolo->set_unattached(0);
  }
  return true;
}

bool CEMF_FIN::FINConvertRest(int offset) {
  CDurationChunk* rest = AsDuration(m_Iterator.GetChunk(offset));
  if (rest == nullptr) return false;
  // Sets m_StemDuration, which is read for the rest's duration further down.
  m_pTimeCalc->SetNextStem(rest);
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  const int d = static_cast<int>(rest->GetDuration());
  // Picks the edge that touches a staff line: a whole rest hangs from its top edge, a half rest
  // sits on its bottom edge, and others are measured at their middle.
  const int y = d == 2 ? r.top : d == 3 ? r.bottom : (r.top + r.bottom) / 2;
  // A staff of four spaces has eight steps, counted up from the bottom line. With H = 80 a step is
  // 10, so a whole rest with its top at y = 20 gets step 6. A staff of no height gives step 0.
  const double space = m_nH / 8.0;
  const int step = space > 0 ? static_cast<int>(std::floor((m_nH - y) / space + 0.5)) : 0;
  chk_Rest* c = m_pTree->add_chk_Rest(nullptr);
  if (c == nullptr) return false;
  c->set_shape(d);
  c->set_staff_step(step);
  const CFraction& duration = m_pTimeCalc->m_StemDuration;
  c->set_duration(static_cast<short>(duration.Num()), static_cast<short>(duration.Den()));
  if (!AddAbsPlace(c, (r.left + r.right) / 2 - m_E.x, (r.top + r.bottom) / 2 - m_E.y)) return false;
  tag_VoiceID* voice = m_pTree->add_tag_VoiceID(c);
  if (voice == nullptr) return false;
  voice->set_id(rest->GetVoice());
  if (!AddInvisible(c, rest->IsHidden())) return false;
  // At most eight dots are written, whatever the count in the score.
  for (int i = 0; i < rest->GetNumDots() && i < 8; ++i)
    if (m_pTree->add_chk_AugmnDot(nullptr) == nullptr) return false;
  const int fermata = static_cast<signed char>(rest->GetFermata());
  return fermata == 0 || AddArticulation(8, fermata < 0 ? 1 : 2);
}

bool CEMF_FIN::FINConvertNote(int offset) {
  auto* note = dynamic_cast<CNoteChunk*>(m_Iterator.GetChunk(offset));
  // A notehead takes its duration and dots from the last stem of the walk, so the stem's record
  // must come before those of its notes.
  CDurationChunk* stem = AsDuration(m_Iterator.GetChunk(m_nLastStem));
  if (note == nullptr || stem == nullptr) return false;
  const int d = static_cast<int>(stem->GetDuration());
  chk_Notehead* c = m_pTree->add_chk_Notehead(nullptr);
  if (c == nullptr) return false;
  // Durations 1 to 3 have notehead shapes of their own; shorter notes, and codes below 1, share
  // shape 4.
  c->set_shape(d <= 3 ? (d < 1 ? 4 : d) : 4);
  c->set_staff_step(note->GetPitch() & 0xFF);
  CFraction duration = m_pTimeCalc->m_StemDuration;
  // The calculator did not count the grace stem, so its m_StemDuration belongs to something else.
  // The length is worked out here just as FINConvertStem does for the grace start times.
  if (m_Grace.count > 0) {
    duration = Nominal(d) * m_Grace.scale;
    duration.Simplify();
  }
  c->set_duration(static_cast<short>(duration.Num()), static_cast<short>(duration.Den()));
  if (!AddLogPlace(c, note->IsLeftOfStem() ? 2 : 1, 0, 0)) return false;
  // Holds the type of the chunk written last around this notehead, so that a glissando or arpeggio
  // is placed against the outermost one. Four blanks mean the notehead itself, and no override is
  // written.
  const char* anchor = "    ";
  const int accidental = static_cast<unsigned char>(note->GetAccidental());
  if (accidental != 0) {
    // The low three bits are flags beside the kind, and the bit of value 4 asks for parentheses. A
    // value of 36 is thus kind 32, shape 2, in parentheses.
    const int kind = accidental & ~7;
    chk_Accidental* a = m_pTree->add_chk_Accidental(nullptr);
    if (a == nullptr) return false;
    a->set_shape(kind == 48 ? 1 : kind == 32 ? 2 : kind == 128 ? 4 : kind == 192 ? 5 : 3);
    anchor = "acdl";
    if (accidental & 4) {
      chk_Parenthesis* p = m_pTree->add_chk_Parenthesis(nullptr);
      if (p == nullptr) return false;
      p->set_shape(7);
      anchor = "pren";
    }
  }
  for (int i = 0; i < stem->GetNumDots() && i < 8; ++i) {
    if (m_pTree->add_chk_AugmnDot(nullptr) == nullptr) return false;
    anchor = "augd";
  }
  if (note->GetGlissIn() != nullptr || note->GetGlissOut() != nullptr) {
    if (!FINConvertGlissando(note, anchor)) return false;
    anchor = "glis";
  }
  if (note->IsInArpeggio() && !FINConvertArpeggio(note, anchor)) return false;
  // Side 0 is the tie that ends on this note and side 1 the one that starts here, so on a note
  // with both the old tie is closed before the new one gets its id.
  for (int side = 0; side < 2; ++side)
    if (note->GetTie(side) != nullptr && !FINConvertTie(note, side == 1)) return false;
  return true;
}

bool CEMF_FIN::FINConvertGlissando(CNoteChunk* note, const char* anchor) {
  const bool anchored = std::string(anchor) != "    ";
  // The arriving glissando is closed and its entry removed before the departing one is registered,
  // so a chain of glissandi keeps separate ids.
  if (CLongChunkData* in = note->GetGlissIn()) {
    chk_Glissando* c = m_pTree->add_chk_Glissando(nullptr);
    if (c == nullptr || !AddIDTag(c, MapGet(m_Glissandi, in->GetID(), true))) return false;
    if (anchored && !AddAnchorOvr(c, anchor)) return false;
  }
  if (CLongChunkData* out = note->GetGlissOut()) {
    chk_Glissando* c = m_pTree->add_chk_Glissando(nullptr);
    if (c == nullptr || !AddIDTag(c, MapNew(m_Glissandi, out->GetID()))) return false;
    if (anchored && !AddAnchorOvr(c, anchor)) return false;
  }
  return true;
}

bool CEMF_FIN::FINConvertArpeggio(CNoteChunk* note, const char* anchor) {
  CStemChunk* stem = note->GetStem();
  CVerticalEventChunk* event = stem != nullptr ? stem->GetVerticalEvent() : nullptr;
  if (stem == nullptr || event == nullptr || event->GetArpeggio() == nullptr) return true;
  // Only the outer two notes of the arpeggio carry a chunk. Notes between them are passed over
  // without an error.
  if (stem->GetTopArpeggioNote() != note && stem->GetBottomArpeggioNote() != note) return true;
  const unsigned int key = event->GetArpeggio()->GetID();
  // Whichever outer note comes first creates the id and the other one finds it. The entry is not
  // removed, as the order of the two is not fixed here.
  short id = MapGet(m_Arpeggios, key, false);
  if (id < 0) id = MapNew(m_Arpeggios, key);
  chk_Arpeggio* c = m_pTree->add_chk_Arpeggio(nullptr);
  if (c == nullptr || !AddIDTag(c, id)) return false;
  return std::string(anchor) == "    " || AddAnchorOvr(c, anchor);
}

bool CEMF_FIN::FINConvertTie(CNoteChunk* note, bool atFirst) {
  CTieChunkData* tie = note->GetTie(atFirst ? 1 : 0);
  if (tie == nullptr) return true;
  CNoteChunk* other = atFirst ? tie->GetSecondNote() : tie->GetFirstNote();
  CQVFStaff* staff = m_Iterator.GetCurrentStaff();
  // A tie lies within one line when its other note has a rectangle on the current laid-out staff.
  // Otherwise, or without another note, it is split at the system break and has four nodes instead
  // of two.
  const bool sameLine = other != nullptr && staff != nullptr && other->GetRectForStaff(staff) != nullptr;
  const int nodes = sameLine ? 2 : 4;
  if (atFirst) {
    const short id = MapNew(m_Ties, tie->GetID());
    chk_Tie* c = m_pTree->add_chk_Tie(nullptr);
    tag_NumNodes* n = nullptr;
    tag_TieDir* dir = nullptr;
    if (c == nullptr || !AddAbsPlace(c, 0, 0) || !AddIDTag(c, id) || (n = m_pTree->add_tag_NumNodes(c)) == nullptr ||
        (dir = m_pTree->add_tag_TieDir(c)) == nullptr || !AddInvisible(c, tie->IsHidden()))
      return false;
    n->set_num_of_nodes(nodes);
    dir->set_direction(tie->IsBelow() ? 2 : 1);
    if (nodes == 4) {
      chk_Tie* end = m_pTree->add_chk_Tie(nullptr);
      // Closes the first half of a split tie 60 dots to the right, marked as ending with the
      // system. The id stays registered for the second half.
      if (end == nullptr || !AddAbsPlace(end, 60, 0) || !AddIDTag(end, id) || m_pTree->add_tag_MEndSys(end) == nullptr)
        return false;
    }
    return true;
  }
  // Looked up before the split is handled, because the restart at the system's beginning and the
  // final node share the id.
  const short id = MapGet(m_Ties, tie->GetID(), true);
  if (nodes == 4) {
    chk_Tie* start = m_pTree->add_chk_Tie(nullptr);
    // Reopens the split tie 60 dots to the left of its end, marked as starting with the system.
    if (start == nullptr || !AddAbsPlace(start, -60, 0) || !AddIDTag(start, id) ||
        m_pTree->add_tag_MStartSys(start) == nullptr)
      return false;
  }
  chk_Tie* c = m_pTree->add_chk_Tie(nullptr);
  return c != nullptr && AddAbsPlace(c, 0, 0) && AddIDTag(c, id);
}

bool CEMF_FIN::FINConvertBeam(int offset) {
  // The beam is found through the last stem, not through the record at offset. A stem without a
  // beam needs no chunk and counts as success.
  CDurationChunk* stem = AsDuration(m_Iterator.GetChunk(m_nLastStem));
  if (stem == nullptr || stem->GetBeam() == nullptr) return true;
  (void)offset;
  CBeamChunkData* beam = stem->GetBeam();
  int left = 0, right = 0;
  stem->GetLeftRightBeams(left, right, false);
  chk_Beam* c = m_pTree->add_chk_Beam(nullptr);
  if (c == nullptr) return false;
  c->set_prts_to_left(left);
  c->set_prts_to_right(right);
  if (beam->GetFirstStem() == stem) {
    // A beam of a single stem has nothing to connect, so it gets neither an id nor a node count.
    if (beam->GetNumStems() > 1) {
      tag_NumNodes* n = nullptr;
      if (!AddIDTag(c, MapNew(m_Beams, beam->GetID())) || (n = m_pTree->add_tag_NumNodes(c)) == nullptr) return false;
      n->set_num_of_nodes(beam->GetNumStems());
    }
    return true;
  }
  // Later stems reuse the id from the first stem, and the last one releases the entry.
  return AddIDTag(c, MapGet(m_Beams, beam->GetID(), beam->GetLastStem() == stem));
}

bool CEMF_FIN::FINConvertSlur(int offset) {
  CChunk* marker = m_Iterator.GetChunk(offset);
  CLongChunkData* data = DataOf(marker);
  if (data == nullptr) return false;
  // A slur's start comes before the stem it belongs to, so the marker is kept until
  // FINConvertBegSlurs runs after that stem. An end refers to the stem already passed.
  if (marker->GetType() == MakeTypeCode("slu[")) {
    m_WaitingSlurs.push_back(marker);
    return true;
  }
  if (m_nLastStem < 0) return true;
  const short id = MapGet(m_Slurs, data->GetID(), true);
  // The id exists only once the start has been written, so an end that comes before it has nothing
  // to join.
  if (id < 0) return false;
  const CPoint p2 = m_Iterator.GetBezierPointDpi(offset, 2, kDpi);
  const CPoint p3 = m_Iterator.GetBezierPointDpi(offset, 3, kDpi);
  const CPoint ref = CalcStemRefPoint(m_nLastStem);
  chk_Slur* c = m_pTree->add_chk_Slur(nullptr);
  tag_BezierIn* in = nullptr;
  if (c == nullptr || !AddAbsPlace(c, p3.x - ref.x, p3.y - ref.y) || !AddIDTag(c, id) ||
      (in = m_pTree->add_tag_BezierIn(c)) == nullptr)
    return false;
  // The control point is stored relative to the slur's end point, not to the stem: an end at x =
  // 500 with the control point at 470 gives -30.
  in->set_horizontal(p2.x - p3.x);
  in->set_vertical(p2.y - p3.y);
  return true;
}

bool CEMF_FIN::FINConvertBegSlurs() {
  std::vector<CChunk*> waiting;
  // Emptying the member list first makes sure each start is tried once, even if it cannot be
  // written.
  waiting.swap(m_WaitingSlurs);
  bool ok = true;
  for (CChunk* marker : waiting) {
    CLongChunkData* data = DataOf(marker);
    if (data == nullptr) continue;
    int at = m_Iterator.FindChunkOffset(marker);
    // If the start marker is not among this staff's records, the end marker's record is used to
    // read the curve's points.
    if (at < 0) at = m_Iterator.FindChunkOffset(reinterpret_cast<CChunk*>(data->GetEndEnd()));
    if (at < 0) continue;
    const CPoint p0 = m_Iterator.GetBezierPointDpi(at, 0, kDpi);
    const CPoint p1 = m_Iterator.GetBezierPointDpi(at, 1, kDpi);
    const CPoint ref = CalcStemRefPoint(m_nLastStem);
    chk_Slur* c = m_pTree->add_chk_Slur(nullptr);
    tag_NumNodes* n = nullptr;
    tag_TieDir* dir = nullptr;
    tag_BezierOut* out = nullptr;
    if (c == nullptr || !AddAbsPlace(c, p0.x - ref.x, p0.y - ref.y) || !AddIDTag(c, MapNew(m_Slurs, data->GetID())) ||
        (n = m_pTree->add_tag_NumNodes(c)) == nullptr || (dir = m_pTree->add_tag_TieDir(c)) == nullptr ||
        (out = m_pTree->add_tag_BezierOut(c)) == nullptr || !AddInvisible(c, data->IsHidden())) {
      // A slur that fails does not hold up the remaining ones; the failure is only remembered for
      // the result.
      ok = false;
      continue;
    }
    n->set_num_of_nodes(2);
    // y grows downward, so a first control point with a larger y than the start means a curve
    // below, direction 2.
    dir->set_direction(p0.y < p1.y ? 2 : 1);
    out->set_horizontal(p1.x - p0.x);
    out->set_vertical(p1.y - p0.y);
  }
  return ok;
}

bool CEMF_FIN::FINConvertTuplet(int offset) {
  auto* tuplet = dynamic_cast<CTupletChunkData*>(DataOf(m_Iterator.GetChunk(offset)));
  CDurationChunk* stem = AsDuration(m_Iterator.GetChunk(m_nLastStem));
  if (tuplet == nullptr || stem == nullptr) return false;
  if (m_Iterator.GetChunkType(offset) == MakeTypeCode("tup[")) {
    if (tuplet->GetStems().empty()) return false;
    const short id = MapNew(m_Tuplets, tuplet->GetID());
    chk_Tuplet* c = m_pTree->add_chk_Tuplet(nullptr);
    tag_TupletDes* des = nullptr;
    tag_NumNodes* n = nullptr;
    if (c == nullptr || (des = m_pTree->add_tag_TupletDes(c)) == nullptr) return false;
    // The ratio is written as two fractions over 1, so a triplet of three in the time of two is
    // stored as 3, 1, 2, 1.
    des->set_a_b_c_d(static_cast<short>(tuplet->GetActual()), 1, static_cast<short>(tuplet->GetNormal()), 1);
    if (!AddLogPlace(c, 0, tuplet->GetBasePitchEx() > 0x8800600 ? 1 : 2, 0) || !AddInvisible(c, tuplet->IsHidden()) ||
        !AddIDTag(c, id) || (n = m_pTree->add_tag_NumNodes(c)) == nullptr)
      return false;
    n->set_num_of_nodes(static_cast<int>(tuplet->GetStems().size()) + 1);
  } else {
    chk_Tuplet* c = m_pTree->add_chk_Tuplet(nullptr);
    // The entry stays registered until the tuplet's last stem, so several markers can share the
    // id.
    if (c == nullptr || !AddIDTag(c, MapGet(m_Tuplets, tuplet->GetID(), tuplet->GetLastStem() == stem))) return false;
  }
  // Reached from both branches, so the start marker and the later ones alike pass the tuplet's
  // ratio to the calculator.
  m_pTimeCalc->TupletizedStem(tuplet->GetActual(), tuplet->GetNormal());
  return true;
}

bool CEMF_FIN::FINConvertTrill(int offset, bool start) {
  // From the walk: a mark nearer the next stem than the last one waits for
  // that stem (FINConvertWaitingTrills after it).
  const bool waited = std::find(m_WaitingTrillsDone.begin(), m_WaitingTrillsDone.end(), offset) != m_WaitingTrillsDone.end();
  CLongChunkData* trill = DataOf(m_Iterator.GetChunk(offset));
  if (trill == nullptr) return false;
  // Only a trill drawn as a line registers an id. The end of a plain trill sign finds none and
  // needs no chunk.
  if (!start && MapGet(m_Trills, trill->GetID(), false) < 0) return true;
  if (!waited) {
    const CRect mark = m_Iterator.GetOriginDPI(offset, kDpi);
    const int next = m_Iterator.GetNextChunkOffset(MakeTypeCode("stem"), offset);
    const int nextLeft = next >= 0 ? m_Iterator.GetOriginDPI(next, kDpi).left : 0;
    bool wait = false;
    // Before the first stem the mark can only wait for the next one; with no stem at all there is
    // nothing to attach it to, and it is dropped.
    if (m_nLastStem < 0) {
      if (next < 0) return true;
      wait = true;
    } else if (next >= 0) {
      const int lastLeft = m_Iterator.GetOriginDPI(m_nLastStem, kDpi).left;
      // A start compares left edges, an end uses its right edge. With the last stem at 100, the
      // mark at 160 and the next stem at 200, 40 is less than 60 and the mark waits. Equal
      // distances stay with the last stem.
      if (start)
        wait = std::abs(nextLeft - mark.left) < std::abs(mark.left - lastLeft);
      else
        wait = std::abs(nextLeft - mark.right) < std::abs(mark.right - lastLeft);
    }
    if (wait) {
      m_WaitingTrills.push_back(offset);
      return true;
    }
  }
  if (!start) {
    const short id = MapGet(m_Trills, trill->GetID(), true);
    chk_Ornament* c = m_pTree->add_chk_Ornament(nullptr);
    if (c == nullptr) return false;
    c->set_shape(10);
    return AddIDTag(c, id);
  }
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  // A trill line: the mark reaches past the stem of the next event.
  const int nextEvent = m_Iterator.GetNextChunkOffset(MakeTypeCode("vert"), offset);
  const int nextStem = nextEvent >= 0 ? m_Iterator.GetNextChunkOffset(MakeTypeCode("stem"), nextEvent) : -1;
  // A trill that stops short of the next event's stem, or has no later event on the staff, is
  // written as a single sign of shape 7.
  const bool line = nextStem >= 0 && r.right > m_Iterator.GetOriginDPI(nextStem, kDpi).left;
  chk_Ornament* c = m_pTree->add_chk_Ornament(nullptr);
  if (c == nullptr) return false;
  c->set_shape(line ? 10 : 7);
  if (line) {
    tag_Width* w = m_pTree->add_tag_Width(c);
    tag_NumNodes* n = m_pTree->add_tag_NumNodes(c);
    // This entry is what lets the end marker be recognised later, so it must be made for lines
    // only.
    if (w == nullptr || n == nullptr || !AddIDTag(c, MapNew(m_Trills, trill->GetID()))) return false;
    w->set_width(r.right - r.left);
    n->set_num_of_nodes(2);
  }
  if (!AddInvisible(c, trill->IsHidden()) || !AddLogPlace(c, 0, trill->GetBasePitchEx() < 0x8800600 ? 2 : 1, 0))
    return false;
  const int accidental = trill->GetAccidental();
  if (accidental != 0) {
    chk_Accidental* a = m_pTree->add_chk_Accidental(nullptr);
    if (a == nullptr) return false;
    a->set_shape(accidental == 32 ? 2 : accidental == 128 ? 4 : accidental == 8 ? 3 : 0);
    if (m_pTree->add_tag_SmallSize(a) == nullptr || !AddAnchorOvr(a, "ornm") || !AddLogPlace(a, 0, 1, 0)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Grace notes

void CEMF_FIN::GetGraceNotesInfo(int offset) {
  // Looks ahead from the first grace event, counting grace events and adding up their nominal
  // lengths. It stops at a barline or at the main event's stem, and only fills m_Grace without
  // writing chunks.
  m_Grace.Reset();
  CFraction sum(0, 1);
  bool afterGrace = false;
  bool main = false;
  CFraction mainDuration(0, 1);
  for (int i = offset; i >= 0 && i < m_Iterator.GetNumOfRecords(); ++i) {
    const unsigned long type = m_Iterator.GetChunkType(i);
    if (type == MakeTypeCode("brln")) break;
    if (type == MakeTypeCode("vert")) {
      auto* event = dynamic_cast<CVerticalEventChunk*>(m_Iterator.GetChunk(i));
      if (event != nullptr && event->IsGrace()) {
        ++m_Grace.count;
        afterGrace = true;
      } else {
        afterGrace = false;
        main = true;
        m_Grace.mainX = m_Iterator.GetOriginDPI(i, kDpi).left;
      }
    } else if (type == MakeTypeCode("stem")) {
      CDurationChunk* stem = AsDuration(m_Iterator.GetChunk(i));
      // Stems after a grace event go into the sum, while the first stem after a main event gives
      // the main duration and ends the search.
      if (afterGrace && stem != nullptr) {
        sum += Nominal(static_cast<int>(stem->GetDuration()));
        sum.Simplify();
      } else if (main && stem != nullptr) {
        mainDuration = CTimeCalc::CalcStemDuration(stem, m_pTimeCalc->m_MeasureLength);
        break;
      }
    }
  }
  // Without a main stem or grace lengths there is nothing to divide by or scale to, so a fixed
  // quarter is used. A main event that was found keeps its x; otherwise the first grace event's
  // own x is taken.
  if (mainDuration.Num() == 0 || sum.Num() == 0) {
    m_Grace.scale = CFraction(1, 4);
    m_Grace.noMain = 1;
    if (!main) m_Grace.mainX = m_Iterator.GetOriginDPI(offset, kDpi).left;
  } else {
    // min(2 x main / sum, 1) / 4
    CFraction ratio = (2u * mainDuration) * CFraction(sum.Den(), sum.Num());
    ratio.Simplify();
    if (CFraction(1, 1) < ratio) ratio = CFraction(1, 1);
    m_Grace.scale = ratio * CFraction(1, 4);
    m_Grace.scale.Simplify();
  }
  m_Grace.start = CFraction(0, 1);
}

bool CEMF_FIN::FINConvertGrcn(int offset) {
  // The first grace event has already handled the whole group, and m_Grace must keep its running
  // start time, so later ones do nothing.
  if (m_Grace.count > 0) return true;
  GetGraceNotesInfo(offset);
  m_pTimeCalc->SetNextEvent(0);
  // E is set to the main event, not to the grace note, so grace stems to its left get negative
  // offsets. The slice written here also serves the main event, for which FINConvertVertEvn then
  // adds none.
  m_E.x = m_Grace.mainX;
  return AddTimeSlice(2, m_pTimeCalc->m_TimeInMeasure, CPoint(m_E.x - m_M.x, m_nH));
}
