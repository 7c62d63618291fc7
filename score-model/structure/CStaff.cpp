#include "score-model/structure/CStaff.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/midi-link/IInstrumentList.h"
#include "operations/IScoreDocument.h"
#include "score-model/atoms/COpStaffBracketing.h"
#include "score-model/structure/CScore.h"
#include "score-base/user-libraries/CVoices.h"
#include "operations/CScoreIdGenerator.h"
#include "score-model/atoms/COpLongChunkDeassociate.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CSpannerIndex.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// Load-time lists of a staff.
const int kPartList = 0;
const int kMeasureList = 1;
const int kLongChunkList = 2;

// The file versions from which the instrument record grows.
const unsigned short kLastVersionWithoutInstruments = 520;
const unsigned short kLastVersionWithoutMixer = 526;
const unsigned short kLastVersionWithoutMixerFlags = 529;
const unsigned short kLastVersionWithoutDrumSet = 575;

// Flags of the instrument record: which optional bytes follow.
const unsigned int kHasVolume = 1;
const unsigned int kHasPan = 2;

bool IsVoice(int voice) { return voice >= 0 && voice < STAFF_VOICES; }

}  // namespace

CStaff::CStaff(unsigned int id)
    : CScoreObject(kType, id),
      m_bClefRecalculation(true),
      m_pManager(nullptr),
      m_nIndex(0),
      m_nStaffType(0),
      m_nTemplateIndex(0),
      m_nBracketing(STAFF_BRACKETING_DEFAULT),
      m_pInstruments{} {}

CStaff::~CStaff() {
  m_pSpannerIndex.reset();
  while (!m_LongChunks.empty()) {
    CLongChunkData* data = m_LongChunks.front();
    m_LongChunks.pop_front();
    m_LongChunkSet.erase(data);
    data->SetStaffDirect(nullptr);
    delete data;
  }
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr && measure->GetStaff() == this) measure->SetStaff(nullptr);
  for (int voice = 0; voice < STAFF_VOICES; ++voice) ReleaseInstrument(voice);
}

void CStaff::CreateStaff(CSystemManager* manager, int index, int barCount) {
  m_pManager = manager;
  m_nIndex = index;
  m_Measures.assign(static_cast<size_t>(barCount > 0 ? barCount : 0), nullptr);
  // A staff that has its instruments already (a loaded one) keeps them.
  for (int voice = 0; voice < STAFF_VOICES; ++voice)
    if (m_pInstruments[voice] == nullptr) SetInstrument(CreateInstrument(nullptr), voice);
}

void CStaff::CreateEmptyMeasures() {
  if (m_pManager == nullptr) return;
  if (GetNumOfMeasures() != m_pManager->GetNumOfSystems())
    m_Measures.resize(static_cast<size_t>(m_pManager->GetNumOfSystems()), nullptr);
  for (int i = 0; i < GetNumOfMeasures(); ++i) {
    if (m_Measures[static_cast<size_t>(i)] != nullptr) continue;
    (new CMeasure(m_pManager->GetIDGen().GetNewID()))
        ->CreateMeasure(m_pManager->GetSystemRef(static_cast<unsigned long>(i)), this);
  }
}

CPart* CStaff::GetPart() const { return m_pManager != nullptr ? m_pManager->GetPart() : nullptr; }

CScoreIdGenerator* CStaff::GetIDGen() const { return m_pManager != nullptr ? &m_pManager->GetIDGen() : nullptr; }

namespace {

// The type of the clef the staff's first measure starts with; 0 without one.
ClefType FirstClefType(const CStaff* staff) {
  CMeasure* first = staff->GetMeasure(0);
  CClefChunk* clef = first != nullptr ? first->GetBeginingClef() : nullptr;
  return clef != nullptr ? clef->GetClefType() : CLEF_NONE;
}

}  // namespace

bool CStaff::IsPercussionStaff() const { return FirstClefType(this) == CLEF_PERCUSSION; }

bool CStaff::IsTabulature() const { return FirstClefType(this) == CLEF_TABLATURE; }

void CStaff::SetBracketing(CScoreOperator* op, unsigned long flags) {
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpStaffBracketing(this, flags));
  else
    COpStaffBracketing::DoIt(this, flags);
}

void CStaff::CheckPedals() {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->CheckPedals();
}

void CStaff::MakeVisitingEvents() {
  for (CMeasure* measure : m_Measures) {
    if (measure == nullptr) continue;
    // The visits add chunks to the neighbouring staff's measure only.
    for (CMeasureChunk* chunk : measure->GetChunks()) {
      if (chunk->GetType() != CVerticalEventChunk::kType) continue;
      auto* event = static_cast<CVerticalEventChunk*>(chunk);
      for (int v = 0; v < VE_VOICE_COUNT; ++v) {
        CDurationChunk* voice = event->GetStem(v);
        if (voice == nullptr || voice->GetType() != CStemChunk::kType) continue;
        for (CNoteChunk* note : static_cast<CStemChunk*>(voice)->GetNotes().GetList()) {
          const int cls = note->GetStaffClass();
          if (cls == NOTE_CLASS_ABOVE || cls == NOTE_CLASS_BELOW) event->GetVisitingVe(cls, true);
        }
      }
    }
  }
}

// Clefs and key signatures.

void CStaff::SetupClefsInfo() {
  if (!m_bClefRecalculation) return;
  CClefChunk* clef = nullptr;
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) clef = measure->SetupClefs(clef);
}

void CStaff::RemoveClefsInfo() {
  for (CMeasure* measure : m_Measures) {
    if (measure == nullptr) continue;
    measure->SetBeginingClefDirect(nullptr);
    measure->SetEndingClefDirect(nullptr);
  }
}

void CStaff::RecalculateClefInfo() {
  if (!m_bClefRecalculation) return;
  RemoveClefsInfo();
  SetupClefsInfo();
}

void CStaff::CheckKeySignatures() {
  LinkKeySignatures();
  SetupClefAndSignaturesInVEs();
}

void CStaff::LinkKeySignatures() {
  CKeySignatureChunk* current = nullptr;
  for (CMeasure* measure : m_Measures) {
    if (measure == nullptr) continue;
    CKeySignatureChunk* own = measure->GetKeySignature();
    if (own != nullptr && own->IsFirst(measure)) {
      own->SetPrevious(current);
      own->SetNext(nullptr);
      if (current != nullptr) current->SetNext(own);
      current = own;
    } else if (own != current) {
      if (own != nullptr) own->DeassociateFromMeasure(measure, true, nullptr);
      if (current != nullptr) current->AssociateToMeasure(measure);
    }
  }
}

void CStaff::SetupClefAndSignaturesInVEs() {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetupClefAndSignaturesinVEs();
}

// Instruments.

IInstrumentList* CStaff::FindInstrumentList(IScoreDocument* document) const {
  if (document == nullptr) {
    CPart* part = GetPart();
    CScore* score = part != nullptr ? part->GetScore() : nullptr;
    document = score != nullptr ? score->GetDocument() : nullptr;
  }
  return document != nullptr ? document->GetInstrumentList() : nullptr;
}

CMidiInstrument* CStaff::GetInstrument(int voice, IScoreDocument* document) {
  if (!IsVoice(voice)) return nullptr;
  if (IsPercussionStaff()) {
    IInstrumentList* list = FindInstrumentList(document);
    if (CMidiInstrument* percussion = list != nullptr ? list->GetPercussionInstrument() : nullptr) return percussion;
  }
  if (m_pInstruments[voice] == nullptr) SetInstrument(CreateInstrument(document), voice);
  return m_pInstruments[voice];
}

CMidiInstrument* CStaff::CreateInstrument(IScoreDocument* document) {
  IInstrumentList* list = FindInstrumentList(document);
  CMidiInstrument* instrument = list != nullptr ? list->MakeInstrument() : nullptr;
  return instrument != nullptr ? instrument : new CMidiInstrument();
}

CMidiInstrument* CStaff::GetPercussionInstrument() {
  IInstrumentList* list = FindInstrumentList(nullptr);
  return list != nullptr ? list->GetPercussionInstrument() : nullptr;
}

void CStaff::AddInstrumentsToList() {
  IInstrumentList* list = FindInstrumentList(nullptr);
  if (list == nullptr) return;
  // Only free-standing ones: an instrument of a list belongs to that list.
  for (CMidiInstrument* instrument : m_pInstruments)
    if (instrument != nullptr && instrument->GetList() == nullptr) list->AddInstrument(instrument);
}

void CStaff::SetInstrument(CMidiInstrument* instrument, int voice) {
  if (!IsVoice(voice) || m_pInstruments[voice] == instrument) return;
  ReleaseInstrument(voice);
  m_pInstruments[voice] = instrument;
  if (instrument != nullptr) instrument->SetCorrespondingScoreStaff(this, voice);
}

void CStaff::ReleaseInstrument(int voice) {
  CMidiInstrument* instrument = m_pInstruments[voice];
  m_pInstruments[voice] = nullptr;
  if (instrument == nullptr) return;
  if (instrument->GetCorrespondingScoreStaff() == this) instrument->SetCorrespondingScoreStaff(nullptr, -1);
  // An instrument of the document's list stays with the list; the others go
  // with the staff.
  if (instrument->GetList() == nullptr) delete instrument;
}

void CStaff::ForgetVoiceInstrument(CMidiInstrument* instrument, int voice) {
  if (IsVoice(voice) && m_pInstruments[voice] == instrument) m_pInstruments[voice] = nullptr;
}

CVoices* CStaff::GetInstrumentTemplates() const {
  CPart* part = GetPart();
  CScore* score = part == nullptr ? nullptr : part->GetScore();
  return score == nullptr ? nullptr : &score->GetVoices();
}

const VOICE_TEMPLATE* CStaff::GetInstrumentTemplate() const {
  const CVoices* voices = GetInstrumentTemplates();
  if (voices == nullptr || m_nTemplateIndex < 0 || m_nTemplateIndex >= voices->GetCount()) return nullptr;
  return &voices->m_voices[m_nTemplateIndex];
}

CString CStaff::GetInstrumentStaffName() const {
  if (!m_strName.IsEmpty()) return m_strName;
  const VOICE_TEMPLATE* voice = GetInstrumentTemplate();
  return voice == nullptr ? CString() : CString(voice->name);
}

// Measure slots.

CMeasure* CStaff::GetMeasure(int pos) const {
  if (pos < 0 || pos >= GetNumOfMeasures()) return nullptr;
  return m_Measures[static_cast<size_t>(pos)];
}

void CStaff::SetupDistancesInHiddenMeasures(CScoreOperator* op) {
  CMeasure* shown = nullptr;
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr && measure->IsShown()) {
      shown = measure;
      break;
    }
  if (shown == nullptr || shown->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE) == -1) return;
  const int top = shown->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE);
  const int bottom = shown->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE);
  const int line = shown->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE);
  for (CMeasure* measure : m_Measures) {
    if (measure == shown) break;
    if (measure != nullptr) measure->SetFavouriteDistances(op, top, bottom, line);
  }
}

void CStaff::SetMeasure(int pos, CMeasure* measure) {
  if (pos < 0) return;
  if (pos >= GetNumOfMeasures()) m_Measures.resize(static_cast<size_t>(pos) + 1, nullptr);
  m_Measures[static_cast<size_t>(pos)] = measure;
  if (measure != nullptr) measure->SetStaff(this);
}

int CStaff::FindMeasure(const CMeasure* measure) const {
  if (measure == nullptr) return -1;
  if (const CSystem* bar = measure->GetSystem()) {
    int guess = bar->GetIndex();
    if (GetMeasure(guess) == measure) return guess;
  }
  auto it = std::find(m_Measures.begin(), m_Measures.end(), measure);
  return it == m_Measures.end() ? -1 : static_cast<int>(it - m_Measures.begin());
}

CMeasure* CStaff::FindMeasureByID(unsigned int id) const {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr && measure->GetID() == id) return measure;
  return nullptr;
}

void CStaff::InsertMeasureAtPos(int pos, CMeasure* measure) {
  pos = std::clamp(pos, 0, GetNumOfMeasures());
  m_Measures.insert(m_Measures.begin() + pos, measure);
  if (measure != nullptr) measure->SetStaff(this);
}

CMeasure* CStaff::RemoveMeasureAtPos(int pos, bool keepSlot) {
  if (pos < 0 || pos >= GetNumOfMeasures()) return nullptr;
  CMeasure* measure = m_Measures[static_cast<size_t>(pos)];
  if (keepSlot)
    m_Measures[static_cast<size_t>(pos)] = nullptr;
  else
    m_Measures.erase(m_Measures.begin() + pos);
  return measure;
}

void CStaff::CheckMeasures() {
  if (m_pManager == nullptr) return;
  int bars = m_pManager->GetNumOfSystems();
  if (GetNumOfMeasures() > bars) m_Measures.resize(static_cast<size_t>(bars));
  for (int i = 0; i < GetNumOfMeasures(); ++i) {
    if (m_Measures[static_cast<size_t>(i)] != nullptr) continue;
    CSystem* bar = m_pManager->GetSystemRef(static_cast<unsigned long>(i));
    if (bar == nullptr) continue;
    if (CMeasure* measure = bar->GetMeasureRef(m_nIndex)) {
      SetMeasure(i, measure);
    } else {
      (new CMeasure(m_pManager->GetIDGen().GetNewID()))->CreateMeasure(bar, this);
    }
  }
}

void CStaff::AddDataFromStaff(CStaff* other) { InsertDataFromStaff(other, GetNumOfMeasures()); }

void CStaff::InsertDataFromStaff(CStaff* other, int offset) {
  if (other == nullptr || other == this) return;
  for (int i = 0; i < other->GetNumOfMeasures(); ++i) {
    SetMeasure(offset + i, other->m_Measures[static_cast<size_t>(i)]);
    other->m_Measures[static_cast<size_t>(i)] = nullptr;
  }
  // The other staff's spanners (ties, slurs, hairpins and the like) are held
  // by the staff, not by its measures: they come along with the measures
  // their ends lie in, or they would be destroyed with the other staff.
  for (CLongChunkData* data : CPooledList<CLongChunkData*>(other->m_LongChunks)) {
    other->RemoveLongChunkDirect(data);
    data->SetStaffDirect(this);
    InsertLongChunkDirect(data);
  }
}

void CStaff::MergeTo(CStaff* other) {
  if (other == nullptr || other == this) return;
  for (int i = 0; i < GetNumOfMeasures(); ++i) {
    CMeasure* from = GetMeasure(i);
    CMeasure* to = other->GetMeasure(i);
    if (from != nullptr && to != nullptr) from->MoveAllChunksTo(to);
  }
}

bool CStaff::IsEmpty() const {
  return std::all_of(m_Measures.begin(), m_Measures.end(), [](const CMeasure* m) { return m == nullptr || m->IsEmpty(); });
}

// Neighbours.

int CStaff::GetPosition() const {
  if (m_pManager == nullptr) return -1;
  for (int i = 0; i < m_pManager->GetNumOfStaffs(); ++i)
    if (m_pManager->GetStaffRef(i) == this) return i;
  return -1;
}

CStaff* CStaff::GetNextStaff() const {
  return m_pManager != nullptr ? m_pManager->GetStaffRef(GetPosition() + 1) : nullptr;
}

CStaff* CStaff::GetPrevStaff() const {
  int position = GetPosition();
  return m_pManager != nullptr && position > 0 ? m_pManager->GetStaffRef(position - 1) : nullptr;
}

int CStaff::GetNumberNoOssia() const {
  if (IsOssia() || m_pManager == nullptr) return -1;
  return static_cast<int>(m_pManager->FindNoOssiaStaffPosition(this));
}

bool CStaff::IsGrandStaffConnectedWith(const CStaff* other) const {
  if ((m_nBracketing & (STAFF_GRAND_MEMBER | STAFF_GRAND_FIRST | STAFF_GRAND_LAST)) == 0 || other == nullptr)
    return false;
  if (other == this) return (m_nBracketing & STAFF_GRAND_MEMBER) != 0;
  if (other->GetIndex() > m_nIndex) {
    if (m_nBracketing & STAFF_GRAND_LAST) return false;
    for (const CStaff* s = GetNextStaff(); s != nullptr; s = s->GetNextStaff()) {
      if (s == other) return true;
      if (!(s->m_nBracketing & STAFF_GRAND_MEMBER) || (s->m_nBracketing & STAFF_GRAND_LAST)) return false;
    }
    return true;
  }
  if (other->GetIndex() < m_nIndex) {
    if (m_nBracketing & STAFF_GRAND_FIRST) return false;
    for (const CStaff* s = GetPrevStaff(); s != nullptr; s = s->GetPrevStaff()) {
      if (s == other) return true;
      if ((s->m_nBracketing & STAFF_GRAND_FIRST) || !(s->m_nBracketing & STAFF_GRAND_MEMBER)) return false;
    }
    return true;
  }
  return false;
}

int CStaff::GetTopOssiasCount() const {
  if (IsOssia()) return -1;
  int count = 0;
  for (const CStaff* s = GetPrevStaff(); s != nullptr && s->GetStaffType() == 1; s = s->GetPrevStaff()) ++count;
  return count;
}

int CStaff::GetBottomOssiasCount() const {
  if (IsOssia()) return -1;
  int count = 0;
  for (const CStaff* s = GetNextStaff(); s != nullptr && s->GetStaffType() == 2; s = s->GetNextStaff()) ++count;
  return count;
}

CStaff* CStaff::GetTopOssia(int i) const {
  int count = GetTopOssiasCount();
  if (count < 0 || i < 0 || i >= count) return nullptr;
  return m_pManager->GetStaffRef(GetPosition() - count + i);
}

CStaff* CStaff::GetBottomOssia(int i) const {
  int count = GetBottomOssiasCount();
  if (count < 0 || i < 0 || i >= count) return nullptr;
  return m_pManager->GetStaffRef(GetPosition() + i + 1);
}

// Navigation across measures.

CMeasureChunk* CStaff::GetNextChunk(const CMeasureChunk* after, unsigned long type) const {
  int i = after != nullptr ? FindMeasure(after->GetMeasure()) : 0;
  if (i < 0) return nullptr;
  for (; i < GetNumOfMeasures(); ++i, after = nullptr) {
    CMeasure* measure = GetMeasure(i);
    if (measure == nullptr) continue;
    if (CMeasureChunk* chunk = measure->GetNextChunk(after, type)) return chunk;
  }
  return nullptr;
}

CMeasureChunk* CStaff::GetPrevChunk(const CMeasureChunk* before, unsigned long type) const {
  int i = before != nullptr ? FindMeasure(before->GetMeasure()) : GetNumOfMeasures() - 1;
  if (before != nullptr && i < 0) return nullptr;
  for (; i >= 0; --i, before = nullptr) {
    CMeasure* measure = GetMeasure(i);
    if (measure == nullptr) continue;
    if (CMeasureChunk* chunk = measure->GetPrevChunk(before, type)) return chunk;
  }
  return nullptr;
}

CVerticalEventChunk* CStaff::GetNextVE(const CVerticalEventChunk* event) const {
  return static_cast<CVerticalEventChunk*>(GetNextChunk(event, CVerticalEventChunk::kType));
}

CVerticalEventChunk* CStaff::GetPrevVE(const CVerticalEventChunk* event) const {
  return static_cast<CVerticalEventChunk*>(GetPrevChunk(event, CVerticalEventChunk::kType));
}

CVerticalEventChunk* CStaff::GetNextNoGraceVE(const CVerticalEventChunk* event) const {
  CVerticalEventChunk* next = GetNextVE(event);
  while (next != nullptr && next->IsGrace()) next = GetNextVE(next);
  return next;
}

CVerticalEventChunk* CStaff::GetPrevNoGraceVE(const CVerticalEventChunk* event) const {
  CVerticalEventChunk* prev = GetPrevVE(event);
  while (prev != nullptr && prev->IsGrace()) prev = GetPrevVE(prev);
  return prev;
}

CMeasure* CStaff::GetNextMeasure(const CMeasure* measure) const {
  if (measure == nullptr) return GetMeasure(0);
  int i = FindMeasure(measure);
  return i < 0 ? nullptr : GetMeasure(i + 1);
}

CMeasure* CStaff::GetPrevMeasure(const CMeasure* measure) const {
  if (measure == nullptr) return GetMeasure(0);
  int i = FindMeasure(measure);
  return i <= 0 ? nullptr : GetMeasure(i - 1);
}

CMeasure* CStaff::GetFirstVisibleMeasure() const {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr && measure->IsShown()) return measure;
  return nullptr;
}

// Copy marks.

void CStaff::ToCopy(bool toCopy) {
  CScoreObject::ToCopy(toCopy);
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->ToCopy(toCopy);
}

bool CStaff::SelectedToCopy() {
  bool any = std::any_of(m_Measures.begin(), m_Measures.end(), [](const CMeasure* m) { return m != nullptr && m->IsToCopy(); });
  CScoreObject::ToCopy(any);
  return IsToCopy();
}

// Loading and saving.

void CStaff::PrepareLoadData() {
  m_bDistinctMeasureIDs = false;
  m_LoadIDs.Reset(3);
  m_LoadIDs[kPartList].assign(1, 0);
}

void CStaff::SetLoadPartID(unsigned int id) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kPartList][0] = id;
}

void CStaff::AddMeasureID(unsigned int id) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kMeasureList].push_back(id);
  m_bDistinctMeasureIDs = false;
  m_Measures.push_back(nullptr);
}

void CStaff::ReleaseForDisposal() {
  m_pSpannerIndex.reset();
  CreateStaff(nullptr, 0, 0);
  m_LongChunks.clear();
  m_LongChunkSet.clear();
}

void CStaff::AddLongSymbolID(unsigned int id) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kLongChunkList].push_back(id);
}

void CStaff::SaveInstrument(CQVFSaver& saver, int voice) {
  CMidiInstrument* instrument = GetInstrument(voice);
  saver.AddValue(static_cast<unsigned int>(instrument->GetDevice()), 4);
  saver.AddValue(instrument->GetChannel(), 1);
  saver.AddValue(instrument->GetLock() ? 1 : 0, 1);
  saver.AddValue(static_cast<unsigned int>(instrument->GetStoredTransposition()), 4);
  saver.AddValue(instrument->GetStoredBasicInstrument(), 1);
  unsigned int flags = (instrument->IsVolumeFixed() ? kHasVolume : 0) | (instrument->IsPanFixed() ? kHasPan : 0);
  saver.AddValue(flags, 1);
  if (flags & kHasVolume) saver.AddValue(static_cast<unsigned int>(instrument->GetVolume()) & 0xFF, 1);
  if (flags & kHasPan) saver.AddValue(static_cast<unsigned int>(instrument->GetPan()) & 0xFF, 1);
  saver.AddValue(instrument->GetMute() ? 1 : 0, 1);
  saver.AddValue(instrument->GetSolo() ? 1 : 0, 1);
}

void CStaff::LoadInstrument(CQVFLoader& loader, int voice) {
  // The staff reaches no document yet: the instrument is its own until the
  // finished load lists it, and a load that fails frees it with the staff.
  // Files without instrument records give it the template's values.
  CMidiInstrument* instrument = GetInstrument(voice);
  unsigned short version = loader.GetVersion();
  if (version <= kLastVersionWithoutInstruments) return;
  instrument->SetDevice(static_cast<int>(loader.GetValue(4)));
  instrument->SetChannel(static_cast<unsigned char>(loader.GetValue(1)));
  instrument->SetLock(loader.GetValue(1) != 0);
  int transposition = static_cast<int>(loader.GetValue(4));
  if (transposition != CMidiInstrument::kTemplateTransposition) instrument->SetTransposition(transposition);
  unsigned int program = loader.GetValue(1);
  if (program < CMidiInstrument::kTemplateProgram) instrument->SetBasicInstrument(static_cast<unsigned char>(program));
  if (version <= kLastVersionWithoutMixer) return;
  unsigned int flags = version > kLastVersionWithoutMixerFlags ? loader.GetValue(1) : kHasVolume | kHasPan;
  if (flags & kHasVolume) instrument->SetVolume(static_cast<int>(loader.GetValue(1)));
  if (flags & kHasPan) instrument->SetPan(static_cast<int>(loader.GetValue(1)));
  instrument->SetMute(loader.GetValue(1) != 0);
  instrument->SetSolo(loader.GetValue(1) != 0);
}

bool CStaff::Load(CQVFLoader& loader) {
  PrepareLoadData();
  m_LoadIDs[kPartList][0] = loader.GetValue(4);
  m_nIndex = static_cast<int>(loader.GetValue(4));
  m_strName = loader.GetStringMFC(CEncodingConversion::UTF8);
  m_strNameAbbr = loader.GetStringMFC(CEncodingConversion::UTF8);
  m_nBracketing = loader.GetValue(4);
  m_nTemplateIndex = static_cast<int>(loader.GetValue(4));
  m_nStaffType = static_cast<STAFF_TYPE>(loader.GetValue(1));
  for (int voice = 0; voice < STAFF_VOICES; ++voice) LoadInstrument(loader, voice);
  if (loader.GetVersion() > kLastVersionWithoutDrumSet)
    m_DrumSet.Load(loader);
  else
    m_DrumSet = CDrumSet();
  loader.LoadIDList(m_LoadIDs[kMeasureList]);
  loader.LoadIDList(m_LoadIDs[kLongChunkList]);
  m_Measures.assign(m_LoadIDs[kMeasureList].size(), nullptr);
  std::vector<unsigned int> measures(m_LoadIDs[kMeasureList].begin(), m_LoadIDs[kMeasureList].end());
  std::sort(measures.begin(), measures.end());
  m_bDistinctMeasureIDs = std::adjacent_find(measures.begin(), measures.end()) == measures.end();
  // Each spanner the record names is entered as it connects.
  m_LongChunkSet.reserve(m_LongChunkSet.size() + m_LoadIDs[kLongChunkList].size());
  return !loader.HasReadPastEnd();
}

void CStaff::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr || m_LoadIDs.size() != 3) return;
  unsigned int id = object->GetID();
  if (object->GetType() == CPart::kType) {
    if (id == m_LoadIDs[kPartList][0]) m_pManager = static_cast<CPart*>(object)->GetSystemManager();
  } else if (object->GetType() == CMeasure::kType) {
    const auto ids = m_LoadIDs[kMeasureList];
    size_t list = 0;
    size_t at = 0;
    if (m_bDistinctMeasureIDs && GetOfferedPlace(list, at) && list == static_cast<size_t>(kMeasureList) && ids[at] == id) {
      // No other slot names this measure.
      if (at < m_Measures.size() && m_Measures[at] == nullptr) SetMeasure(static_cast<int>(at), static_cast<CMeasure*>(object));
      return;
    }
    for (size_t i = 0; i < ids.size() && i < m_Measures.size(); ++i)
      if (ids[i] == id && m_Measures[i] == nullptr) SetMeasure(static_cast<int>(i), static_cast<CMeasure*>(object));
  } else if (CLongChunkData::IsLongChunkDataType(object->GetType()) && IsOnList(kLongChunkList, id)) {
    auto* data = static_cast<CLongChunkData*>(object);
    if (data->GetStaff() == nullptr) data->SetStaffDirect(this);
    if (data->GetStaff() == this) InsertLongChunkDirect(data);
  }
}

void CStaff::FinishLoading(bool measuresSetUp, bool notesOnOtherStaves, bool pedals) {
  // The part has linked every staff to its bars' measures by now
  // (CSystemManager::LinkMeasuresToStaves), so the repair only fills what a
  // staff built otherwise (the recognition's) still lacks. The spanners'
  // pieces are never stored: they are built and laid out again here.
  CheckMeasures();
  BuildLongSymbolPieces(measuresSetUp);
  AddInstrumentsToList();
  // Pedal marks and long pedals' steps make their copies on the grand
  // staff's other staves, which files never hold.
  if (pedals) CheckPedals();
  // A note drawn on the staff above or below takes its clef and accidentals
  // there through its event's visiting event, which files never hold.
  if (notesOnOtherStaves) MakeVisitingEvents();
  // The key signatures are chained first; the one walk after it gives every
  // measure's events their clefs and accidentals (with the clefs in force,
  // when their recalculation is on) and their dynamics.
  LinkKeySignatures();
  CMetaEvChunk* name = SetupClefsAndDynamicsInOneWalk();
  UpdateNameChunk(nullptr, name);
}

CMetaEvChunk* CStaff::SetupClefsAndDynamicsInOneWalk() {
  // What RecalculateClefInfo (or, with the clef recalculation off, the
  // events' own set-up) and RecalculateDynamicsInfo do, in one walk over the
  // measures: the clefs in force and the dynamics in force pass from measure
  // to measure independently of each other, so each measure sets up both in
  // one walk over its chunks (CMeasure::SetupLoadedClefsAndDynamics),
  // instead of a walk for each.
  if (m_bClefRecalculation) RemoveClefsInfo();
  RemoveDynamicsInfo();
  // The set-ups add, remove and move no chunk: the first track-name chunk
  // met in the measures' order is the one GetNameChunk finds after the
  // walk, where a walk of its own would fetch every chunk from memory again.
  CMeasure::CInForce inForce;
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetupLoadedClefsAndDynamics(m_bClefRecalculation, inForce);
  return inForce.name;
}

void CStaff::AddToList(CScoreObjectList& list) {
  list.push_back(this);
  for (CLongChunkData* data : m_LongChunks) data->AddToList(list);
}

void CStaff::Save(CQVFSaver& saver, bool copyOnly) {
  CPart* part = GetPart();
  saver.StartObject(GetType(), GetID());
  saver.AddValue(part != nullptr ? part->GetID() : 0, 4);
  saver.AddValue(static_cast<unsigned int>(m_nIndex), 4);
  saver.AddStringMFC(m_strName, CEncodingConversion::UTF8);
  saver.AddStringMFC(m_strNameAbbr, CEncodingConversion::UTF8);
  saver.AddValue(m_nBracketing, 4);
  saver.AddValue(static_cast<unsigned int>(m_nTemplateIndex), 4);
  saver.AddValue(static_cast<unsigned int>(m_nStaffType) & 0xFF, 1);
  for (int voice = 0; voice < STAFF_VOICES; ++voice) SaveInstrument(saver, voice);
  m_DrumSet.Save(saver);
  saver.AddValue(static_cast<unsigned int>(m_Measures.size()), 2);
  for (CMeasure* measure : m_Measures) saver.AddValue(measure != nullptr ? measure->GetID() : 0, 4);
  CPooledList<CLongChunkData*> saved;
  for (CLongChunkData* data : m_LongChunks)
    if (!copyOnly || data->IsToCopy()) saved.push_back(data);
  saver.AddValue(static_cast<unsigned int>(saved.size()), 2);
  for (CLongChunkData* data : saved) saver.AddValue(data->GetID(), 4);
  saver.FinishObject();
  for (CLongChunkData* data : saved) data->Save(saver);
}

// Spanners.

bool CStaff::InsertLongChunkDirect(CLongChunkData* data) {
  if (data == nullptr) return false;
  if (data->GetStaff() != this) return data->InsertSelf(this);
  if (m_LongChunkSet.insert(data)) {
    m_LongChunks.push_back(data);
    if (m_pSpannerIndex != nullptr) m_pSpannerIndex->Add(data);
  }
  return true;
}

void CStaff::RemoveLongChunkDirect(CLongChunkData* data) {
  if (m_LongChunkSet.erase(data)) {
    m_LongChunks.remove(data);
    if (m_pSpannerIndex != nullptr) m_pSpannerIndex->Forget(data);
  }
}

int CStaff::GetLongChunkIndex(const CLongChunkData* data) const {
  int index = 0;
  for (const CLongChunkData* listed : m_LongChunks) {
    if (listed == data) return index;
    ++index;
  }
  return -1;
}

void CStaff::MoveLongChunkTo(CLongChunkData* data, int index) {
  if (m_LongChunkSet.count(data) == 0 || index < 0) return;
  // The index keeps the list order: it is built again at its next look-up.
  m_pSpannerIndex.reset();
  m_LongChunks.remove(data);
  auto at = m_LongChunks.begin();
  std::advance(at, std::min<size_t>(static_cast<size_t>(index), m_LongChunks.size()));
  m_LongChunks.insert(at, data);
}

CLongChunkData* CStaff::FindLongChunkByID(unsigned int id) const {
  // From the end: a spanner just made, which its maker looks up at once, is
  // the last of the list, and a long staff holds thousands.
  for (auto it = m_LongChunks.rbegin(); it != m_LongChunks.rend(); ++it)
    if ((*it)->GetID() == id) return *it;
  return nullptr;
}

CLongChunkData* CStaff::GetFirstLongChunk(unsigned long type) const {
  for (CLongChunkData* data : m_LongChunks)
    if (type == 0 || data->GetType() == type) return data;
  return nullptr;
}

void CStaff::CheckLongSymbols() {
  if (m_bHoldLongSymbols) {
    m_bCheckLongSymbolsDue = true;
    return;
  }
  const std::vector<CLongChunkData*> spanners(m_LongChunks.begin(), m_LongChunks.end());
  for (CLongChunkData* data : spanners) data->CheckMeasures();
}

void CStaff::BuildLongSymbolPieces(bool measuresSetUp) {
  CMeasure::CPieceBatch batch(this, measuresSetUp);
  const std::vector<CLongChunkData*> spanners(m_LongChunks.begin(), m_LongChunks.end());
  for (CLongChunkData* data : spanners) {
    if (data->GetType() != CTupletChunkData::kType) {
      data->CheckMeasuresBeforeLayOut();
    } else {
      // A tuplet gives the notes it covers their ratio after its pieces
      // went in, and the time set-up reads the ratio: the held-back set-ups
      // come first, the tuplet's own pieces go in one by one, and the
      // measures it spans set up their times again once their notes have
      // the ratio.
      batch.Flush();
      batch.SetPaused(true);
      data->CheckMeasures();
      batch.SetPaused(false);
      for (CLongChunk* piece : static_cast<CTupletChunkData*>(data)->GetPieces()) batch.HoldSetUp(piece->GetMeasure());
    }
    // Each spanner is laid out as soon as it has its pieces, while its
    // stems, notes and markers are still in cache, instead of in a second
    // pass over every spanner once all have their pieces. The layouts come
    // in the list's order as before, and what comes between the two passes
    // otherwise leaves every layout as it is:
    // - a later spanner's pieces and links (its pieces in their measures,
    //   its stems' or events' links to it, a tuplet's ratio) are read by no
    //   layout but its own;
    // - no rebuild of pieces reads what a layout writes (its own pieces'
    //   extents and drawing data, a beam's stem lengths and the sides of
    //   their heads);
    // - the time set-ups write times, lengths and error marks, which no
    //   layout reads, and read nothing a layout writes.
    // A spanner whose rebuild lays it out already (a pedal, a glissando,
    // the spanners between markers but slurs) takes its layout twice, as it
    // did with the second pass.
    if (!m_bHoldLongSymbols) data->RecalculateSelf();
  }
  batch.Flush();
  // Held, the layouts follow when the hold ends (HoldLongSymbolChecks).
  if (m_bHoldLongSymbols) m_bRecalculateLongSymbolsDue = true;
}

void CStaff::RecalculateLongSymbols() {
  if (m_bHoldLongSymbols) {
    m_bRecalculateLongSymbolsDue = true;
    return;
  }
  const std::vector<CLongChunkData*> spanners(m_LongChunks.begin(), m_LongChunks.end());
  for (CLongChunkData* data : spanners) data->RecalculateSelf();
}

std::vector<CLongChunkData*> CStaff::FindLongSymbolsWithin(int firstBar, int lastBar) const {
  if (m_pSpannerIndex == nullptr) m_pSpannerIndex = std::make_unique<CSpannerIndex>(this);
  return m_pSpannerIndex->FindWithin(firstBar, lastBar);
}

bool CStaff::EveryLongSymbolReachesBars() const {
  if (m_pSpannerIndex == nullptr) m_pSpannerIndex = std::make_unique<CSpannerIndex>(this);
  return !m_pSpannerIndex->AnyWithoutReach();
}

void CStaff::CheckLongSymbols(const std::vector<CLongChunkData*>& spanners) {
  if (m_bHoldLongSymbols) {
    m_bCheckLongSymbolsDue = true;
    return;
  }
  for (CLongChunkData* data : spanners) data->CheckMeasures();
}

void CStaff::RecalculateLongSymbols(const std::vector<CLongChunkData*>& spanners) {
  if (m_bHoldLongSymbols) {
    m_bRecalculateLongSymbolsDue = true;
    return;
  }
  for (CLongChunkData* data : spanners) data->RecalculateSelf();
}

void CStaff::CheckLongSymbolsWithin(int firstBar, int lastBar) {
  if (m_bHoldLongSymbols) {
    m_bCheckLongSymbolsDue = true;
    return;
  }
  CheckLongSymbols(FindLongSymbolsWithin(firstBar, lastBar));
}

void CStaff::RecalculateLongSymbolsWithin(int firstBar, int lastBar) {
  if (m_bHoldLongSymbols) {
    m_bRecalculateLongSymbolsDue = true;
    return;
  }
  RecalculateLongSymbols(FindLongSymbolsWithin(firstBar, lastBar));
}

void CStaff::HoldLongSymbolChecks(bool hold) {
  m_bHoldLongSymbols = hold;
  if (hold) return;
  if (m_bCheckLongSymbolsDue) {
    m_bCheckLongSymbolsDue = false;
    CheckLongSymbols();
  }
  if (m_bRecalculateLongSymbolsDue) {
    m_bRecalculateLongSymbolsDue = false;
    RecalculateLongSymbols();
  }
}

void CStaff::UnBeamSingleNotes(CScoreOperator* op) {
  const CPooledList<CLongChunkData*> spanners = m_LongChunks;
  for (CLongChunkData* data : spanners) {
    if (data->GetType() != CBeamChunkData::kType) continue;
    auto* beam = static_cast<CBeamChunkData*>(data);
    if (beam->GetNumStems() != 1 || beam->IsHeld()) continue;
    CDurationChunk* stem = beam->GetFirstStem();
    if (op != nullptr)
      CScoreAtomOperation::ExecuteThrough(op, new COpLongChunkDeassociate(beam, stem));
    else
      beam->DeassociateDirect(stem);
  }
}

void CStaff::CorrectLongSymbols(CScoreOperator* op) {
  // Spanners may be removed or moved meanwhile: work on a copy.
  const CPooledList<CLongChunkData*> spanners = m_LongChunks;
  for (CLongChunkData* data : spanners)
    if (m_LongChunkSet.count(data) != 0) data->CorrectStaffAttachment(op);
}

void CStaff::RegenerateMidiForLongSymbols() {
  for (CLongChunkData* data : m_LongChunks) data->ReassociateMidi();
}
