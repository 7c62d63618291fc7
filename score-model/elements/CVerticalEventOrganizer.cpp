#include "score-model/elements/CVerticalEventOrganizer.h"

#include <algorithm>
#include <climits>

#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"

namespace {

// The steps a layout may reach: 256 either side of the reference step.
constexpr int kLowestStep = 556800;
constexpr int kHighestStep = 557312;
// Room kept around the event's extent.
constexpr int kMargin = 5;
// A head's width and a flag's reach, in quarters of a notehead width.
constexpr int kHeadWidth = 4;
constexpr int kFlagReach = 6;
constexpr int kFirstFlaggedDuration = 5;

bool IsStem(const CDurationChunk* chunk) { return chunk->GetType() == CDurationChunk::kStemType; }

int StepOf(int pitchValue) { return pitchValue / 256; }

// A stable insertion sort: the lists are a handful of entries, and this
// needs no buffer.
template <class T, class Less>
void StableSort(T* first, T* last, Less less) {
  for (T* i = first + (first != last ? 1 : 0); i < last; ++i) {
    T value = *i;
    T* j = i;
    for (; j > first && less(value, *(j - 1)); --j) *j = *(j - 1);
    *j = value;
  }
}

}  // namespace

CVerticalEventOrganizer::CVerticalEventOrganizer(CVerticalEventChunk* event) : m_pEvent(event) {}

bool CVerticalEventOrganizer::DurationChunkSorter::operator()(const CDurationChunk* a, const CDurationChunk* b) const {
  return a->GetDrawPriority() < b->GetDrawPriority();
}

bool CVerticalEventOrganizer::AccidentalSorter::operator()(const VEOAccidentalData& a,
                                                           const VEOAccidentalData& b) const {
  if (a.noteOffset != b.noteOffset) return a.noteOffset > b.noteOffset;
  if (a.plainSide != b.plainSide) return a.plainSide;
  return a.pitch > b.pitch;
}

bool CVerticalEventOrganizer::IsDisplaced(const CNoteChunk* note) {
  const CStemChunk* stem = note->GetStem();
  // Stem up puts heads left of the line, stem down right of it.
  return stem != nullptr && note->IsLeftOfStem() == stem->IsInverted();
}

bool CVerticalEventOrganizer::HasDisplacedNotes(const CStemChunk* stem) {
  for (const CNoteChunk* note : stem->GetNotes().GetList())
    if (IsDisplaced(note)) return true;
  return false;
}

void CVerticalEventOrganizer::Organize() {
  if (m_pEvent == nullptr || !PrepareChunkList()) return;
  // A voice alone keeps the offset 0 it was just given; without an
  // accidental there is nothing else to place.
  if (m_nChunks == 1 && !HasAccidentals()) return;
  if (!CalculateMinMaxPitch()) return;
  // The first voice placed meets free steps only and keeps offset 0; what
  // it occupies matters only to the voices after it.
  if (m_nChunks > 1) {
    for (CDurationChunk* chunk : Chunks()) {
      if (IsStem(chunk))
        ManageStem(static_cast<CStemChunk*>(chunk));
      else
        ManageRest(chunk);
    }
  }
  ManageAccidentals();
}

bool CVerticalEventOrganizer::PrepareChunkList() {
  for (int voice = 0; voice < kVoices; ++voice)
    if (CDurationChunk* chunk = m_pEvent->GetStem(voice)) {
      chunk->SetShift(0);
      m_Chunks[m_nChunks++] = chunk;
    }
  if (m_nChunks == 0) return false;
  StableSort(m_Chunks, m_Chunks + m_nChunks, DurationChunkSorter());
  // A stem going up changes places with the first later stem going down
  // that can share its heads, so that the two are laid out as one column.
  for (int i = 0; i + 1 < m_nChunks; ++i) {
    if (!IsStem(m_Chunks[i]) || m_Chunks[i]->IsInverted()) continue;
    auto* up = static_cast<CStemChunk*>(m_Chunks[i]);
    for (int other = i + 1; other < m_nChunks; ++other) {
      if (!IsStem(m_Chunks[other]) || !m_Chunks[other]->IsInverted()) continue;
      if (up->CanOverlapWith(static_cast<CStemChunk*>(m_Chunks[other]))) {
        std::swap(m_Chunks[i], m_Chunks[other]);
        break;
      }
    }
  }
  return true;
}

bool CVerticalEventOrganizer::CalculateMinMaxPitch() {
  int highest = 0, lowest = INT_MAX;
  for (CDurationChunk* chunk : Chunks()) {
    if (IsStem(chunk) && static_cast<CStemChunk*>(chunk)->GetNotes().GetList().empty()) return false;
    highest = std::max(highest, StepOf(chunk->GetUpEnd(false)));
    lowest = std::min(lowest, StepOf(chunk->GetDownEnd(false)));
  }
  if (highest == 0 || lowest == INT_MAX || highest == lowest) return false;
  m_nHighest = std::clamp(highest + kMargin, kLowestStep, kHighestStep);
  m_nLowest = std::clamp(lowest - kMargin, kLowestStep, kHighestStep);
  if (m_nHighest == m_nLowest) return false;
  if (m_nChunks > 1) m_Columns.assign(static_cast<size_t>(m_nHighest - m_nLowest), VEOPitchData());
  return true;
}

CVerticalEventOrganizer::VEOPitchData* CVerticalEventOrganizer::Column(int step) {
  if (step < m_nLowest || step >= m_nHighest) return nullptr;
  return &m_Columns[static_cast<size_t>(step - m_nLowest)];
}

int CVerticalEventOrganizer::Clamp(int step, int margin) const {
  if (step < m_nLowest + margin) return m_nLowest + margin;
  if (step > m_nHighest - margin) return m_nHighest - margin;
  return step;
}

void CVerticalEventOrganizer::Mark(int from, int to, int right) {
  for (int step = from; step <= to; ++step)
    if (VEOPitchData* column = Column(step)) {
      column->right = right;
      column->note = nullptr;
    }
}

void CVerticalEventOrganizer::ManageStem(CStemChunk* stem) {
  const int up = StepOf(stem->GetUpEnd(false)), down = StepOf(stem->GetDownEnd(false));
  const int d = HasDisplacedNotes(stem) ? kHeadWidth : 0;
  const int from = Clamp(down, 2), to = Clamp(up + 1, 2);
  const CStemNoteList& notes = stem->GetNotes().GetList();
  // Displaced heads either share a head already placed or push the stem
  // right of what stands at their steps.
  int offset = 0;
  bool sharing = false, found = false;
  for (CNoteChunk* note : notes) {
    if (!IsDisplaced(note)) continue;
    VEOPitchData* column = Column(note->GetPitch());
    if (column == nullptr) continue;
    if (!found && column->note != nullptr && column->note->CanOverlapWith(note)) {
      sharing = true;
      continue;
    }
    sharing = false;
    found = true;
    offset = std::max(offset, column->right);
  }
  for (int step = from; step <= to; ++step) {
    const VEOPitchData* column = Column(step);
    if (column == nullptr || column->right == 0 || column->right - d <= offset) continue;
    const CNoteChunk* own = stem->FindNote(step);
    if (own != nullptr && !IsDisplaced(own)) continue;
    offset = column->right - d;
    if (sharing) {
      ++offset;
      sharing = false;
    }
  }
  stem->SetShift(offset);
  const int e = offset + d;
  Mark(from, to, e + 1);
  for (CNoteChunk* note : notes) {
    if (IsDisplaced(note) || Column(note->GetPitch()) == nullptr) continue;
    Mark(note->GetPitch() - 1, note->GetPitch() + 1, e + kHeadWidth);
    Column(note->GetPitch())->note = note;
  }
  // An unbeamed flag reaches right of the stem over the steps it covers.
  if (stem->GetDuration() >= kFirstFlaggedDuration && stem->GetBeam() == nullptr) {
    int upper = StepOf(stem->GetUpFlagEnd()) - 1;
    if (stem->IsInverted()) upper = std::min(upper, stem->GetMinNotePitch() - 1);
    upper = std::max(m_nLowest + 1, std::min(upper, m_nHighest - 1));
    Mark(Clamp(StepOf(stem->GetDownFlagEnd()) + 1, 1), upper, e + kFlagReach);
  }
}

void CVerticalEventOrganizer::ManageRest(CDurationChunk* chunk) {
  const int from = Clamp(StepOf(chunk->GetDownEnd(false)) - 1, 2);
  const int to = Clamp(StepOf(chunk->GetUpEnd(false)) + 1, 2);
  int offset = 0;
  for (int step = from; step <= to; ++step)
    if (const VEOPitchData* column = Column(step)) offset = std::max(offset, column->right);
  chunk->SetShift(offset);
  Mark(from, to, offset + CRestChunk::GetWidth(chunk->GetDuration()));
}

// ---------------------------------------------------------------------------
// Accidentals

void CVerticalEventOrganizer::ManageAccidentals() {
  CreateAccidentalsList();
  if (m_Accidentals.empty()) return;
  SetupAccidentalsPriority();
  SetupAccidentalsPositions();
  ApplyAccidentalsData();
}

bool CVerticalEventOrganizer::HasAccidentals() const {
  for (CDurationChunk* chunk : Chunks()) {
    if (!IsStem(chunk)) continue;
    for (const CNoteChunk* note : static_cast<CStemChunk*>(chunk)->GetNotes().GetList())
      if (note->GetAccidental() != 0) return true;
  }
  return false;
}

void CVerticalEventOrganizer::CreateAccidentalsList() {
  for (CDurationChunk* chunk : Chunks()) {
    if (!IsStem(chunk)) continue;
    for (CNoteChunk* note : static_cast<CStemChunk*>(chunk)->GetNotes().GetList()) {
      if (note->GetAccidental() == 0) continue;
      VEOAccidentalData entry;
      entry.pitch = note->GetPitch();
      entry.noteOffset = note->GetDrawingOffsetLeft();
      note->GetAccidentalSizes(entry.above, entry.below, entry.width);
      entry.plainSide = !IsDisplaced(note);
      AddAccidental(entry);
    }
  }
}

void CVerticalEventOrganizer::AddAccidental(const VEOAccidentalData& entry) {
  for (VEOAccidentalData& known : m_Accidentals)
    if (known.pitch == entry.pitch) {
      known.noteOffset = std::min(known.noteOffset, entry.noteOffset);
      known.above = std::max(known.above, entry.above);
      known.below = std::max(known.below, entry.below);
      known.width = std::max(known.width, entry.width);
      return;
    }
  m_Accidentals.push_back(entry);
}

void CVerticalEventOrganizer::SetupAccidentalsPriority() {
  StableSort(m_Accidentals.data(), m_Accidentals.data() + m_Accidentals.size(), AccidentalSorter());
  // Each pass gives numbers to entries that stack downwards without
  // overlapping; what overlaps waits for a later pass (a column further left).
  int counter = 0;
  bool left = true;
  while (left) {
    left = false;
    const VEOAccidentalData* last = nullptr;
    for (VEOAccidentalData& entry : m_Accidentals) {
      if (entry.done) continue;
      if (last == nullptr || entry.pitch + entry.above - 1 <= last->pitch - last->below) {
        entry.priority = counter++;
        entry.done = true;
        last = &entry;
      } else {
        left = true;
      }
    }
  }
  StableSort(m_Accidentals.data(), m_Accidentals.data() + m_Accidentals.size(), AccidentalPrioritySorter());
}

void CVerticalEventOrganizer::ClearAccidentalSet() {
  for (VEOAccidentalData& entry : m_Accidentals) entry.done = false;
}

void CVerticalEventOrganizer::SetupAccidentalsPositions() {
  ClearAccidentalSet();
  for (VEOAccidentalData& entry : m_Accidentals) {
    entry.position = FindPositionForAccidental(entry);
    entry.done = true;
  }
}

int CVerticalEventOrganizer::FindPositionForAccidental(const VEOAccidentalData& entry) const {
  int position = INT_MAX;
  for (int step = entry.pitch - entry.below; step <= entry.pitch + entry.above - 1; ++step)
    position = std::min(position, FindPositionForPitch(step));
  return position;
}

int CVerticalEventOrganizer::FindPositionForPitch(int step) const {
  int position = INT_MAX;
  for (CDurationChunk* chunk : Chunks()) {
    if (step < StepOf(chunk->GetDownEnd(false)) || step > StepOf(chunk->GetUpEnd(false))) continue;
    if (!IsStem(chunk) || !HasDisplacedNotes(static_cast<CStemChunk*>(chunk))) {
      position = std::min(position, chunk->GetShift());
      continue;
    }
    auto* stem = static_cast<CStemChunk*>(chunk);
    position = std::min(position, stem->GetShift() + kHeadWidth);
    for (const CNoteChunk* note : stem->GetNotes().GetList())
      if (note->GetPitch() == step) position = std::min(position, note->GetDrawingOffsetLeft());
  }
  // Accidentals already placed block the steps they cover.
  for (const VEOAccidentalData& placed : m_Accidentals)
    if (placed.done && step >= placed.pitch - placed.below + 1 && step <= placed.pitch + placed.above - 1)
      position = std::min(position, placed.position - placed.width);
  return position;
}

void CVerticalEventOrganizer::ApplyAccidentalsData() {
  for (CDurationChunk* chunk : Chunks()) {
    if (!IsStem(chunk)) continue;
    for (CNoteChunk* note : static_cast<CStemChunk*>(chunk)->GetNotes().GetList()) {
      if (note->GetAccidental() == 0) continue;
      for (const VEOAccidentalData& entry : m_Accidentals)
        // An accidental that nothing of the event stands beside (a note
        // outside its stem's span, as only a damaged file gives) sits at the
        // event's left edge, not at the search's "no position found".
        if (entry.pitch == note->GetPitch())
          note->SetAccidentalOffset(entry.position == INT_MAX ? -1 : entry.position - 1);
    }
  }
}
