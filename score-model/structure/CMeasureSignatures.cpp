// CMeasure: the clefs, key signatures and dynamic marks in force, how they
// are changed, moved and cleaned up, and how the vertical events learn them.
#include <vector>

#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/CVisitingVe.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystemManager.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/structure/IMidiTwinMeasure.h"

namespace {

const int kSignatureScale = 32768;
const unsigned long kClef = MakeTypeCode("clef");
const unsigned long kDynamics = MakeTypeCode("dyns");

// A new identifier: the operator's counter, else the grid's.
unsigned int NewID(CScoreOperator* op, const CMeasure* measure) {
  if (op != nullptr && op->GetIDGen() != nullptr) return op->GetIDGen()->GetNewID();
  CSystemManager* grid = measure->GetSystemManager();
  return grid != nullptr ? grid->GetIDGen().GetNewID() : 0;
}

// A new identifier from the score's counter, else as NewID.
unsigned int NewScoreID(CScoreOperator* op, const CMeasure* measure) {
  CScore* score = measure->GetScore();
  if (score != nullptr && score->GetIDGen() != nullptr) return score->GetIDGen()->GetNewID();
  return NewID(op, measure);
}

std::vector<CMeasureChunk*> CopyOfChunks(const CMeasureChunksStorageType& chunks) {
  return std::vector<CMeasureChunk*>(chunks.begin(), chunks.end());
}

// The chunk as a vertical event or a visiting one (the two kinds that carry
// a clef and accidental states), told by its type tag; else null.
CVeBaseChunk* AsVeBase(CMeasureChunk* chunk) {
  const unsigned long type = chunk->GetType();
  return type == CVerticalEventChunk::kType || type == CVisitingVe::kType ? static_cast<CVeBaseChunk*>(chunk) : nullptr;
}


// The accidentals in force through a measure, from its key's and then each
// event's own in the list's order.
template <class Chunks>
void SetupAccidentalsFromTheKey(CKeySignatureChunk* key, const Chunks& chunks) {
  CAccidentalModifiers running;
  if (key != nullptr) key->SetupAccidentalModifiers(running);
  for (CMeasureChunk* chunk : chunks)
    if (auto* event = AsVeBase(chunk)) event->SetupAccidentalModifiers(running);
}

}  // namespace

IMidiTwinMeasure* CMeasure::GetMidiTwin() const { return dynamic_cast<IMidiTwinMeasure*>(GetCorrespondingMidiObject()); }

void CMeasure::SetRepeatLastMeasureDirect(bool repeat) {
  m_bRepeatLastMeasure = repeat;
  if (IMidiTwinMeasure* twin = GetMidiTwin()) twin->SetRepeatLastMeasure(repeat);
}

void CMeasure::MarkMidiTwinForRecalculation() {
  if (IMidiTwinMeasure* twin = GetMidiTwin()) twin->MarkForRecalculation();
}

// Clefs.

CClefChunk* CMeasure::SetBeginingClef(CScoreOperator* op, ClefType type) {
  if (m_pBeginingClef != nullptr && m_pBeginingClef->GetClefType() == type) return m_pBeginingClef;
  // A clef of this measure's own changes its type; a clef that runs on from
  // an earlier measure stays as it is there, and this measure gets its own.
  if (m_pBeginingClef != nullptr && m_pBeginingClef->GetMeasure() == this && m_pBeginingClef->GetLogicalPos() == 0) {
    m_pBeginingClef->SetClefType(op, type);
    return m_pBeginingClef;
  }
  CClefChunk* clef = CClefChunk::InsertClef(op, this, 0, NewScoreID(op, this));
  if (clef != nullptr) clef->SetClefType(op, type);
  return clef;
}

CClefChunk* CMeasure::GetClefForPos(int x) const {
  CClefChunk* clef = m_pBeginingClef;
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->GetType() == kClef) clef = static_cast<CClefChunk*>(chunk);
    if (chunk->GetLogicalPos() > x) break;
  }
  return clef;
}

CClefChunk* CMeasure::GetZeroClef() const {
  for (CMeasureChunk* chunk : m_Chunks)
    if (chunk->GetType() == kClef && chunk->GetLogicalPos() == 0) return static_cast<CClefChunk*>(chunk);
  return nullptr;
}

CClefChunk* CMeasure::SetClefForRange(CScoreOperator* op, ClefType t, int from, int to) {
  if (from == -1) from = 0;
  const bool toEnd = to == -1 || to == kSignatureScale;
  if (to == -1) to = kSignatureScale;
  CMeasure* next = GetNextMeasure();
  CClefChunk* nextStart = toEnd && next != nullptr ? next->GetClefForPos(0) : nullptr;
  ClefType after = CLEF_TREBLE;
  if (nextStart != nullptr) {
    after = nextStart->GetClefType();
  } else if (CClefChunk* atTo = GetClefForPos(to)) {
    after = atTo->GetClefType();
  }
  for (CMeasureChunk* chunk : CopyOfChunks(m_Chunks))
    if (chunk->GetType() == kClef && ContainsChunk(chunk) && chunk->GetLogicalPos() >= from &&
        chunk->GetLogicalPos() < to)
      chunk->Remove(op, nullptr);
  CClefChunk* result = nullptr;
  CClefChunk* atFrom = GetClefForPos(from);
  if (atFrom == nullptr || atFrom->GetClefType() != t) {
    result = CClefChunk::InsertClef(op, this, from, NewID(op, this));
    if (result != nullptr) result->SetClefType(op, t);
  }
  // The music after the range keeps its clef: at the end of the measure it
  // is read at the start of the next one.
  if (to >= kSignatureScale) {
    if (next == nullptr) return result;
    CClefChunk* now = next->GetClefForPos(0);
    if (now != nullptr && now->GetClefType() == after) return result;
    CClefChunk* restore = CClefChunk::InsertClef(op, next, 0, NewID(op, this));
    if (restore != nullptr) restore->SetClefType(op, after);
  } else {
    CClefChunk* now = GetClefForPos(to);
    if (now != nullptr && now->GetClefType() == after) return result;
    CClefChunk* restore = CClefChunk::InsertClef(op, this, to, NewID(op, this));
    if (restore != nullptr) restore->SetClefType(op, after);
  }
  return result;
}

void CMeasure::RemoveUselessClefs(CScoreOperator* op) {
  CMeasure* previous = GetPrevMeasure();
  CClefChunk* inHand = previous != nullptr ? previous->GetEndingClef() : nullptr;
  auto it = m_Chunks.begin();
  while (it != m_Chunks.end()) {
    if ((*it)->GetType() != kClef) {
      ++it;
      continue;
    }
    auto* clef = static_cast<CClefChunk*>(*it);
    if (clef->GetLogicalPos() == 0 && inHand != nullptr && clef != inHand &&
        clef->GetClefType() == inHand->GetClefType()) {
      const bool first = it == m_Chunks.begin();
      auto before = first ? m_Chunks.end() : std::prev(it);
      clef->Remove(op, nullptr);
      it = first ? m_Chunks.begin() : std::next(before);
      continue;
    }
    inHand = clef;
    ++it;
  }
  // The staff sets up every clef reference again afterwards; the measure's
  // lists stay consistent in between.
  SetEndingClefDirect(inHand);
}

bool CMeasure::RemoveClefReferences(CClefChunk* clef) {
  bool noOther = true;
  for (CMeasureChunk* chunk : m_Chunks) {
    auto* event = AsVeBase(chunk);
    if (event == nullptr) continue;
    if (event->GetOwnClef() == clef)
      event->SetClef(nullptr);
    else if (event->GetOwnClef() != nullptr)
      noOther = false;
  }
  return noOther;
}

void CMeasure::SetupClefAndSignaturesinVEs() {
  bool below = false;
  bool above = false;
  CClefChunk* inHand = m_pBeginingClef;
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->GetType() == kClef) {
      inHand = static_cast<CClefChunk*>(chunk);
    } else if (auto* event = AsVeBase(chunk)) {
      event->SetClef(inHand == m_pBeginingClef ? nullptr : inHand);
      // A visiting event of the staff below stands here as the staff above
      // it; its owner's measure below must learn the change too.
      if (chunk->GetType() == CVisitingVe::kType) {
        if (static_cast<CVisitingVe*>(chunk)->GetReference() == VE_REFERENCE_ABOVE)
          below = true;
        else
          above = true;
      }
    }
  }
  SetupAccidentalsFromTheKey(m_pKeySignature, m_Chunks);
  if (IMidiTwinMeasure* twin = GetMidiTwin()) {
    twin->MarkForRecalculation();
    if (below) twin->MarkNeighbourForRecalculation(true);
    if (above) twin->MarkNeighbourForRecalculation(false);
  }
}

// Key signatures.

CKeySignatureChunk* CMeasure::SetKeySignature(CScoreOperator* op, int count, unsigned char kind, int keepFollowing) {
  CKeySignatureChunk* key = m_pKeySignature;
  if (key != nullptr && key->GetCount() == count && key->GetKind() == kind) return key;
  CMeasure* next = GetNextMeasure();
  int keptCount = 0;
  unsigned char keptKind = 0;
  if (keepFollowing != 0 && next != nullptr && next->GetKeySignature() != nullptr) {
    keptCount = next->GetKeySignature()->GetCount();
    keptKind = next->GetKeySignature()->GetKind();
  }
  if (key == nullptr || !key->IsFirst(this)) key = CKeySignatureChunk::InsertKeySignature(op, NewID(op, this), this);
  if (key == nullptr) return nullptr;
  key->Set(op, count, kind, true);
  if (keepFollowing != 0 && next != nullptr && next->GetKeySignature() != nullptr &&
      (next->GetKeySignature()->GetCount() != keptCount || next->GetKeySignature()->GetKind() != keptKind))
    next->SetKeySignature(op, keptCount, keptKind, 0);
  return key;
}

void CMeasure::MoveSignaturesTo(CScoreOperator* op, CMeasure* dst) {
  if (dst == nullptr) return;
  CKeySignatureChunk* dstKey = dst->GetKeySignature();
  if (KeySignatureStartsHere() && (dstKey == nullptr || !dstKey->IsFirst(dst))) {
    int count = m_pKeySignature->GetCount();
    unsigned char kind = m_pKeySignature->GetKind();
    bool shown = m_pKeySignature->GetShowChange();
    m_pKeySignature->Remove(op, nullptr);
    if (CKeySignatureChunk* key = CKeySignatureChunk::InsertKeySignature(op, NewID(op, this), dst))
      key->Set(op, count, kind, shown);
  }
  CClefChunk* clef = m_pBeginingClef;
  if (clef == nullptr || clef->GetMeasure() != this || clef->GetLogicalPos() != 0) return;
  CClefChunk* dstClef = dst->GetBeginingClef();
  if (dstClef != nullptr && dstClef->GetMeasure() == dst && dstClef->GetLogicalPos() == 0) return;
  ClefType type = clef->GetClefType();
  bool hidden = clef->IsHidden();
  clef->Remove(op, nullptr);
  CClefChunk* moved = CClefChunk::InsertClef(op, dst, 0, NewID(op, this));
  if (moved == nullptr) return;
  moved->SetHidden(op, hidden);
  moved->SetClefType(op, type);
}

// Dynamics.

void CMeasure::SetBeginingDynamics(CDynaSymbolChunk* dynamics) {
  if (m_pBeginingDynamics != nullptr) m_pBeginingDynamics->RemoveMeasureReference(this, false);
  m_pBeginingDynamics = dynamics;
  if (dynamics != nullptr) dynamics->AddReferencedMeasure(this, false);
}

void CMeasure::SetEndingDynamics(CDynaSymbolChunk* dynamics) {
  if (m_pEndingDynamics != nullptr) m_pEndingDynamics->RemoveMeasureReference(this, true);
  m_pEndingDynamics = dynamics;
  if (dynamics != nullptr) dynamics->AddReferencedMeasure(this, true);
}

CDynaSymbolChunk* CMeasure::SetupDyna(CDynaSymbolChunk* previousEnding) {
  SetBeginingDynamics(previousEnding);
  // One walk over the chunks gives the events their marks and finds the
  // mark in force after the last chunk: the measure's ending one.
  SetEndingDynamics(SetupDynamicsInVEs());
  return m_pEndingDynamics;
}

CDynaSymbolChunk* CMeasure::SetupDynamicsInVEs() {
  CDynaSymbolChunk* inHand = m_pBeginingDynamics;
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->GetType() == kDynamics)
      inHand = static_cast<CDynaSymbolChunk*>(chunk);
    else if (chunk->GetType() == CVerticalEventChunk::kType)
      static_cast<CVerticalEventChunk*>(chunk)->SetDyna(inHand);
  }
  if (IMidiTwinMeasure* twin = GetMidiTwin()) twin->MarkForRecalculation();
  return inHand;
}

void CMeasure::SetupLoadedClefsAndDynamics(bool recalculateClefs, CInForce& inForce) {
  // The separate set-ups walk the chunks four times (the clefs, the events'
  // clefs, their accidentals, their dynamics) and the name search a fifth,
  // each walk reading every chunk's type again; one walk reads it once.
  // What each step sets stays what it was:
  // - the beginning clef is the first clef chunk when it stands at position
  //   0, else the clef in force before; it is decided at the first clef, or
  //   taken as the one before at the first event met ahead of any clef;
  // - an event takes the clef met last before it, or none when that is the
  //   beginning clef, as SetupClefAndSignaturesinVEs gives it;
  // - an event's accidentals read its clef, set just before, or the
  //   beginning clef; should a clef at position 0 follow events in the list
  //   (a list out of order), it becomes the beginning clef after they read
  //   the one before, and the accidentals are set up again once the walk
  //   is done, from the key on, as the separate walk would have them;
  // - the dynamics and the name search read no clef and no accidental.
  CClefChunk* inHand = nullptr;  // the last clef chunk met
  bool clefMet = false;
  bool beginningSet = !recalculateClefs;
  bool accidentalsAgain = false;
  if (recalculateClefs) {
    SetBeginingClefDirect(nullptr);
    SetEndingClefDirect(nullptr);
  }
  CAccidentalModifiers running;
  if (m_pKeySignature != nullptr) m_pKeySignature->SetupAccidentalModifiers(running);
  SetBeginingDynamics(inForce.dynamics);
  CDynaSymbolChunk* dynamics = m_pBeginingDynamics;
  bool below = false;
  bool above = false;
  for (CMeasureChunk* chunk : m_Chunks) {
    const unsigned long type = chunk->GetType();
    if (type == kClef) {
      auto* clef = static_cast<CClefChunk*>(chunk);
      if (!clefMet && recalculateClefs) {
        if (!beginningSet) {
          SetBeginingClefDirect(clef->GetLogicalPos() == 0 ? clef : inForce.clef);
          beginningSet = true;
        } else if (clef->GetLogicalPos() == 0 && clef != m_pBeginingClef) {
          SetBeginingClefDirect(clef);
          accidentalsAgain = true;
        }
      }
      clefMet = true;
      inHand = clef;
    } else if (type == CVerticalEventChunk::kType || type == CVisitingVe::kType) {
      if (!beginningSet) {
        SetBeginingClefDirect(inForce.clef);
        beginningSet = true;
      }
      auto* event = static_cast<CVeBaseChunk*>(chunk);
      event->SetClef(!clefMet || inHand == m_pBeginingClef ? nullptr : inHand);
      event->SetupAccidentalModifiers(running);
      if (type == CVisitingVe::kType) {
        // A visiting event of the staff below stands here as the staff
        // above it; its owner's measure below must learn the change too.
        if (static_cast<CVisitingVe*>(chunk)->GetReference() == VE_REFERENCE_ABOVE)
          below = true;
        else
          above = true;
      } else {
        static_cast<CVerticalEventChunk*>(chunk)->SetDyna(dynamics);
      }
    } else if (type == kDynamics) {
      dynamics = static_cast<CDynaSymbolChunk*>(chunk);
    } else if (type == CMetaEvChunk::kType && inForce.name == nullptr) {
      if (auto* meta = dynamic_cast<CMetaEvChunk*>(chunk); meta != nullptr && meta->GetMetaType() == META_TRACK_NAME)
        inForce.name = meta;
    }
  }
  if (recalculateClefs) {
    if (!beginningSet) SetBeginingClefDirect(inForce.clef);
    SetEndingClefDirect(clefMet ? inHand : m_pBeginingClef);
    inForce.clef = m_pEndingClef;
  }
  if (accidentalsAgain) SetupAccidentalsFromTheKey(m_pKeySignature, m_Chunks);
  if (IMidiTwinMeasure* twin = GetMidiTwin()) {
    twin->MarkForRecalculation();
    if (below) twin->MarkNeighbourForRecalculation(true);
    if (above) twin->MarkNeighbourForRecalculation(false);
  }
  SetEndingDynamics(dynamics);
  inForce.dynamics = m_pEndingDynamics;
  if (IMidiTwinMeasure* twin = GetMidiTwin()) twin->MarkForRecalculation();
}

bool CMeasure::RemoveDynamicsReferences(CDynaSymbolChunk* dynamics) {
  bool noOther = true;
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->GetType() != CVerticalEventChunk::kType) continue;
    auto* event = static_cast<CVerticalEventChunk*>(chunk);
    if (event->GetDyna() == dynamics)
      event->SetDyna(nullptr);
    else if (event->GetDyna() != nullptr)
      noOther = false;
  }
  return noOther;
}
