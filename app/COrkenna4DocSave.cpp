// COrkenna4Doc: Save, Save As, the framework's save, one dispatcher per file
// type, and the two entries of the autosave.
//
// A native save goes through the score file's mirror: the file on the disk
// stays the old score until the new one is complete and on the disk. When it
// fails the document keeps its name and stays modified, and a message names
// the file and the reason. A failed export (MIDI, MusicXML, NIFF, FFIN) says
// so too.
#include <cstring>

#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "file-formats/native/CQVFSaver.h"
#include "file-formats/native/QVFSaveError.h"
#include "file-formats/niff/CEMF_FIN.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CDocTemplate.h"
#include "framework/windows/CFileDialog.h"
#include "framework/windows/CRecentFileList.h"
#include "midi/smf/CMidiFileWriter.h"
#include "musicxml/CQVFtoMusicXML.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"
#include "services/CProgressInterface.h"
#include "ui/CCheckedMessageBox.h"

namespace {

// String-table identifiers.
const UINT kIdRememberChoice = 30;
const UINT kIdMidiTimingQuestion = 303;
const UINT kIdMidiNotated = 304;
const UINT kIdMidiPlayed = 305;
const UINT kIdMidiSaveFailed = 320;
const UINT kIdMusicXmlParts = 24763;
const UINT kIdNiffParts = 24719;
const UINT kIdUntitledScore = 63527;
const UINT kIdScoreSaveTypes = 63574;
const UINT kIdMidiSaveTypes = 63575;
const UINT kIdSaveFailed = 63596;
const UINT kIdExportFailed = 63597;

// Preferences.
const UINT kMidiTimingPlayed = 1442;
// Cleared when the user ticks the box in the timing question; from then on SaveAsMidi takes the
// stored timing without asking.
const UINT kAskMidiTiming = 1443;
// Application preference: centre the pages before a MusicXML export.
const UINT kCentreBeforeExport = 52;
const UINT kLastNativeFile = 265;
const UINT kLastScoreFolder = 266;
const UINT kLastMidiFolder = 267;

const DWORD kSaveDialogFlags = 0x880006;
const UINT kQuestionStyle = 36;

// Keeps the closing slash: "/a/b.qvf" has its last slash at index 2, so Left(3) gives "/a/".
// Without a slash ReverseFind returns -1 and the result is empty.
CString FolderOf(const CString& path) { return path.Left(path.ReverseFind('/') + 1); }

// Without an owner for the properties the value is dropped, so a save still succeeds but is not
// remembered.
void SetHiddenString(UINT id, const CString& value) {
  if (g_Properties.GetOwner() != nullptr) g_Properties->SetHiddenPropertyValue_string(id, value);
}

void AddToRecentFiles(LPCSTR path) {
  if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
}

// With no application object the word is 0, so each request bit tests as clear.
unsigned int RequestFlagWord() {
  COrkenna4App* app = GetOrkennaApp();
  return app != nullptr ? app->m_nRequestFlags : 0;
}

// "<file> could not be saved: <reason>. ..." for the system's error number
// of a failed write.
void ReportWriteFailure(UINT format, LPCSTR path, int error) {
  CString reason;
  // Only a positive number is turned into the system's text. The exports pass 0 and so get the
  // general wording.
  if (error > 0)
    reason = std::strerror(error);
  else
    reason = "the file could not be written";
  CString text;
  AfxFormatString2(text, format, path, reason);
  AfxMessageBox(text, MB_ICONEXCLAMATION);
}

// Keeps the document's ready flag false for the scope.
class CSavingScope {
 public:
  // m_was takes the old value before the body lowers the flag. Putting the old value back, not
  // true, keeps a nested scope or a document that was not ready from being marked ready too early.
  explicit CSavingScope(bool& ready) : m_ready(ready), m_was(ready) { m_ready = false; }
  ~CSavingScope() { m_ready = m_was; }
  // A copy would write the flag a second time when it is destroyed, so copying is ruled out.
  CSavingScope(const CSavingScope&) = delete;
  CSavingScope& operator=(const CSavingScope&) = delete;

 private:
  bool& m_ready;
  bool m_was;
};

// Carries the two arguments through the single pointer of the progress job. It lives on the stack
// of SaveAsMusicXML and is valid only while that function runs.
struct MusicXmlJob {
  COrkenna4Doc* doc;
  const char* path;
};

int MusicXmlJobProc(CProgressInterface* progress, void* data) {
  auto* job = static_cast<MusicXmlJob*>(data);
  return job->doc->SaveAsMusicXMLProc(job->path, progress) ? 1 : 0;
}

}  // namespace

// The Save As dialog's file types, in the order of the filter strings.
const SaveDocTypes COrkenna4Doc::QvfSaveDocTypes[8] = {SAVE_NATIVE, SAVE_MIDI0,  SAVE_MIDI1, SAVE_MUSICXML,
                                                       SAVE_NIFF6B, SAVE_FFIN,   SAVE_NIFF6A, SAVE_NIFF6B_OPTIONS};
// Used when the document has no score. The order must match the filters in kIdMidiSaveTypes, as
// the chosen filter's place picks the entry.
const SaveDocTypes COrkenna4Doc::MidiSaveDocTypes[2] = {SAVE_MIDI0, SAVE_MIDI1};

// Only a result of 1 from SaveToDisk counts as written. Path name, modified flag and recent files
// are left to the caller, which is what lets the autosave share this method.
bool COrkenna4Doc::WriteNativeScore(LPCSTR path, bool report) {
  if (!HasScore()) return false;
  CQVFSaver saver{CString(path)};
  m_pScore->Save(saver, false);
  if (saver.SaveToDisk() == 1) return true;
  if (!report) return false;
  // A message identifier held by the saver goes before the system's error number, which serves
  // only when the saver has none to give.
  if (saver.HasFailed() && saver.GetFailureMessage() != 0)
    AfxMessageBox(saver.GetFailureMessage(), MB_ICONEXCLAMATION);
  else
    ReportWriteFailure(kIdSaveFailed, path, GetLastQVFSaveError());
  return false;
}

void COrkenna4Doc::OnFileSave() {
  // The file keeps the tools the user works with now.
  thePal.SaveInCurrentDocumentState();
  // A document that came from a recognition goes to Save As even if it has a path, until
  // OnFileSaveAs lowers m_bRecognized.
  if (!GetPathName().IsEmpty() && !m_bRecognized) {
    // The score wins when there is MIDI as well. A document with MIDI alone keeps its present
    // format: split tracks go to SAVE_MIDI1, unsplit ones to SAVE_MIDI0.
    if (HasScore())
      SaveDocument(GetPathName(), SAVE_NATIVE, false);
    else if (HasMidi())
      SaveDocument(GetPathName(), m_pMidi->IsSplitDone() ? SAVE_MIDI1 : SAVE_MIDI0, false);
    return;
  }
  OnFileSaveAs();
}

void COrkenna4Doc::OnFileSaveAs() {
  thePal.SaveInCurrentDocumentState();
  const CString initial = CreateSaveAsFilePath(GetPathName(), "qvf");
  // Read once before the dialog, because the filter string and the type table must be chosen by
  // the same answer.
  const bool score = HasScore();
  CString filter;
  filter.LoadString(score ? kIdScoreSaveTypes : kIdMidiSaveTypes);
  CFileDialog dialog(FALSE, "qvf", initial, kSaveDialogFlags, filter);
  // The dialog's own record: the type the user chose comes back there.
  dialog.m_ofn.nFilterIndex = 1;
  if (dialog.DoModal() != IDOK) return;
  // The dialog counts filters from 1. The fourth filter gives index 3, which is SAVE_MUSICXML in
  // the score table.
  const int index = static_cast<int>(dialog.m_ofn.nFilterIndex) - 1;
  const int count = score ? 8 : 2;
  // An index outside the table falls back to entry 0: SAVE_NATIVE with a score, SAVE_MIDI0 without
  // one.
  const SaveDocTypes type = (score ? QvfSaveDocTypes : MidiSaveDocTypes)[index >= 0 && index < count ? index : 0];
  SaveDocument(dialog.GetPathName(), type, false);
  m_bRecognized = false;
}

void COrkenna4Doc::OnUpdateFileSave(CCmdUI*) {}

void COrkenna4Doc::OnUpdateFileSaveAs(CCmdUI*) {}

BOOL COrkenna4Doc::OnSaveDocument(LPCSTR lpszPathName) {
  if (HasScore()) {
    if (!WriteNativeScore(lpszPathName, true)) return FALSE;
    // TRUE also puts the path among the recent files, as the framework defines it. SaveDocument
    // passes FALSE and adds the path itself.
    SetPathName(lpszPathName, TRUE);
    SetHiddenString(kLastScoreFolder, FolderOf(CString(lpszPathName)));
    SetModifiedFlag(FALSE);
    return TRUE;
  }
  if (HasMidi()) {
    // No flag or path is set here: without a score SaveAsMidi clears the modified flag and takes
    // over the path itself.
    if (!SaveDocument(lpszPathName, m_pMidi->IsSplitDone() ? SAVE_MIDI1 : SAVE_MIDI0, false)) return FALSE;
    SetHiddenString(kLastMidiFolder, FolderOf(CString(lpszPathName)));
    return TRUE;
  }
  return FALSE;
}

// The branches report their own failures, so a caller needs only the result. The silent argument
// reaches the MIDI branch alone.
bool COrkenna4Doc::SaveDocument(LPCSTR path, SaveDocTypes type, bool silent) {
  CSavingScope saving(m_bReady);
  switch (type) {
    case SAVE_NATIVE: {
      if (!WriteNativeScore(path, true)) return false;
      SetModifiedFlag(FALSE);
      SetPathName(path, FALSE);
      SetHiddenString(kLastNativeFile, CString(path));
      AddToRecentFiles(path);
      SetHiddenString(kLastScoreFolder, FolderOf(CString(path)));
      return true;
    }
    case SAVE_MIDI0:
    case SAVE_MIDI1:
      return SaveAsMidi(path, type, silent);
    case SAVE_MUSICXML:
      return SaveAsMusicXML(path);
    case SAVE_NIFF6B:
    case SAVE_FFIN:
    case SAVE_NIFF6A:
    case SAVE_NIFF6B_OPTIONS:
      return SaveAsNIFF(path, type);
  }
  AfxMessageBox("Not Implemented!", MB_OK);
  return false;
}

bool COrkenna4Doc::SaveAsMidi(LPCSTR path, SaveDocTypes type, bool silent) {
  bool played = true;
  // The timing is a choice only for a model that belongs to a score. Otherwise, or without
  // preferences, the notes are written as played.
  if (m_pMidi->GetCorrespondingScore() != nullptr && g_Properties.GetOwner() != nullptr) {
    played = g_Properties->GetPropertyValue_int(kMidiTimingPlayed) != 0;
    if (g_Properties->GetPropertyValue_bool(kAskMidiTiming) && !silent) {
      CCheckedMessageBox box;
      const INT_PTR answer =
          box.DoMessageBoxExt(CCheckedMessageBox::kAppTitleId, kIdMidiTimingQuestion, kIdRememberChoice,
                              kIdMidiNotated, kIdMidiPlayed, 0, kQuestionStyle, 0, played ? 2 : 1);
      // IDOK and IDYES mean notated timing; any other answer counts as played. The result is
      // stored even without the tick, so it is the preselected answer next time.
      played = answer != IDOK && answer != IDYES;
      g_Properties->SetPropertyValue_int(kMidiTimingPlayed, played ? 1 : 0);
      if (box.m_nChecked) g_Properties->SetPropertyValue_bool(kAskMidiTiming, false);
    }
  }
  // A silent save uses the played timing even when the stored preference says notated.
  const MidiTimeType timing = (!played && !silent) ? MIDI_TIME_DISPLAY : MIDI_TIME_PLAYED;
  const bool wasFormat1 = m_pMidi->IsSplitDone();
  // The split flag is borrowed to tell the writer which format to produce. It is put back before
  // the result is tested, so a failed export leaves the model as it was too.
  m_pMidi->SetSplitDone(type == SAVE_MIDI1);
  CMidiFileWriter writer(m_pMidi);
  const bool written = writer.WriteToMIDIFile(timing, CString(path));
  m_pMidi->SetSplitDone(wasFormat1);
  if (!written) {
    CString text;
    text.LoadString(kIdMidiSaveFailed);
    AfxMessageBox(text + " " + path, MB_ICONEXCLAMATION);
    return false;
  }
  if (!(RequestFlagWord() & kRequestCDConversion)) AddToRecentFiles(path);
  // Beside a score the MIDI file is just an export: the document keeps the score's path and its
  // modified state.
  if (!HasScore()) {
    SetModifiedFlag(FALSE);
    SetPathName(path, FALSE);
  }
  SetHiddenString(kLastMidiFolder, FolderOf(CString(path)));
  return true;
}

// Returns a path without extension. With an empty path, the folder "/Scores" and the title
// "Suite", the name grows to "/Scores/Suite.qvf" and is returned as "/Scores/Suite".
CString COrkenna4Doc::CreateSaveAsFilePath(LPCSTR path, LPCSTR ext) {
  CString name(path);
  if (name.IsEmpty() && HasScore()) {
    if (g_Properties.GetOwner() != nullptr) name = g_Properties->GetHiddenPropertyValue_string(kLastScoreFolder);
    if (!name.IsEmpty() && name.Right(1) != "/") name += "/";
    CString title = m_pScore->GetTitle();
    if (title.IsEmpty()) title.LoadString(kIdUntitledScore);
    // The extension is added so that the cut at the last dot removes it and not a piece of the
    // title: "Op. 5" becomes "Op. 5.qvf" and then "Op. 5" again.
    name += title + "." + ext;
  }
  const int dot = name.ReverseFind('.');
  if (dot >= 0) name = name.Left(dot);
  return name;
}

bool COrkenna4Doc::SaveAsMusicXML(LPCSTR path) {
  CQZDocDuringOperation guard(this);
  if (!HasScore()) return false;
  // The pages are centred on the paper for the export only, as for
  // printing: the centring is undone afterwards.
  const bool centre = g_Properties.GetOwner() != nullptr && g_Properties->GetPropertyValue_bool(kCentreBeforeExport);
  // Holds the last undo step from before the centring, by which RestorePreviousLayout can tell
  // whether a step was added.
  COperation* before = centre ? AutoCenterOnPage(nullptr) : nullptr;
  const int parts = m_pScore->GetNumOfParts();
  if (parts > 1) {
    CString format, text;
    format.LoadString(kIdMusicXmlParts);
    text.Format(format, parts);
    AfxMessageBox(text, MB_OK);
  }
  MusicXmlJob data{this, path};
  CProgressInterface job(&MusicXmlJobProc, &data, true);
  const bool exported = job.Run() != 0;
  if (centre) RestorePreviousLayout(before, nullptr);
  // A cancelled export returns false as well, but the user asked for it and gets no message.
  if (!exported && !job.WasCancel()) ReportWriteFailure(kIdExportFailed, path, 0);
  return exported;
}

bool COrkenna4Doc::SaveAsMusicXMLProc(LPCSTR path, CProgressInterface* progress) {
  const int parts = m_pScore->GetNumOfParts();
  if (progress != nullptr) progress->BeginSubproces(parts);
  bool all = true;
  for (int index = 0; index < parts; ++index) {
    CQVFtoMusicXML exporter(m_pScore, CString(path));
    // Export stands to the left of &&, so the remaining parts are still exported after one has
    // failed. A single failure makes the whole result false.
    all = exporter.Export(progress, index) && all;
    if (progress != nullptr) progress->Step();
  }
  if (progress != nullptr) progress->EndSubproces();
  return all;
}

bool COrkenna4Doc::SaveAsNIFF(LPCSTR path, SaveDocTypes type) {
  if (!HasScore()) return false;
  m_pScore->RearrangePages(nullptr);
  const int parts = m_pScore->GetNumOfParts();
  if (parts > 1 && type != SAVE_FFIN) {
    CString format, text;
    format.LoadString(kIdNiffParts);
    text.Format(format, parts);
    AfxMessageBox(text, MB_OK);
  }
  CEMF_FIN writer;
  int result;
  if (type == SAVE_FFIN) {
    result = writer.EMFtoFIN(m_pScore, path);
  } else {
    const bool options = type == SAVE_NIFF6B_OPTIONS;
    // SAVE_NIFF6A passes four false flags, SAVE_NIFF6B sets only the first, and
    // SAVE_NIFF6B_OPTIONS sets all four.
    result = writer.EMFtoNIF(m_pScore, path, type == SAVE_NIFF6B || options, options, options, options);
  }
  // Here 0 means success, unlike the MusicXML job, where 0 means failure.
  if (result != 0) {
    ReportWriteFailure(kIdExportFailed, path, 0);
    return false;
  }
  return true;
}

void COrkenna4Doc::MakeUntitled() {
  if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pRecentFileList != nullptr) {
    CRecentFileList& recent = *app->m_pRecentFileList;
    // Runs from the end, since Remove moves the later entries down and a forward loop would skip
    // one. It needs the old path, so it comes before the path is emptied.
    for (int i = recent.GetSize() - 1; i >= 0; --i)
      if (recent[i] == m_strPathName) recent.Remove(i);
  }
  m_strPathName.Empty();
  if (m_pDocTemplate != nullptr) m_pDocTemplate->SetDefaultTitle(this);
}

// Writes a copy only: no message on failure, and the document's path, modified flag and recent
// files stay untouched.
bool COrkenna4Doc::AutoSave(LPCSTR path) { return WriteNativeScore(path, false); }

// Fills a saver without calling SaveToDisk and passes its ownership to the caller. Without a score
// the result is null.
std::unique_ptr<CQVFSaver> COrkenna4Doc::NativeScoreStream(LPCSTR path) {
  if (!HasScore()) return nullptr;
  auto saver = std::make_unique<CQVFSaver>(CString(path));
  m_pScore->Save(*saver, false);
  return saver;
}

bool COrkenna4Doc::AutoSaveAsMidi(LPCSTR path) {
  SaveDocument(path, SAVE_MIDI1, true);
  return true;
}
