/*
 * Supplies what noteheads share: values read through the parent stem, velocity handling and the
 * undoable setters. Voice, visibility, time and duration are not kept here but asked of the
 * parent, with -1, false or 0 when there is none. The setters run an atom through the operator
 * when it records and otherwise call the same atom's DoIt at once. A derived class supplies the
 * parent link and can handle further parameters before falling back to this one.
 */
#include "score-model/elements/CNoteBaseChunk.h"

#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpNoteHeadChgStem.h"
#include "score-model/atoms/COpNoteParam.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/INoteAudition.h"
#include "score-model/structure/IScoreMidiConversion.h"

CNoteBaseChunk::CNoteBaseChunk(unsigned long type, unsigned int id)
    : CChunk(type, id), m_nVelocity(NOTE_DEFAULT_VELOCITY), m_nStoredMidiPitch(0) {}

CNoteBaseChunk::~CNoteBaseChunk() {
  // The MIDI note goes with its score note.
  IScoreMidiConversion* conversion = IScoreMidiConversion::Get();
  // The derived part is already gone here, so the pure virtual GetParent cannot be used; a derived
  // destructor has to leave the stem itself, as CNoteChunk's does.
  if (conversion != nullptr && GetCorrespondingMidiObject() != nullptr)
    conversion->TwinEventOrphaned(GetCorrespondingMidiObject());
}

bool CNoteBaseChunk::IsHighlighted() const {
  if (CChunk::IsHighlighted()) return true;
  return GetParent() != nullptr && GetParent()->IsHighlighted();
}

bool CNoteBaseChunk::IsHidden() const { return GetParent() != nullptr && GetParent()->IsHidden(); }

int CNoteBaseChunk::GetVoice() const { return GetParent() != nullptr ? GetParent()->GetVoice() : -1; }

bool CNoteBaseChunk::InsertSelf(CDurationChunk* stem) {
  if (stem == GetParent()) return false;
  // A null stem just clears the parent, and the answer is still true when there was one.
  SetParent(stem);
  if (stem != nullptr) stem->InsertNote(this);
  return true;
}

void CNoteBaseChunk::RemoveSelf() {
  if (CDurationChunk* parent = GetParent()) parent->RemoveNote(this);
  // Clearing the parent before the delete keeps the CNoteChunk destructor from calling RemoveNote
  // a second time.
  SetParent(nullptr);
  delete this;
}

int CNoteBaseChunk::GetParam(NoteParamType type) const { return type == NOTE_PARAM_VELOCITY ? GetVelocity() : 0; }

void CNoteBaseChunk::SetParamDirect(NoteParamType type, int value) {
  if (type == NOTE_PARAM_VELOCITY) SetBaseVelocityDirect(value);
}

int CNoteBaseChunk::GetVelocity() const {
  // The dynamic mark in force scales the base velocity once dynamic marks
  // are kept at the events; until then the base velocity sounds.
  return m_nVelocity;
}

void CNoteBaseChunk::SetBaseVelocityDirect(int velocity) {
  m_nVelocity = velocity;
  if (IScoreMidiConversion* conversion = IScoreMidiConversion::Get()) conversion->NoteChanged(this);
}

void CNoteBaseChunk::SetBaseVelocity(CScoreOperator* op, int velocity) {
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpNoteParam(this, NOTE_PARAM_VELOCITY, velocity));
  else
    COpNoteParam::DoIt(this, NOTE_PARAM_VELOCITY, velocity);
  // This runs on both paths, after the velocity step. SetParam with NOTE_PARAM_VELOCITY does not
  // include it.
  if (CDurationChunk* parent = GetParent()) parent->RecalcMidiVelocityAsMod();
}

void CNoteBaseChunk::SetVelocity(CScoreOperator* op, int velocity) { SetBaseVelocity(op, velocity); }

void CNoteBaseChunk::SetParam(CScoreOperator* op, NoteParamType type, int value) {
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpNoteParam(this, type, value));
  else
    COpNoteParam::DoIt(this, type, value);
}

void CNoteBaseChunk::ChangeStem(CScoreOperator* op, CDurationChunk* stem) {
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpNoteHeadChgStem(this, stem));
  else
    COpNoteHeadChgStem::DoIt(this, stem);
}

void CNoteBaseChunk::StoreMidiPitch() { m_nStoredMidiPitch = GetMidiPitch(false); }

// The 0 for a missing parent can also be a real position, so test GetParent where the difference
// matters.
unsigned int CNoteBaseChunk::GetTimePos() const { return GetParent() != nullptr ? GetParent()->GetTimePos() : 0; }

int CNoteBaseChunk::GetDuration() const { return GetParent() != nullptr ? GetParent()->GetDuration() : 0; }

int CNoteBaseChunk::GetDurationDots() const { return GetParent() != nullptr ? GetParent()->GetNumDots() : 0; }

void CNoteBaseChunk::PlaySelf() {
  if (INoteAudition* audition = INoteAudition::Get()) audition->PlayNote(this);
}
