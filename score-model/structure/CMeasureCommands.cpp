// CMeasure: lyric lines, MIDI pitch lists and the commands that act on every
// element of a kind in the measure. Walks that remove chunks work on a copy
// of the list and skip what has left the measure meanwhile.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CLongTremoloChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CVoiceTracer.h"
#include "score-model/elements/CVisitingVe.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/structure/CLyricDictionaryData.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/StemDirection.h"
#include "score-model/structure/IMidiTwinMeasure.h"
#include "operations/CAtomOperation.h"
#include "score-model/atoms/CEditAction.h"
#include "score-model/atoms/CScoreAtomOperation.h"

namespace {

const unsigned long kVerticalEventType = CVerticalEventChunk::kType;
const int kDefaultVelocity = 85;

std::vector<CMeasureChunk*> CopyOf(const CMeasureChunksStorageType& chunks) {
  return std::vector<CMeasureChunk*>(chunks.begin(), chunks.end());
}

CVerticalEventChunk* AsVE(CMeasureChunk* chunk) {
  return chunk->GetType() == kVerticalEventType ? static_cast<CVerticalEventChunk*>(chunk) : nullptr;
}

// The vertical events of the list, copied so that a walk may remove some.
std::vector<CVerticalEventChunk*> EventsOf(const CMeasureChunksStorageType& chunks) {
  std::vector<CVerticalEventChunk*> events;
  for (CMeasureChunk* chunk : chunks)
    if (CVerticalEventChunk* ve = AsVE(chunk)) events.push_back(ve);
  return events;
}

// v moved towards mid by the fraction, rounded by trunc(x + 0.5) and
// clamped.
int PullTowards(int v, int mid, double fraction, int low, int high) {
  int moved = v + static_cast<int>(std::trunc((mid - v) * fraction + 0.5));
  return std::clamp(moved, low, high);
}

// The spanner markers that copy by voice.
bool CopiesByVoice(unsigned long type) {
  static const unsigned long kTypes[] = {
      MakeTypeCode("dyn["), MakeTypeCode("dyn]"), MakeTypeCode("tup["), MakeTypeCode("tup]"),
      MakeTypeCode("slu["), MakeTypeCode("slu]"), MakeTypeCode("cre["), MakeTypeCode("cre]"),
      MakeTypeCode("al8["), MakeTypeCode("al8]")};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

}  // namespace

// Lyric lines.

void CMeasure::RecalculateNumLyricLines() {
  int lines = 0;
  for (CMeasureChunk* chunk : m_Chunks)
    if (CVerticalEventChunk* ve = AsVE(chunk)) lines = std::max(lines, ve->GetNumLyricLines());
  m_nNumLyricLines = lines;
}

void CMeasure::RecalculateTextsSizes(CDC* dc) {
  RecalculateNumLyricLines();
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->GetType() == CTextChunk::kType)
      static_cast<CTextChunk*>(chunk)->RecalculateSize(dc);
    else if (CVerticalEventChunk* ve = AsVE(chunk))
      ve->RecalculateLyricSize(dc);
  }
}

void CMeasure::PrepareLyricToVerification(std::vector<CLyricDictionaryData>& lines) const {
  for (CMeasureChunk* chunk : m_Chunks) {
    CVerticalEventChunk* ve = AsVE(chunk);
    if (ve == nullptr) continue;
    const int n = ve->GetNumLyricLines();
    if (n <= 0) continue;
    if (n >= static_cast<int>(lines.size())) lines.resize(static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
      CLyricSyllabe syllable = ve->GetLyric(i);
      if (syllable.IsEmpty()) continue;
      CString text = syllable.GetText();
      text.Remove(' ');
      text.Remove('|');
      if (text.IsEmpty() || text == "_" || text == "-") continue;
      const char end = syllable.GetSeparator();
      CLyricDictionaryData& line = lines[static_cast<size_t>(i)];
      line.m_strText += text;
      line.m_strText += (end == ' ' || end == '_') ? " " : "|";
      line.m_VEs.push_back(ve);
    }
  }
}

// MIDI pitch lists.

void CMeasure::CreateNoteMidiPitchList(std::list<NoteMidiPitch>& list) const {
  for (CMeasureChunk* chunk : m_Chunks) {
    if (CVerticalEventChunk* ve = AsVE(chunk))
      ve->CreateNoteMidiPitchList(list, NOTE_CLASS_OWN);
    else if (chunk->GetType() == CVisitingVe::kType)
      static_cast<CVisitingVe*>(chunk)->CreateNoteMidiPitchList(list);
  }
}

void CMeasure::GetAllMIDIPitches(char* used) const {
  for (CMeasureChunk* chunk : m_Chunks) {
    CVerticalEventChunk* ve = AsVE(chunk);
    if (ve == nullptr) continue;
    std::list<NoteMidiPitch> notes;
    ve->CreateNoteMidiPitchList(notes, NOTE_CLASS_OWN);
    for (const NoteMidiPitch& entry : notes)
      if (entry.m_nMidiPitch >= 0 && entry.m_nMidiPitch < 128) used[entry.m_nMidiPitch] = 1;
  }
}

void CMeasure::GeneratePitchesList(std::list<MidiPitchesList>& lists) const {
  for (CMeasureChunk* chunk : m_Chunks)
    if (CVerticalEventChunk* ve = AsVE(chunk)) lists.push_back(ve->GenerateMidiPitchesList());
}

void CMeasure::StoreMidiPitches() {
  for (CMeasureChunk* chunk : m_Chunks)
    if (CVerticalEventChunk* ve = AsVE(chunk)) ve->StoreMidiPitches();
}

// Velocities, tempi and dynamics.

bool CMeasure::NormalizeVelocity(CScoreOperator* op, double fraction) {
  if (!(fraction > 0 && fraction < 1)) return false;
  int low = 127, high = 0;
  for (CMeasureChunk* chunk : m_Chunks)
    if (CVerticalEventChunk* ve = AsVE(chunk)) {
      low = std::min(low, ve->GetVelocity());
      high = std::max(high, ve->GetVelocity());
    }
  if (high <= low) return false;
  const int mid = (high + low) / 2;
  bool changed = false;
  for (CMeasureChunk* chunk : CopyOf(m_Chunks))
    if (CVerticalEventChunk* ve = AsVE(chunk)) {
      int value = PullTowards(ve->GetVelocity(), mid, fraction, 0, 127);
      if (value == ve->GetVelocity()) continue;
      ve->SetVelocity(op, value);
      changed = true;
    }
  return changed;
}

bool CMeasure::ClearVelocity(CScoreOperator* op) {
  bool changed = false;
  for (CMeasureChunk* chunk : CopyOf(m_Chunks))
    if (CVerticalEventChunk* ve = AsVE(chunk); ve != nullptr && ve->GetVelocity() != kDefaultVelocity) {
      ve->SetVelocity(op, kDefaultVelocity);
      changed = true;
    }
  return changed;
}

bool CMeasure::NormalizeTempo(CScoreOperator* op, double fraction) {
  if (!(fraction > 0 && fraction < 1)) return false;
  std::vector<CTempoMarkChunk*> marks;
  for (CMeasureChunk* chunk : m_Chunks)
    if (chunk->GetType() == CTempoMarkChunk::kType) marks.push_back(static_cast<CTempoMarkChunk*>(chunk));
  int low = 200, high = 30;
  for (CTempoMarkChunk* mark : marks) {
    low = std::min(low, static_cast<int>(mark->GetBPM()));
    high = std::max(high, static_cast<int>(mark->GetBPM()));
  }
  if (high <= low) return false;
  const int mid = (high + low) / 2;
  bool changed = false;
  for (CTempoMarkChunk* mark : marks) {
    const int bpm = static_cast<int>(mark->GetBPM());
    const int value = PullTowards(bpm, mid, fraction, 30, 200);
    if (value == bpm) continue;
    mark->OpSetBPM(op, value);
    changed = true;
  }
  return changed;
}

void CMeasure::ChangeAllTempos(CScoreOperator* op, int value, int kind) {
  for (CMeasureChunk* chunk : CopyOf(m_Chunks))
    if (chunk->GetType() == CTempoSymbolChunk::kType && static_cast<CTempoSymbolChunk*>(chunk)->GetWord() == kind)
      static_cast<CTempoSymbolChunk*>(chunk)->ChangeValue(op, value);
}

void CMeasure::ChangeAllDynamicSymbolsVolumes(CScoreOperator* op, int volume, int kind) {
  for (CMeasureChunk* chunk : CopyOf(m_Chunks))
    if (chunk->GetType() == CDynaSymbolChunk::kType && static_cast<CDynaSymbolChunk*>(chunk)->GetKind() == kind)
      static_cast<CDynaSymbolChunk*>(chunk)->ChangeVolume(op, volume);
}

// Notes, stems and articulations.

void CMeasure::ChangeAllArpeggioProperties(CScoreOperator* op, unsigned char value) {
  for (CMeasureChunk* chunk : m_Chunks)
    if (CVerticalEventChunk* ve = AsVE(chunk))
      if (auto* arpeggio = dynamic_cast<CArpeggioChunk*>(ve->GetArpeggio())) arpeggio->SetDurationProperty(op, value);
}

void CMeasure::ChangeAllStemsProperty(CScoreOperator* op, int type, int value, bool stems, bool rests) {
  for (CMeasureChunk* chunk : m_Chunks) {
    CVerticalEventChunk* ve = AsVE(chunk);
    if (ve == nullptr) continue;
    for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
      CDurationChunk* stem = ve->GetStem(voice);
      if (stem == nullptr) continue;
      if ((stems && stem->GetType() == CDurationChunk::kStemType) ||
          (rests && stem->GetType() == CDurationChunk::kRestType))
        stem->SetProperty(op, type, value);
    }
  }
}

void CMeasure::MassPitchChange(CScoreOperator* op, int from, int to) {
  for (CMeasureChunk* chunk : m_Chunks)
    if (CVerticalEventChunk* ve = AsVE(chunk)) ve->MassPitchChange(op, from, to);
}

void CMeasure::MassSetNoteheads(CScoreOperator* op, CNoteChunk* like, NoteHeadType shape) {
  for (CVerticalEventChunk* ve : EventsOf(m_Chunks)) ve->MassSetNoteheads(op, like, shape);
}

void CMeasure::SetNoteheadsInSelected(CScoreOperator* op, NoteHeadType shape) {
  for (CVerticalEventChunk* ve : EventsOf(m_Chunks)) ve->SetNoteheadsInSelected(op, shape);
}

void CMeasure::SwapStems(CScoreOperator* op) {
  ForEachSelectedEvent([op](CVerticalEventChunk* ve) { ve->SwapStems(op); });
}

void CMeasure::HalfBeamDirection(CScoreOperator* op) {
  ForEachSelectedEvent([op](CVerticalEventChunk* ve) { ve->HalfBeamDirection(op); });
}

void CMeasure::DeleteSelectedArticulations(CScoreOperator* op) {
  ForEachSelectedEvent([op](CVerticalEventChunk* ve) { ve->DeleteSelectedArticulations(op); });
}

void CMeasure::InsertArticulationToSelectedStems(CScoreOperator* op, ArticulationType type, bool above) {
  ForEachSelectedEvent([=](CVerticalEventChunk* ve) { ve->InsertArticulationToSelectedStems(op, type, above); });
}

void CMeasure::ForEachSelectedEvent(const std::function<void(CVerticalEventChunk*)>& action) {
  for (CVerticalEventChunk* ve : EventsOf(m_Chunks))
    if (ContainsChunk(ve) && ve->HasSelected(0)) action(ve);
}

void CMeasure::RecalculateAllVEs() {
  for (CMeasureChunk* chunk : m_Chunks)
    if (CVerticalEventChunk* ve = AsVE(chunk)) ve->ManageStemPositions();
}

int CMeasure::CalculateNumVEsWithSelection() const {
  int count = 0;
  for (CMeasureChunk* chunk : m_Chunks)
    if (CVerticalEventChunk* ve = AsVE(chunk); ve != nullptr && ve->HasSelected(0)) ++count;
  return count;
}

int CMeasure::GetMinPitchexForChunks(unsigned long type, bool selectedOnly) const {
  int lowest = 0x7FFFFFFF;
  for (CMeasureChunk* chunk : m_Chunks)
    if (chunk->GetType() == type && (!selectedOnly || chunk->IsSelected()))
      lowest = std::min(lowest, chunk->GetPitchEx());
  return lowest;
}

void CMeasure::SetPitchexForChunks(CScoreOperator* op, unsigned long type, bool selectedOnly, int value) {
  for (CMeasureChunk* chunk : CopyOf(m_Chunks))
    if (chunk->GetType() == type && (!selectedOnly || chunk->IsSelected())) chunk->SetPitchEx(op, value);
}

// Voices.

CMeasure* CMeasure::ReorderVoices(CScoreOperator* op, bool graceOnly, bool noNeighbours) {
  if (IsTabulatureMeasure()) return nullptr;
  // Every change made through an operator with an undo history is an atom
  // that marks the measure it changed, so that a settled measure nothing
  // reaches is known to be ordered as the walk would order it. Without
  // one, changes are made directly and every measure is visited.
  const bool leavesSettled = CVoiceTracer::s_bSkipRepeatedWork && CScoreAtomOperation::Records(op);
  CEditAction action(op, 0);
  if (graceOnly || noNeighbours) return ReorderOwnVoices(op, graceOnly) ? this : nullptr;
  // The full form carries on through the following measures: each one is
  // reordered in turn, and on the way back every measure's previous one
  // reorders its grace events again (the grace events follow the event
  // after them, which may now have other slots) before the measure's own
  // bar is set up. A walk rather than a call per measure keeps long staves
  // off the stack.
  std::vector<CMeasure*> chain;
  for (CMeasure* m = this; m != nullptr && !m->IsTabulatureMeasure(); m = m->GetNextMeasure()) chain.push_back(m);
  // The farthest changed measure by its place in the chain (-1: the one
  // before this measure, whose grace events follow this one).
  const int none = -2;
  int reached = none;
  // A measure is visited when something may have changed what its tracing
  // reads: its own chunks, the first event of the measure after it (which
  // its last grace events follow), or a chunk of an earlier measure that a
  // beam, tremolo or tie binds its chunks to. Settledness is read as the
  // walk comes to the measure, after the atoms of the measures before it.
  std::vector<char> visited(chain.size(), 0);
  size_t reach = 0;  // every measure up to here is visited
  for (size_t i = 0; i < chain.size(); ++i) {
    const bool settled = chain[i]->AreVoicesSettled();
    if (leavesSettled && i > reach && settled && (i + 1 == chain.size() || chain[i + 1]->AreVoicesSettled()))
      continue;
    visited[i] = 1;
    const bool changed = chain[i]->ReorderEventsVoices(op, false);
    if (changed) reached = static_cast<int>(i);
    // The measure edited is taken as changed: the edit may have made its
    // links.
    if (changed || !settled || i == 0) reach = std::max({reach, i + 1, chain[i]->ReachOfLinks(chain, i)});
  }
  // A measure's grace events are reordered again by the step of the
  // measure after it, which sets its bar up; when no voice has changed
  // anywhere since, the measure's own step would set the bar up a second
  // time from the same slots and leaves it as it is. changes counts the
  // steps that changed a voice; setUp, when each measure was last set up.
  // The steps are those of the measures visited and of the measure after
  // each (for the grace events of the one visited); a measure not visited
  // keeps its bar as it stands.
  int changes = 0;
  std::vector<int> setUp(chain.size(), -1);
  for (size_t i = chain.size(); i-- > 0;) {
    if (!visited[i] && (i == 0 || !visited[i - 1])) continue;
    if (CMeasure* previous = chain[i]->GetPrevMeasure()) {
      if (previous->ReorderVoices(op, true, false) != nullptr) {
        reached = std::max(reached, static_cast<int>(i) - 1);
        ++changes;
      }
      if (i > 0 && previous == chain[i - 1]) setUp[i - 1] = changes;
    }
    if (visited[i] && (setUp[i] != changes || !CVoiceTracer::s_bSkipRepeatedWork)) chain[i]->FinishReorder();
  }
  for (size_t i = 0; i < chain.size(); ++i) {
    if (!leavesSettled)
      chain[i]->VoicesChanged();
    else if (visited[i])
      chain[i]->SettleVoicesIfKept();
  }
  if (reached == none) return nullptr;
  return reached < 0 ? GetPrevMeasure() : chain[static_cast<size_t>(reached)];
}

bool CMeasure::AreVoicesSettled() const {
  return m_nVoicesSettledAt != 0 && m_nVoicesSettledAt == CAtomOperation::GetChangesAnywhere();
}

void CMeasure::SettleVoicesIfKept() {
  for (CMeasureChunk* chunk : m_Chunks)
    if (const CVerticalEventChunk* ve = AsVE(chunk); ve != nullptr && !ve->GetTracedVoices().Kept()) return;
  m_nVoicesSettledAt = CAtomOperation::GetChangesAnywhere();
}

size_t CMeasure::ReachOfLinks(const std::vector<CMeasure*>& chain, size_t index) const {
  size_t farthest = index;
  const auto reachTo = [&](CDurationChunk* chunk) {
    const CVerticalEventChunk* event = chunk != nullptr ? chunk->GetVerticalEvent() : nullptr;
    const CMeasure* measure = event != nullptr ? event->GetMeasure() : nullptr;
    if (measure == nullptr || measure == this || measure->GetStaff() != GetStaff()) return;
    for (size_t j = index + 1; j < chain.size(); ++j)
      if (chain[j] == measure) {
        farthest = std::max(farthest, j);
        return;
      }
  };
  for (CMeasureChunk* chunk : m_Chunks) {
    CVerticalEventChunk* ve = AsVE(chunk);
    if (ve == nullptr) continue;
    for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
      CDurationChunk* stem = ve->GetStem(voice);
      if (stem == nullptr) continue;
      if (const CBeamChunkData* beam = stem->GetBeam()) reachTo(beam->GetLastStem());
      if (auto* chord = dynamic_cast<CStemChunk*>(stem))
        if (auto* tremolo = dynamic_cast<CLongTremoloChunkData*>(chord->GetLongTremolo())) reachTo(tremolo->GetLastStem());
      reachTo(stem->GetProperlyTiedStem(1));
    }
  }
  return farthest;
}

bool CMeasure::ReorderOwnVoices(CScoreOperator* op, bool graceOnly) {
  const bool changed = ReorderEventsVoices(op, graceOnly);
  FinishReorder();
  return changed;
}

bool CMeasure::ReorderEventsVoices(CScoreOperator* op, bool graceOnly) {
  std::vector<CVerticalEventChunk*> events;
  for (CMeasureChunk* chunk : m_Chunks)
    if (CVerticalEventChunk* ve = AsVE(chunk)) events.push_back(ve);
  bool changed = false;
  if (!graceOnly)
    for (CVerticalEventChunk* ve : events)
      if (!ve->IsGrace() && ContainsChunk(ve) && ve->ReorderVoices(op, true)) changed = true;
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if ((*it)->IsGrace() && ContainsChunk(*it) && (*it)->ReorderVoices(op, true)) changed = true;
  return changed;
}

void CMeasure::FinishReorder() {
  if (m_pSystem != nullptr) {
    for (int i = 0; i < m_pSystem->GetNumOfMeasures(); ++i)
      if (CMeasure* measure = m_pSystem->GetMeasureRef(i)) measure->SetupTimePositions(false);
  } else {
    SetupTimePositions(false);
  }
  if (IMidiTwinMeasure* twin = GetMidiTwin()) twin->RecalculateAll(true);
}

void CMeasure::AutoJoinVoices(CScoreOperator* op, int* voices) {
  for (CVerticalEventChunk* ve : EventsOf(m_Chunks))
    if (ContainsChunk(ve)) ve->AutoJoinVoices(op, voices);
}

void CMeasure::VerticalAlignment_split(CScoreOperator* op) {
  for (CVerticalEventChunk* ve : EventsOf(m_Chunks))
    if (ContainsChunk(ve) && ve->HasSelected(0) && ve->GetVoicesCount(false) > 1) ve->UnconnectSelected(op);
  RemoveVoicelessEvents(op);
}

void CMeasure::VerticalAlignment_join(CScoreOperator* op) {
  for (CVerticalEventChunk* target = FirstEvent(); target != nullptr; target = NextEvent(target)) {
    if (!target->HasSelected(0) || target->GetVoicesCount(false) > 3) continue;
    // An event that keeps unselected voices has no selection left, which
    // ends the run.
    for (CVerticalEventChunk* next = NextEvent(target); next != nullptr && next->HasSelected(0);
         next = NextEvent(target)) {
      next->MoveSelectedTo(op, target);
      if (ContainsChunk(next) && !next->HasStems()) next->Remove(op, nullptr);
      if (ContainsChunk(next) && next->HasSelected(0)) break;  // the target is full
    }
  }
}

void CMeasure::RemoveVoicelessEvents(CScoreOperator* op) {
  for (CVerticalEventChunk* ve : EventsOf(m_Chunks))
    if (ContainsChunk(ve) && !ve->HasStems()) ve->Remove(op, nullptr);
}

CVerticalEventChunk* CMeasure::FirstEvent() const {
  return static_cast<CVerticalEventChunk*>(GetFirstChunk(kVerticalEventType));
}

CVerticalEventChunk* CMeasure::NextEvent(const CVerticalEventChunk* after) const {
  return static_cast<CVerticalEventChunk*>(GetNextChunk(after, kVerticalEventType));
}

void CMeasure::AutoStemDirs(CScoreOperator* op) {
  // A measure of one voice: each stem points as its notes call for, and the
  // stems of a beam as the beam's notes together do (the beam is placed on
  // them again). Voices sharing a measure keep the sides of their voices.
  if (stemdir::HoldsOneVoice(this)) {
    for (CMeasureChunk* chunk : CopyOf(m_Chunks)) {
      CVerticalEventChunk* ve = AsVE(chunk);
      if (ve == nullptr || ve->IsGrace()) continue;
      for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
        CDurationChunk* stem = ve->GetStem(voice);
        if (stem == nullptr || stem->GetType() != CDurationChunk::kStemType) continue;
        CBeamChunkData* beam = stem->GetBeam();
        if (beam == nullptr) {
          stemdir::DirectTogether(op, {stem});
        } else if (beam->IsFirstStem(stem) && !beam->IsGrace()) {
          if (stemdir::DirectTogether(op, beam->GetStems())) beam->GetPitchesFromStems(op);
        }
      }
    }
    return;
  }
  for (CMeasureChunk* chunk : CopyOf(m_Chunks))
    if (CVerticalEventChunk* ve = AsVE(chunk))
      for (int voice : {1, 3})
        if (CDurationChunk* stem = ve->GetStem(voice); stem != nullptr && stem->GetType() == CDurationChunk::kStemType)
          stem->Flip(op, false);
}

void CMeasure::RemoveVoice(CScoreOperator* op, int voice) {
  for (CMeasureChunk* chunk : CopyOf(m_Chunks)) {
    CVerticalEventChunk* ve = AsVE(chunk);
    if (ve == nullptr || !ContainsChunk(ve)) continue;
    if (CDurationChunk* stem = ve->GetStem(voice)) stem->Remove(op, nullptr);
    if (ContainsChunk(ve) && !ve->HasStems()) ve->Remove(op, nullptr);
  }
}

void CMeasure::ToCopyVoice(int voice, bool clearOthers) {
  for (CMeasureChunk* chunk : m_Chunks) {
    if (CVerticalEventChunk* ve = AsVE(chunk))
      ve->ToCopyVoice(voice, clearOthers);
    else if (chunk->GetType() == CClefChunk::kType)
      chunk->ToCopy(true);
  }
  if (m_pKeySignature != nullptr) m_pKeySignature->ToCopy(true);
}

void CMeasure::ToCopyVoices(const int* voices, int count, bool clearOthers, bool voicesOnly) {
  for (CMeasureChunk* chunk : m_Chunks) {
    if (CVerticalEventChunk* ve = AsVE(chunk)) {
      ve->ToCopyVoices(voices, count, clearOthers);
    } else if (!voicesOnly) {
      if (CopiesByVoice(chunk->GetType()))
        static_cast<CLongChunkEnd*>(chunk)->ToCopyVoices(voices, count, clearOthers);
      else
        chunk->ToCopy(true);
    }
  }
  if (m_pKeySignature != nullptr) m_pKeySignature->ToCopy(true);
}

// Text styles.

void CMeasure::RemoveTextStyle(CScoreOperator* op, int style) {
  for (CMeasureChunk* chunk : CopyOf(m_Chunks))
    if (chunk->GetType() == CTextChunk::kType) static_cast<CTextChunk*>(chunk)->RemoveTextStyle(op, style);
}

void CMeasure::SetTextStyleToSelectedTexts(CScoreOperator* op, int style) {
  for (CMeasureChunk* chunk : CopyOf(m_Chunks))
    if (chunk->GetType() == CTextChunk::kType && chunk->IsSelected())
      static_cast<CTextChunk*>(chunk)->SetTextStyle(op, style);
}

void CMeasure::RenumberTextStylesInChunks(CScoreOperator* op, std::multimap<int, int>* map) {
  if (map == nullptr) return;
  for (CMeasureChunk* chunk : CopyOf(m_Chunks)) {
    if (chunk->GetType() != CTextChunk::kType) continue;
    auto* text = static_cast<CTextChunk*>(chunk);
    auto mapped = map->lower_bound(text->GetData().GetStyle());
    if (mapped == map->end() || mapped->first != text->GetData().GetStyle()) continue;
    CTextData data = text->GetData();
    data.SetStyle(mapped->second);
    text->SetData(op, data);
  }
}

// Deleting and cleaning.

void CMeasure::DeleteSelected(CScoreOperator* op) {
  if (IsMeasureSelected()) {
    RemoveChunksAndHide(op, true);
    return;
  }
  if (CTimeSignatureChunk* signature = GetTimeSignature(); signature != nullptr && signature->IsSelected())
    signature->Remove(op, nullptr);
  for (CMeasureChunk* chunk : CopyOf(m_Chunks)) {
    if (!ContainsChunk(chunk)) continue;
    if (CVerticalEventChunk* ve = AsVE(chunk))
      ve->DeleteSelected(op);
    else if (chunk->IsSelected())
      chunk->Remove(op, nullptr);
  }
}

void CMeasure::RemoveIncompleteSymbols(CScoreOperator* op) {
  for (CMeasureChunk* chunk : CopyOf(m_Chunks))
    if (CVerticalEventChunk* ve = AsVE(chunk); ve != nullptr && ContainsChunk(ve)) ve->RemoveIncompleteSymbols(op);
  for (CMeasureChunk* chunk : CopyOf(m_Chunks))
    if (ContainsChunk(chunk) && !chunk->IsComplete()) chunk->Remove(op, nullptr);
}

void CMeasure::Tabulature_ConvertChunks(CScoreOperator* op) {
  const bool tablature = m_pStaff != nullptr && m_pStaff->IsTabulature();
  for (CMeasureChunk* chunk : CopyOf(m_Chunks))
    if (CVerticalEventChunk* ve = AsVE(chunk); ve != nullptr && ContainsChunk(ve)) ve->Tabulature_Convert(op, tablature);
}

void CMeasure::Tabulature_RemoveIncorrectChunks(CScoreOperator* op) {
  for (CMeasureChunk* chunk : CopyOf(m_Chunks))
    if (CVerticalEventChunk* ve = AsVE(chunk); ve != nullptr && ContainsChunk(ve) && !ve->HasStems())
      ve->Remove(op, nullptr);
}
