/*
 * Keeps both directions of the link between MIDI and score objects in step: a MIDI object names at
 * most one score object, and the named side records who names it. StorePointer changes this
 * object's pointer and the score object's m_MidiReferrers together, while
 * SetCorrespondingScoreObject goes on to the other side. These back records let either destructor
 * clear pointers that would otherwise dangle. CScoreLinks packs the common cases into one tagged
 * word and uses a heap part for the rest.
 */
#include "score-base/midi-link/CMidiSyncObject.h"

#include <algorithm>

#include "score-base/midi-link/CScoreSyncObject.h"

CMidiSyncObject::CMidiSyncObject() = default;

// The source's referrers stay with the source. ScoreLinkMade runs in its base version here,
// because the derived part is not constructed yet.
CMidiSyncObject::CMidiSyncObject(const CMidiSyncObject& other) { StorePointer(other.GetCorrespondingScoreObject()); }

CMidiSyncObject& CMidiSyncObject::operator=(const CMidiSyncObject& other) {
  if (this != &other) StorePointer(other.GetCorrespondingScoreObject());
  return *this;
}

// The loop ends because each call comes back through the score object's StorePointer to
// RemoveReferrer, which shortens the list.
CMidiSyncObject::~CMidiSyncObject() {
  // Every score object that still names this one is unlinked, whether it is
  // the twin or names this object through a one-sided link.
  while (!m_Links.NoReferrers()) m_Links.LastReferrer()->SetCorrespondingMidiObject(nullptr);
  // Most MIDI objects (a file's events) were never linked: no call for them.
  if (m_Links.Score() != nullptr) StorePointer(nullptr);
}

void CMidiSyncObject::StorePointer(CScoreSyncObject* score) {
  CScoreSyncObject* former = m_Links.Score();
  if (former == score) return;
  if (former != nullptr) {
    auto& referrers = former->m_MidiReferrers;
    auto it = std::find(referrers.begin(), referrers.end(), this);
    if (it != referrers.end()) referrers.erase(it);
  }
  m_Links.SetScore(score);
  if (score != nullptr) {
    score->m_MidiReferrers.push_back(this);
    ScoreLinkMade();
  }
}

// The low bits of the links' word tell its cases apart.
static_assert(alignof(CScoreSyncObject) > 3);

CMidiSyncObject::CScoreLinks::~CScoreLinks() {
  if (Tag() == kExtended) delete Extended();
}

bool CMidiSyncObject::CScoreLinks::Compact(CScoreSyncObject* score, CScoreSyncObject* referrer, std::uintptr_t& word) {
  const auto named = reinterpret_cast<std::uintptr_t>(score);
  if (score == nullptr)
    word = reinterpret_cast<std::uintptr_t>(referrer) | kReferrer;
  else if (referrer == nullptr)
    word = named | kScoreOnly;
  else if (referrer == score)
    word = named | kTwin;
  else
    return false;
  return true;
}

void CMidiSyncObject::CScoreLinks::Store(CScoreSyncObject* score, CScoreSyncObject* referrer) {
  std::uintptr_t word = 0;
  if (Compact(score, referrer, word)) {
    if (Tag() == kExtended) delete Extended();
    m_Word = word;
    return;
  }
  if (Tag() == kExtended) {
    CExtended* extended = Extended();
    extended->m_pScore = score;
    extended->m_Referrers.assign(1, referrer);
    return;
  }
  auto* extended = new CExtended{score, {referrer}};
  m_Word = reinterpret_cast<std::uintptr_t>(extended) | kExtended;
}

// With at most one referrer the pair may need another form: a kTwin word for A, set to null,
// becomes kReferrer for A, since A still names this object.
void CMidiSyncObject::CScoreLinks::SetScore(CScoreSyncObject* score) {
  if (Tag() == kExtended && Extended()->m_Referrers.size() > 1) {
    Extended()->m_pScore = score;
    return;
  }
  Store(score, LastReferrer());
}

bool CMidiSyncObject::CScoreLinks::NoReferrers() const {
  switch (Tag()) {
    case kReferrer: return m_Word == 0;
    case kTwin: return false;
    case kScoreOnly: return true;
    default: return Extended()->m_Referrers.empty();
  }
}

CScoreSyncObject* CMidiSyncObject::CScoreLinks::LastReferrer() const {
  switch (Tag()) {
    case kReferrer:
    case kTwin: return Pointer();
    case kScoreOnly: return nullptr;
    default: {
      const std::vector<CScoreSyncObject*>& referrers = Extended()->m_Referrers;
      return referrers.empty() ? nullptr : referrers.back();
    }
  }
}

void CMidiSyncObject::CScoreLinks::AddReferrer(CScoreSyncObject* score) {
  CScoreSyncObject* referrer = LastReferrer();
  if (referrer == nullptr) {
    Store(Score(), score);
    return;
  }
  if (Tag() == kExtended) {
    Extended()->m_Referrers.push_back(score);
    return;
  }
  // Score() and the first referrer must be read before m_Word is overwritten, as they live in that
  // word.
  auto* extended = new CExtended{Score(), {referrer, score}};
  m_Word = reinterpret_cast<std::uintptr_t>(extended) | kExtended;
}

void CMidiSyncObject::CScoreLinks::RemoveReferrer(CScoreSyncObject* score) {
  if (Tag() != kExtended) {
    if (!NoReferrers() && Pointer() == score) Store(Score(), nullptr);
    return;
  }
  std::vector<CScoreSyncObject*>& referrers = Extended()->m_Referrers;
  auto it = std::find(referrers.begin(), referrers.end(), score);
  if (it == referrers.end()) return;
  referrers.erase(it);
  // Down to one, the pair is packed again where it fits: score A with referrers A and B, less B,
  // becomes kTwin and the heap part is freed; less A, it stays extended with B.
  if (referrers.size() > 1) return;
  Store(Extended()->m_pScore, referrers.empty() ? nullptr : referrers.front());
}

CScoreSyncObject* CMidiSyncObject::DetachCorrespondingScoreObject() {
  CScoreSyncObject* score = m_Links.Score();
  if (score == nullptr) return nullptr;
  score->SetCorrespondingMidiObject(nullptr);
  // Needed as well, since passing null to the score object clears only that object's own pointer.
  StorePointer(nullptr);
  return score;
}

void CMidiSyncObject::SetCorrespondingScoreObject(CScoreSyncObject* score) {
  if (m_Links.Score() == score) return;
  // Stored before the other side is told, so that SetCorrespondingMidiObject finds this object
  // already naming score and does not store back.
  StorePointer(score);
  if (score != nullptr) score->SetCorrespondingMidiObject(this);
}
