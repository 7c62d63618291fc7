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
  // Most MIDI objects (a file's events) were never linked: no call for them.
  if (m_pCorrespondingScoreObject != nullptr) StorePointer(nullptr);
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

// The low bit of the referrers' word tells a list from a score object.
static_assert(alignof(CScoreSyncObject) > 1 && alignof(std::vector<CScoreSyncObject*>) > 1);

CMidiSyncObject::CScoreReferrers::~CScoreReferrers() {
  if (IsList()) delete List();
}

CScoreSyncObject* CMidiSyncObject::CScoreReferrers::back() const {
  if (IsList()) return List()->back();
  return reinterpret_cast<CScoreSyncObject*>(m_Word);
}

void CMidiSyncObject::CScoreReferrers::push_back(CScoreSyncObject* score) {
  if (m_Word == 0) {
    m_Word = reinterpret_cast<std::uintptr_t>(score);
    return;
  }
  if (IsList()) {
    List()->push_back(score);
    return;
  }
  auto* list = new std::vector<CScoreSyncObject*>{reinterpret_cast<CScoreSyncObject*>(m_Word), score};
  m_Word = reinterpret_cast<std::uintptr_t>(list) | kListBit;
}

void CMidiSyncObject::CScoreReferrers::Remove(CScoreSyncObject* score) {
  if (!IsList()) {
    if (m_Word == reinterpret_cast<std::uintptr_t>(score)) m_Word = 0;
    return;
  }
  std::vector<CScoreSyncObject*>* list = List();
  auto it = std::find(list->begin(), list->end(), score);
  if (it == list->end()) return;
  list->erase(it);
  if (list->size() > 1) return;
  m_Word = list->empty() ? 0 : reinterpret_cast<std::uintptr_t>(list->front());
  delete list;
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
