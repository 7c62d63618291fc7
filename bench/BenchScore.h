// The dense score the score benchmarks build through the model: one part of
// several staves, 4/4, every measure holding eight eighths in beamed pairs
// (every second one a two-note chord), a slur over its first half, a dynamic
// mark, lyrics under the top staff, and every fourth bar tied into the next.
#pragma once

#include "bench/BenchDocument.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

inline const char* const kSyllables[] = {"Ky", "ri", "e", "e", "lei", "son", "Chri", "ste"};

// One measure: eight eighths in beamed pairs, a slur over the first four, a
// dynamic mark at the start; lyrics when asked. Answers the last note.
inline CNoteChunk* FillMeasure(CScoreOperator& op, BenchDocument& doc, CStaff* staff, CMeasure* measure,
                               int bar, bool lyrics) {
  CScoreIdGenerator& ids = doc.m_Generator;
  CNoteChunk* last = nullptr;
  CBeamChunkData* beam = nullptr;
  for (int i = 0; i < 8; ++i) {
    auto* event = new CVerticalEventChunk(ids.GetNewID());
    event->SetLogicalPos(1000 + i * 3900);
    event->InsertSelfToMeasure(measure);
    auto* stem = new CStemChunk(ids.GetNewID(), QVF_EIGHTH, 0);
    stem->InsertSelfToVE(event);
    const int step = (bar * 3 + i * 2) % 9;
    auto* note = static_cast<CNoteChunk*>(stem->CreateNote(ids.GetNewID()));
    note->ChangePitchDirect(NOTE_CLASS_OWN | (0x8000 + step), true);
    if (i % 2 == 1) {
      auto* upper = static_cast<CNoteChunk*>(stem->CreateNote(ids.GetNewID()));
      upper->ChangePitchDirect(NOTE_CLASS_OWN | (0x8000 + step + 2), true);
    }
    last = note;
    if (i % 2 == 0) beam = CBeamChunkData::CreateBeam(&op, staff);
    if (beam != nullptr) beam->AssociateDirect(stem);
    if (lyrics) event->SetLyricLineDirect(CLyricSyllabe(kSyllables[i], i % 2 == 0 ? '-' : ' ', 0), 0);
  }
  CSlurChunkData* slur = CSlurChunkData::Create(&op, measure, 900, measure, 12800);
  if (slur != nullptr) slur->CheckMeasures();
  CDynaSymbolChunk::Create(&op, measure, bar % 8, 500);
  return last;
}

// The score of the header: staves by bars, filled as above.
inline void BuildScore(CScore& score, BenchDocument& doc, int staves, int bars) {
  CScoreOperator op(&doc, nullptr, &doc.m_Generator);
  op.BeginOperation(0);
  score.CreateScoreEmpty(&doc);
  auto* part = new CPart(doc.m_Generator.GetNewID());
  part->CreatePart(&score);
  score.AddPart(part);
  CSystemManager* grid = part->GetSystemManager();
  for (int b = 1; b < bars; ++b) grid->InsertNewSystem(static_cast<unsigned long>(b), SYSTEM_DEFAULT_WIDTH, 1);
  for (int s = 1; s < staves; ++s) {
    grid->InsertNewStaff(0u, 0, static_cast<unsigned long>(s));
    grid->CreateMissingMeasures(static_cast<unsigned long>(s));
  }
  grid->LinkMeasuresToStaves();
  auto* time = new CTimeSignatureChunk(doc.m_Generator.GetNewID());
  time->Set(4, 4, false);
  for (int b = 0; b < bars; ++b) time->AssociateToSystem(grid->GetSystemRef(static_cast<unsigned long>(b)), true);
  for (int s = 0; s < staves; ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    CNoteChunk* tieFrom = nullptr;
    for (int b = 0; b < bars; ++b) {
      CMeasure* measure = staff->GetMeasure(b);
      CNoteChunk* first = nullptr;
      CNoteChunk* last = FillMeasure(op, doc, staff, measure, b, s == 0);
      if (tieFrom != nullptr) {
        auto* event = static_cast<CVerticalEventChunk*>(measure->GetFirstChunk(CVerticalEventChunk::kType));
        auto* stem = event != nullptr ? dynamic_cast<CStemChunk*>(event->GetStem(0)) : nullptr;
        first = stem != nullptr ? stem->GetFirstNote2() : nullptr;
      }
      if (tieFrom != nullptr && first != nullptr) {
        first->ChangePitchDirect(tieFrom->GetPitch(), true);
        auto* tie = new CTieChunkData(doc.m_Generator.GetNewID());
        tie->InsertSelf(staff);
        tie->AssociateDirect(tieFrom);
        tie->AssociateDirect(first);
        tie->CheckMeasures();
      }
      tieFrom = b % 4 == 3 ? last : nullptr;
    }
  }
  op.FinishOperation();
}
