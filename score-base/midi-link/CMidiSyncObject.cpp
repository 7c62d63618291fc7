#include "score-base/midi-link/CMidiSyncObject.h"

#include <algorithm>

#include "score-base/midi-link/CScoreSyncObject.h"

CMidiSyncObject::CMidiSyncObject() : m_pCorrespondingScoreObject(nullptr) {}

CMidiSyncObject::CMidiSyncObject(const CMidiSyncObject& other)
    : m_pCorrespondingScoreObject(nullptr) {
  StorePointer(other.m_pCorrespondingScoreObject);
}

CMidiSyncObject& CMidiSyncObject::operator=(const CMidiSyncObject& other) {
  if (this != &other) StorePointer(other.m_pCorrespondingScoreObject);
  return *this;
}

CMidiSyncObject::~CMidiSyncObject() {
  // Every score object that still names this one is unlinked, whether it is
  // the twin or names this object through a one-sided link.
  while (!m_ScoreReferrers.empty()) m_ScoreReferrers.back()->SetCorrespondingMidiObject(nullptr);
  StorePointer(nullptr);
}

void CMidiSyncObject::StorePointer(CScoreSyncObject* score) {
  if (m_pCorrespondingScoreObject == score) return;
  if (m_pCorrespondingScoreObject != nullptr) {
    auto& referrers = m_pCorrespondingScoreObject->m_MidiReferrers;
    auto it = std::find(referrers.begin(), referrers.end(), this);
    if (it != referrers.end()) referrers.erase(it);
  }
  m_pCorrespondingScoreObject = score;
  if (score != nullptr) score->m_MidiReferrers.push_back(this);
}

CScoreSyncObject* CMidiSyncObject::DetachCorrespondingScoreObject() {
  CScoreSyncObject* score = m_pCorrespondingScoreObject;
  if (score == nullptr) return nullptr;
  score->SetCorrespondingMidiObject(nullptr);
  StorePointer(nullptr);
  return score;
}

void CMidiSyncObject::SetCorrespondingScoreObject(CScoreSyncObject* score) {
  if (m_pCorrespondingScoreObject == score) return;
  StorePointer(score);
  if (score != nullptr) score->SetCorrespondingMidiObject(this);
}
