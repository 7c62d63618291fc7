/*
 * Keeps a track-name event and its track's name in step. Setting the text can push it on to the
 * track, and entering or leaving a measure makes the track refresh its name.
 */
#include "midi/model/CMidiTrackNameText.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiTrack.h"

CMidiTrackNameText::CMidiTrackNameText(unsigned int id) : CMidiMetaText(id, kTrackName) {}

CMidiMetaText* CMidiTrackNameText::NewOfClass() const { return new CMidiTrackNameText(GetID()); }

CString CMidiTrackNameText::GetText() const {
  CMidiTrack* track = GetTrack();
  if (track != nullptr && track->GetCorrespondingStaff() != nullptr) return track->GetName();
  return GetOwnText();
}

void CMidiTrackNameText::SetText(CString text) {
  // The event's own text is stored even without a track, so that GetText has it to fall back on.
  CMidiMetaText::SetText(text);
  CMidiTrack* track = GetTrack();
  if (track == nullptr) return;
  if (track->GetCorrespondingStaff() != nullptr || track->GetPrevEvent(this, 0xFF, kTrackName) == nullptr)
    track->SetName(text);
}

bool CMidiTrackNameText::InsertSelfToMeasure(CMidiMeasure* measure) {
  bool inserted = CMidiMetaText::InsertSelfToMeasure(measure);
  if (inserted && GetTrack() != nullptr) GetTrack()->UpdateTrackName();
  return inserted;
}

bool CMidiTrackNameText::RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) {
  if (measure == nullptr || measure != GetMeasure()) return false;
  // Fetched before the removal, because afterwards the event may have left its track or, with
  // deleteSelf, be gone; only this local pointer is used from then on.
  CMidiTrack* track = GetTrack();
  // The track looks for its name once the event has left.
  bool removed = CMidiMetaText::RemoveSelfFromMeasure(measure, deleteSelf);
  if (track != nullptr) track->UpdateTrackName();
  return removed;
}

CMidiTrackEvent* CMidiTrackNameText::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return dynamic_cast<CMidiTrackNameText*>(CMidiMetaText::OpInsertCopy(op, measure, time));
}
