/*
 * Runs a transposition in three passes over a stored list of measures. The first computes new
 * pitches and accidentals with two CTransposeNote members, one holding the old key and clef and
 * the other the new, and collects the ties it meets. The second rewrites key signatures or clefs;
 * it comes after the notes because the first pass reads the old ones from the measures. The third
 * mends the collected ties once the notes have moved. SetupTranspose must come before either
 * Transpose, as it stores the operator that the edits go through.
 */
#include "ui/CTransposeScore.h"

#include <algorithm>
#include <initializer_list>
#include <list>
#include <set>

#include "editing/CScoreContext.h"
#include "editor-selection/CSelection.h"
#include "operations/CScoreOperator.h"
#include "operations/CScoreIdGenerator.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/IMidiTwinMeasure.h"
#include "services/CProgressInterface.h"
#include "ui/CTransposeGuch.h"

namespace {

// A place on the staff is one byte counted from kPitchBase, so rebuilt pitch words lie between
// 0x7F80 and 0x807F; kMiddleLine is place 0x84, or 132. kPitchExFlags is kNoteFlags shifted left
// 8, the same bits as they sit in a pitchEx.
const int kPitchBase = 0x7F80;
const int kMiddleLine = 0x8004;
const int kNoteFlags = 0x2F0000;
const int kPitchExFlags = 0x2F000000;
const unsigned char kFlatKeyKind = 32, kSharpKeyKind = 128;

// A measure's key signature in fifths; 0 without one.
int ScoreKeyOf(const CMeasure* measure) {
  // Flats count as negative: a signature of kind 32 with count 3 gives -3, and a signature of
  // another kind gives its count unchanged.
  const CKeySignatureChunk* key = measure->GetKeySignature();
  if (key == nullptr) return 0;
  return key->GetKind() == kFlatKeyKind ? -key->GetCount() : key->GetCount();
}

// Clef type of the measure's start; a measure without a clef counts as type 1.
int StartClefOf(const CMeasure* measure) {
  const CClefChunk* clef = measure->GetBeginingClef();
  return clef != nullptr ? clef->GetClefType() : 1;
}

// The written accidental as the arithmetic reads it: one in parentheses
// counts as none.
int WrittenCode(const CNoteChunk* note) {
  const int code = note->GetAccidental();
  if ((code & ACC_PARENTHESES) != 0) return 0;
  // The low three bits are dropped, so they never reach the place-plus-accidental value built in
  // TransposeStem.
  return code & ~7;
}

// The bare 16-bit pitch word. Words must go through here before they are compared or averaged,
// since a flag bit would outweigh any difference in height.
int StepWord(int pitch) { return pitch & ~kNoteFlags & 0xFFFF; }

// The average of a stem's highest and lowest note, flag bits left out.
int AveragePitch(const CStemChunk* stem) {
  // Inner notes of a chord have no influence, and the integer division rounds down: 0x8006 and
  // 0x8003 give 0x8004, which still counts as the middle line.
  return (StepWord(stem->GetMaxNotePitch()) + StepWord(stem->GetMinNotePitch())) / 2;
}

// Whether the vertical events of a measure hold the notes and rests of one
// voice only.
bool HoldsOneVoice(const CMeasure* measure) {
  // The voice numbers of the chunks are collected, not the slots they sit in. A measure without
  // notes or rests leaves the set empty and gives false, so no directions are derived there.
  std::set<int> voices;
  for (CMeasureChunk* chunk : measure->GetChunks()) {
    if (chunk->GetType() != CVerticalEventChunk::kType) continue;
    auto* event = static_cast<CVerticalEventChunk*>(chunk);
    for (int v = 0; v < VE_VOICE_COUNT; ++v)
      if (CDurationChunk* d = event->GetStem(v)) voices.insert(d->GetVoice());
  }
  return voices.size() == 1;
}

}  // namespace

CTransposeScore::CTransposeScore(CScoreContext* context, CSelection* selection, int partIndex, int firstBar,
                                 int lastBar, int oldKey, int newKey, int staff, int voice, int adjustStems,
                                 int chordSymbols, int type, int enharmonicMode, int oldClef, int rests)
    : m_pContext(context),
      m_nPartIndex(partIndex),
      m_nFirstBar(firstBar),
      m_nLastBar(lastBar),
      m_nOldKey(oldKey),
      m_nNewKey(newKey),
      m_nStaff(staff),
      m_nVoice(voice),
      m_bAdjustStems(adjustStems),
      m_bRests(rests),
      m_bChordSymbols(chordSymbols),
      m_nType(type),
      m_nEnharmonicMode(enharmonicMode),
      m_nOldClef(oldClef),
      m_nWarning(0),
      m_pOperator(nullptr),
      m_nAmount(0),
      m_nDirection(0),
      m_nAttachMode(0),
      m_bReady(false) {
  // Only the pointers are copied, so the measures must outlive this object. Without a selection
  // the list stays empty.
  if (selection != nullptr)
    m_Measures.assign(selection->GetMeasures().begin(), selection->GetMeasures().end());
}

// Needed again before another run after a change of clef, because Transpose reshuffles the amount
// and direction stored here.
void CTransposeScore::SetupTranspose(CScoreOperator* op, int amount, int direction, GCLAttachMode attach) {
  m_pOperator = op;
  m_nAmount = amount;
  m_nDirection = direction;
  m_nAttachMode = attach;
  m_bReady = true;
}

// The progress job takes a plain function, so the object travels as the untyped job pointer that
// Transpose() hands over as this.
int CTransposeScore::JobProc(CProgressInterface* progress, void* job) {
  return static_cast<CTransposeScore*>(job)->Transpose(progress);
}

int CTransposeScore::Transpose() {
  CProgressInterface progress(&CTransposeScore::JobProc, this, true);
  return progress.Run();
}

int CTransposeScore::Transpose(CProgressInterface* progress) {
  progress->BeginSubproces(3);
  if (!m_bReady || m_pOperator == nullptr) {
    progress->Cancel();
    return 0;
  }
  m_Ties.clear();
  // Saved first, because for a change of clef m_nAmount is overwritten just below.
  const int newClef = m_nAmount;
  m_Source = CTransposeNote();
  m_Destination = CTransposeNote();
  // SetupTranspose packs a change of clef as clef type in the amount and octaves in the direction.
  // Here they are unpacked: the clef goes to the destination side, the octaves become the amount
  // that SetSteps receives, and the direction becomes 0.
  if (m_nType == TRANSPOSE_CLEF) {
    m_Destination.m_nClef = newClef;
    m_nAmount = m_nDirection;
    m_nDirection = 0;
  }
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) TransposeMeasure(measure);
  progress->Step(1);
  if (m_nType == TRANSPOSE_KEY) ChangeKeys(m_pOperator, m_nAmount, progress);
  if (m_nType == TRANSPOSE_CLEF) ChangeClefs(m_pOperator, newClef, progress);
  progress->Step(1);
  // This has to wait until the measures are done: while only one end of a tie has moved, its notes
  // differ for a moment although nothing is wrong. What still differs now is mended, or removed
  // when a note or stem is missing.
  for (CTieChunkData* tie : m_Ties)
    if (!tie->IsValid() && !CorrectTiedNotes(*tie)) tie->Remove(m_pOperator, nullptr);
  m_Ties.clear();
  // Run last, after the key signatures and clefs have been rewritten.
  if (m_pContext != nullptr && m_pContext->GetScore() != nullptr) m_pContext->GetScore()->SetupClefsAndSignatures();
  progress->Step(1);
  progress->EndSubproces();
  return 1;
}

int CTransposeScore::TransposePitchEx(int pitchEx) {
  // The pitch word sits in bits 8 to 23. For 0x800480 it is 0x8004, which gives place 132; if the
  // result is place 134, the rebuilt value is 0x800680, with the fraction byte 0x80 kept.
  const int position = (((pitchEx >> 8) & 0xFFFF) - kPitchBase) & 0xFF;
  const int r = m_Destination.Transpose_WH(position, &m_Source, m_nEnharmonicMode);
  // Only the low byte of the result is used: a height has no accidental, so the accidental
  // returned in the next byte is dropped.
  return (pitchEx & (kPitchExFlags | 0xFF)) | (((r & 0xFF) + kPitchBase) << 8);
}

void CTransposeScore::TransposeMeasure(CMeasure* measure) {
  const int key = ScoreKeyOf(measure);
  const int clef = StartClefOf(measure);
  m_Source.m_nClef = clef;
  // For a change of clef the destination keeps the new clef set in Transpose; otherwise both sides
  // read the staff alike.
  if (m_nType != TRANSPOSE_CLEF) m_Destination.m_nClef = clef;
  for (CTransposeNote* side : {&m_Source, &m_Destination}) {
    side->m_nType = m_nType;
    side->m_nFromKey = key;
    // Only a transposition by key alters the signature; by interval or clef the notes are spelled
    // against the key already there.
    side->m_nToKey = m_nType == TRANSPOSE_KEY ? key + m_nAmount : key;
  }
  m_Source.m_nKey = key;
  m_Destination.m_nKey = CTransposeNote::NormalizeKey(key + m_nAmount);
  m_Destination.SetSteps(&m_Source, m_nDirection, m_nAmount);
  // Each side starts the measure from its own key signature, so the accidentals tracked for the
  // measure before do not carry over.
  m_Source.SetMeasureAcc_WH(key);
  m_Destination.SetMeasureAcc_WH(m_Destination.m_nToKey);

  const bool oneVoice = m_bAdjustStems != 0 && HoldsOneVoice(measure);
  IPropertiesOwner* properties = m_pContext != nullptr && m_pContext->GetScore() != nullptr
                                     ? m_pContext->GetScore()->GetDocProperties()
                                     : nullptr;
  // A copy is walked, so a change that the edits make to the measure's own list cannot disturb the
  // loop.
  const std::list<CMeasureChunk*> chunks(measure->GetChunks().begin(), measure->GetChunks().end());
  for (CMeasureChunk* chunk : chunks) {
    const unsigned long type = chunk->GetType();
    if (type == CClefChunk::kType) {
      m_Source.m_nClef = static_cast<CClefChunk*>(chunk)->GetClefType();
      if (m_nType != TRANSPOSE_CLEF) m_Destination.m_nClef = m_Source.m_nClef;
      // The steps were set up for the clef in force until here; they are worked out again so that
      // the chunks after a clef change within the measure are read in the new clef.
      m_Destination.SetSteps(&m_Source, m_nDirection, m_nAmount);
      m_Destination.m_nKey = CTransposeNote::NormalizeKey(m_nAmount);
    } else if (type == CSlurChunkData::kStartType || type == CSlurChunkData::kEndType) {
      auto* slur = dynamic_cast<CSlurChunkData*>(static_cast<CLongChunkEnd*>(chunk)->GetLongChunkData());
      if (slur == nullptr) continue;
      // Each end of a slur is moved by the chunk that marks it, so a slur across a barline has
      // each end shifted with the key and clef of its own measure.
      const bool start = type == CSlurChunkData::kStartType;
      const int y = slur->GetYPosition(start);
      const int moved = TransposePitchEx(y);
      if (moved != y) slur->SetYPosition(m_pOperator, start, moved);
    } else if (type == CGuitarChordChunk::kType) {
      auto* chord = static_cast<CGuitarChordChunk*>(chunk);
      chord->SetDocProperties(properties);
      // The chord's root changes only by key and on request, while its height above the staff
      // moves in each type of transposition.
      if (m_nType == TRANSPOSE_KEY && m_bChordSymbols != 0)
        CTransposeGuch(m_Destination.m_nSemitones, 0, m_nAttachMode)
            .Transpose(m_pOperator, chord, m_Destination.m_nKey);
      const int y = chord->GetPitchEx();
      const int moved = TransposePitchEx(y);
      if (moved != y) chord->SetBasePitchEx(m_pOperator, moved);
    } else if (type == CVerticalEventChunk::kType) {
      auto* event = static_cast<CVerticalEventChunk*>(chunk);
      for (int v = 0; v < VE_VOICE_COUNT; ++v) {
        CDurationChunk* d = event->GetStem(v);
        if (d == nullptr) continue;
        if (d->GetType() == CStemChunk::kType) {
          if (m_nVoice == -1 || m_nVoice == d->GetVoice()) TransposeStem(static_cast<CStemChunk*>(d), oneVoice);
        } else if (d->GetType() == CRestChunk::kType && m_bRests != 0) {
          auto* rest = static_cast<CRestChunk*>(d);
          // The flag bits lie above bit 15, so masking to one byte removes them here without
          // StepWord.
          const int position = (rest->GetBasePitch() - kPitchBase) & 0xFF;
          const int r = m_Destination.Transpose_WH(position, &m_Source, m_nEnharmonicMode);
          // The staff class of the rest's place is kept, as a note's is.
          const int moved = ((r & 0xFF) + kPitchBase) | (rest->GetBasePitch() & kNoteFlags);
          if (moved != rest->GetBasePitch()) rest->SetBasePitch(m_pOperator, moved);
        }
      }
    }
  }
  // A measure without a MIDI counterpart gives a null twin and is passed over.
  if (auto* twin = dynamic_cast<IMidiTwinMeasure*>(measure->GetCorrespondingMidiObject()))
    twin->MarkForRecalculation();
}

void CTransposeScore::AddTie(CTieChunkData* tie) {
  // A tie is met from both of its notes; keeping it once means it is checked, and possibly
  // removed, only once.
  if (tie != nullptr && std::find(m_Ties.begin(), m_Ties.end(), tie) == m_Ties.end()) m_Ties.push_back(tie);
}

void CTransposeScore::TransposeStem(CStemChunk* stem, bool singleVoice) {
  // The notes are copied first because the calls below change pitches while the loop runs.
  const std::list<CNoteChunk*> notes(stem->GetNotes().GetList().begin(), stem->GetNotes().GetList().end());
  for (CNoteChunk* note : notes) {
    AddTie(note->GetTieIn());
    AddTie(note->GetTieOut());
    const int pitch = note->GetPitch();
    // The accidental code goes in above the place byte: a middle-line note without accidental is
    // passed as 132, and one with code c as 132 + 256 * c. The result is packed the same way and
    // split again below.
    const int position = (StepWord(pitch) - kPitchBase) & 0xFF;
    const int r =
        m_Destination.Transpose_WH(position + 256 * WrittenCode(note), &m_Source, m_nEnharmonicMode);
    const int newPitch = ((r & 0xFF) + kPitchBase) | (pitch & kNoteFlags);
    const int code = (r >> 8) & 0xFF;
    if (newPitch != pitch) note->SetPitch(m_pOperator, newPitch, true);
    if (code != note->GetAccidental()) note->ChangeAccidental(m_pOperator, static_cast<QVF_ACCIDENTAL>(code));
    // The ties arriving at the note curve below when it lies at or under
    // the middle line, back along the chain.
    const int below = StepWord(newPitch) <= kMiddleLine ? 1 : 0;
    // The set of ties already visited ends the walk if a chain of ties leads back to itself.
    std::set<CTieChunkData*> seen;
    for (CTieChunkData* tie = note->GetTieIn(); tie != nullptr && seen.insert(tie).second;) {
      if (tie->GetProperty(TIE_PROPERTY_BELOW) != below) tie->SetProperty(m_pOperator, TIE_PROPERTY_BELOW, below);
      CNoteChunk* first = tie->GetFirstNote();
      tie = first != nullptr ? first->GetTieIn() : nullptr;
    }
  }
  if (!singleVoice) return;
  // A beam turns as a whole, so its stems are judged together. This runs after each of its stems;
  // earlier calls still see old pitches in the stems to come, and the call for the last one
  // transposed settles the direction.
  if (CBeamChunkData* beam = stem->GetBeam())
    AdjustBeamDirection(beam);
  else
    AdjustStemDirection(stem);
}

int CTransposeScore::ChangeKeys(CScoreOperator* op, int amount, CProgressInterface* progress) {
  // At least one step is announced, so an empty list does not start a subprocess of length 0.
  progress->BeginSubproces(std::max<int>(1, int(m_Measures.size())));
  // The keys are read before any measure changes: a key signature serves
  // the run of measures it governs.
  const std::set<CMeasure*> listed(m_Measures.begin(), m_Measures.end());
  // A null measure still gets an entry, so that keys[i] belongs to m_Measures[i].
  std::vector<int> keys;
  for (CMeasure* measure : m_Measures) keys.push_back(measure != nullptr ? ScoreKeyOf(measure) : 0);
  // A measure just after the list that shares the key signature of the
  // list's last measure keeps its key: it gets a signature of its own.
  for (CMeasure* measure : m_Measures) {
    CMeasure* next = measure != nullptr ? measure->GetNextMeasure() : nullptr;
    CKeySignatureChunk* shared = next != nullptr ? next->GetKeySignature() : nullptr;
    // Both measures must point to the same signature object; a next measure with a signature of
    // its own needs no protection, even when the key is equal.
    if (shared == nullptr || listed.count(next) != 0 || shared != measure->GetKeySignature()) continue;
    const unsigned int id = op != nullptr && op->GetIDGen() != nullptr ? op->GetIDGen()->GetNewID() : 0;
    if (CKeySignatureChunk* own = CKeySignatureChunk::InsertKeySignature(op, id, next))
      own->Set(op, shared->GetCount(), shared->GetKind(), shared->GetShowChange());
  }
  // Going from the back, a list in score order still has the preceding measure's old signature in
  // place when the two are compared below, so the sharing is seen as it was before the change.
  for (size_t i = m_Measures.size(); i-- > 0;) {
    CMeasure* measure = m_Measures[i];
    // A measure that shares the key signature of the listed measure before
    // it follows that measure's new key; only the measures where a key
    // signature starts, or where the list starts, are given one, so that
    // no bar repeats the key signature.
    CMeasure* previous = measure != nullptr ? measure->GetPrevMeasure() : nullptr;
    const bool follows = previous != nullptr && listed.count(previous) != 0 &&
                         measure->GetKeySignature() != nullptr &&
                         measure->GetKeySignature() == previous->GetKeySignature();
    if (measure != nullptr && !follows) {
      // Twelve fifths lead back to the same tonic under another name, so the key is folded into -7
      // to 7: key 5 plus 4 gives 9, which becomes -3, three flats. Key 0 is stored as count 0 of
      // the sharp kind.
      int k = keys[i] + amount;
      while (k > 7) k -= 12;
      while (k < -7) k += 12;
      measure->SetKeySignature(op, std::abs(k), k < 0 ? kFlatKeyKind : kSharpKeyKind, 0);
    }
    progress->Step(1);
  }
  progress->EndSubproces();
  return 1;
}

int CTransposeScore::ChangeClefs(CScoreOperator* op, int clef, CProgressInterface* progress) {
  progress->BeginSubproces(std::max<int>(1, int(m_Measures.size())));
  for (CMeasure* measure : m_Measures) {
    if (measure != nullptr) {
      measure->SetClefForRange(op, clef, -1, -1);
      // The beginning clef is fetched after the change, so SetupClefs receives the one now in
      // force.
      measure->SetupClefs(measure->GetBeginingClef());
    }
    progress->Step(1);
  }
  progress->EndSubproces();
  return 1;
}

bool CTransposeScore::CorrectTiedNotes(CTieChunkData& tie) {
  CNoteChunk* first = tie.GetFirstNote();
  CNoteChunk* second = tie.GetSecondNote();
  if (first == nullptr || second == nullptr) return false;
  // Flag bits are ignored: notes at the same place match even if their flags differ, and then the
  // stems are not looked at.
  if (StepWord(first->GetPitch()) == StepWord(second->GetPitch())) return true;
  CStemChunk* firstStem = first->GetStem();
  CStemChunk* secondStem = second->GetStem();
  if (firstStem == nullptr || secondStem == nullptr) return false;
  // The first note wins, whichever of the two was transposed, and the second keeps its own flags:
  // 0x8006 tied to 0x208004 makes the second 0x208006.
  second->SetPitch(m_pOperator, StepWord(first->GetPitch()) | (second->GetPitch() & kNoteFlags), true);
  if (firstStem->GetParentMeasure() != secondStem->GetParentMeasure() && second->GetAccidental() != ACC_NONE)
    second->ChangeAccidental(m_pOperator, ACC_NONE);
  return true;
}

void CTransposeScore::AdjustStemDirection(CStemChunk* stem) {
  if (stem == nullptr || stem->GetNumNotes() == 0) return;
  const int height = stem->GetHeightField();
  const bool up = AveragePitch(stem) <= kMiddleLine;
  // The sign of the height is the stem's direction, positive for up, so negating it turns the stem
  // and keeps its length. A height of 0 is left alone.
  if ((up && height < 0) || (!up && height > 0)) stem->SetHeight(m_pOperator, -height);
}

void CTransposeScore::AdjustBeamDirection(CBeamChunkData* beam) {
  if (beam == nullptr) return;
  long long sum = 0;
  int count = 0;
  for (CDurationChunk* d = beam->GetFirstStem(); d != nullptr; d = beam->GetNextStem(d)) {
    auto* stem = dynamic_cast<CStemChunk*>(d);
    if (stem == nullptr || stem->GetNumNotes() == 0) continue;
    count += stem->GetNumNotes();
    // Each stem weighs by its number of notes. One note 4 above the middle line and a chord of
    // three averaging 2 below give (4 - 6) / 4 = -0.5, so the beam counts as low, though the plain
    // mean of the two stems would be 1 above.
    sum += static_cast<long long>(AveragePitch(stem)) * stem->GetNumNotes();
  }
  if (count < 1) return;
  const double mean = static_cast<double>(sum) / count;
  const bool inverted = beam->IsInverted();
  // Inverted is the state wanted above the middle line; a mean exactly on the line counts as low,
  // as it does for single stems.
  if ((mean > double(kMiddleLine) && !inverted) || (mean <= double(kMiddleLine) && inverted)) {
    beam->Flip(m_pOperator);
    beam->RecalculateSelf();
  }
}
