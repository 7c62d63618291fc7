/*
 * Gives a tablature staff the rhythm of a melody staff that plays the same notes. Both staves are
 * first turned into pitch lists, bar by bar, and matching lists are linked; the copying step later
 * follows those links to transfer voices, durations, dots, beams and tuplets. It goes ahead only
 * if more than half of the common bars match. Lists, links and the beam and tuplet maps live in
 * the object, so one object serves one pair of staves.
 */
#include "score-model/structure/CUnifyTABDurations.h"

#include <algorithm>

#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

namespace {

int NoteCount(CDurationChunk* stem) {
  int n = 0;
  for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note)) ++n;
  return n;
}

// Octaves are ignored, so 64 and 52 both give 4. Adding 12 before the second remainder keeps a
// negative pitch in range: -1 gives 11.
int PitchClass(const MidiPitchesListEntity& e) { return ((e.m_nMidiPitch % 12) + 12) % 12; }

// The measures both staves have: a melody staff with fewer measures is
// read no further than its end.
int CommonMeasures(const std::vector<std::list<MidiPitchesList>>& a,
                   const std::vector<std::list<MidiPitchesList>>& b) {
  return static_cast<int>(std::min(a.size(), b.size()));
}

}  // namespace

// Links two chords if they are alike enough; a list already linked is refused, so no partner is
// used twice. With one or two notes on each side, one shared outer pitch class is enough, as with
// {60, 64} and {64}.
bool CUnifyTABDurations::CheckCompatybility(MidiPitchesList& a, MidiPitchesList& b) {
  if (a.m_pLink != nullptr || b.m_pLink != nullptr) return false;
  const size_t na = a.m_Entities.size(), nb = b.m_Entities.size();
  if (na >= 1 && na <= 2 && nb >= 1 && nb <= 2) {
    const int fa = PitchClass(a.m_Entities.front()), la = PitchClass(a.m_Entities.back());
    const int fb = PitchClass(b.m_Entities.front()), lb = PitchClass(b.m_Entities.back());
    if (fa == fb || la == lb || fa == lb || la == fb) {
      a.Link(&b);
      return true;
    }
  }
  if (na != nb) return false;
  // For equal sizes up to a third may differ, rounded down: one of four notes, two of six.
  const int allowed = static_cast<int>(na) / 3;
  int mismatches = 0;
  for (auto i = a.m_Entities.begin(), j = b.m_Entities.begin(); i != a.m_Entities.end(); ++i, ++j)
    if (PitchClass(*i) != PitchClass(*j) && ++mismatches > allowed) return false;
  a.Link(&b);
  return true;
}

// Links from the front, where one entry of the longer list may be skipped, then from the back if
// too few matched. With eight entries, seven from the front are enough at once; otherwise six in
// total will do.
bool CUnifyTABDurations::CheckCompatybility(std::list<MidiPitchesList>& tab, std::list<MidiPitchesList>& mel) {
  const int n = static_cast<int>(std::min(tab.size(), mel.size()));
  int count = 0;
  bool skipped = false;
  auto t = tab.begin();
  auto m = mel.begin();
  while (t != tab.end() && m != mel.end() && count < n) {
    if (CheckCompatybility(*t, *m)) {
      ++count;
      ++t;
      ++m;
      continue;
    }
    if (skipped || tab.size() == mel.size()) break;
    if (tab.size() > mel.size())
      ++t;
    else
      ++m;
    skipped = true;
  }
  if (count >= n - 1) return true;
  auto rt = tab.rbegin();
  auto rm = mel.rbegin();
  // Entries linked in the first run are refused here, so the backward run stops where the two
  // meet.
  while (rt != tab.rend() && rm != mel.rend() && count < n) {
    if (!CheckCompatybility(*rt, *rm)) break;
    ++count;
    ++rt;
    ++rm;
  }
  return count >= n - 2 && count >= n / 2;
}

bool CUnifyTABDurations::CheckForUnify(CStaff* tablature, CStaff* melody) {
  tablature->GeneratePitchesList(m_Tablature);
  melody->GeneratePitchesList(m_Melody);
  const int measures = CommonMeasures(m_Tablature, m_Melody);
  int compatible = 0;
  for (int v = 0; v < measures; ++v)
    if (CheckCompatybility(m_Tablature[v], m_Melody[v])) ++compatible;
  // Half is not enough: four bars need three matches, and no common bars give false.
  return compatible > measures / 2;
}

bool CUnifyTABDurations::Unify(CStaff* tablature, CStaff* melody) {
  if (tablature == nullptr || melody == nullptr) return false;
  // The comparison runs only while both lists are empty, so lists and links from an earlier
  // CheckForUnify call are used as they are.
  if (m_Tablature.empty() && m_Melody.empty() && !CheckForUnify(tablature, melody)) return false;
  const int measures = CommonMeasures(m_Tablature, m_Melody);
  for (int v = 0; v < measures; ++v) {
    const std::list<MidiPitchesList>& lists = m_Tablature[v];
    int linked = 0;
    for (const MidiPitchesList& list : lists)
      if (list.m_pLink != nullptr) ++linked;
    // Up to two lists may lack a link, so eight need six. The cast to int keeps the subtraction
    // from wrapping for lists shorter than two.
    if (linked >= static_cast<int>(lists.size()) - 2)
      UnifyMeasure(tablature->GetMeasure(v), melody->GetMeasure(v), v);
  }
  return true;
}

void CUnifyTABDurations::UnifyMeasure(CMeasure* tablature, CMeasure*, int index) {
  if (tablature == nullptr || index < 0 || index >= static_cast<int>(m_Tablature.size())) return;
  for (MidiPitchesList& p : m_Tablature[index]) {
    MidiPitchesList* l = p.m_pLink;
    if (l == nullptr || p.m_Entities.empty() || l->m_Entities.empty()) continue;
    CNoteBaseChunk* firstNote = p.m_Entities.front().m_Notes.front();
    // Fetched before the loop, because notes may change stems inside it and an emptied stem is
    // removed.
    CVerticalEventChunk* event = firstNote->GetParent()->GetVerticalEvent();
    for (auto te = p.m_Entities.begin(), me = l->m_Entities.begin();
         te != p.m_Entities.end() && me != l->m_Entities.end(); ++te, ++me) {
      CNoteBaseChunk* tn = te->m_Notes.front();
      CNoteBaseChunk* mn = me->m_Notes.front();
      if (mn->GetVoice() == 1) {
        CDurationChunk* s = tn->GetParent();
        // A note alone on its stem takes the whole stem into voice 1 if that voice is free.
        // Otherwise only the note moves, to the existing stem or a new one.
        if (event->GetStem(1) == nullptr && NoteCount(s) == 1) {
          event->ChangeStemVoice(s, 1, s->GetVoice());
        } else {
          CDurationChunk* target = event->GetStem(1);
          if (target == nullptr)
            target = CTabulatureStemChunk::Create(nullptr, event, 1, static_cast<QVF_DURATION>(mn->GetDuration()));
          if (target != nullptr && target != s) {
            tn->ChangeStem(nullptr, target);
            if (s->GetFirstNote() == nullptr) s->Remove(nullptr, nullptr);
          }
        }
      }
      if (tn->GetVoice() != mn->GetVoice()) continue;
      // The stem is asked for again because the note may just have moved.
      CDurationChunk* ts = tn->GetParent();
      CDurationChunk* ms = mn->GetParent();
      ts->SetDurationDirect(ms->GetDuration());
      ts->SetNumDotsDirect(ms->GetNumDots());
      if (ts->GetBeam() == nullptr && ms->GetBeam() != nullptr) {
        // The key is the melody beam's ID, so stems under one melody beam join one tablature beam,
        // made for the first of them.
        CBeamChunkData*& beam = m_Beams[ms->GetBeam()->GetID()];
        if (beam == nullptr) beam = CBeamChunkData::CreateBeam(nullptr, tablature->GetStaff());
        if (beam != nullptr) beam->Associate(nullptr, ts);
      }
      for (int i = 0; i < ms->GetTupletCount(); ++i) {
        CTupletChunkData* t = ms->GetTuplet(i);
        if (t == nullptr) continue;
        const int pos = ts->GetLogicalPos();
        auto found = m_Tuplets.find(t->GetID());
        if (found != m_Tuplets.end()) {
          CTupletChunkData* tuplet = found->second;
          if (CLongChunkEnd* start = tuplet->GetStartEnd(); start != nullptr && pos < start->GetLogicalPos())
            start->MoveTo(nullptr, pos - 1);
          if (CLongChunkEnd* end = tuplet->GetEndEnd(); end != nullptr && pos > end->GetLogicalPos())
            end->MoveTo(nullptr, pos + 1);
          continue;
        }
        // The tuplet starts around a single stem and is widened by later ones. Stems at 0, 100 and
        // 200 give -1 to 1, then an end at 101, then at 201.
        CTupletChunkData* tuplet = CTupletChunkData::Create(nullptr, tablature, pos - 1, tablature, pos + 1);
        if (tuplet == nullptr) continue;
        m_Tuplets[t->GetID()] = tuplet;
        tuplet->SetData(t->GetActualField(), t->GetNormalField(), t->GetText().c_str());
        tuplet->SetVoice(t->GetVoice());
      }
    }
  }
}
