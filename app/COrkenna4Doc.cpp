/*
 * Fills a document with a score, a MIDI model or both, from a new-document request, a file or a
 * copy of another open score. OnNewDocument picks its branch from the application's request flag
 * word, OnOpenDocument by file extension, and Clone copies directly; each keeps the ready flag
 * false while it works. The MIDI model and instrument list live as long as the document, while the
 * score and its operator come and go through ReleaseContents and MakeOperator. A score put in
 * place must be joined to the MIDI model by LinkMidiToScore, which also computes its time
 * positions.
 */
#include "app/COrkenna4Doc.h"

#include "midi-ui/CMidiConsole.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiView.h"

#include "app/AppSeams.h"
#include "app/COrkenna4App.h"
#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CView.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiRandomStyle.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CStyleSwing.h"
#include "midi/smf/CMidiFileReader.h"
#include "midi/to-score/CMidi2Score.h"
#include "operations/CScoreOperator.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"
#include "services/DocumentProperties.h"
#include "ui/CNewEmfDlg.h"

IMPLEMENT_DYNCREATE(COrkenna4Doc, CDocument)

namespace {

// String-table identifiers.
const UINT kIdMissingImages = 77;
const UINT kIdDamagedScore = 162;
const UINT kIdMidiUnreadable = 313;
const UINT kIdMidiErrorCaption = 314;
const UINT kIdMidiStoppedAt = 315;
const UINT kIdFailedToOpen = 61697;
const UINT kIdUnknownFileKind = 63589;
const UINT kIdNoImporter = 63591;

// Application preferences the document writes.
const UINT kLastNativeFile = 265;
const UINT kLastScoreFolder = 266;

// Keeps the document's ready flag false for the scope, and restores it on
// every return and on an exception.
class CNotReady {
 public:
  explicit CNotReady(bool& ready) : m_ready(ready), m_was(ready) { m_ready = false; }
  // Puts back the value found at the start rather than true, so an inner scope that ends first
  // leaves the flag false for the outer one.
  ~CNotReady() { m_ready = m_was; }
  CNotReady(const CNotReady&) = delete;
  CNotReady& operator=(const CNotReady&) = delete;

 private:
  bool& m_ready;
  bool m_was;
};

// Reads as 0 when the running application is of another class; OnNewDocument then falls through to
// its dialog branch.
unsigned int RequestFlags() {
  COrkenna4App* app = GetOrkennaApp();
  return app != nullptr ? app->m_nRequestFlags : 0;
}

// Drops only the given bits and leaves other pending requests in the shared word.
void ClearRequestFlags(unsigned int bits) {
  if (COrkenna4App* app = GetOrkennaApp()) app->m_nRequestFlags &= ~bits;
}

// The text after the last "." of the path, lower-cased; the whole path
// lower-cased when it has no dot.
CString LowerExtension(const CString& path) {
  // "/a/Song.MID" gives "mid". The search covers the whole path, so "/my.dir/song" gives
  // "dir/song", which matches no known extension and is treated as an unknown kind of file.
  const int dot = path.ReverseFind('.');
  CString ext = dot < 0 ? path : path.Mid(dot + 1);
  ext.MakeLower();
  return ext;
}

}  // namespace

COrkenna4Doc::COrkenna4Doc() : m_pScore(nullptr), m_pMidi(new CMidi), m_pInstrumentList(new CInstrumentList(this)) {
  m_undoManager.SetDocument(this);
  m_autoSave.m_pDoc = this;
  m_pMidi->CreateMidi(this);
  // The pitch-naming and beam-division tables are ready before any
  // conversion into or out of this document's score.
  CMidi2Score::InitData();
  InitializeProperties();
  InitializeHiddenProperties();
}

COrkenna4Doc::~COrkenna4Doc() {
  // A console over this document's model goes with it.
  CMidiConsole::DocumentClosing(this);
  // The palettes work on a pointer to this document's state, so they must let go of it before the
  // member is destroyed.
  thePal.CloseDocumentState(&m_palState);
  // Must run while the MIDI model still exists, because it empties the model before it deletes the
  // score.
  ReleaseContents();
  delete m_pMidi;
  m_pMidi = nullptr;
  // The model's events name the list's instruments: the list goes last.
  delete m_pInstrumentList;
  m_pInstrumentList = nullptr;
}

void COrkenna4Doc::InitializeProperties() { BuildDocumentProperties(this); }

void COrkenna4Doc::InitializeHiddenProperties() { BuildDocumentHiddenProperties(this); }

// Takes the contents down from the users to the used: the operator, then the MIDI contents, then
// the score. The score is deleted only when it names this document as its own. The pointers are
// nulled, so a second call is harmless, and the emptied MIDI model stays ready for reuse.
void COrkenna4Doc::ReleaseContents() {
  delete m_pOperator;
  m_pOperator = nullptr;
  if (m_pMidi != nullptr) m_pMidi->ClearMidi();
  if (m_pScore != nullptr && m_pScore->GetDocument() == this) delete m_pScore;
  m_pScore = nullptr;
}

// Does nothing when an operator exists, so each path that fills the document can call it without
// checking. After ReleaseContents it has to be called again.
void COrkenna4Doc::MakeOperator() {
  if (m_pOperator == nullptr) m_pOperator = new CScoreOperator(this, &m_undoManager, &m_idGenerator);
}

bool COrkenna4Doc::HasScore() const { return m_pScore != nullptr && m_pScore->GetDocument() == this; }

bool COrkenna4Doc::HasMidi() const { return m_pMidi != nullptr && m_pMidi->GetDocument() == this; }

// True as well for every document while the application is creating documents, whatever this
// document's own flag says.
bool COrkenna4Doc::IsDuringOperation() const {
  const COrkenna4App* app = GetOrkennaApp();
  return m_bDuringOperation || (app != nullptr && app->m_bCreatingDocs);
}

int COrkenna4Doc::GetViewCount() const {
  int count = 0;
  for (POSITION pos = GetFirstViewPosition(); pos != nullptr; GetNextView(pos)) ++count;
  return count;
}

BOOL COrkenna4Doc::OnNewDocument() {
  CNotReady notReady(m_bReady);
  if (!CDocument::OnNewDocument()) return FALSE;
  MakeOperator();
  // A copy taken once: the branches clear bits in the application's word, but the choice and the
  // record bit are read from here. The first test that matches wins, so 0x60000 (new MIDI plus
  // record) reaches NewMidiDoc with true.
  const unsigned int flags = RequestFlags();
  BOOL made = FALSE;
  bool newScore = false;
  if (flags & kRequestRecognition) {
    // Cleared before the work starts, so a recognition that fails does not leave its request
    // behind for the next new document.
    ClearRequestFlags(kRequestRecognition);
    made = AppSeams().recognition->RecognizeInto(this);
    if (made) m_bRecognized = m_bPostRecogPending = true;
  } else if (flags & kRequestScoreStructure) {
    made = NewDocScrStruc();
  } else if (flags & kRequestMidiToScore) {
    made = NewDocMidiToScore();
  } else if (flags & kRequestAutoSaved) {
    made = NewDocAutoSaved();
  } else if (flags & kRequestNewMidi) {
    made = NewMidiDoc((flags & kRequestMidiRecord) != 0);
  } else if (flags & kRequestDrumScore) {
    made = NewDocDrumScore();
    newScore = true;
  } else if (flags & kRequestDrumPattern) {
    made = EditDrumTrackPattern();
    ClearRequestFlags(kRequestDrumScore);
  } else {
    made = NewDocFromDialog();
    newScore = true;
  }
  if (!made) return FALSE;
  if (newScore) {
    // A new score starts from the user's last choices of the shared settings,
    // the built-in text styles, and automatic beaming and spacing on.
    RestoreDefaultProperties();
    // Follows the built-in defaults so that the user's stored choices replace them and not the
    // reverse.
    RestoreRegistryProperties();
    // The score cannot be null here: newScore is set only in the two branches that end in
    // NewDocTemplate, which succeeds only with a score in place.
    m_pScore->GetTextStyles().SetupDefaults();
    thePal.Flags(PAL_TOOL_MODES, PAL_AUTO_BEAMS);
    thePal.Flags(PAL_TOOL_MODES, PAL_AUTO_SPACING);
  }
  // Skipped when the chosen branch has linked the score already, which saves recalculating all the
  // MIDI parts a second time.
  if (m_pScore != nullptr && m_pScore->GetDocument() == this && m_pMidi->GetCorrespondingScore() != m_pScore)
    LinkMidiToScore();
  // The palettes come back where they were.
  thePal.UpdateData(false);
  return TRUE;
}

bool COrkenna4Doc::NewDocTemplate(CPageInfo page, CScoreSetup setup, CSystemSetup systemSetup,
                                  CPageInfoManager pageTemplates, CNewScoreTemplates& templates) {
  MakeOperator();
  delete m_pScore;
  m_pScore = new CScore;
  if (m_pScore->CreateScoreFromTemplate(this, page, setup, systemSetup, pageTemplates, templates)) return true;
  // A failed creation leaves the document with no score at all, never a partly built one.
  delete m_pScore;
  m_pScore = nullptr;
  return false;
}

bool COrkenna4Doc::NewDocFromDialog() {
  CNewEmfDlg dlg;
  if (dlg.DoModal() != IDOK) return false;
  return NewDocTemplate(dlg.m_Page, dlg.m_Setup, dlg.m_SystemSetup, dlg.m_PageTemplates, dlg.m_Templates);
}

bool COrkenna4Doc::NewDocDrumScore() {
  // This dialog is never shown; it serves as the source of the page, set-up and template values it
  // holds once constructed. Only the score type is changed, to the index of the drum template.
  CNewEmfDlg dlg;
  ClearRequestFlags(kRequestDrumScore);
  const int drum = dlg.m_Templates.FindTemplateById("IDR_ST_SYSTEM_DRUM");
  if (drum < 0) return false;
  dlg.m_Setup.m_nScoreType = drum;
  return NewDocTemplate(dlg.m_Page, dlg.m_Setup, dlg.m_SystemSetup, dlg.m_PageTemplates, dlg.m_Templates);
}

BOOL COrkenna4Doc::NewDocAutoSaved() {
  // The autosave file opens in a document of its own: this one goes.
  AppSeams().autoSave->RetrieveCurrent();
  return FALSE;
}

BOOL COrkenna4Doc::NewMidiDoc(bool record) {
  ResetRecordingFields();
  m_pMidi->CreateMidi(this);
  CMidiPart* part = m_pMidi->InsertNewPart(0);
  if (part != nullptr) {
    auto* track = new CMidiTrack(m_pMidi->GenID(), part, false);
    // A result of 0 means the part did not take the track, which is then still ours to delete.
    // Otherwise the part holds it and must not lose it here.
    if (part->InsertTrack(1, track) == 0)
      delete track;
    else
      part->AppendSystemsForTime(0, false);
  }
  // Index 1 is where the new track was inserted, so the part must count at least two tracks. Null
  // when either step failed, and then no recording view is opened.
  CMidiTrack* made = part != nullptr && part->GetNumTracks(false) > 1 ? part->GetTrack(1) : nullptr;
  if (record && made != nullptr) {
    // Recording is armed into the new track.
    m_pRecordView = dynamic_cast<CMidiPerTrackView*>(NewMidiView(MIDI_VIEW_PIANO_ROLL, part, made));
    m_pRecordView2 = nullptr;
    m_bVirtualDrumKit = false;
  }
  NotifyRecordArmed();
  ClearRequestFlags(kRequestNewMidi | kRequestMidiRecord);
  return TRUE;
}

BOOL COrkenna4Doc::EditDrumTrackPattern() {
  COrkenna4App* app = GetOrkennaApp();
  if (app != nullptr) app->m_nRequestFlags |= kRequestNewMidi;
  const BOOL made = NewMidiDoc(false);
  ClearRequestFlags(kRequestNewMidi | kRequestDrumPattern);
  if (!made) return FALSE;
  // The document edits its own copy of the pattern, so later changes to the application's pattern
  // do not reach it. The range is then widened to run from bar 0 to the end.
  if (app != nullptr) m_drumData = app->m_drumData;
  m_drumData.SetBeginBar(0);
  m_drumData.SetEndBar(CDrumData::kToEnd);
  CMidiPart* part = m_pMidi->GetNumParts() > 0 ? m_pMidi->GetPart(0) : nullptr;
  // Without a part, or without the track below, the document still opens, as a MIDI document with
  // no pattern in it.
  if (part == nullptr) return TRUE;
  while (part->GetNumSystems() < m_drumData.GetBars()) part->AppendNewSystem(true);
  CMidiTrack* track = part->GetNumTracks(false) > 1 ? part->GetTrack(1) : nullptr;
  if (track == nullptr) return TRUE;
  // Systems were appended above until the part has at least as many as the pattern has bars. Each
  // measure's system now gets the pattern's beats before the pattern is written into that measure.
  for (CMidiMeasure* measure = track->GetFirstMeasure(); measure != nullptr; measure = measure->GetNextMeasure()) {
    if (CMidiSystem* bar = measure->GetSystem()) bar->SetSignature(m_drumData.GetBeats(), 4, 120, 8);
    measure->UpdateDrumTrack(&m_drumData);
  }
  return TRUE;
}

BOOL COrkenna4Doc::OnOpenDocument(LPCSTR lpszPathName) {
  CNotReady notReady(m_bReady);
  // Missing files, folders and denied access are reported here.
  if (!CDocument::OnOpenDocument(lpszPathName)) return FALSE;
  // The autosave request is still set while the recovered file opens, which is how the document
  // learns that it was restored.
  if (RequestFlags() & kRequestAutoSaved) m_bRestored = true;
  const CString path(lpszPathName);
  const CString ext = LowerExtension(path);
  BOOL opened = FALSE;
  if (ext == "mid" || ext == "midi" || ext == "rmi") {
    opened = OpenMidiFile(lpszPathName);
  } else if (ext == "qvf") {
    opened = OpenNativeScore(lpszPathName);
  } else if (ext == "xml" || ext == "musicxml") {
    opened = OpenMusicXmlFile(lpszPathName);
  } else if (ext == "nif") {
    opened = OpenNiffFile(lpszPathName);
  } else {
    CString text;
    AfxFormatString1(text, kIdUnknownFileKind, lpszPathName);
    AfxMessageBox(text, MB_ICONSTOP);
  }
  if (!opened) {
    // The openers may return with m_pScore pointing to a partly built score; this one place clears
    // it, with the operator and the MIDI contents.
    ReleaseContents();
    return FALSE;
  }
  ResetRecordingFields();
  // Comes after the loading, so changes made while filling the document do not count as the user's
  // edits.
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL COrkenna4Doc::OpenMidiFile(LPCSTR lpszPathName) {
  MakeOperator();
  m_pMidi->CreateMidi(this);
  CMidiFileReader reader{CString(lpszPathName)};
  if (reader.ReadFromDisk(m_pMidi)) return TRUE;
  CString text = reader.GetError();
  if (text.IsEmpty()) text.LoadString(kIdMidiUnreadable);
  // The alert has no title of its own: the caption leads the message.
  CString caption;
  caption.LoadString(kIdMidiErrorCaption);
  CString format;
  format.LoadString(kIdMidiStoppedAt);
  CString where;
  where.Format(format, reader.GetOffset());
  AfxMessageBox(caption + ": " + text + " " + where, MB_ICONSTOP);
  // Starts an empty model again, dropping whatever was read before the reader stopped.
  m_pMidi->CreateMidi(this);
  return FALSE;
}

BOOL COrkenna4Doc::OpenMusicXmlFile(LPCSTR lpszPathName) {
  MakeOperator();
  m_pScore = new CScore;
  if (!m_pScore->CreateScoreFromMusicXML(this, CString(lpszPathName))) return FALSE;
  LinkMidiToScore();
  return TRUE;
}

BOOL COrkenna4Doc::OpenNiffFile(LPCSTR lpszPathName) {
  MakeOperator();
  m_pScore = new CScore;
  if (!m_pScore->CreateScoreFromNIFF(this, CString(lpszPathName))) return FALSE;
  LinkMidiToScore();
  return TRUE;
}

BOOL COrkenna4Doc::OpenNativeScore(LPCSTR lpszPathName) {
  MakeOperator();
  CQVFLoader loader(CString(lpszPathName), this);
  if (loader.LoadFromDisk() == 0) {
    AfxReportSaveLoadFailure(lpszPathName, nullptr, FALSE, kIdFailedToOpen);
    return FALSE;
  }
  // A file of another kind under the score extension is damaged as far as
  // the user can tell: say so rather than fail without a word.
  const QVFHeaderCheck header = loader.CheckHeader();
  // The header check may have moved the read position, and CreateScore has to read from the start.
  loader.SetPosition(0);
  if (header == QVF_HEADER_NOT_NATIVE) {
    AfxMessageBox(kIdDamagedScore, MB_ICONSTOP);
    return FALSE;
  }
  m_pScore = new CScore;
  if (!m_pScore->CreateScore(this, loader)) return FALSE;
  // Stored only once the score is built, so a file that fails to load is not remembered as the
  // last one.
  g_Properties->SetHiddenPropertyValue_string(kLastNativeFile, CString(lpszPathName));
  // During a disc conversion the file is opened only to be written out as MIDI, so the images are
  // neither checked nor reported.
  if (!(RequestFlags() & kRequestCDConversion) && m_pScore->HasAssociatedImages() && !m_pScore->ValidateImages())
    AfxMessageBox(kIdMissingImages, MB_ICONEXCLAMATION);
  LinkMidiToScore();
  const CString path(lpszPathName);
  // Keeps the final slash: in "/scores/a.qvf" the last slash is at 7, so the left 8 characters
  // give "/scores/". A path without a slash gives -1 + 1 = 0, an empty folder.
  g_Properties->SetHiddenPropertyValue_string(kLastScoreFolder, path.Left(path.ReverseFind('/') + 1));
  return TRUE;
}

// Null when the document has no view. A context obtained here goes back through
// ReleaseFirstViewDC, which looks the first view up again, so that view must stay first in
// between.
CDC* COrkenna4Doc::GetFirstViewDC() {
  POSITION pos = GetFirstViewPosition();
  CView* view = pos != nullptr ? GetNextView(pos) : nullptr;
  return view != nullptr ? view->GetDC() : nullptr;
}

void COrkenna4Doc::ReleaseFirstViewDC(CDC* dc) {
  POSITION pos = GetFirstViewPosition();
  if (CView* view = pos != nullptr ? GetNextView(pos) : nullptr) view->ReleaseDC(dc);
}

// The order matters: the model must know its score, and the score must have its time positions,
// before the MIDI parts are recalculated.
void COrkenna4Doc::LinkMidiToScore() {
  if (m_pScore == nullptr) return;
  m_pMidi->SetNewCorrespondingScore(m_pScore);
  m_pScore->SetupTimePositions();
  m_pMidi->RecalculateAllParts(true);
  if (COrkenna4App* app = GetOrkennaApp()) app->ViewActivated(1, false);
}

BOOL COrkenna4Doc::Clone(COrkenna4Doc* source, CPart* part) {
  CNotReady notReady(m_bReady);
  if (source == nullptr || !source->HasScore()) return FALSE;
  // Copied before anything here is released, so a failed copy leaves this document's contents as
  // they were.
  CScore* copy = source->m_pScore->Clone(this, part);
  if (copy == nullptr) return FALSE;
  ReleaseContents();
  m_idGenerator.Reset();
  m_pScore = copy;
  // The settings travel as they do in a file.
  CQVFSaver saver{CString()};
  // The saver acts as a memory buffer: the source writes its properties into it and the loader
  // reads them straight back.
  source->SaveProperties(saver);
  CQVFLoader loader(&saver, this);
  LoadProperties(loader);
  LinkMidiToScore();
  // ReleaseContents deleted the previous operator, so the copied score needs a new one.
  MakeOperator();
  return CDocument::OnNewDocument();
}

COrkenna4Doc* COrkenna4Doc::Clone(CPart* part) {
  COrkenna4App* app = GetOrkennaApp();
  if (app == nullptr || app->m_pScoreTemplate == nullptr) return nullptr;
  return app->m_pScoreTemplate->Clone(this, part);
}

void COrkenna4Doc::OnMidiDevicesChanged() {
  // The desktop build has no native-sounds player whose global settings
  // would be locked here.
  if (m_pMidi != nullptr && m_pMidi->GetInstrumentList() != nullptr)
    m_pMidi->GetInstrumentList()->ForceUpdateInstrumentAssignment();
}

void COrkenna4Doc::UpdatePalettesData() {
  IPropertiesOwner* settings = GetDocProperties();
  thePal.SetRehearsalLetters(settings != nullptr && settings->GetPropertyValue_int(kRehearsalStyleProperty) == 1);
  thePal.SwitchExtToolsRehearsal(0);
  thePal.RedrawCursor(false, false, false);
}

// Brings the model's swing and random styles into line with the document's properties. It can run
// repeatedly: an existing swing style is kept, and an existing random style is updated in place
// rather than added twice.
void COrkenna4Doc::UpdateMidiStyles() {
  if (m_pMidi == nullptr) return;
  IPropertiesOwner* settings = GetDocProperties();
  const bool swing = settings != nullptr && settings->GetPropertyValue_bool(kSwingProperty);
  const bool random = settings != nullptr && settings->GetPropertyValue_bool(kRandomProperty);
  CMidiStylesGroup& styles = m_pMidi->GetStyles();
  if (!swing)
    m_pMidi->RemoveStyle(MIDI_GROUP_SWING);
  else if (styles.GetStyle(MIDI_GROUP_SWING) == nullptr)
    m_pMidi->AddStyle(new CStyleSwing);
  if (!random) {
    m_pMidi->RemoveStyle(MIDI_GROUP_RANDOM);
    return;
  }
  // Settings cannot be null from here on, because random is true only when they exist.
  const auto timeRange = static_cast<unsigned int>(settings->GetPropertyValue_int(kRandomTimeProperty));
  const auto velocityRange = static_cast<unsigned int>(settings->GetPropertyValue_int(kRandomVelocityProperty));
  if (auto* style = dynamic_cast<CMidiRandomStyle*>(styles.GetStyle(MIDI_GROUP_RANDOM))) {
    style->SetTimeRange(timeRange);
    style->SetVelocityRange(velocityRange);
    // Changing the ranges in place bypasses AddStyle, so the model has to be told of the change.
    m_pMidi->OnStyleChanged();
  } else {
    m_pMidi->AddStyle(new CMidiRandomStyle(timeRange, velocityRange));
  }
}

CQZDocDuringOperation::CQZDocDuringOperation(COrkenna4Doc* document)
    : m_pDocument(document), m_bWasSet(document->IsDuringOperation()) {
  m_pDocument->m_bDuringOperation = true;
}

CQZDocDuringOperation::~CQZDocDuringOperation() {
  // A scope that found the state already set does not clear it, so an inner operation cannot end
  // the outer one early.
  if (!m_bWasSet) m_pDocument->m_bDuringOperation = false;
}
