// The driver, the part list and the parts of the MusicXML import.
#include "musicxml/CMusicXMLImport.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "layout/ScorePdfPrinting.h"
#include "midi/model/CInstrumentList.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "operations/IScoreDocument.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CProgressInterface.h"

namespace {

// String-table messages of a failed import.
const unsigned int IDS_MUSICXML_UNREADABLE = 331;
const unsigned int IDS_MUSICXML_TOO_LARGE = 332;
const unsigned int IDS_MUSICXML_MALFORMED = 333;
const unsigned int IDS_MUSICXML_ENTITIES = 334;
const unsigned int IDS_MUSICXML_NOT_PARTWISE = 335;

// The widest bar a score holds: 50 inches in layout units.
const int kMaxBarWidth = 50 * 9144;

// The resolution the layout is measured at, as for printing.
const int kLayoutDpi = 7200;

}  // namespace

CMusicXMLImport::SXmlPart::~SXmlPart() {
  for (SXmlStaff* staff : staves) delete staff;
}

CMusicXMLImport::CMusicXMLImport(CScore* score, CProgressInterface* progress) : m_pScore(score), m_pProgress(progress) {
  CalcDivisionLength();
}

CMusicXMLImport::~CMusicXMLImport() {
  for (SXmlPart* part : m_Parts) delete part;
}

unsigned int CMusicXMLImport::FailureMessage(Failure failure) {
  switch (failure) {
    case kNone: return 0;
    case kUnreadable: return IDS_MUSICXML_UNREADABLE;
    case kTooLarge: return IDS_MUSICXML_TOO_LARGE;
    case kEntities: return IDS_MUSICXML_ENTITIES;
    case kNotPartwise: return IDS_MUSICXML_NOT_PARTWISE;
    case kMalformed:
    case kEmpty: break;
  }
  return IDS_MUSICXML_MALFORMED;
}

// The import fills the document's instrument list from the file and starts
// from an empty one: before the first part exists no staff refers to an
// instrument, so every instrument goes but the shared percussion instrument
// that the document's drum staves share. A score that already has parts
// keeps its list, since its staves refer to it.
void CMusicXMLImport::DropUnusedInstruments() {
  IScoreDocument* document = m_pScore->GetDocument();
  auto* list = document != nullptr ? dynamic_cast<CInstrumentList*>(document->GetInstrumentList()) : nullptr;
  if (list == nullptr || m_pScore->GetNumOfParts() > 0) return;
  const std::vector<CMidiInstrument*> instruments = list->GetInstruments();
  for (CMidiInstrument* instrument : instruments)
    if (!instrument->GetPercussion()) list->DeleteInstrument(instrument);
}

bool CMusicXMLImport::Import(CScoreOperator* op, const CString& path) {
  CQZXmlDocument document;
  m_pOperator = op;
  m_nFailure = kNone;
  op->BeginOperation(0);
  if (m_pProgress != nullptr) m_pProgress->BeginSubproces(2);
  const auto finish = [&](bool result) {
    if (m_pProgress != nullptr) m_pProgress->EndSubproces();
    op->FinishOperation();
    return result;
  };
  if (!document.Parse(path)) {
    switch (document.GetError()) {
      case CQZXmlDocument::kCannotOpen: m_nFailure = kUnreadable; break;
      case CQZXmlDocument::kTooLarge: m_nFailure = kTooLarge; break;
      case CQZXmlDocument::kEntities: m_nFailure = kEntities; break;
      default: m_nFailure = kMalformed; break;
    }
    return finish(false);
  }
  CQZXmlElement* root = document.GetRoot();
  if (root == nullptr) {
    m_nFailure = kEmpty;
    return finish(false);
  }
  DropUnusedInstruments();
  CreatePart();
  bool result = false;
  if (root->Is("score-partwise")) {
    result = Import_score_partwise(root);
    if (!result) m_nFailure = kEmpty;
  } else {
    m_nFailure = kNotPartwise;
  }
  if (m_pProgress != nullptr) m_pProgress->Step();
  for (CStaff* staff : m_HeldStaves) staff->HoldLongSymbolChecks(false);
  m_HeldStaves.clear();
  Postprocess();
  if (m_pProgress != nullptr) m_pProgress->Step();
  return finish(result);
}

void CMusicXMLImport::CreatePart() {
  m_pPart = m_pScore->InsertPart(m_pOperator, m_pScore->GetNumOfParts());
  if (m_pPart == nullptr) return;
  m_pPart->SetParamDirect(0, 1);
  if (CSystem* bar = m_pPart->GetSystemManager()->GetSystemRef(0)) {
    bar->SetFavouriteSystemParamDirect(1, 9144);
    bar->SetFavouriteSystemParamDirect(3, -2286);
  }
  m_bFirstStaff = true;
}

bool CMusicXMLImport::Import_score_partwise(CQZXmlElement* root) {
  if (root->m_nChildren == 0 || m_pPart == nullptr) return false;
  if (m_pProgress != nullptr) m_pProgress->BeginSubproces(root->m_nChildren);
  for (CQZXmlElement* child = root->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("part-list"))
      Import_part_list(child);
    else if (child->Is("part"))
      Import_part(child);
    if (m_pProgress != nullptr) m_pProgress->Step();
  }
  if (m_pProgress != nullptr) m_pProgress->EndSubproces();
  return true;
}

bool CMusicXMLImport::Import_part_list(CQZXmlElement* element) {
  if (element->m_nChildren == 0) return false;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext)
    if (child->Is("score-part")) Import_score_part(child);
  return true;
}

bool CMusicXMLImport::Import_score_part(CQZXmlElement* element) {
  if (element->m_nChildren == 0) return false;
  auto* part = new SXmlPart;
  element->Attribute("id", part->id);
  SXmlStaff* first = CreateNewStaff(*part, 0);
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("part-name")) {
      part->name = child->m_strText;
      if (first != nullptr && first->staff != nullptr) first->staff->SetNameDirect(child->m_strText);
    } else if (child->Is("part-abbreviation")) {
      if (first != nullptr && first->staff != nullptr) first->staff->SetNameAbbr(child->m_strText);
    } else if (child->Is("score-instrument")) {
      Import_scoreInstrument(child, *part);
    } else if (child->Is("midi-instrument")) {
      Import_midiInstrument(child, *part);
    }
  }
  m_Parts.push_back(part);
  return true;
}

bool CMusicXMLImport::Import_scoreInstrument(CQZXmlElement* element, SXmlPart& part) {
  CString id;
  if (!element->Attribute("id", id) || part.instruments.count(std::string(id)) != 0 ||
      element->m_pFirstChild == nullptr)
    return false;
  // The first child names the instrument, whatever its element name.
  CXmlInstrument instrument;
  if (!Import_scoreInstrument_instrumentName(element->m_pFirstChild, instrument)) return false;
  part.instruments[std::string(id)] = instrument;
  return true;
}

bool CMusicXMLImport::Import_scoreInstrument_instrumentName(CQZXmlElement* element, CXmlInstrument& instrument) {
  if (element->m_strText.IsEmpty()) return false;
  instrument.name = element->m_strText;
  return true;
}

// Channels 1..16 and programs and keys 1..128 are taken; other numbers would
// reach the MIDI data bytes out of range and are ignored.
bool CMusicXMLImport::Import_midiInstrument_midiChannel(CQZXmlElement* element, CXmlInstrument& instrument) {
  const int value = std::atoi(element->m_strText);
  if (value < 1 || value > 16) return false;
  instrument.channel = value - 1;
  return true;
}

bool CMusicXMLImport::Import_midiInstrument_midiProgram(CQZXmlElement* element, CXmlInstrument& instrument) {
  const int value = std::atoi(element->m_strText);
  if (value < 1 || value > 128) return false;
  instrument.program = value - 1;
  return true;
}

// Percent of full volume, held to the MIDI range.
bool CMusicXMLImport::Import_midiInstrument_volume(CQZXmlElement* element, CXmlInstrument& instrument) {
  const long long value = std::atoi(element->m_strText);
  instrument.volume = static_cast<int>(std::clamp(value * 127 / 100, 0LL, 127LL));
  return true;
}

// Degrees from -90 (left) to 90 (right) onto 0..127.
bool CMusicXMLImport::Import_midiInstrument_pan(CQZXmlElement* element, CXmlInstrument& instrument) {
  const double pan = std::atof(element->m_strText) * 63.5 / 90 + 63.5;
  instrument.pan = std::clamp(static_cast<int>(std::clamp(pan, -1.0, 128.0)), 0, 127);
  return true;
}

// A percussion instrument keeps only its key: its notes become drum keys and
// it never becomes a staff's instrument.
bool CMusicXMLImport::Import_midiInstrument_midiUnpitched(CQZXmlElement* element, SXmlPart& part, const CString& id) {
  const int value = std::atoi(element->m_strText);
  if (value >= 1 && value <= 128) part.unpitched[std::string(id)] = value;
  part.instruments.erase(std::string(id));
  return true;
}

bool CMusicXMLImport::Import_midiInstrument(CQZXmlElement* element, SXmlPart& part) {
  CString id;
  if (!element->Attribute("id", id) || element->m_nChildren == 0) return false;
  auto it = part.instruments.find(std::string(id));
  if (it == part.instruments.end()) return false;
  CXmlInstrument& instrument = it->second;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->m_strText.IsEmpty()) continue;
    if (child->Is("midi-channel")) {
      Import_midiInstrument_midiChannel(child, instrument);
    } else if (child->Is("midi-program")) {
      Import_midiInstrument_midiProgram(child, instrument);
    } else if (child->Is("volume")) {
      Import_midiInstrument_volume(child, instrument);
    } else if (child->Is("pan")) {
      Import_midiInstrument_pan(child, instrument);
    } else if (child->Is("midi-unpitched")) {
      return Import_midiInstrument_midiUnpitched(child, part, id);
    }
  }
  return true;
}

int CMusicXMLImport::FindXMLPart(const CString& id) const {
  for (size_t i = 0; i < m_Parts.size(); ++i)
    if (m_Parts[i]->id.Compare(id) == 0) return static_cast<int>(i);
  return -1;
}

bool CMusicXMLImport::Import_part(CQZXmlElement* element) {
  CString id;
  if (!element->Attribute("id", id)) return false;
  const int partIndex = FindXMLPart(id);
  if (partIndex < 0 || element->m_nChildren == 0) return false;
  SXmlPart& part = *m_Parts[static_cast<size_t>(partIndex)];
  m_OpenBeams.clear();
  m_PendingTies.clear();
  m_TieStartVoices.clear();
  m_TiedInVoice.clear();
  m_bMeasuresShown = true;
  m_nStaffLines = 5;
  if (m_pProgress != nullptr) m_pProgress->BeginSubproces(element->m_nChildren);
  int measureIndex = 0;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("measure")) Import_measure(child, measureIndex++, partIndex);
    if (m_pProgress != nullptr) m_pProgress->Step();
  }
  if (!part.instruments.empty()) {
    const CXmlInstrument& first = part.instruments.begin()->second;
    for (SXmlStaff* record : part.staves) {
      if (record == nullptr || record->staff == nullptr) continue;
      for (int voice = 0; voice < 4; ++voice)
        if (!record->voiceHasInstrument[voice]) ReplaceMidiInstrument(*record->staff, voice, first);
    }
  }
  if (m_pProgress != nullptr) m_pProgress->EndSubproces();
  return true;
}

CMusicXMLImport::SXmlStaff* CMusicXMLImport::CreateNewStaff(SXmlPart& part, int index) {
  if (index < 0 || index >= kMaxStaves || m_pPart == nullptr) return nullptr;
  if (index < static_cast<int>(part.staves.size()) && part.staves[static_cast<size_t>(index)] != nullptr)
    return part.staves[static_cast<size_t>(index)];
  CSystemManager* grid = m_pPart->GetSystemManager();
  // The staves before it first, in order, so that a part's staves are
  // always contiguous.
  for (int i = 0; i <= index; ++i) {
    if (i < static_cast<int>(part.staves.size()) && part.staves[static_cast<size_t>(i)] != nullptr) continue;
    CStaff* staff = nullptr;
    if (m_bFirstStaff) {
      staff = grid->GetStaffRef(0);
      m_bFirstStaff = false;
    } else {
      unsigned long pos = 0x7FFFFFFF;
      for (int j = i - 1; j >= 0; --j)
        if (j < static_cast<int>(part.staves.size()) && part.staves[static_cast<size_t>(j)] != nullptr &&
            part.staves[static_cast<size_t>(j)]->staff != nullptr) {
          pos = grid->FindStaffPosition(part.staves[static_cast<size_t>(j)]->staff) + 1;
          break;
        }
      staff = grid->InsertNewStaff(m_pOperator, STAFF_TYPE(0), pos);
    }
    if (staff == nullptr) return nullptr;
    staff->HoldLongSymbolChecks(true);
    m_HeldStaves.push_back(staff);
    auto* record = new SXmlStaff;
    record->staff = staff;
    if (part.staves.size() < static_cast<size_t>(i + 1)) part.staves.resize(static_cast<size_t>(i + 1), nullptr);
    part.staves[static_cast<size_t>(i)] = record;
  }
  return part.staves[static_cast<size_t>(index)];
}

CMusicXMLImport::SXmlStaff* CMusicXMLImport::GetStaff(SXmlPart& part, int index) {
  return CreateNewStaff(part, std::clamp(index, 0, kMaxStaves - 1));
}

void CMusicXMLImport::ReplaceMidiInstrument(CStaff& staff, int voice, const CXmlInstrument& instrument) {
  IScoreDocument* document = m_pScore->GetDocument();
  // A percussion staff plays the document's one shared percussion
  // instrument, which other staves and the list still use: it keeps it.
  if (staff.IsPercussionStaff()) return;
  IInstrumentList* list = document != nullptr ? document->GetInstrumentList() : nullptr;
  CMidiInstrument* old = staff.GetInstrument(voice, document);
  if (old == nullptr) return;
  if (list != nullptr && old == list->GetPercussionInstrument()) return;
  CMidiInstrument* made = list != nullptr ? list->MakeInstrument() : nullptr;
  if (made == nullptr) made = new CMidiInstrument();
  if (!instrument.name.IsEmpty()) made->SetName(instrument.name);
  made->SetChannel(static_cast<unsigned char>(instrument.channel));
  made->SetBasicInstrument(static_cast<unsigned char>(instrument.program));
  made->SetVolume(instrument.volume);
  made->SetPan(instrument.pan);
  const int transposition = old->GetStoredTransposition();
  IInstrumentList* oldList = old->GetList();
  staff.SetInstrument(made, voice);  // a free-standing old instrument goes here
  if (transposition != CMidiInstrument::kTemplateTransposition) made->SetTransposition(transposition);
  if (auto* owned = dynamic_cast<CInstrumentList*>(oldList)) owned->DeleteInstrument(old);
}

void CMusicXMLImport::CalculateLayout() {
  IScoreDocument* document = m_pScore->GetDocument();
  CScoreDC dc(&m_pScore->GetTextStyles());
  dc.SetDocument(document != nullptr ? document->GetDocProperties() : nullptr);
  dc.SetZoom(CScoreDC::PrintZoom(kLayoutDpi));
  dc.BeginCalculations(4);
  m_pScore->CalculateSelf(&dc);
}

void CMusicXMLImport::Postprocess() {
  if (m_pPart == nullptr) return;
  if (m_pProgress != nullptr) m_pProgress->BeginSubproces(3);
  for (SXmlPart* part : m_Parts) {
    std::vector<CStaff*> staves;
    for (SXmlStaff* record : part->staves)
      if (record != nullptr && record->staff != nullptr) staves.push_back(record->staff);
    if (staves.size() < 2) continue;
    for (size_t i = 0; i < staves.size(); ++i) {
      unsigned int flags = staves[i]->GetBracketing() | STAFF_GRAND_MEMBER;
      if (i == 0) flags |= STAFF_GRAND_FIRST;
      if (i + 1 == staves.size()) flags |= STAFF_GRAND_LAST;
      staves[i]->SetBracketing(flags);
      if (i > 0) {
        staves[i]->SetNameDirect(staves[0]->GetName());
        staves[i]->SetNameAbbr(staves[0]->GetOwnNameAbbr());
      }
    }
  }
  CSystemManager* grid = m_pPart->GetSystemManager();
  grid->RenumberBarlines();
  m_pScore->RearrangePages(nullptr);
  m_pScore->CreateAllChunkRectangles();
  if (m_pProgress != nullptr) m_pProgress->Step();
  // The bar spacer works on the laid-out lines (their begin zones) and keeps
  // room for the lyric syllables by their widths.
  MeasureScoreTexts(*m_pScore);
  CalculateLayout();
  grid->ApplyAutoSpaceInAllMeasures(m_pOperator);
  grid->ResizeAllSystemsInPercent(125);
  m_pScore->RearrangePages(nullptr);
  CalculateLayout();
  grid->ApplyAutoSpaceInAllMeasures(m_pOperator);
  // The spacer widens a bar until its shortest notes stand apart; a bar of
  // many very short notes keeps the widest bar a score may hold.
  for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
    CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(b));
    if (bar != nullptr && bar->GetFavouriteWidth() > kMaxBarWidth) bar->Resize(m_pOperator, kMaxBarWidth);
  }
  if (m_pProgress != nullptr) m_pProgress->Step();
  // A slur is placed by the stems it spans, which its staff's spanner check
  // gathers; placing moves no marker and no stem, so one check of each
  // slur's staff before the first placing serves every slur, and the check
  // each placing asks for is held and run once afterwards. A check per slur
  // made the placing quadratic in the spanners of a staff.
  std::vector<CStaff*> slurStaves;
  for (CSlurChunkData* slur : m_Slurs)
    if (CStaff* staff = slur->GetStaff();
        staff != nullptr && std::find(slurStaves.begin(), slurStaves.end(), staff) == slurStaves.end())
      slurStaves.push_back(staff);
  for (CStaff* staff : slurStaves) {
    staff->CheckLongSymbols();
    staff->HoldLongSymbolChecks(true);
  }
  for (CSlurChunkData* slur : m_Slurs) slur->GetPositionFromStems(m_pOperator, slur->IsSmile());
  for (CStaff* staff : slurStaves) staff->HoldLongSymbolChecks(false);
  m_pScore->RearrangePages(nullptr);
  if (m_pProgress != nullptr) {
    m_pProgress->Step();
    m_pProgress->EndSubproces();
  }
}
