#include "score-model/atoms/AtomSteps.h"
#include "score-model/structure/CMeasure.h"

#include <cstdlib>

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpHideMeasure.h"
#include "score-model/atoms/COpMeasureMakeRepeatLast.h"
#include "score-model/atoms/COpMeasureParam.h"
#include "score-model/atoms/COpMeasureRecogRect.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongPedalStepChunk.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CMidiChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CExistanceMap.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/IBarSpacer.h"
#include "score-model/structure/IScoreContext.h"
#include "score-model/structure/IScoreMidiConversion.h"
#include "services/IPropertiesOwner.h"

namespace {

const unsigned long kClef = MakeTypeCode("clef");
const unsigned long kMeta = MakeTypeCode("meta");

// The layout parameters a measure record may carry. A staff has at most one
// line for each bit of the hidden-line mask; its lines lie within a band of
// fields around the middle line's field 32772, so that every field between
// them and the ledger lines beyond them keeps its place in the 16 bits of a
// pitch; lines stand at most an inch apart and a staff keeps at most two
// feet of space above and below it. Layout sums and multiplies these values
// over whole lines and pages, which stays inside an int only with them bound.
const int kMaxStaffLines = 32;
const int kLowestFirstLineField = 32768 - 256;
const int kHighestTopLineField = 32768 + 256;
const int kMaxLineDistance = 9144;
const int kMaxStaffDistance = 2 * 12 * 9144;
// The vertical offset (the lyrics' base line) is a staff position: the staff
// reference bits and 16 bits of field above a byte of fine position. It lies
// within the same two feet of the staff's first line as the space around it.
const unsigned int kPositionBits = 0x2FFFFFFF;
const unsigned long kVert = MakeTypeCode("vert");
// Document preference: a clef at a line start only where it stands.
const unsigned int kClefOnlyWhereItStandsProperty = 8254;
// The undo name of showing or hiding a measure.
const unsigned int kShowMeasureName = 44000;

// Load-time lists of a measure.
const int kBarList = 0;
const int kStaffList = 1;
const int kChunkList = 2;
const int kKeyList = 3;

bool OfType(const CMeasureChunk* chunk, unsigned long type) { return type == 0 || chunk->GetType() == type; }

// The piece batch in force on this thread, or null. Reached as the
// executable's own thread storage (every program links the model in, none
// loads it as a shared library), not through the runtime's call a shared
// library's code makes for its address at each of the load's pieces.
[[gnu::tls_model("initial-exec")]] thread_local CMeasure::CPieceBatch* g_pPieceBatch = nullptr;

}  // namespace

CMeasure::CMeasure(unsigned int id)
    : CScoreObject(kType, id),
      m_pSystem(nullptr),
      m_pStaff(nullptr),
      m_pBeginingClef(nullptr),
      m_pEndingClef(nullptr),
      m_pKeySignature(nullptr),
      m_pBeginingDynamics(nullptr),
      m_pEndingDynamics(nullptr),
      m_nTopDistance(2286),
      m_nBottomDistance(2286),
      m_nLineDistance(609),
      m_nCurrentLineDistance(609),
      m_nVerticalOffset(0x087FF900),
      m_nNumLyricLines(0),
      m_nRecogOpeningWidth(0),
      m_nNumStaffLines(5),
      m_nFirstLineField(32768),
      m_nHiddenLines(0),
      m_bShown(true),
      m_bLaidOut(true),
      m_bRepeatLastMeasure(false),
      m_bMeasureSelected(false),
      m_bMeasureHighlighted(false),
      m_nTimeLength(0),
      m_bError(false) {}

CMeasure::~CMeasure() {
  if (m_bMeasureHighlighted) CountHighlight(-1);
  if (m_bTimeSetupPending && g_pPieceBatch != nullptr) std::erase(g_pPieceBatch->m_Pending, this);
  RemoveAll();
  SetBeginingClefDirect(nullptr);
  SetEndingClefDirect(nullptr);
  if (m_pKeySignature != nullptr) m_pKeySignature->DeassociateFromMeasure(this, true, nullptr);
  // The dynamic marks in force must not keep a pointer to a destroyed measure.
  if (m_pBeginingDynamics != nullptr) m_pBeginingDynamics->RemoveMeasureReference(this, false);
  if (m_pEndingDynamics != nullptr) m_pEndingDynamics->RemoveMeasureReference(this, true);
  // The staff must not keep a pointer to a destroyed measure.
  if (m_pStaff != nullptr) {
    int slot = m_pStaff->FindMeasure(this);
    if (slot >= 0) m_pStaff->RemoveMeasureAtPos(slot, true);
  }
}

void CMeasure::CreateMeasure(CSystem* bar, bool shown) {
  SetSystem(bar);
  m_bShown = shown;
}

void CMeasure::CreateMeasure(CSystem* bar, CStaff* staff) {
  SetSystem(bar);
  m_pStaff = staff;
  if (bar == nullptr || staff == nullptr) return;
  bar->SetMeasure(staff->GetIndex(), this);
  staff->SetMeasure(bar->GetIndex(), this);
  if (CMeasure* previous = GetPrevMeasure()) {
    if (previous->GetKeySignature() != nullptr) previous->GetKeySignature()->AssociateToMeasure(this);
    SetBeginingClefDirect(previous->GetBeginingClef());
    SetEndingClefDirect(previous->GetBeginingClef());
  }
  // A measure of a normal staff whose track and bar are mirrored gets its
  // MIDI measure.
  IScoreMidiConversion* conversion = IScoreMidiConversion::Get();
  if (conversion != nullptr && !staff->IsOssia() && staff->GetCorrespondingMidiObject() != nullptr &&
      bar->GetCorrespondingMidiObject() != nullptr)
    conversion->MeasureCreated(this);
}

// Clefs, key and time signatures in force.

void CMeasure::SetBeginingClefDirect(CClefChunk* clef) {
  if (m_pBeginingClef != nullptr) m_pBeginingClef->RemoveMeasureReference(this, false);
  m_pBeginingClef = nullptr;
  if (clef != nullptr) {
    clef->AddReferencedMeasure(this, false);
    m_pBeginingClef = clef;
  }
}

void CMeasure::SetEndingClefDirect(CClefChunk* clef) {
  if (m_pEndingClef != nullptr) m_pEndingClef->RemoveMeasureReference(this, true);
  m_pEndingClef = nullptr;
  if (clef != nullptr) {
    clef->AddReferencedMeasure(this, true);
    m_pEndingClef = clef;
  }
}

void CMeasure::SetKeySignatureDirect(CKeySignatureChunk* key) {
  if (m_pKeySignature != nullptr && key != nullptr && m_pKeySignature != key) {
    CKeySignatureChunk* old = m_pKeySignature;
    m_pKeySignature = nullptr;
    old->DeassociateFromMeasure(this, false, nullptr);
  }
  m_pKeySignature = key;
}

CTimeSignatureChunk* CMeasure::GetTimeSignature() const {
  return m_pSystem != nullptr ? m_pSystem->GetTimeSignature() : nullptr;
}

CClefChunk* CMeasure::SetupClefs(CClefChunk* previousEnding) {
  CClefChunk* beginning = previousEnding;
  CClefChunk* ending = nullptr;
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->GetType() != kClef) continue;
    auto* clef = static_cast<CClefChunk*>(chunk);
    if (clef->GetLogicalPos() == 0 && ending == nullptr) beginning = clef;
    ending = clef;
  }
  SetBeginingClefDirect(beginning);
  SetEndingClefDirect(ending != nullptr ? ending : beginning);
  SetupClefAndSignaturesinVEs();
  return m_pEndingClef;
}

CClefChunk* CMeasure::InsertBeginingClef(CClefChunk* model, unsigned int id) {
  auto* clef = new CClefChunk(id);
  if (model != nullptr) clef->SetClefTypeDirect(model->GetClefType());
  clef->SetLogicalPos(0);
  clef->InsertSelfToMeasure(this);
  SetBeginingClefDirect(clef);
  CMeasure* previous = GetPrevMeasure();
  SetupClefs(previous != nullptr ? previous->GetEndingClef() : nullptr);
  return clef;
}

int CMeasure::GetClefSize(int unit) const {
  if (m_pBeginingClef == nullptr) return 0;
  IPropertiesOwner* properties = GetDocProperties();
  if (properties != nullptr && properties->GetPropertyValue_int(kClefOnlyWhereItStandsProperty) == 1 &&
      m_pBeginingClef->GetMeasure() != this)
    return 0;
  return CClefChunk::GetWidth(unit, false);
}

int CMeasure::GetKeySize(int unit, bool lineStart) const {
  if (m_pKeySignature == nullptr) return 0;
  if (!lineStart && !m_pKeySignature->IsFirst(this)) return 0;
  return m_pKeySignature->GetWidth(unit, !lineStart);
}

int CMeasure::GetMidiPitchForTabulature(int string, int fret) const {
  if (m_pBeginingClef != nullptr && m_pBeginingClef->GetClefType() == CLEF_TABLATURE)
    return m_pBeginingClef->GetMidiPitchForTabulatureString(string) + fret;
  return CClefChunk::GetStandardMidiPitchForTabulatureString(m_nNumStaffLines, string) + fret;
}

bool CMeasure::IsTabulatureMeasure() const { return m_pStaff != nullptr && m_pStaff->IsTabulature(); }

// Chunk storage.

bool CMeasure::ContainsChunk(const CMeasureChunk* chunk) const {
  return std::find(m_Chunks.begin(), m_Chunks.end(), chunk) != m_Chunks.end();
}

bool CMeasure::InsertChunk(CMeasureChunk* chunk) {
  if (chunk == nullptr) return false;
  // The chunk's own insertion sets its parent and calls back here, where the
  // parent is already this measure: that call appends and sorts. A piece
  // InsertNewChunk is putting here comes from its own insertion, which has
  // told its spanner and set this measure already: asking it again would
  // only tell the spanner a second time and find the measure set, so that
  // step is left out for it.
  const CPieceBatch* batch = g_pPieceBatch;
  const bool newPieceComingBack =
      batch != nullptr && batch->m_pNewChunk == chunk && chunk->GetMeasure() == this && chunk->IsLongChunk();
  if ((newPieceComingBack || !chunk->InsertSelfToMeasure(this)) && !TakeIntoPieceBatch(chunk)) {
    if (!ContainsChunk(chunk)) m_Chunks.push_back(chunk);
    SortChunks();
    SetupTimePositions(false);
  }
  return true;
}

void CMeasure::InsertNewChunk(CLongChunk* piece, CMeasure* measure) {
  if (piece == nullptr) return;
  CPieceBatch* batch = g_pPieceBatch;
  if (batch == nullptr) {
    piece->InsertSelfToMeasure(measure);
    return;
  }
  // The piece's own insertion, taken straight: a piece just made names no
  // measure, so CLongChunk::InsertSelfToMeasure would tell its spanner,
  // name the measure and offer itself to it, and the measure, holding a
  // piece of the batch's staff, would put it at its sorted place unsearched
  // (no piece class inserts itself any other way). The steps come in that
  // order, without the calls and the checks the offer makes again.
  if (measure != nullptr && piece->GetMeasure() == nullptr && measure->TakesPiecesInto(batch)) {
    if (CLongChunkData* data = piece->GetLongChunkData()) data->NoteReachChanged();
    piece->SetMeasureDirect(measure);
    measure->PlaceInPieceBatch(piece, batch);
    if (IScoreMidiConversion* conversion = IScoreMidiConversion::Get()) conversion->ChunkInserted(piece, measure);
    return;
  }
  // Told for this insertion alone, whatever way it leaves.
  struct Told {
    CPieceBatch* batch;
    ~Told() { batch->m_pNewChunk = nullptr; }
  } told{batch};
  batch->m_pNewChunk = piece;
  piece->InsertSelfToMeasure(measure);
}

bool CMeasure::TakesPiecesInto(const CPieceBatch* batch) const {
  return !batch->m_bPaused && !batch->m_bFlushing && m_pStaff != nullptr && m_pStaff == batch->m_pStaff &&
         GetCorrespondingMidiObject() == nullptr;
}

bool CMeasure::TakeIntoPieceBatch(CMeasureChunk* chunk) {
  CPieceBatch* batch = g_pPieceBatch;
  if (batch == nullptr || !TakesPiecesInto(batch) || !chunk->IsLongChunk()) return false;
  // A chunk InsertNewChunk is putting here stands in no list: the search
  // for it is left out, once (should it come again, it is searched for).
  const bool made = chunk == batch->m_pNewChunk;
  batch->m_pNewChunk = nullptr;
  if (!made && ContainsChunk(chunk)) {
    PlaceInPieceBatch(nullptr, batch);
    return true;
  }
  PlaceInPieceBatch(chunk, batch);
  return true;
}

void CMeasure::PlaceInPieceBatch(CMeasureChunk* chunk, CPieceBatch* batch) {
  if (!m_bTimeSetupPending) {
    // The first piece sorts the list as its ordinary insertion would; the
    // list stays sorted from then on.
    SortChunks();
    MarkTimeSetupPending(batch);
    m_bPiecesOnlyPending = batch->m_bTimesSetUp;
  }
  if (chunk == nullptr) return;
  auto at = m_Chunks.end();
  while (at != m_Chunks.begin() && (*std::prev(at))->GetLogicalPos() > chunk->GetLogicalPos()) --at;
  m_Chunks.insert(at, chunk);
}

void CMeasure::MarkTimeSetupPending(CPieceBatch* batch) {
  m_bTimeSetupPending = true;
  batch->m_Pending.push_back(this);
}

void CMeasure::CPieceBatch::HoldSetUp(CMeasure* measure) {
  if (measure == nullptr) return;
  if (this != g_pPieceBatch || m_bFlushing || measure->m_pStaff != m_pStaff ||
      measure->GetCorrespondingMidiObject() != nullptr) {
    measure->SetupTimePositions(false);
    return;
  }
  if (!measure->m_bTimeSetupPending) measure->MarkTimeSetupPending(this);
  measure->m_bPiecesOnlyPending = false;
}

CMeasure::CPieceBatch::CPieceBatch(const CStaff* staff, bool timesSetUp)
    : m_pStaff(staff), m_pOuter(g_pPieceBatch), m_bTimesSetUp(timesSetUp) {
  if (m_pOuter != nullptr) m_pOuter->Flush();
  g_pPieceBatch = this;
}

CMeasure::CPieceBatch::~CPieceBatch() {
  // Reached with set-ups pending only when the owner's step was cut short
  // by an exception: a failing set-up then leaves the measures with the
  // times of their last one rather than ending the program.
  try {
    Flush();
  } catch (...) {
  }
  g_pPieceBatch = m_pOuter;
}

void CMeasure::CPieceBatch::FlushActive() {
  if (g_pPieceBatch != nullptr) g_pPieceBatch->Flush();
}

void CMeasure::CPieceBatch::Flush() {
  if (m_bFlushing || m_Pending.empty()) return;
  m_bFlushing = true;
  std::vector<CMeasure*> pending;
  pending.swap(m_Pending);
  // A measure that took pieces alone keeps the set-up it has where that
  // set-up reads nothing but the measure.
  std::erase_if(pending, [](CMeasure* measure) {
    measure->m_bTimeSetupPending = false;
    const bool current = measure->m_bPiecesOnlyPending && measure->ErrorCheckReadsOwnMeasureOnly();
    measure->m_bPiecesOnlyPending = false;
    return current;
  });
  try {
    for (CMeasure* measure : pending) measure->SetupTimePositions(false);
  } catch (...) {
    m_bFlushing = false;
    throw;
  }
  m_bFlushing = false;
}

bool CMeasure::RemoveChunk(CMeasureChunk* chunk, bool deleteIt, CScoreObjectList* removed) {
  if (chunk == nullptr) return false;
  if (chunk->RemoveSelfFromMeasure(this, deleteIt, removed)) return true;
  // The callback: the chunk has let go of this measure.
  if (!ContainsChunk(chunk)) return true;
  m_Chunks.remove(chunk);
  if (chunk->GetType() == kClef && m_pStaff != nullptr) m_pStaff->SetupClefsInfo();
  SetupTimePositions(false);
  if (removed != nullptr) removed->push_back(chunk);
  if (deleteIt) delete chunk;
  return true;
}

void CMeasure::SortChunks() {
  // std::list::sort is a stable merge sort: equal positions keep their order.
  // A list already in order (the usual case) is left as it is, which is
  // what the sort would do, without the sort's set-up.
  if (!std::is_sorted(m_Chunks.begin(), m_Chunks.end(), SortMeasureChunksHelper)) m_Chunks.sort(SortMeasureChunksHelper);
}

int CMeasure::GetPlaceAmongEquals(const CMeasureChunk* chunk) const {
  int place = 0;
  for (const CMeasureChunk* each : m_Chunks) {
    if (each == chunk) return place;
    if (each->GetLogicalPos() == chunk->GetLogicalPos()) ++place;
  }
  return -1;
}

void CMeasure::MoveToPlaceAmongEquals(CMeasureChunk* chunk, int place) {
  auto at = std::find(m_Chunks.begin(), m_Chunks.end(), chunk);
  if (at == m_Chunks.end() || place < 0) return;
  m_Chunks.erase(at);
  // Before the first chunk of the position once place of them are passed,
  // or before the first chunk of a later position.
  auto it = m_Chunks.begin();
  int seen = 0;
  for (; it != m_Chunks.end(); ++it) {
    const int pos = (*it)->GetLogicalPos();
    if (pos > chunk->GetLogicalPos()) break;
    if (pos == chunk->GetLogicalPos() && seen++ == place) break;
  }
  m_Chunks.insert(it, chunk);
}

bool SortMeasureChunksHelper(const CMeasureChunk* a, const CMeasureChunk* b) {
  return a->GetLogicalPos() < b->GetLogicalPos();
}

void CMeasure::RemoveAll() {
  CMeasureChunksStorageType chunks;
  chunks.swap(m_Chunks);
  for (CMeasureChunk* chunk : chunks) {
    chunk->SetMeasureDirect(nullptr);
    delete chunk;
  }
}

void CMeasure::MoveAllChunksTo(CMeasure* other) {
  if (other == nullptr || other == this) return;
  CMeasureChunksStorageType chunks;
  chunks.swap(m_Chunks);
  for (CMeasureChunk* chunk : chunks) {
    // The chunk still names this measure; it must see a new parent.
    chunk->SetMeasureDirect(nullptr);
    other->InsertChunk(chunk);
  }
  SetupTimePositions(false);
}

// Navigation.

CMeasureChunk* CMeasure::GetNextChunk(const CMeasureChunk* after, unsigned long type) const {
  auto it = m_Chunks.begin();
  if (after != nullptr) {
    it = std::find(m_Chunks.begin(), m_Chunks.end(), after);
    if (it == m_Chunks.end()) return nullptr;
    ++it;
  }
  for (; it != m_Chunks.end(); ++it)
    if (OfType(*it, type)) return *it;
  return nullptr;
}

CMidiChunk* CMeasure::GetNextMidiChunk(const CMidiChunk* after, unsigned long type, int subtype) const {
  for (CMeasureChunk* chunk = GetNextChunk(after, type); chunk != nullptr; chunk = GetNextChunk(chunk, type))
    if (auto* midi = dynamic_cast<CMidiChunk*>(chunk); midi != nullptr && (subtype == -1 || midi->GetChunkSubType() == subtype))
      return midi;
  return nullptr;
}

CMeasureChunk* CMeasure::GetPrevChunk(const CMeasureChunk* before, unsigned long type) const {
  auto it = m_Chunks.rbegin();
  if (before != nullptr) {
    it = std::find(m_Chunks.rbegin(), m_Chunks.rend(), before);
    if (it == m_Chunks.rend()) return nullptr;
    ++it;
  }
  for (; it != m_Chunks.rend(); ++it)
    if (OfType(*it, type)) return *it;
  return nullptr;
}

CVerticalEventChunk* CMeasure::GetNextNoGraceVEInMeasure(const CVerticalEventChunk* event) const {
  for (CMeasureChunk* chunk = GetNextChunk(event, CVerticalEventChunk::kType); chunk != nullptr;
       chunk = GetNextChunk(chunk, CVerticalEventChunk::kType))
    if (!static_cast<CVerticalEventChunk*>(chunk)->IsGrace()) return static_cast<CVerticalEventChunk*>(chunk);
  return nullptr;
}

CVerticalEventChunk* CMeasure::GetPrevNoGraceVEInMeasure(const CVerticalEventChunk* event) const {
  for (CMeasureChunk* chunk = GetPrevChunk(event, CVerticalEventChunk::kType); chunk != nullptr;
       chunk = GetPrevChunk(chunk, CVerticalEventChunk::kType))
    if (!static_cast<CVerticalEventChunk*>(chunk)->IsGrace()) return static_cast<CVerticalEventChunk*>(chunk);
  return nullptr;
}

int CMeasure::GetPitchForMusicNote(int, int, int) const { return 0; }

CMeasureChunk* CMeasure::GetFirstNoClefChunk(unsigned long type) const {
  for (CMeasureChunk* chunk : m_Chunks)
    if (OfType(chunk, type) && chunk->GetType() != kClef) return chunk;
  return nullptr;
}

CMeasureChunk* CMeasure::GetFirstSelectedChunk(unsigned long type) const {
  for (CMeasureChunk* chunk : m_Chunks)
    if (OfType(chunk, type) && chunk->IsSelected()) return chunk;
  return nullptr;
}

CMeasureChunk* CMeasure::GetLastSelectedChunk(unsigned long type) const {
  for (auto it = m_Chunks.rbegin(); it != m_Chunks.rend(); ++it)
    if (OfType(*it, type) && (*it)->IsSelected()) return *it;
  return nullptr;
}

CChunk* CMeasure::FindChunkByID(unsigned int id) const {
  if (m_pKeySignature != nullptr && m_pKeySignature->GetID() == id) return m_pKeySignature;
  for (CMeasureChunk* chunk : m_Chunks)
    if (chunk->GetID() == id) return chunk;
  return nullptr;
}

// Queries.

bool CMeasure::HasChunkType(unsigned long type) const { return GetFirstChunk(type) != nullptr; }

void CMeasure::FillExistanceMap(CExistanceMap& kinds) const {
  for (const CMeasureChunk* chunk : m_Chunks) ++kinds[chunk->GetType()];
  if (KeySignatureStartsHere()) ++kinds[CKeySignatureChunk::kType];
}

int CMeasure::GetNumVEs() const {
  return static_cast<int>(std::count_if(m_Chunks.begin(), m_Chunks.end(), [](const CMeasureChunk* c) { return c->GetType() == kVert; }));
}

bool CMeasure::IsEmpty() const {
  return std::all_of(m_Chunks.begin(), m_Chunks.end(), [](const CMeasureChunk* c) {
    return c->GetType() == kClef || c->GetType() == kMeta || c->IsLongChunkEnd() || c->IsLongChunk() ||
           c->IsVisitingCopy();
  });
}

bool CMeasure::HasSelected(unsigned long type) const {
  for (CMeasureChunk* chunk : m_Chunks)
    if ((OfType(chunk, type) && chunk->IsSelected()) || (chunk->GetType() == kVert && chunk->HasSelected(type)))
      return true;
  return m_pKeySignature != nullptr && m_pKeySignature->HasSelected(type);
}

bool CMeasure::IsOssia() const { return m_pStaff != nullptr && m_pStaff->GetStaffType() != 0; }

int CMeasure::GetInternalNumber() const {
  if (m_pStaff != nullptr) return m_pStaff->FindMeasure(this);
  return m_pSystem != nullptr ? m_pSystem->FindMeasure(this) : -1;
}

namespace {

// The index of a measure in the grid's column: its staff's, else its slot in
// the bar; -1 when neither knows it.
int RowOf(const CMeasure* measure) {
  if (measure->GetStaff() != nullptr) return measure->GetStaff()->GetIndex();
  return measure->GetSystem() != nullptr ? measure->GetSystem()->FindMeasure(measure) : -1;
}

}  // namespace

CMeasure* CMeasure::GetPrevMeasure() const {
  CSystem* bar = m_pSystem != nullptr ? m_pSystem->GetPrevSystem() : nullptr;
  return bar != nullptr ? bar->GetMeasureRef(RowOf(this)) : nullptr;
}

CMeasure* CMeasure::GetNextMeasure() const {
  CSystem* bar = m_pSystem != nullptr ? m_pSystem->GetNextSystem() : nullptr;
  return bar != nullptr ? bar->GetMeasureRef(RowOf(this)) : nullptr;
}

int CMeasure::GetTopOssiasCount() const { return m_pStaff != nullptr ? m_pStaff->GetTopOssiasCount() : 0; }

int CMeasure::GetBottomOssiasCount() const { return m_pStaff != nullptr ? m_pStaff->GetBottomOssiasCount() : 0; }

namespace {

// The measure at measure's index in its staff on the ossia staff.
CMeasure* SameIndexOn(const CMeasure* measure, const CStaff* ossia) {
  const CStaff* staff = measure->GetStaff();
  const int index = staff != nullptr ? staff->FindMeasure(measure) : -1;
  return ossia != nullptr && index >= 0 ? ossia->GetMeasure(index) : nullptr;
}

}  // namespace

CMeasure* CMeasure::GetTopOssia(int i) const {
  return m_pStaff != nullptr ? SameIndexOn(this, m_pStaff->GetTopOssia(i)) : nullptr;
}

CMeasure* CMeasure::GetBottomOssia(int i) const {
  return m_pStaff != nullptr ? SameIndexOn(this, m_pStaff->GetBottomOssia(i)) : nullptr;
}

CMeasure* CMeasure::GetCreateTopOssia(CScoreOperator* op, int i) {
  return m_pStaff != nullptr ? SameIndexOn(this, m_pStaff->GetCreateTopOssia(op, i, m_pStaff)) : nullptr;
}

CMeasure* CMeasure::GetCreateBottomOssia(CScoreOperator* op, int i) {
  return m_pStaff != nullptr ? SameIndexOn(this, m_pStaff->GetCreateBottomOssia(op, i, m_pStaff)) : nullptr;
}

CMeasure* CMeasure::GetUpMeasure(bool visibleOnly) const {
  return m_pSystem != nullptr ? m_pSystem->GetUpMeasure(this, visibleOnly) : nullptr;
}

CMeasure* CMeasure::GetDownMeasure(bool visibleOnly) const {
  return m_pSystem != nullptr ? m_pSystem->GetDownMeasure(this, visibleOnly) : nullptr;
}

CSystemManager* CMeasure::GetSystemManager() const {
  return m_pSystem != nullptr ? m_pSystem->GetSystemManager() : nullptr;
}

CScore* CMeasure::GetScore() const {
  CPart* part = m_pSystem != nullptr ? m_pSystem->GetPart() : nullptr;
  return part != nullptr ? part->GetScore() : nullptr;
}

IPropertiesOwner* CMeasure::GetDocProperties() const {
  CPart* part = m_pSystem != nullptr ? m_pSystem->GetPart() : nullptr;
  return part != nullptr ? part->GetDocProperties() : nullptr;
}

// Widths and positions.

int CMeasure::GetFavouriteWidth() const { return m_pSystem != nullptr ? m_pSystem->GetFavouriteWidth() : 0; }
int CMeasure::GetCurrentWidth() const { return m_pSystem != nullptr ? m_pSystem->GetCurrentWidth() : 0; }
int CMeasure::GetCurrentBeginZoneWidth() const { return m_pSystem != nullptr ? m_pSystem->GetBeginZone() : 0; }
int CMeasure::GetCurrentEndingZoneWidth() const { return m_pSystem != nullptr ? m_pSystem->GetEndZone() : 0; }

int CMeasure::GetCurrentInsideWidth() const {
  return GetCurrentWidth() - GetCurrentBeginZoneWidth() - GetCurrentEndingZoneWidth();
}

int CMeasure::LogicalToScreen(int pos) const {
  return CScoreUnits::LogicalToScreen(pos, GetCurrentInsideWidth(), GetCurrentBeginZoneWidth());
}

int CMeasure::ScreenToLogical(int x) const {
  return CScoreUnits::ScreenToLogical(x, GetCurrentInsideWidth(), GetCurrentBeginZoneWidth());
}

void CMeasure::Punctuate(CScoreOperator* op) {
  if (m_pSystem == nullptr) return;
  for (int i = 0; i < m_pSystem->GetNumOfMeasures(); ++i)
    if (CMeasure* measure = m_pSystem->GetMeasureRef(i)) measure->SetupTimePositions(false);
  const int staff = m_pSystem->FindMeasure(this);
  if (IBarSpacer* spacer = IBarSpacer::Installed(); spacer != nullptr && staff >= 0)
    spacer->Punctuate(m_pSystem, op, 1, staff, staff);
}

int CMeasure::GetNoteheadWidthInLogicalUnits_Current() const {
  const int inside = GetCurrentInsideWidth();
  if (inside <= 0) return 0;
  return static_cast<int>(m_nCurrentLineDistance * 9.0 / 8.0 / inside * QVF_LOGICAL_WIDTH);
}

// Layout parameters.

int CMeasure::GetFavouriteMeasureParam(measure_param p) const {
  switch (p) {
    case MEASURE_TOP_DISTANCE: return m_nTopDistance;
    case MEASURE_BOTTOM_DISTANCE: return m_nBottomDistance;
    case MEASURE_LINE_DISTANCE: return m_nLineDistance;
    case MEASURE_VERTICAL_OFFSET: return static_cast<int>(m_nVerticalOffset);
    case MEASURE_NUM_LINES: return m_nNumStaffLines;
    case MEASURE_FIRST_LINE_FIELD: return m_nFirstLineField;
    case MEASURE_HIDDEN_LINES: return static_cast<int>(m_nHiddenLines);
    default: return 0;
  }
}

void CMeasure::SetFavouriteMeasureParamDirect(measure_param p, int value) {
  switch (p) {
    case MEASURE_TOP_DISTANCE: m_nTopDistance = value; break;
    case MEASURE_BOTTOM_DISTANCE: m_nBottomDistance = value; break;
    case MEASURE_LINE_DISTANCE: m_nLineDistance = value; break;
    case MEASURE_VERTICAL_OFFSET: m_nVerticalOffset = static_cast<unsigned int>(value); break;
    case MEASURE_NUM_LINES: m_nNumStaffLines = value; break;
    case MEASURE_FIRST_LINE_FIELD: m_nFirstLineField = value; break;
    case MEASURE_HIDDEN_LINES: m_nHiddenLines = static_cast<unsigned int>(value); break;
    default: break;
  }
}

void CMeasure::SetFavouriteDistances(CScoreOperator* op, int top, int bottom, int line) {
  SetFavouriteMeasureParam(op, MEASURE_TOP_DISTANCE, top);
  SetFavouriteMeasureParam(op, MEASURE_BOTTOM_DISTANCE, bottom);
  SetFavouriteMeasureParam(op, MEASURE_LINE_DISTANCE, line);
}

void CMeasure::Scale(CScoreOperator* op, int percent) {
  for (measure_param p : {MEASURE_TOP_DISTANCE, MEASURE_BOTTOM_DISTANCE, MEASURE_LINE_DISTANCE})
    SetFavouriteMeasureParam(op, p, GetFavouriteMeasureParam(p) * percent / 100);
}

void CMeasure::AutoSetupNumLines(int n) {
  if (n == 2) {
    m_nNumStaffLines = 3;
    m_nHiddenLines = 2;
  } else {
    m_nNumStaffLines = n;
    m_nHiddenLines = 0;
  }
  m_nFirstLineField = 32773 - m_nNumStaffLines;
}

int CMeasure::GetRealNumStaffLines() const {
  int hidden = 0;
  for (int i = 0; i < m_nNumStaffLines && i < 32; ++i)
    if ((m_nHiddenLines >> i) & 1u) ++hidden;
  return m_nNumStaffLines - hidden;
}

int CMeasure::GetFieldForPitch(int pitch) const { return (pitch & 0xFFFF) - m_nFirstLineField; }

void CMeasure::CopyPropertiesTo(CMeasure* dst, CScoreOperator* op, bool withVisibility, bool distancesOnly) {
  if (dst == nullptr) return;
  int top = m_nTopDistance;
  int bottom = m_nBottomDistance;
  int line = m_nLineDistance;
  if (dst->IsOssia() && !IsOssia()) {
    line = line * 3 / 4;
    top /= 4;
    bottom /= 4;
  } else if (!dst->IsOssia() && IsOssia()) {
    line = line * 4 / 3;
    top *= 4;
    bottom *= 4;
  }
  dst->SetFavouriteDistances(op, top, bottom, line);
  dst->SetFavouriteMeasureParam(op, MEASURE_VERTICAL_OFFSET, static_cast<int>(m_nVerticalOffset));
  if (!distancesOnly) {
    dst->SetFavouriteMeasureParam(op, MEASURE_NUM_LINES, m_nNumStaffLines);
    dst->SetFavouriteMeasureParam(op, MEASURE_FIRST_LINE_FIELD, m_nFirstLineField);
  }
  if (withVisibility) {
    dst->Show(op, m_bShown);
    if (m_bRepeatLastMeasure) dst->SetRepeatLastMeasure(op, true);
  }
}

// Selection and copy marks.

void CMeasure::ClearSelection() {
  for (CMeasureChunk* chunk : m_Chunks) chunk->Unselect();
  if (m_pKeySignature != nullptr) m_pKeySignature->Unselect();
  MeasureUnselect();
}

void CMeasure::UnhighlightAll() {
  for (CMeasureChunk* chunk : m_Chunks) chunk->UnhighlightAll();
  if (m_pKeySignature != nullptr) m_pKeySignature->Unhighlight();
  MeasureUnhighlight();
}

void CMeasure::HighlightStaffRects(IScoreContext* ctx, bool on) {
  if (ctx == nullptr) return;
  for (CMeasureChunk* chunk : m_Chunks)
    if (CStaffRect* rect = chunk->GetSingleStaffRect()) ctx->Hilight(rect, on ? 1 : 0, true);
}

bool CMeasure::IsPercussionMeasure() const { return m_pStaff != nullptr && m_pStaff->IsPercussionStaff(); }

void CMeasure::AddVesToList(std::list<CVerticalEventChunk*>& events) const {
  for (CMeasureChunk* chunk : m_Chunks)
    if (chunk->GetType() == CVerticalEventChunk::kType) events.push_back(static_cast<CVerticalEventChunk*>(chunk));
}

namespace {

// The first stem after the note's stem (its event's later voices, then the
// later events of the measure) for which find gives a note.
template <class Find>
CNoteChunk* NextStemNote(const CMeasureChunksStorageType& chunks, const CNoteChunk* note, Find find) {
  const CStemChunk* own = note != nullptr ? note->GetStem() : nullptr;
  const CVerticalEventChunk* event = own != nullptr ? own->GetVerticalEvent() : nullptr;
  if (event == nullptr) return nullptr;
  bool after = false;
  for (CMeasureChunk* chunk : chunks) {
    if (chunk->GetType() != CVerticalEventChunk::kType) continue;
    auto* candidate = static_cast<CVerticalEventChunk*>(chunk);
    if (!after && candidate != event) continue;
    for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
      CDurationChunk* slot = candidate->GetStem(voice);
      if (!after) {
        if (slot == static_cast<const CDurationChunk*>(own)) after = true;
        continue;
      }
      if (slot == nullptr || slot->GetType() != CStemChunk::kType) continue;
      if (CNoteChunk* found = find(static_cast<CStemChunk*>(slot))) return found;
    }
    after = true;
  }
  return nullptr;
}

}  // namespace

CNoteChunk* CMeasure::GetNextNoteChunkOnPitch(const CNoteChunk* note, int pitch) const {
  return NextStemNote(m_Chunks, note, [pitch](CStemChunk* stem) { return stem->FindNote(pitch); });
}

CNoteChunk* CMeasure::GetNextNoteChunkOnMusicPitch(const CNoteChunk* note, int musicPitch) const {
  return NextStemNote(m_Chunks, note, [musicPitch](CStemChunk* stem) { return stem->FindNoteWithMusicPitch(musicPitch); });
}

void CMeasure::FindAllChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures) {
  if (m_pSystem != nullptr && m_pSystem->GetTimeSignature() != nullptr) chunks.push_back(m_pSystem->GetTimeSignature());
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->GetType() == CVerticalEventChunk::kType)
      static_cast<CVerticalEventChunk*>(chunk)->FindAllChunks(chunks);
    else
      chunks.push_back(chunk);
  }
  measures.push_back(this);
}

void CMeasure::FindSelectedChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures) {
  if (IsMeasureSelected()) {
    FindAllChunks(chunks, measures);
    return;
  }
  CTimeSignatureChunk* time = m_pSystem != nullptr ? m_pSystem->GetTimeSignature() : nullptr;
  if (time != nullptr && time->IsSelected()) chunks.push_back(time);
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->GetType() == CVerticalEventChunk::kType)
      static_cast<CVerticalEventChunk*>(chunk)->FindSelectedChunks(chunks);
    else if (chunk->IsSelected())
      chunks.push_back(chunk);
  }
}

void CMeasure::PushSelfToEmptyPointers(CRemovedObjectList* removed) const {
  if (removed == nullptr) return;
  for (const CMeasureChunk* chunk : m_Chunks) removed->Add(chunk->GetID(), chunk->GetType());
  removed->Add(GetID(), GetType());
}

void CMeasure::ToCopy(bool toCopy) {
  CScoreObject::ToCopy(toCopy);
  for (CMeasureChunk* chunk : m_Chunks) chunk->ToCopy(chunk->GetType() == kMeta ? false : toCopy);
  if (m_pKeySignature != nullptr) m_pKeySignature->ToCopy(toCopy);
}

bool CMeasure::SelectedToCopy() {
  CScoreObject::ToCopy(m_bMeasureSelected);
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->GetType() == kMeta) {
      chunk->ToCopy(false);
    } else if (m_bMeasureSelected) {
      chunk->ToCopy(true);
    } else if (chunk->SelectedToCopy()) {
      CScoreObject::ToCopy(true);
    }
  }
  if (m_pKeySignature != nullptr) {
    if (m_bMeasureSelected)
      m_pKeySignature->ToCopy(true);
    else if (m_pKeySignature->SelectedToCopy())
      CScoreObject::ToCopy(true);
  }
  return IsToCopy();
}

// Loading and saving.

void CMeasure::PrepareLoadLists() {
  if (m_LoadIDs.size() == 4) return;
  m_LoadIDs.Reset(4);
  m_LoadIDs[kBarList].assign(1, 0);
  m_LoadIDs[kStaffList].assign(1, 0);
  m_LoadIDs[kKeyList].assign(1, 0);
}

bool CMeasure::Load(CQVFLoader& loader) {
  m_LoadIDs.clear();
  PrepareLoadLists();
  m_LoadIDs[kBarList][0] = loader.GetValue(4);
  m_LoadIDs[kStaffList][0] = loader.GetValue(4);
  m_LoadIDs[kKeyList][0] = loader.GetValue(4);
  m_nTopDistance = static_cast<int>(loader.GetValue(4));
  m_nBottomDistance = static_cast<int>(loader.GetValue(4));
  m_nLineDistance = static_cast<int>(loader.GetValue(2));
  m_nCurrentLineDistance = m_nLineDistance;
  unsigned short version = loader.GetVersion();
  if (version > 517) m_nVerticalOffset = loader.GetValue(4);
  if (version > 575) {
    m_nFirstLineField = static_cast<int>(loader.GetValue(4));
    m_nNumStaffLines = static_cast<int>(loader.GetValue(4));
  }
  if (version > 579) m_nHiddenLines = loader.GetValue(4);
  m_RecogRect.Load(loader);
  m_bShown = loader.GetValue(1) != 0;
  m_bRepeatLastMeasure = loader.GetValue(1) != 0;
  loader.LoadIDList(m_LoadIDs[kChunkList]);
  if (!HasLayoutParamsInBounds()) {
    // No version of the program writes these: the record is damaged, and
    // layout and drawing could not trust it.
    m_nNumStaffLines = 5;
    m_nFirstLineField = 32768;
    m_nLineDistance = m_nCurrentLineDistance = 609;
    m_nTopDistance = m_nBottomDistance = 2286;
    m_nVerticalOffset = 0x087FF900;
    loader.MarkDamaged();
    return false;
  }
  return !loader.HasReadPastEnd();
}

bool CMeasure::HasLayoutParamsInBounds() const {
  auto within = [](int value, int low, int high) { return value >= low && value <= high; };
  const long long offsetFields = static_cast<long long>((m_nVerticalOffset >> 8) & 0xFFFF) - m_nFirstLineField;
  const bool offsetWithin = (m_nVerticalOffset & ~kPositionBits) == 0 &&
                            std::llabs(offsetFields) * m_nLineDistance / 2 <= kMaxStaffDistance;
  return offsetWithin && within(m_nNumStaffLines, 0, kMaxStaffLines) && m_nFirstLineField >= kLowestFirstLineField &&
         m_nFirstLineField + 2 * (m_nNumStaffLines - 1) <= kHighestTopLineField &&
         within(m_nLineDistance, 0, kMaxLineDistance) && within(m_nTopDistance, -kMaxStaffDistance, kMaxStaffDistance) &&
         within(m_nBottomDistance, -kMaxStaffDistance, kMaxStaffDistance);
}

void CMeasure::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr || m_LoadIDs.size() != 4) return;
  unsigned int id = object->GetID();
  unsigned long type = object->GetType();
  if (type == CSystem::kType) {
    if (id == m_LoadIDs[kBarList][0]) SetSystem(static_cast<CSystem*>(object));
  } else if (type == CStaff::kType) {
    if (id == m_LoadIDs[kStaffList][0]) m_pStaff = static_cast<CStaff*>(object);
  } else if (type == CKeySignatureChunk::kType) {
    if (id == m_LoadIDs[kKeyList][0] && m_pKeySignature == nullptr) {
      m_pKeySignature = static_cast<CKeySignatureChunk*>(object);
      m_pKeySignature->AddMeasure(this);
    }
  } else if (IsOnList(kChunkList, id)) {
    // Every symbol class that stands in a measure's list is a measure chunk;
    // the pieces of spanners are reached through their spanners instead.
    CMeasureChunk* chunk = object->AsMeasureChunk();
    if (chunk == nullptr || chunk->IsLongChunk()) return;
    // A chunk this list holds points to this measure: the list takes a chunk
    // only as the chunk's measure is set to it (here, or by the chunk's own
    // insertion). One that points elsewhere or nowhere, as a chunk does until
    // the load connects it, is not listed, and the search for it is left out.
    if (chunk->GetMeasure() == this) {
      if (ContainsChunk(chunk)) return;
    } else if (chunk->GetParentID_Load() != GetID()) {
      return;
    }
    chunk->SetMeasureDirect(this);
    m_Chunks.push_back(chunk);
  }
}

void CMeasure::CheckPedals() {
  // Most measures hold no pedal mark: they are done after one look at the
  // type codes (every pedal mark and pedal step carries its class's code).
  const bool any = std::any_of(m_Chunks.begin(), m_Chunks.end(), [](const CMeasureChunk* chunk) {
    return chunk->GetType() == CPedalChunk::kType || chunk->GetType() == CLongPedalStepChunk::kType;
  });
  if (!any) return;
  // Verifying adds copies to other measures only, never to this one.
  const CMeasureChunksStorageType chunks = m_Chunks;
  for (CMeasureChunk* chunk : chunks) {
    if (auto* pedal = dynamic_cast<CPedalChunk*>(chunk))
      pedal->VerifyVisiting();
    else if (auto* step = dynamic_cast<CLongPedalStepChunk*>(chunk))
      step->VerifyVisiting();
  }
}

void CMeasure::OnFinishLoading() {
  // The part's check of the carried time signatures, in the same walk,
  // asks whether the measure has finished.
  m_nFinishedInWalk = CScoreLoadCheck::FinishWalk();
  SortChunks();
  SetupTimePositions(false);
}

void CMeasure::AddToList(CScoreObjectList& list) {
  for (CMeasureChunk* chunk : m_Chunks) chunk->AddToList(list);
  if (KeySignatureStartsHere()) m_pKeySignature->AddToList(list);
  list.push_back(this);
}

bool CMeasure::BeginingClefIsHere() const {
  for (CMeasureChunk* chunk : m_Chunks)
    if (chunk->GetType() == kClef && static_cast<void*>(chunk) == static_cast<void*>(m_pBeginingClef)) return true;
  return false;
}

bool CMeasure::KeySignatureStartsHere() const { return m_pKeySignature != nullptr && m_pKeySignature->IsFirst(this); }

std::list<CMeasureChunk*> CMeasure::ChunksToSave(bool copyOnly) const {
  // Spanner pieces are rebuilt after loading and never stored, nor are the
  // copies pedals keep on the other staves of their grand staff.
  std::list<CMeasureChunk*> chunks;
  if (!copyOnly) {
    for (CMeasureChunk* chunk : m_Chunks)
      if (!chunk->IsLongChunk() && !chunk->IsVisitingCopy()) chunks.push_back(chunk);
    return chunks;
  }
  CMeasureChunk* clef = nullptr;
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->IsLongChunk() || chunk->IsVisitingCopy()) continue;
    if (chunk->GetType() == kClef && static_cast<void*>(chunk) == static_cast<void*>(m_pBeginingClef)) {
      clef = chunk;
    } else if (chunk->GetType() != kMeta && chunk->IsToCopy()) {
      chunks.push_back(chunk);
    }
  }
  if (clef != nullptr) chunks.push_front(clef);
  return chunks;
}

void CMeasure::Save(CQVFSaver& saver, bool copyOnly) {
  if (copyOnly && !IsToCopy()) return;
  std::list<CMeasureChunk*> chunks = ChunksToSave(copyOnly);
  saver.StartObject(GetType(), GetID());
  saver.AddValue(m_pSystem != nullptr ? m_pSystem->GetID() : 0, 4);
  saver.AddValue(m_pStaff != nullptr ? m_pStaff->GetID() : 0, 4);
  const bool key = KeySignatureStartsHere();
  saver.AddValue(key ? m_pKeySignature->GetID() : 0, 4);
  saver.AddValue(static_cast<unsigned int>(m_nTopDistance), 4);
  saver.AddValue(static_cast<unsigned int>(m_nBottomDistance), 4);
  saver.AddValue(static_cast<unsigned int>(m_nLineDistance), 2);
  saver.AddValue(m_nVerticalOffset, 4);
  saver.AddValue(static_cast<unsigned int>(m_nFirstLineField), 4);
  saver.AddValue(static_cast<unsigned int>(m_nNumStaffLines), 4);
  saver.AddValue(m_nHiddenLines, 4);
  m_RecogRect.Save(saver);
  saver.AddValue(m_bShown ? 1 : 0, 1);
  saver.AddValue(m_bRepeatLastMeasure ? 1 : 0, 1);
  saver.AddValue(static_cast<unsigned int>(chunks.size()), 2);
  for (CMeasureChunk* chunk : chunks) saver.AddValue(chunk->GetID(), 4);
  saver.FinishObject();
  for (CMeasureChunk* chunk : chunks) chunk->Save(saver, copyOnly);
  if (key && (!copyOnly || m_pKeySignature->IsToCopy())) m_pKeySignature->Save(saver, copyOnly);
}

void CMeasure::ReleaseForDisposal() {
  m_pBeginingClef = nullptr;
  m_pEndingClef = nullptr;
  m_pKeySignature = nullptr;
  SetSystem(nullptr);
  m_pStaff = nullptr;
  m_Chunks.clear();
}

void CMeasure::SetParentsID(unsigned int staffId, unsigned int systemId) {
  PrepareLoadLists();
  m_LoadIDs[kStaffList][0] = staffId;
  m_LoadIDs[kBarList][0] = systemId;
}

void CMeasure::AddChunkID(unsigned int id) {
  PrepareLoadLists();
  m_LoadIDs[kChunkList].push_back(id);
}

void CMeasure::AddKeySignatureID(unsigned int id) {
  PrepareLoadLists();
  m_LoadIDs[kKeyList][0] = id;
}

int CMeasure::GetNumChunkIDs() const {
  return m_LoadIDs.size() == 4 ? static_cast<int>(m_LoadIDs[kChunkList].size()) : 0;
}

// Recorded changes.

namespace {

using score_atom_steps::Execute;

using score_atom_steps::Records;

}  // namespace

void CMeasure::SetFavouriteMeasureParam(CScoreOperator* op, measure_param p, int value) {
  if (Records(op))
    Execute(op, new COpMeasureParam(this, p, value));
  else
    COpMeasureParam::DoIt(this, p, value);
}

void CMeasure::SetRecogRect(CScoreOperator* op, const CRecogRect& rect) {
  if (op != nullptr)
    Execute(op, new COpMeasureRecogRect(this, rect));
  else
    m_RecogRect = rect;
}

void CMeasure::RemoveMultiMeasureRest(CScoreOperator* op) {
  if (m_pSystem != nullptr && m_pSystem->GetMultiRest() != 0) m_pSystem->SetMultiRest(op, 0);
}

void CMeasure::SetRepeatLastMeasure(CScoreOperator* op, bool repeat) {
  if (op != nullptr)
    Execute(op, new COpMeasureMakeRepeatLast(this, repeat));
  else
    SetRepeatLastMeasureDirect(repeat);
}

void CMeasure::Show(CScoreOperator* op, bool shown) {
  if (!Records(op)) {
    COpHideMeasure::DoIt(this, !shown);
    return;
  }
  op->BeginOperation(kShowMeasureName);
  Execute(op, new COpHideMeasure(this, !shown));
  op->FinishOperation();
}

void CMeasure::GetTimeNeighbours(const CMeasureChunk* chunk, int& l0, unsigned int& t0, int& l1, unsigned int& t1) const {
  l0 = 0;
  t0 = 0;
  l1 = QVF_LOGICAL_WIDTH;
  // The bar's nominal length comes with its time signature; without one no
  // time passes after the last vertical event.
  CTimeSignatureChunk* time = GetTimeSignature();
  t1 = time != nullptr ? time->GetTimeDuration() : 0;
  int pos = chunk != nullptr ? std::max(chunk->GetLogicalPos(), 0) : 0;
  for (const CMeasureChunk* c : m_Chunks) {
    if (c == chunk || c->GetType() != kVert) continue;
    auto* event = static_cast<const CVerticalEventChunk*>(c);
    if (c->GetLogicalPos() <= pos) {
      l0 = c->GetLogicalPos();
      t0 = event->GetTimePos();
    } else {
      l1 = c->GetLogicalPos();
      t1 = event->GetTimePos();
      return;
    }
  }
}

// Spacing helpers.

int CMeasure::GetNoteheadWidthInLogicalUnits_Favourite() const {
  const int width = GetFavouriteWidth();
  if (width == 0) return 0;
  return int(double(m_nLineDistance * 9 / 8) / width * 32768);
}

CDurationChunk* CMeasure::GetFullRest() const {
  CVerticalEventChunk* only = nullptr;
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->GetType() != CVerticalEventChunk::kType) continue;
    if (only != nullptr) return nullptr;
    only = static_cast<CVerticalEventChunk*>(chunk);
  }
  if (only == nullptr || only->GetVoicesCount(false) != 1) return nullptr;
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
    CDurationChunk* rest = only->GetStem(voice);
    if (rest != nullptr)
      return rest->GetType() == CDurationChunk::kRestType && rest->GetDuration() == QVF_WHOLE ? rest : nullptr;
  }
  return nullptr;
}
