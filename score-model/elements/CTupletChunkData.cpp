/*
 * Keeps a tuplet's ratio, text, voice and end heights, and works out which duration chunks lie
 * between its two markers. ReassociateStems rebuilds that list from the markers and the voice, so
 * it has to run again after either changes; the placement, beam and duration analysis read the
 * list as it stands. Edits go through atoms when the operator records, else straight to the fields
 * or an atom's static DoIt. The piece class holds no tuplet values of its own: drawing, hit
 * rectangles, edit points and menu command come from the shared data object, and a dragged point
 * writes its height back there.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CTupletChunkData.h"

#include <algorithm>
#include <cstdio>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpLongChunkDel.h"
#include "score-model/atoms/COpLongChunkEndCreate.h"
#include "score-model/atoms/COpLongChunkEndDel.h"
#include "score-model/atoms/COpLongChunkVoice.h"
#include "score-model/atoms/COpTupletParam.h"
#include "score-model/atoms/COpTupletSetData.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CStaff.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {

// File versions that added the voice and the end heights.
const unsigned short kFirstVersionWithVoice = 524;
// The two limits are independent: a file of version 520 carries the heights but no voice, so its
// tuplet keeps voice -1.
const unsigned short kFirstVersionWithHeights = 514;
// Document preferences: the tuplet display style and its second switch;
// application preference: tuplets are drawn on tablature staves.
const unsigned int kPrefTupletStyle = 8208;
const unsigned int kPrefTupletSwitch = 8209;
const unsigned int kPrefDrawOnTablature = 72;
// Heights that keep a tuplet clear of its staff: the middle line's
// neighbourhood decides above or below; the bottom line and six steps
// above the top line bound the placement.
const long long kBelowSum = 0x11000802LL;
// A staff step is 256 units, so kAboveTop is 14 steps over the bottom line (8 to the top line, 6
// beyond): 14 * 256 = 0xe00. The middle line is 0x8800400; both ends on it add up to 0x11000800,
// just under kBelowSum, and so still count as below.
const int kBottomLine = 0x8800000;
const int kAboveTop = 0x8800e00;
const ESMoveType kMoveStaffRelative = static_cast<ESMoveType>(3);
const unsigned long kStaffRelativePoint = 1;

using score_atom_steps::Records;

using score_atom_steps::Execute;

// Null for a staff that is missing or not in a part; callers must cope with that.
IPropertiesOwner* PropertiesOf(const CStaff* staff) {
  return staff != nullptr && staff->GetPart() != nullptr ? staff->GetPart()->GetDocProperties() : nullptr;
}

// Without properties the style counts as 0, so the ends stay together. The data object and its
// pieces share this test, which keeps the rule for styles 0 and 3 in one place.
bool KeepsEndsTogether(IPropertiesOwner* properties) {
  const int style = properties != nullptr ? properties->GetPropertyValue_int(kPrefTupletStyle) : 0;
  return style == 0 || style == 3;
}

}  // namespace

CTupletChunkData::CTupletChunkData(unsigned int id)
    : CLongChunkPiecedData(kType, id),
      m_nActual(3),
      m_nNormal(2),
      m_strText("3"),
      m_nVoice(-1),
      m_nLeftHeight(TUPLET_DEFAULT_HEIGHT),
      m_nRightHeight(TUPLET_DEFAULT_HEIGHT) {}

// Covered chunks are called back here, so they must still exist. After ReleaseForDisposal the list
// is empty and no chunk is touched.
CTupletChunkData::~CTupletChunkData() { DeassociateAllStems(); }

// The chunks are not told, so they may still name this tuplet; use it when they are being
// discarded too.
void CTupletChunkData::ReleaseForDisposal() {
  m_Stems.clear();
  m_pStartEnd = nullptr;
  m_pEndEnd = nullptr;
  SetStaffDirect(nullptr);
}

CLongChunkPiece* CTupletChunkData::MakePiece(unsigned int id) { return new CTupletChunk(id, this); }

// Returns null when a measure or the staff is missing. The direct path makes the tuplet first,
// because both markers are created on it.
CTupletChunkData* CTupletChunkData::Create(CScoreOperator* op, CMeasure* m1, int pos1, CMeasure* m2, int pos2) {
  if (m1 == nullptr || m2 == nullptr || m1->GetStaff() == nullptr) return nullptr;
  if (Records(op)) return dynamic_cast<CTupletChunkData*>(CreateWithMarkers(op, kType, 0, m1, pos1, m2, pos2));
  CStaff* staff = m1->GetStaff();
  CScoreIdGenerator* generator = staff->GetIDGen();
  // Markers take their identifiers from the staff's generator even when there is an operator; the
  // operator is the fallback, then 0. The tuplet itself asks the operator first.
  auto staffId = [&]() { return generator != nullptr ? generator->GetNewID() : (op != nullptr ? op->GetNewID() : 0u); };
  const unsigned int id = op != nullptr ? op->GetNewID() : staffId();
  if (!COpLongChunkCreate::DoIt(staff, kType, id, 0)) return nullptr;
  // DoIt reports only success, so the new object is looked up by the identifier just given to it.
  auto* tuplet = dynamic_cast<CTupletChunkData*>(staff->FindLongChunkByID(id));
  if (tuplet == nullptr) return nullptr;
  COpLongChunkEndCreate::DoIt(tuplet, m1, kStartType, staffId(), pos1);
  COpLongChunkEndCreate::DoIt(tuplet, m2, kEndType, staffId(), pos2);
  return tuplet;
}

// Ratio and text.

void CTupletChunkData::SetData(CScoreOperator* op, int actual, int normal, const std::string& text) {
  // A null operator writes the fields at once, with nothing to undo.
  if (op == nullptr) {
    SetData(actual, normal, text.c_str());
    return;
  }
  Execute(op, new COpTupletSetData(this, actual, normal, text));
}

// The ratio is stored unchecked, so a 0 stays in the field and GetActual or GetNormal turns it
// into 1 on reading. A null text becomes an empty one.
void CTupletChunkData::SetData(int actual, int normal, const char* text) {
  m_nActual = actual;
  m_nNormal = normal;
  m_strText = text != nullptr ? text : "";
}

// Takes normal before actual, the reverse of SetData, yet prints actual first: (2, 3) gives "3",
// (8, 9) gives "9:8". Both numbers must match a row, so (2, 5) gives "5:2".
std::string CTupletChunkData::GetStringFor(int normal, int actual) {
  struct Known {
    int normal, actual;
    const char* text;
  } static const known[] = {{2, 3, "3"}, {3, 2, "2"}, {3, 4, "4"}, {4, 5, "5"}, {4, 6, "6"}, {4, 7, "7"}};
  for (const Known& k : known)
    if (k.normal == normal && k.actual == actual) return k.text;
  char text[32];
  std::snprintf(text, sizeof text, "%i:%i", actual, normal);
  return text;
}

// Writes through the direct SetData, so nothing is recorded for undo. For example 6 becomes six in
// the time of four with the text "6".
void CTupletChunkData::SetStringNumber(int n) {
  if (n < 2 || n > 10) return;
  char text[8];
  std::snprintf(text, sizeof text, "%d", n);
  int normal;
  if (n == 2)
    normal = 3;
  else if (n == 3)
    normal = 2;
  else if (n == 4)
    normal = 3;
  else if (n <= 7)
    normal = 4;
  else
    normal = 12;
  SetData(n, normal, text);
}

// Heights.

void CTupletChunkData::SetParam(CScoreOperator* op, tuplet_param param, int value) {
  // A null or non-recording operator is fine here: the atom's static DoIt then applies the change
  // without recording it.
  if (Records(op))
    Execute(op, new COpTupletParam(this, param, value));
  else
    COpTupletParam::DoIt(this, param, value);
}

// An unknown parameter is ignored here and reads as 0 in GetParam.
void CTupletChunkData::SetParamDirect(tuplet_param param, int value) {
  if (param == TUPLET_LEFT_HEIGHT)
    m_nLeftHeight = value;
  else if (param == TUPLET_RIGHT_HEIGHT)
    m_nRightHeight = value;
}

int CTupletChunkData::GetParam(tuplet_param param) const {
  return param == TUPLET_LEFT_HEIGHT ? m_nLeftHeight : param == TUPLET_RIGHT_HEIGHT ? m_nRightHeight : 0;
}

bool CTupletChunkData::KeepLeftRightPitchTogether() const { return KeepsEndsTogether(PropertiesOf(GetStaff())); }

// Integer arithmetic, rounded down at each division. With a line distance of 16, e is 18: a normal
// staff gives 18 + 9 = 27, a tablature staff 9 + 4 = 13, about half.
int CTupletChunkData::GetEndOffset(int lineDistance) const {
  const int e = lineDistance * 9 / 8;
  if (GetStaff() != nullptr && GetStaff()->IsTabulature()) return e / 2 + (e / 2) / 2;
  return e + e / 2;
}

// Covered chunks.

void CTupletChunkData::AssociateStem(CDurationChunk* chunk) {
  // Appends without looking for duplicates, so the list order is the order of association.
  // GetPrevStem, GetNextStem, IsFirst and IsLast depend on it.
  if (chunk != nullptr) m_Stems.push_back(chunk);
}

void CTupletChunkData::DeassociateStem(CDurationChunk* chunk) { m_Stems.remove(chunk); }

void CTupletChunkData::DeassociateAllStems() {
  // Each chunk takes itself off the list through DeassociateStem.
  while (!m_Stems.empty()) {
    CDurationChunk* chunk = m_Stems.front();
    chunk->DeassociateTuplet(this);
    // If the chunk did not take itself off, it is dropped here; otherwise the loop would never
    // end.
    if (!m_Stems.empty() && m_Stems.front() == chunk) m_Stems.pop_front();
  }
}

// Starts from an empty list, so repeated calls do not pile up entries. Events are taken in the
// order of the walk and, for voice -1, voices in rising order within an event. The chunk is told
// through AssociateTuplet, so that both sides of the link are kept.
void CTupletChunkData::ReassociateStems() {
  DeassociateAllStems();
  ForEachEventBetweenMarkers([this](CVerticalEventChunk* event) {
    for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
      if (m_nVoice != -1 && voice != m_nVoice) continue;
      CDurationChunk* chunk = event->GetStem(voice);
      if (chunk != nullptr) chunk->AssociateTuplet(this);
    }
  });
}

// Null both for the first chunk and for one the tuplet does not cover; GetNextStem does the same
// at the other end.
CDurationChunk* CTupletChunkData::GetPrevStem(const CDurationChunk* chunk) const {
  auto it = std::find(m_Stems.begin(), m_Stems.end(), chunk);
  return it == m_Stems.end() || it == m_Stems.begin() ? nullptr : *std::prev(it);
}

CDurationChunk* CTupletChunkData::GetNextStem(const CDurationChunk* chunk) const {
  auto it = std::find(m_Stems.begin(), m_Stems.end(), chunk);
  return it == m_Stems.end() || std::next(it) == m_Stems.end() ? nullptr : *std::next(it);
}

bool CTupletChunkData::IsFirst(const CDurationChunk* chunk) const { return !m_Stems.empty() && m_Stems.front() == chunk; }

bool CTupletChunkData::IsLast(const CDurationChunk* chunk) const { return !m_Stems.empty() && m_Stems.back() == chunk; }

// Compares events, not chunks: with several voices, a chunk on the first event can fail the chunk
// overload while its event passes here.
bool CTupletChunkData::IsFirst(const CVerticalEventChunk* event) const {
  return !m_Stems.empty() && m_Stems.front()->GetVerticalEvent() == event;
}

bool CTupletChunkData::IsLast(const CVerticalEventChunk* event) const {
  return !m_Stems.empty() && m_Stems.back()->GetVerticalEvent() == event;
}

// Placement.

bool CTupletChunkData::IsBelow() const { return static_cast<long long>(m_nLeftHeight) + m_nRightHeight < kBelowSum; }

void CTupletChunkData::GetPitchesFromStems(CScoreOperator* op) {
  if (m_Stems.empty()) return;
  int height;
  if (IsBelow()) {
    int lowest = m_Stems.front()->GetDownEnd(false);
    for (CDurationChunk* chunk : m_Stems) lowest = std::min(lowest, chunk->GetDownEnd(false));
    height = std::min(lowest - 768, kBottomLine) - 768;
  } else {
    int highest = 0;
    for (CDurationChunk* chunk : m_Stems) highest = std::max(highest, chunk->GetUpEnd(false));
    // No chunk gave an up end above 0, so the heights are left alone.
    if (highest == 0) return;
    height = std::max(highest + 768, kAboveTop);
  }
  SetParam(op, TUPLET_LEFT_HEIGHT, height);
  SetParam(op, TUPLET_RIGHT_HEIGHT, height);
}

// Works on a list already filled by ReassociateStems and does nothing on an empty one. Markers
// move with a null operator, so none of this can be undone. Each move rebuilds the list, which is
// why the ends are fetched anew through first() and last() and checked for null between steps.
void CTupletChunkData::PostRecog_SetupPositionAndVoice() {
  if (m_Stems.empty()) return;
  CDurationChunk* pick = m_Stems.front();
  for (CDurationChunk* chunk : m_Stems) {
    // Picks the chunk reaching furthest towards the tuplet's side, the lowest down end or the
    // highest up end; a tie keeps the earlier one. Its voice becomes the tuplet's.
    if (IsBelow() ? chunk->GetDownEnd(false) < pick->GetDownEnd(false) : chunk->GetUpEnd(false) > pick->GetUpEnd(false))
      pick = chunk;
  }
  m_nVoice = pick->GetVoice();
  ReassociateStems();
  auto posOf = [](CDurationChunk* chunk) { return chunk->GetLogicalPos(); };
  auto moveStart = [&](int pos) {
    if (GetStartEnd() != nullptr) GetStartEnd()->MoveTo(nullptr, pos);
    ReassociateStems();
  };
  auto moveEnd = [&](int pos) {
    if (GetEndEnd() != nullptr) GetEndEnd()->MoveTo(nullptr, pos);
    ReassociateStems();
  };
  auto first = [&]() { return m_Stems.empty() ? nullptr : m_Stems.front(); };
  auto last = [&]() { return m_Stems.empty() ? nullptr : m_Stems.back(); };
  // 2. A span that covers a beam but for its outer stems widens to it.
  if (!(m_Stems.size() == 3 && m_strText == "3") && first() != nullptr) {
    // Three chunks under a "3" are taken as complete and skip this step. Otherwise, in a beam A B
    // C D, a span over B and C has its ends on the second and second last stems and grows to A to
    // D.
    CBeamChunkData* beam = first()->GetBeam();
    if (beam != nullptr && beam == last()->GetBeam() && (beam->IsLastStem(last()) || beam->IsSecondLastStem(last())) &&
        (beam->IsFirstStem(first()) || beam->IsSecondStem(first()))) {
      // The markers go one position outside the outer stems, so that these fall between them.
      const int from = posOf(beam->GetFirstStem()) - 1, to = posOf(beam->GetLastStem()) + 1;
      moveStart(from);
      moveEnd(to);
    }
  }
  // 3., 4. The last chunk starts another beam.
  if (first() != nullptr) {
    CBeamChunkData* beam = last()->GetBeam();
    if (beam != nullptr && beam != first()->GetBeam()) {
      // First and second last at once means a beam of two stems. With fewer than three chunks
      // covered, its other stem is taken in.
      if (m_Stems.size() < 3 && beam->IsFirstStem(last()) && beam->IsSecondLastStem(last())) {
        moveEnd(posOf(beam->GetLastStem()) + 1);
      } else if (beam->IsFirstStem(last()) && !beam->IsSecondLastStem(last())) {
        // A longer beam is left out instead: the end marker goes before its first stem, then is
        // drawn in to just after the last chunk still covered.
        moveEnd(posOf(beam->GetFirstStem()) - 1);
        // The move may have emptied the list, hence the null check.
        if (last() != nullptr) moveEnd(posOf(last()) + 1);
      }
    }
  }
  // 5., 6. The first chunk ends another beam.
  if (first() != nullptr) {
    CBeamChunkData* beam = first()->GetBeam();
    if (beam != nullptr && beam != last()->GetBeam()) {
      // Mirror of the step above: a two-stem beam ending on the first chunk is taken in whole, a
      // longer one is excluded and the start marker set just before the first chunk left.
      if (m_Stems.size() < 3 && beam->IsLastStem(first()) && beam->IsSecondStem(first())) {
        moveStart(posOf(beam->GetFirstStem()) - 1);
      } else if (beam->IsLastStem(first()) && !beam->IsSecondStem(first())) {
        moveStart(posOf(beam->GetLastStem()) + 1);
        if (first() != nullptr) moveStart(posOf(first()) - 1);
      }
    }
  }
  // The height needs the final list, so the chunks are collected once more before it is computed.
  ReassociateStems();
  GetPitchesFromStems(nullptr);
}

// Analysis.

bool CTupletChunkData::InferTupletType(int divisions, QVF_DURATION& value, int& dots) const {
  // Adds up the chunks' durations with this tuplet's scaling undone, divides by the actual count
  // and looks for the note value. Three chunks of 4 at 12 divisions in a 3:2 tuplet give 4 / 2 * 3
  // = 6 each, sum 18, unit 6, an undotted eighth.
  if (m_Stems.empty()) return false;
  const unsigned int first = m_Stems.front()->GetTimePos(), last = m_Stems.back()->GetTimePos();
  long long sum = 0;
  for (CDurationChunk* chunk : m_Stems) {
    long long d = chunk->CalculateMusicXMLDuration(divisions);
    for (int i = 0; i < chunk->GetTupletCount(); ++i) {
      const CTupletChunkData* t = chunk->GetTuplet(i);
      // An empty tuplet has no first or last chunk to compare.
      if (t == nullptr || t->m_Stems.empty()) continue;
      const unsigned int tFirst = t->m_Stems.front()->GetTimePos(), tLast = t->m_Stems.back()->GetTimePos();
      // A tuplet strictly inside this one keeps its scaling, since its shortened notes are what
      // fill this one's units. This tuplet, enclosing ones and others of equal span are undone.
      const bool nested = t != this && tFirst >= first && tLast <= last && (tFirst > first || tLast < last);
      if (!nested) d = d / t->GetNormal() * t->GetActual();
    }
    sum += d;
  }
  if (sum % GetActual() != 0) return false;
  const long long unit = sum / GetActual();
  // Both sides are scaled by 128 to stay in integers, as a 128th can be less than one division.
  const long long u = unit * 128;
  // Runs from the shortest value up and takes the first that reaches the unit with 0, 1 or 2 dots.
  // For unit 9 at 12 divisions u is 1152; the eighth's b is 768 and 768 + 384 = 1152, so one dot.
  // A unit between two values gets the next larger one; beyond a double-dotted breve the result is
  // false.
  for (int c = QVF_HUNDRED_TWENTY_EIGHTH; c >= QVF_BREVE; --c) {
    const long long b = static_cast<long long>(divisions) * 4 * (1LL << (9 - c));
    if (b >= u || b + b / 2 >= u || b + b / 2 + b / 4 >= u) {
      value = static_cast<QVF_DURATION>(c);
      dots = b >= u ? 0 : b + b / 2 >= u ? 1 : 2;
      return true;
    }
  }
  return false;
}

// True when the non-rest chunks share one beam and the tuplet's outer chunks are that beam's first
// and last stems. The out parameter is cleared first and set only on success.
bool CTupletChunkData::IsSingleBeamTuplet(bool skipRests, CBeamChunkData** beam) const {
  if (beam != nullptr) *beam = nullptr;
  CBeamChunkData* common = nullptr;
  bool any = false;
  for (CDurationChunk* chunk : m_Stems) {
    if (chunk->GetType() == CDurationChunk::kRestType) continue;
    // The flag tells "no note seen yet" from "first note has no beam"; both leave common null.
    if (!any) common = chunk->GetBeam();
    if (chunk->GetBeam() != common) return false;
    any = true;
  }
  if (common == nullptr) return false;
  // With skipRests, rests at either edge are passed over. Without it, the outermost chunks
  // themselves must be the beam's ends, rests included.
  auto isStem = [&](CDurationChunk* c) { return !skipRests || c->GetType() != CDurationChunk::kRestType; };
  auto firstIt = std::find_if(m_Stems.begin(), m_Stems.end(), isStem);
  auto lastIt = std::find_if(m_Stems.rbegin(), m_Stems.rend(), isStem);
  if (firstIt == m_Stems.end() || lastIt == m_Stems.rend()) return false;
  if (!common->IsFirstStem(*firstIt) || !common->IsLastStem(*lastIt)) return false;
  if (beam != nullptr) *beam = common;
  return true;
}

CDurString CTupletChunkData::CreateDurationDataString() const {
  // One entry per covered chunk in list order, so the result depends on the last reassociation.
  CDurString text;
  for (CDurationChunk* chunk : m_Stems)
    text.Add(chunk->GetType() == CDurationChunk::kRestType, chunk->GetDuration(), chunk->GetNumDots());
  return text;
}

// Record.

bool CTupletChunkData::Load(CQVFLoader& loader) {
  CLongChunkData::Load(loader);
  // The byte is signed, so 0xFF reads as -1, all voices. Normal is stored before actual, and the
  // order must match SaveContents.
  if (loader.GetVersion() >= kFirstVersionWithVoice) m_nVoice = static_cast<signed char>(loader.GetValue(1));
  m_nNormal = static_cast<int>(loader.GetValue(2));
  m_nActual = static_cast<int>(loader.GetValue(2));
  m_strText = loader.GetString(CEncodingConversion::UTF8);
  if (loader.GetVersion() >= kFirstVersionWithHeights) {
    m_nLeftHeight = static_cast<int>(loader.GetValue(4));
    m_nRightHeight = static_cast<int>(loader.GetValue(4));
  }
  // Tested once at the end: on false the fields may already hold values from a cut-off record.
  return !loader.HasReadPastEnd();
}

void CTupletChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CLongChunkData::SaveContents(saver, onlyMarked);
  // Written in full with no version test. The voice keeps its low byte and the ratio its low 16
  // bits, so -1 is stored as 0xFF.
  saver.AddValue(static_cast<unsigned int>(m_nVoice) & 0xff, 1);
  saver.AddValue(static_cast<unsigned int>(m_nNormal) & 0xffff, 2);
  saver.AddValue(static_cast<unsigned int>(m_nActual) & 0xffff, 2);
  saver.AddString(m_strText, CEncodingConversion::UTF8);
  saver.AddValue(static_cast<unsigned int>(m_nLeftHeight), 4);
  saver.AddValue(static_cast<unsigned int>(m_nRightHeight), 4);
}

// Editing.

bool CTupletChunkData::Remove(CScoreOperator* op, CStaffRect*) {
  if (op != nullptr) op->BeginOperation(IDS_UNDO_DELETE_TUPLET);
  const bool records = Records(op);
  if (records) {
    // The voice goes to its default while the ratio and heights are set to what they already are.
    // That puts the present values into the action before the deletions, so that undo can give
    // them back to the recreated tuplet.
    ChangeVoice(op, -1);
    SetData(op, m_nActual, m_nNormal, m_strText);
    SetParam(op, TUPLET_LEFT_HEIGHT, m_nLeftHeight);
    SetParam(op, TUPLET_RIGHT_HEIGHT, m_nRightHeight);
    SetHidden(op, false);
  }
  // Both marker pointers are copied into the list before the first deletion, so the loop does not
  // read them from the tuplet again.
  for (CLongChunkEnd* marker : {GetStartEnd(), GetEndEnd()}) {
    if (marker == nullptr) continue;
    if (records)
      Execute(op, new COpLongChunkEndDel(marker));
    else
      COpLongChunkEndDel::DoIt(marker);
  }
  // The tuplet may be gone after this, so the result is kept in a local and no member is used
  // below.
  const bool result = records ? Execute(op, new COpLongChunkDel(this)) : COpLongChunkDel::DoIt(this);
  if (op != nullptr) op->FinishOperation();
  return result;
}

void CTupletChunkData::PasteCopyOfSelf(CStaff* staff, CScoreOperator* op, CPasteAssociationsMap* map, int,
                                       int shift) {
  PasteWithMarkers(staff, op, map, shift, 0);
}

// Takes over ratio, text and voice but not the heights. A null source or one of another kind
// changes nothing.
void CTupletChunkData::CopyParametersFrom(CScoreOperator* op, CLongChunkData* other) {
  auto* source = dynamic_cast<CTupletChunkData*>(other);
  if (source == nullptr) return;
  if (Records(op)) {
    Execute(op, new COpTupletSetData(this, source->m_nActual, source->m_nNormal, source->m_strText));
    Execute(op, new COpLongChunkVoice(this, source->m_nVoice));
  } else {
    // The voice decides which chunks are covered, so the direct path has to reassociate after
    // setting it.
    SetData(source->m_nActual, source->m_nNormal, source->m_strText.c_str());
    SetVoice(source->m_nVoice);
    Reassociate();
  }
}

// Pieces.

CTupletChunk::CTupletChunk(unsigned int id, CTupletChunkData* data) : CLongChunkPiece(id, CTupletChunkData::kPieceType, data) {}

bool CTupletChunk::KeepLeftRightPitchTogether() const { return KeepsEndsTogether(GetDocProperties()); }

// Compares the stored fields, so a ratio with a 0 matches no row. Ratios outside the table, such
// as 9:8, get 16503, as does a piece without data.
unsigned int CTupletChunk::GetMainCommand(CStaffRect*) {
  const CTupletChunkData* d = GetTuplet();
  if (d == nullptr) return 16503;
  struct Command {
    int actual, normal;
    unsigned int command;
  } static const commands[] = {{2, 3, 16498}, {3, 2, 16499}, {4, 3, 16500}, {5, 4, 16501}, {6, 4, 16502}, {7, 2, 16561}};
  for (const Command& c : commands)
    if (c.actual == d->GetActualField() && c.normal == d->GetNormalField()) return c.command;
  return 16503;
}

// Flag 2 accepts everything. Operation bit 64 needs command 0 or a tuplet command, and the last
// test needs bits 16 and 0x10000 together with command 0: 0x10010 passes, 0x10 alone does not.
bool CTupletChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if (flags & 2) return true;
  if ((operation & 64) && (command == 0 || command == 16561 || (command >= 16498 && command <= 16503))) return true;
  if (operation & (0x100 | 0x400 | 0x100000)) return true;
  return (operation & 16) && (operation & 0x10000) && command == 0;
}

void CTupletChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  CTupletChunkData* d = GetTuplet();
  if (dc == nullptr || rect == nullptr || d == nullptr) return;
  const bool tablature = d->GetStaff() != nullptr && d->GetStaff()->IsTabulature();
  if (tablature && g_Properties->GetPropertyValue_int(kPrefDrawOnTablature) == 0) {
    // With the preference off, a tablature tuplet is skipped unless drawing on the staff is asked
    // for and the context does not suppress it; then it is drawn with the hidden flag.
    if ((flags & DRAW_ON_STAFF) == 0 || dc->IsTablatureSpannerSuppressed()) return;
    flags |= DRAW_HIDDEN;
  }
  IPropertiesOwner* properties = GetDocProperties();
  const int style = properties != nullptr ? properties->GetPropertyValue_int(kPrefTupletStyle) : 0;
  const bool flip = properties != nullptr && properties->GetPropertyValue_int(kPrefTupletSwitch) != 0;
  const int lineDistance = rect->GetLineDistance();
  const CRect r = rect->GetRect();
  const int left = d->GetParam(TUPLET_LEFT_HEIGHT);
  // The stored right height is not overwritten, so it shows again if the style later lets the ends
  // differ.
  const int right = KeepLeftRightPitchTogether() ? left : d->GetParam(TUPLET_RIGHT_HEIGHT);
  dc->SetDefaultColor(flags + (d->IsSelected() ? 1 : 0), d->GetVoice(), 0);
  // Passes the ends of the whole bracket as well as this measure's edges, so the pieces follow one
  // common slope. For three measures of 100 with the middle one at 200 to 300, the bracket runs
  // from 100 to 400, marker offsets aside.
  dc->DrawTuplet(r.left - GetPrevLengthWithOffset(lineDistance), left, r.left, r.right,
                 r.right + GetNextLengthWithOffset(lineDistance), right, d->GetText(), style, tablature, flip);
  dc->RestoreColor(1);
}

void CTupletChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int lineDistance,
                                            std::list<int>& rects, unsigned long) {
  const CTupletChunkData* d = GetTuplet();
  if (pool == nullptr || d == nullptr) return;
  // The bracket reaches past the end marker, so the last piece's rectangle is widened by that
  // offset.
  const int extra = IsLast() ? d->GetEndOffset(lineDistance) : 0;
  const int left = d->GetParam(TUPLET_LEFT_HEIGHT);
  const int right = KeepLeftRightPitchTogether() ? left : d->GetParam(TUPLET_RIGHT_HEIGHT);
  const int index = pool->GetNew();
  // Min and max allow for a slope either way, and 512 adds two steps on each side: two ends at
  // 0x8801000 give 0x8800e00 to 0x8801200.
  pool->GetAt(index)->Set(this, x + GetBeginX(), std::min(left, right) - 512, x + GetEndX() + extra,
                          std::max(left, right) + 512, x + GetBeginX());
  rects.push_back(index);
}

void CTupletChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) {
  const CTupletChunkData* d = GetTuplet();
  if (pool == nullptr || rect == nullptr || d == nullptr) return;
  const int lineDistance = rect->GetLineDistance();
  auto add = [&](int x, int y, int number, int offset) {
    const int index = pool->GetNew();
    CEditShapePoint* point = pool->GetAt(index);
    point->Set(x, y, kMoveStaffRelative, this, number);
    point->SetOffset(offset);
    point->SetFlags(kStaffRelativePoint);
    point->SetStaff(rect->GetStaff());
    points.push_back(index);
  };
  const int left = d->GetParam(TUPLET_LEFT_HEIGHT);
  // A tuplet within one measure has a single piece that is both first and last, and so gets both
  // points.
  if (IsFirst()) add(rect->GetRect().left, left, 1, GetBegOffset(lineDistance));
  if (IsLast())
    add(rect->GetRect().right, KeepLeftRightPitchTogether() ? left : d->GetParam(TUPLET_RIGHT_HEIGHT), 2,
        GetEndOffset(lineDistance));
}

void CTupletChunk::RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) {
  CTupletChunkData* d = GetTuplet();
  if (point == nullptr || d == nullptr) return;
  const bool together = KeepLeftRightPitchTogether();
  // Bit 1 addresses the left end and bit 2 the right. When the ends are kept together, dragging
  // either point writes both heights, so the stored values stay equal.
  if ((point->GetKind() & 1) || together) d->SetParam(op, TUPLET_LEFT_HEIGHT, y);
  if ((point->GetKind() & 2) || together) d->SetParam(op, TUPLET_RIGHT_HEIGHT, y);
  CLongChunk::RealizeMoveTo(point, x, y, op);
}
