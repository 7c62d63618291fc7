/*
 * Tries every way to lay one event's notes on rising strings and applies the cheapest. Organize
 * sets the measure first, since the string count and open-string pitches come from it, then sorts
 * and trims the notes. Generation, scoring and application must follow in that order, because they
 * hand their results on through m_Possibilities. The candidates stay there until the next CleanUp.
 */
#include "score-model/elements/CTabulatureVEOrganizer.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

const int kOrganizerNoFret = 0x7fffffff;
// A base fret from the previous event at or above this counts as none.
const int kBaseFretLimit = 25;
// The penalties are graded: one note below its open string outweighs several past reach, while a
// spread of 5 frets costs only 500.
const int kBelowOpenString = 10000;
const int kPastReach = 1000;
const int kSpreadAllowed = 3;
const int kSpreadCost = 100;

// The highest fret a string is expected to reach comfortably.
int Reach(int line) { return line <= 1 ? 12 : line == 2 ? 14 : 24; }

}  // namespace

void CTabulatureVEOrganizer::Possibility::Init(int lines) {
  notes.assign(static_cast<size_t>(lines), nullptr);
  frets.assign(static_cast<size_t>(lines), 0);
  value = 0;
}

int CTabulatureVEOrganizer::SortByMIDIPitch::Key(CTabulatureNoteChunk* note) const {
  const int pitch = note->GetMidiPitch(false);
  return pitch > m_nHighest || pitch < m_nLowest ? kOrganizerNoFret : pitch;
}

bool CTabulatureVEOrganizer::SortByMIDIPitch::operator()(CTabulatureNoteChunk* a, CTabulatureNoteChunk* b) const {
  const int ka = Key(a), kb = Key(b);
  if (ka != kb) return ka < kb;
  return a->GetVoice() > b->GetVoice();
}

void CTabulatureVEOrganizer::CleanUp() {
  m_Notes.clear();
  m_Possibilities.clear();
}

int CTabulatureVEOrganizer::Lines() const {
  return m_pMeasure != nullptr ? m_pMeasure->GetFavouriteMeasureParam(MEASURE_NUM_LINES) : 0;
}

void CTabulatureVEOrganizer::Organize(CScoreOperator* op, CVerticalEventChunk* event, int baseFret) {
  CleanUp();
  m_pMeasure = event != nullptr ? event->GetMeasure() : nullptr;
  if (m_pMeasure == nullptr) return;
  if (baseFret < 0) {
    CVerticalEventChunk* previous = event->GetPrevVE(false, false);
    baseFret = previous != nullptr ? previous->Tabulature_GetBaseFret() : 0;
    // Only a base taken from the previous event is capped. A huge one would swamp the other costs
    // or overflow the sum in CalculatePossibilitiesValues.
    if (baseFret >= kBaseFretLimit) baseFret = 0;
  }
  std::list<CTabulatureNoteChunk*> notes;
  event->Tabulature_GetAllNotes(notes);
  m_Notes.assign(notes.begin(), notes.end());
  if (m_Notes.empty()) return;
  const int lines = Lines();
  if (lines <= 0) return;
  std::stable_sort(m_Notes.begin(), m_Notes.end(),
                   SortByMIDIPitch(m_pMeasure->GetMidiPitchForTabulature(lines - 1, TAB_MAX_FRET),
                                   m_pMeasure->GetMidiPitchForTabulature(0, 0)));
  // A string sounds one note: the notes that cannot sound go first, then
  // the highest.
  while (static_cast<int>(m_Notes.size()) > lines) {
    // Taken out of the list before Remove, so the later steps never meet a deleted note.
    CTabulatureNoteChunk* last = m_Notes.back();
    m_Notes.pop_back();
    last->Remove(op, nullptr);
  }
  GeneratePossibilities();
  CalculatePossibilitiesValues(baseFret);
  ApplyBest(op);
}

void CTabulatureVEOrganizer::GeneratePossibilities() {
  Possibility empty;
  empty.Init(Lines());
  // Init leaves the frets at 0, which would read as an open string, so free strings are marked -1.
  std::fill(empty.frets.begin(), empty.frets.end(), -1);
  SubGeneratePossibilities(empty, m_Notes.begin(), 0);
}

// Places one note per level on its own copy of the partial assignment, so sibling branches do not
// disturb each other. Two notes on six strings give 15 assignments, lower strings first.
void CTabulatureVEOrganizer::SubGeneratePossibilities(const Possibility& partial,
                                                      std::vector<CTabulatureNoteChunk*>::const_iterator note,
                                                      int firstLine) {
  if (note == m_Notes.end()) {
    m_Possibilities.push_back(partial);
    return;
  }
  const int remaining = static_cast<int>(std::distance(note, m_Notes.cend()));
  const int pitch = (*note)->GetMidiPitch(false);
  // Keeps a string free for each note still to come: with six strings and three notes, the first
  // may take strings 0 to 3.
  for (int line = firstLine; line <= Lines() - remaining; ++line) {
    Possibility next = partial;
    next.notes[static_cast<size_t>(line)] = *note;
    next.frets[static_cast<size_t>(line)] = pitch - m_pMeasure->GetMidiPitchForTabulature(line, 0);
    SubGeneratePossibilities(next, std::next(note), line + 1);
  }
}

// With base fret 5, frets 3 and 7 within reach cost 5 and 9. Their spread of 4 adds 400 and the
// lowest fret 3, giving 417.
void CTabulatureVEOrganizer::CalculatePossibilitiesValues(int baseFret) {
  for (Possibility& p : m_Possibilities) {
    p.value = 0;
    int lowest = kOrganizerNoFret, highest = 0;
    for (size_t line = 0; line < p.notes.size(); ++line) {
      if (p.notes[line] == nullptr) continue;
      const int fret = p.frets[line];
      if (fret < 0) p.value += kBelowOpenString;
      if (fret > Reach(static_cast<int>(line))) p.value += kPastReach;
      p.value += std::abs(baseFret - fret) + fret;
      if (fret != 0) {
        lowest = std::min(lowest, fret);
        highest = std::max(highest, fret);
      }
    }
    // With open strings only, lowest still holds its huge start value, which must not enter the
    // score.
    if (lowest == kOrganizerNoFret) continue;
    if (highest - lowest > kSpreadAllowed) p.value += (highest - lowest) * kSpreadCost;
    p.value += lowest;
  }
}

// The strict comparison keeps the earliest of equal scores, which by the order of generation is
// the one starting on lower strings.
void CTabulatureVEOrganizer::ApplyBest(CScoreOperator* op) {
  const Possibility* best = nullptr;
  for (const Possibility& p : m_Possibilities)
    if (best == nullptr || p.value < best->value) best = &p;
  if (best == nullptr) return;
  for (size_t line = 0; line < best->notes.size(); ++line) {
    CTabulatureNoteChunk* note = best->notes[line];
    if (note == nullptr) continue;
    note->SetParam(op, NOTE_PARAM_FRET, best->frets[line]);
    note->SetParam(op, NOTE_PARAM_LINE, static_cast<int>(line));
  }
}
