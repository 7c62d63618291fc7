#include "score-model/structure/CScore.h"
#include "score-model/structure/CLoadIDLists.h"
#include "score-model/structure/CLoadObjectPool.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-base/palette-state/CPalSavedState.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Resources.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpScoreDefaultTempo.h"
#include "score-model/atoms/COpScoreParam.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CIDRecalculator.h"
#include "operations/CScoreIdGenerator.h"
#include "score-model/structure/CQVF1xImporter.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/IScoreMidi.h"
#include "score-model/structure/IScoreMidiConversion.h"
#include "operations/IScoreDocument.h"
#include "services/CProgressInterface.h"
#include "services/IPropertiesOwner.h"

namespace {

// The message of the loading job: "Loading %1" with the file name.
const unsigned int IDS_LOADING_FILE = 262;

// Versions at which fields of the score record appear or go.
const unsigned short kDrumPartIdVersion = 513;
const unsigned short kSyncFlagVersion = 516;
const unsigned short kDrumPanVolumeVersion = 525;
const unsigned short kVolumesVersion = 528;
const unsigned short kNoDrumSetVersion = 576;
const unsigned short kPaletteStateVersion = 581;
// From this version on the document-settings block holds both sets always.
const unsigned short kDocPropertiesAlwaysVersion = 586;

const unsigned int kFullVolume = 65535;
const unsigned int kDefaultDrumPan = 64;
const unsigned int kDefaultDrumVolume = 100;
// The controllers of the drum track's pan and volume.
const int kPanController = 10;
const int kVolumeController = 7;

// Items each hit-test rectangle pool starts with.
const int kRectanglePoolSize = 1000;

// The file name of a path: what follows its last '/'.
CString FileNameOf(const CString& path) {
  std::string text = path.GetString() != nullptr ? path.GetString() : "";
  size_t slash = text.find_last_of('/');
  return CString(slash == std::string::npos ? text.c_str() : text.c_str() + slash + 1);
}

struct LoadJob {
  CScore* score;
  CQVFLoader* loader;
};

int RunLoadJob(CProgressInterface* progress, void* data) {
  LoadJob* job = static_cast<LoadJob*>(data);
  try {
    return job->score->CreateScoreProc(progress, *job->loader);
  } catch (...) {
    return 0;  // a failure inside the job is a failed load, not the program's end
  }
}

// The objects connect through their places in the batch, four bytes an
// identifier, and the lookup goes once they are connected: a large score's
// load needs the most memory here. A function of its own, never folded
// into the score's load, its one caller: folded there, the walk kept its
// values in memory and called through for what it reads in place here.
[[gnu::noinline]] void ConnectLoadedObjects(CScoreObjectList& list, unsigned int highestID) {
  CScoreObjectPlaces byId;
  list.CreatePlaces(byId, highestID);
  // The objects connect as one run, which takes once what each object's
  // own connection would take again.
  const CScoreObjectPlacesReader places = byId.Read();
  const CScoreObject::ConnectRun run(places);
  run.ConnectAll(list.data(), list.size());
}

}  // namespace

CScore::CScore()
    : CScoreObject(kType, 0),
      m_pDocument(nullptr),
      m_pDrumPart(nullptr),
      m_nDrumPartID(0),
      m_nContextStamp(1),
      m_nViewMode(1),
      m_nDefaultTempoNote(QVF_QUARTER),
      m_nDefaultTempoDots(0),
      m_nDefaultTempoValue(100),
      m_bPageImageSync(false),
      m_nDrumPan(kDefaultDrumPan),
      m_nDrumVolume(kDefaultDrumVolume) {
  std::fill(std::begin(m_LeftVolumes), std::end(m_LeftVolumes), kFullVolume);
  std::fill(std::begin(m_RightVolumes), std::end(m_RightVolumes), kFullVolume);
  CreateRectanglePools();
}

void CScore::CreateRectanglePools() {
  m_StaffRects.Realloc(kRectanglePoolSize);
  m_EditShapePoints.Realloc(kRectanglePoolSize);
  m_VelocityRects.Realloc(kRectanglePoolSize);
  m_TempoRects.Realloc(kRectanglePoolSize);
  m_StaffPropRects.Realloc(kRectanglePoolSize);
}

CScore::~CScore() {
  m_pDrumPart = nullptr;
  for (CPart*& part : m_Parts) {
    delete part;
    part = nullptr;
  }
}

IPropertiesOwner* CScore::GetDocProperties() const {
  return m_pDocument != nullptr ? m_pDocument->GetDocProperties() : nullptr;
}

CScoreIdGenerator* CScore::GetIDGen() const { return m_pDocument != nullptr ? m_pDocument->GetIDGen() : nullptr; }

void CScore::AddPart(CPart* part) {
  if (part == nullptr) return;
  m_Parts.push_back(part);
  RenumberParts();
  part->SetScore(this);
  IScoreMidi* midi = GetCorrespondingMidi();
  if (midi != nullptr && part->GetCorrespondingMidiObject() != nullptr)
    midi->InsertPartTwin(part->GetPartIndex(), part->GetCorrespondingMidiObject());
}

CPart* CScore::InsertPart(int index, unsigned int partId, unsigned int staffId, unsigned int barId,
                          unsigned int measureId, unsigned int openingBarlineId, unsigned int closingBarlineId) {
  CPart* part = new CPart(partId);
  part->CreatePart(this, staffId, barId, measureId, openingBarlineId, closingBarlineId);
  index = std::clamp(index, 0, GetNumOfParts());
  m_Parts.insert(m_Parts.begin() + index, part);
  RenumberParts();
  RearrangePages(nullptr);
  // A linked score's new part gets its MIDI part.
  IScoreMidiConversion* conversion = IScoreMidiConversion::Get();
  if (conversion != nullptr && GetCorrespondingMidi() != nullptr) conversion->PartInserted(part);
  return part;
}

void CScore::DeletePart(int index) {
  if (index < 0 || index >= GetNumOfParts()) return;
  CPart* part = m_Parts[static_cast<size_t>(index)];
  m_Parts.erase(m_Parts.begin() + index);
  if (m_pDrumPart == part) m_pDrumPart = nullptr;
  IScoreMidi* midi = GetCorrespondingMidi();
  if (midi != nullptr && part->GetCorrespondingMidiObject() != nullptr)
    midi->RemovePartTwin(part->GetCorrespondingMidiObject());
  delete part;
  RenumberParts();
}

void CScore::RenumberParts() {
  for (size_t i = 0; i < m_Parts.size(); ++i)
    if (m_Parts[i] != nullptr) m_Parts[i]->SetPartIndex(static_cast<int>(i));
}

CPart* CScore::GetPart(int i) const { return i >= 0 && i < GetNumOfParts() ? m_Parts[static_cast<size_t>(i)] : nullptr; }

CPart* CScore::FindPartByID(unsigned int id) const {
  for (CPart* part : m_Parts)
    if (part != nullptr && part->GetID() == id) return part;
  return nullptr;
}

int CScore::GetPartNum(const CPart* part) const {
  for (size_t i = 0; i < m_Parts.size(); ++i)
    if (m_Parts[i] == part) return static_cast<int>(i);
  return -1;
}

CPart* CScore::GetPartWithSelection() const {
  for (CPart* part : m_Parts)
    if (part != nullptr && part->IsToCopy()) return part;
  return nullptr;
}

int CScore::SelectedPartsToCopy() {
  int count = 0;
  for (CPart* part : m_Parts)
    if (part != nullptr && part->SelectedToCopy()) ++count;
  return count;
}

void CScore::AddToList(CScoreObjectList& list) {
  for (CPart* part : m_Parts)
    if (part != nullptr) part->AddToList(list);
}

void CScore::GetDefaultTempo(QVF_DURATION& note, int& dots, int& value) const {
  note = m_nDefaultTempoNote >= QVF_BREVE && m_nDefaultTempoNote <= QVF_HUNDRED_TWENTY_EIGHTH
             ? static_cast<QVF_DURATION>(m_nDefaultTempoNote)
             : QVF_QUARTER;
  dots = m_nDefaultTempoDots;
  value = m_nDefaultTempoValue;
}

void CScore::SetDefaultTempoDirect(QVF_DURATION note, int dots, int value) {
  m_nDefaultTempoNote = note;
  m_nDefaultTempoDots = dots;
  m_nDefaultTempoValue = value;
  if (IScoreMidi* midi = GetCorrespondingMidi()) midi->SetDefaultTempoBPM(GetDefaultTempoBPM());
}

long CScore::GetDefaultTempoBPM() const {
  QVF_DURATION note;
  int dots;
  int value;
  GetDefaultTempo(note, dots, value);
  int64_t quarter = CScoreUnits::GetLogTimeDur(QVF_QUARTER, 0);
  return static_cast<long>(CScoreUnits::GetLogTimeDur(note, dots) * static_cast<int64_t>(value) / quarter);
}

IScoreMidi* CScore::GetCorrespondingMidi() const {
  return dynamic_cast<IScoreMidi*>(GetCorrespondingMidiObject());
}

void CScore::CreateCorrespondingMidi(IScoreMidi* midi, bool link) {
  auto* twin = dynamic_cast<CMidiSyncObject*>(midi);
  if (GetCorrespondingMidiObject() == twin) return;
  if (link) SetCorrespondingMidiObject(twin);
  if (midi != nullptr) midi->SetNewCorrespondingScore(this);
}

void CScore::SetupGeneralVolume(IScoreMidi* midi) const {
  for (int channel = 0; channel < SCORE_CHANNELS; ++channel) {
    midi->SetLVol(static_cast<int>(m_LeftVolumes[channel]), channel);
    midi->SetRVol(static_cast<int>(m_RightVolumes[channel]), channel);
  }
}

int CScore::GetScoreParam(ScoreParamType type) const {
  return type == SCORE_PAGE_IMAGE_SYNC ? (m_bPageImageSync ? 1 : 0) : 0;
}

void CScore::SetScoreParamDirect(ScoreParamType type, int value) {
  if (type == SCORE_PAGE_IMAGE_SYNC) m_bPageImageSync = value != 0;
}

void CScore::SetVoices(const CVoices* voices) {
  if (voices != nullptr) m_Voices = *voices;
}

void CScore::CopyDataFromScore(const CScore* other) {
  if (other == nullptr || other == this) return;
  m_Voices = other->m_Voices;
  m_TextStyles = other->m_TextStyles;
}

void CScore::SetDrumPatternList(const CDrumPatternList* list, CPart* part) {
  if (list != nullptr)
    m_DrumPatterns = *list;
  else
    m_DrumPatterns.RemoveAll();
  m_pDrumPart = part;
  if (IScoreMidi* midi = GetCorrespondingMidi()) {
    bool plays = part != nullptr && m_DrumPatterns.IsUsefull();
    midi->SetAutoDrumTrackTwin(plays ? part->GetCorrespondingMidiObject() : nullptr);
  }
}

void CScore::SetVolumes(int channel, unsigned int left, unsigned int right) {
  if (channel < 0 || channel >= SCORE_CHANNELS) return;
  m_LeftVolumes[channel] = left;
  m_RightVolumes[channel] = right;
}

unsigned int CScore::IncrementContextStamp() {
  if (++m_nContextStamp == 0) m_nContextStamp = 1;
  return m_nContextStamp;
}

unsigned int CScore::RearrangePages(CPart* part) {
  bool longView = m_nViewMode == 3;
  if (part != nullptr) {
    part->RearrangePages(longView);
  } else {
    for (CPart* each : m_Parts)
      if (each != nullptr) each->RearrangePages(longView);
  }
  return IncrementContextStamp();
}

unsigned int CScore::RearrangePagesAfterEdit(CPart* part, const CSystem* edited) {
  if (part == nullptr) return RearrangePages(nullptr);
  part->RearrangePagesAfterEdit(m_nViewMode == 3, edited);
  return IncrementContextStamp();
}

void CScore::SwitchToView(ViewModeType mode) {
  m_nViewMode = mode;
  RearrangePages(nullptr);
}

void CScore::RebuildPageReferences() {
  m_Pages.clear();
  for (CPart* part : m_Parts)
    if (part != nullptr) part->AddPagesToRef(m_Pages);
  for (size_t i = 0; i < m_Pages.size(); ++i) m_Pages[i]->SetPageIndex(static_cast<int>(i));
  IncrementContextStamp();
}

int CScore::GetPageNum(const ILaidOutPage* page) const {
  for (size_t i = 0; i < m_Pages.size(); ++i)
    if (m_Pages[i] == page) return static_cast<int>(i);
  return -1;
}

bool CScore::HasAssociatedImages() const {
  return std::any_of(m_Parts.begin(), m_Parts.end(),
                     [](const CPart* part) { return part != nullptr && part->HasAssociatedImages(); });
}

bool CScore::ValidateImages() const {
  return std::all_of(m_Parts.begin(), m_Parts.end(),
                     [](const CPart* part) { return part == nullptr || part->ValidateImages(); });
}

bool CScore::HasAnyValidAssociation() const {
  return std::any_of(m_Parts.begin(), m_Parts.end(),
                     [](const CPart* part) { return part != nullptr && part->GetImages().HasAnyValidImage(); });
}

void CScore::CreateEmptyZoomedImages(std::vector<std::vector<CBitmap*>>& cache) const {
  cache.resize(m_Parts.size());
  for (size_t i = 0; i < m_Parts.size(); ++i)
    if (m_Parts[i] != nullptr)
      m_Parts[i]->CreateEmptyZoomedImages(cache[i]);
    else
      cache[i].clear();
}

void CScore::AssociateImage(int part, int page, const char* path, int imagePage) {
  if (CPart* target = GetPart(part)) target->AssociateImage(page, path, imagePage);
}

void CScore::EnumerateImageFiles(CImgList* list) const {
  for (CPart* part : m_Parts)
    if (part != nullptr) part->EnumerateImageFiles(list);
}

bool CScore::CreateScore(IScoreDocument* document, CQVFLoader& loader) {
  m_pDocument = document;
  QVFHeaderCheck header = loader.CheckHeader();
  if (header == QVF_HEADER_NOT_NATIVE) return false;
  if (header == QVF_HEADER_NEWER) {
    AfxMessageBox(IDS_QVF_NEWER_VERSION, MB_ICONSTOP);
    return false;
  }
  int result = 0;
  if (header != QVF_HEADER_DAMAGED) {
    LoadJob job{this, &loader};
    CProgressInterface progress(RunLoadJob, &job, false);
    result = progress.Run();
  }
  if (result == 0) {
    AfxMessageBox(IDS_QVF_LOAD_FAILED, MB_ICONSTOP);
    return false;
  }
  // With a view the texts are measured on its device context and the pages
  // laid out; without one there is nothing to measure with or to lay out
  // for. Twice: the load shapes the spanners (slurs, beams, tuplet brackets)
  // before any line exists, and the first pass fits the room over and under
  // each staff to those shapes, then shapes the spanners again for the lines
  // it made; the second pass fits the room to the new shapes.
  if (CDC* dc = document != nullptr ? document->GetFirstViewDC() : nullptr) {
    RecalculateTextsSizes(dc);
    document->ReleaseFirstViewDC(dc);
    RearrangePages(nullptr);
    RearrangePages(nullptr);
  }
  return true;
}

int CScore::CreateScoreProc(CProgressInterface* progress, CQVFLoader& loader) {
  if (progress != nullptr) {
    CString message;
    CString name = FileNameOf(loader.GetPath());
    LPCSTR arguments[1] = {name.GetString()};
    AfxFormatStrings(message, IDS_LOADING_FILE, arguments, 1);
    progress->SetMessage(message);
    progress->BeginSubproces(8);
  }
  auto step = [progress]() {
    if (progress != nullptr) progress->Step(1);
  };
  CScoreIdGenerator* generator = GetIDGen();
  if (generator == nullptr) return 0;
  // Files of the 1.x generation describe the score page by page in page
  // coordinates: their importer builds the parts.
  if (loader.GetVersion() <= QVF_LAST_1X_VERSION) {
    CQVF1xImporter importer(&loader, this);
    if (!importer.Import()) return 0;
    RenumberParts();
    if (progress != nullptr) progress->EndSubproces();
    return 1;
  }

  // The identifier lists of the records come from blocks of the load's own
  // (one allocation for some thousand objects' lists) and are let go as the
  // objects finish.
  CLoadIDListsPool::Scope idLists;
  // The objects too come from blocks of the load's own (one allocation for
  // some hundred objects of a size), and stay there for their life.
  CLoadObjectPool::Scope objects;
  CScoreObjectList list;
  std::vector<unsigned int> partIds;
  unsigned int type = 0, id = 0;
  loader.GetFrame(type, id);  // the frame, short or extended: not checked
  unsigned int count = loader.GetValue(2);
  for (unsigned int i = 0; i < count && !loader.HasReadPastEnd(); ++i) partIds.push_back(loader.GetValue(4));
  LoadContents(loader);
  // The load notes the parts and the highest identifier as it makes the
  // objects: the steps after it then find them without a walk over every
  // object.
  CScoreObjectList::LoadNotes notes;
  notes.notedType = CPart::kType;
  bool read = !loader.HasReadPastEnd() && list.Load(loader, &notes);
  // Every record is read: the file's bytes go before the objects connect
  // and finish, which is where a large score's load needs the most memory.
  loader.ReleaseData();
  step();

  bool whole = read && !partIds.empty();
  if (whole) {
    m_pDrumPart = nullptr;
    m_Parts.assign(partIds.size(), nullptr);
    for (size_t place : notes.places) {
      CPart* part = static_cast<CPart*>(list[place]);
      part->AssignScoreCreateManager(this);
      for (size_t i = 0; i < partIds.size(); ++i)
        if (partIds[i] == part->GetID() && m_Parts[i] == nullptr) m_Parts[i] = part;
      if (part->GetID() == m_nDrumPartID && m_nDrumPartID != 0) m_pDrumPart = part;
    }
    whole = std::find(m_Parts.begin(), m_Parts.end(), nullptr) == m_Parts.end();
  }
  step();
  std::vector<size_t> staves;
  CScoreLoadCheck::Keys keys;
  CScoreLoadCheck::Found found;
  if (whole) {
    ConnectLoadedObjects(list, notes.highestID);
    step();
    // One walk over the objects gives each its fresh identifier, finishes
    // it, notes its key for the removal of invalid objects and marks it for
    // the check: each walk over a large score's objects reads most of them
    // from memory afresh.
    unsigned int firstID = 0;
    CIDRecalculator(generator).TakeRun(list, firstID);
    CScoreLoadCheck::Marked marked;
    staves = CScoreLoadCheck::FinishObjects(list, firstID, marked, keys, found);
    // Empty slots and stray objects of a damaged file go no further.
    whole = CScoreLoadCheck::IsWhole(list, this, marked);
  }
  step();
  if (!whole) {
    ForgetParts();
    CScoreLoadCheck::Dispose(list);
    return 0;
  }
  CScoreLoadCheck::RemoveInvalidObjects(list, keys);
  keys.clear();
  // Once the grid stands, each staff rebuilds its spanners, lists its
  // instruments and sets up the pedals, keys, clefs and dynamics in force
  // (the visiting events only when a note of the batch is drawn on another
  // staff, the pedals' copies only when the batch holds a pedal).
  CScoreLoadCheck::FinishStaves(list, staves, found);
  for (int i = 0; i < 4; ++i) step();
  RenumberParts();
  if (progress != nullptr) progress->EndSubproces();
  return 1;
}

void CScore::ForgetParts() {
  m_Parts.clear();
  m_pDrumPart = nullptr;
}

void CScore::Save(CQVFSaver& saver, bool selectedOnly) {
  std::vector<CPart*> parts;
  for (CPart* part : m_Parts)
    if (part != nullptr && (!selectedOnly || part->IsToCopy())) parts.push_back(part);
  saver.StartScore();
  saver.StartObject(GetType(), GetID());
  saver.AddValue(static_cast<unsigned int>(parts.size()), 2);
  for (CPart* part : parts) saver.AddValue(part->GetID(), 4);
  SaveContents(saver);
  saver.FinishObject();
  for (CPart* part : parts) part->Save(saver, false);
}

void CScore::SaveContents(CQVFSaver& saver) {
  saver.AddStringMFC(m_strTitle, CEncodingConversion::UTF8);
  saver.AddStringMFC(m_strComposer, CEncodingConversion::UTF8);
  saver.AddValue(static_cast<unsigned int>(m_nDefaultTempoNote), 2);
  saver.AddValue(static_cast<unsigned int>(m_nDefaultTempoDots), 1);
  saver.AddValue(static_cast<unsigned int>(m_nDefaultTempoValue), 2);
  m_Voices.Save(saver);
  m_TextStyles.Save(saver);
  SaveDocProperties(saver);
  m_DrumPatterns.Save(saver);
  saver.AddValue(m_pDrumPart != nullptr ? m_pDrumPart->GetID() : 0, 4);
  // The volumes and the drum track's pan and volume are the MIDI twin's, as
  // the MIDI console left them; a score without a twin writes what it read.
  IScoreMidi* midi = GetCorrespondingMidi();
  for (int i = 0; i < SCORE_CHANNELS; ++i) {
    saver.AddValue(midi != nullptr ? static_cast<unsigned int>(midi->GetLVol(i)) & 0xFFFF : m_LeftVolumes[i], 2);
    saver.AddValue(midi != nullptr ? static_cast<unsigned int>(midi->GetRVol(i)) & 0xFFFF : m_RightVolumes[i], 2);
  }
  unsigned int drumPan = m_nDrumPan;
  unsigned int drumVolume = m_nDrumVolume;
  if (midi != nullptr && m_pDrumPart != nullptr) {
    CMidiSyncObject* partTwin = m_pDrumPart->GetCorrespondingMidiObject();
    if (const int pan = midi->GetAutoDrumTrackControl(partTwin, kPanController); pan >= 0) drumPan = pan;
    if (const int volume = midi->GetAutoDrumTrackControl(partTwin, kVolumeController); volume >= 0) drumVolume = volume;
  }
  saver.AddValue(drumPan, 4);
  saver.AddValue(drumVolume, 4);
  saver.AddValue(m_bPageImageSync ? 1 : 0, 1);
}

void CScore::LoadContents(CQVFLoader& loader) {
  unsigned short version = loader.GetVersion();
  m_strTitle = loader.GetStringMFC(CEncodingConversion::UTF8);
  m_strComposer = loader.GetStringMFC(CEncodingConversion::UTF8);
  m_nDefaultTempoNote = static_cast<int>(loader.GetValue(2));
  m_nDefaultTempoDots = static_cast<int>(loader.GetValue(1));
  m_nDefaultTempoValue = static_cast<int>(loader.GetValue(2));
  m_Voices.Load(loader);
  m_TextStyles.Load(loader);
  LoadDocProperties(loader);
  m_DrumPatterns.Load(loader);
  m_nDrumPartID = version >= kDrumPartIdVersion ? loader.GetValue(4) : 0;
  if (version < kNoDrumSetVersion) m_OldDrumSet.Load(loader);
  if (version >= kVolumesVersion) {
    for (int i = 0; i < SCORE_CHANNELS; ++i) {
      m_LeftVolumes[i] = loader.GetValue(2);
      m_RightVolumes[i] = loader.GetValue(2);
    }
  }
  if (version >= kDrumPanVolumeVersion) {
    m_nDrumPan = loader.GetValue(4);
    m_nDrumVolume = loader.GetValue(4);
  }
  if (version >= kSyncFlagVersion) m_bPageImageSync = loader.GetValue(1) != 0;
}

void CScore::SaveDocProperties(CQVFSaver& saver) {
  // The block is written whatever the document keeps: a document without
  // settings writes both sets empty (every setting at its default) and a
  // palette state marked not valid.
  IPropertiesOwner none;
  IPropertiesOwner* properties = m_pDocument != nullptr ? m_pDocument->GetDocProperties() : nullptr;
  (properties != nullptr ? properties : &none)->SaveProperties(saver);
  CPalSavedState* state = m_pDocument != nullptr ? m_pDocument->GetPaletteState() : nullptr;
  if (state != nullptr)
    state->Save(saver);
  else
    CPalSavedState().Save(saver);
}

void CScore::LoadDocProperties(CQVFLoader& loader) {
  IPropertiesOwner* properties = m_pDocument != nullptr ? m_pDocument->GetDocProperties() : nullptr;
  if (loader.GetVersion() >= kDocPropertiesAlwaysVersion) {
    // Both sets are there: a document without settings reads them over.
    IPropertiesOwner none;
    (properties != nullptr ? properties : &none)->LoadProperties(loader);
  } else {
    // Older files hold the sets that the writing document kept; they are
    // read as such a file was always read: the sets this document keeps.
    if (m_pDocument == nullptr) return;
    if (properties != nullptr) properties->LoadBuiltProperties(loader);
  }
  if (loader.GetVersion() < kPaletteStateVersion) return;
  // Read over the state even when the document keeps none, so that the
  // records after it are read from their place.
  CPalSavedState scratch;
  CPalSavedState* state = m_pDocument != nullptr ? m_pDocument->GetPaletteState() : nullptr;
  (state != nullptr ? state : &scratch)->Load(loader);
}

CScore* CScore::Clone(IScoreDocument* document, CPart* part) {
  CScore* copy = new CScore;
  copy->m_pDocument = document;
  std::vector<CPart*> sources;
  if (part != nullptr)
    sources.push_back(part);
  else
    sources = m_Parts;
  for (CPart* source : sources) {
    CPart* partCopy = source != nullptr ? source->Clone(copy) : nullptr;
    if (partCopy == nullptr) {
      delete copy;
      return nullptr;
    }
    if (source == m_pDrumPart) copy->m_pDrumPart = partCopy;
    copy->AddPart(partCopy);
  }
  // Each part copy numbers its objects from 1; several copies are numbered
  // again in one run, so that no identifier is shared.
  CScoreIdGenerator* generator = document != nullptr ? document->GetIDGen() : nullptr;
  if (copy->GetNumOfParts() > 1 && generator != nullptr) {
    CScoreObjectList all;
    copy->AddToList(all);
    all.HierarchySort();
    generator->Reset();
    CIDRecalculator recalculate(generator);
    recalculate(all);
  }
  copy->m_TextStyles = m_TextStyles;
  copy->m_Voices = m_Voices;
  copy->m_DrumPatterns = m_DrumPatterns;
  copy->m_nDefaultTempoNote = m_nDefaultTempoNote;
  copy->m_nDefaultTempoDots = m_nDefaultTempoDots;
  copy->m_nDefaultTempoValue = m_nDefaultTempoValue;
  copy->m_strTitle = m_strTitle;
  copy->m_strComposer = m_strComposer;
  copy->m_bPageImageSync = m_bPageImageSync;
  copy->RearrangePages(nullptr);
  return copy;
}

// Editing through the score operator.

namespace {
const unsigned int IDS_UNDO_DEFAULT_TEMPO = 44098;
}

void CScore::SetDefaultTempo(CScoreOperator* op, QVF_DURATION note, int dots, int value) {
  op->BeginOperation(IDS_UNDO_DEFAULT_TEMPO);
  CScoreAtomOperation::ExecuteThrough(op, new COpScoreDefaultTempo(this, note, dots, value));
  op->FinishOperation();
}

void CScore::SetScoreParam(CScoreOperator* op, ScoreParamType type, int value) {
  CScoreAtomOperation::ExecuteThrough(op, new COpScoreParam(this, type, value));
}
