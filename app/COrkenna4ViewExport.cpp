// COrkenna4View: saving the score as audio (a WAVE file rendered through
// the built-in synthesiser from a temporary MIDI file of the score) and
// handing a MusicXML export to the notation program the user named.
#include <cstdio>
#include <string>
#include <vector>

#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Files.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CFileDialog.h"
#include "platform/system/HelperProgram.h"
#include "playback/CAiffConverter.h"
#include "score-model/structure/CScore.h"

namespace {

const DWORD kSaveDialogFlags = 0x880006;  // hide read-only, ask before overwriting
const UINT IDS_SAVE_AUDIO_TITLE = 63587;
const UINT IDS_SAVE_MUSICXML_TITLE = 63590;
const UINT IDS_AUDIO_NOT_WRITTEN = 392;
const UINT IDS_UNTITLED = 63527;
const int kMaxPath = 260;

// The path without what follows its last '.' in the file name.
CString WithoutExtension(const CString& path) {
  const int dot = path.ReverseFind('.');
  const int slash = path.ReverseFind('/');
  return dot > slash ? path.Left(dot) : path;
}

// The save dialog over the view; an empty path when cancelled.
CString AskSavePath(CWnd* parent, LPCSTR extension, const CString& proposal, UINT title) {
  CFileDialog dialog(FALSE, extension, proposal, kSaveDialogFlags, nullptr, parent);
  CString text;
  if (text.LoadString(title)) dialog.m_ofn.lpstrTitle = text;
  if (dialog.DoModal() != IDOK) return CString();
  return dialog.GetPathName();
}

}  // namespace

void COrkenna4View::OnFileSaveAsWav() {
  COrkenna4Doc* doc = GetDocument();
  if (doc == nullptr) return;
  CString proposal = doc->GetPathName();
  proposal = proposal.IsEmpty() ? doc->CreateSaveAsFilePath("", "wav") : WithoutExtension(proposal);
  const CString path = AskSavePath(this, "wav", proposal + ".wav", IDS_SAVE_AUDIO_TITLE);
  if (path.IsEmpty()) return;

  // No plug-in instruments play here: the score is rendered from a MIDI
  // file of it.
  char folder[kMaxPath] = {};
  char name[kMaxPath] = {};
  const DWORD folderLength = GetTempPath(kMaxPath, folder);
  if (folderLength == 0 || folderLength >= kMaxPath) return;
  if (GetTempFileNameA(folder, "mid", 0, name) == 0) return;
  const std::string reserved = name;  // the empty file that holds the name
  std::string midi = reserved;
  if (midi.size() + 5 < size_t(kMaxPath)) midi += ".mid";

  // Silent: no question about the timing; and kept out of the recent files.
  COrkenna4App* app = GetOrkennaApp();
  const unsigned int flags = app != nullptr ? app->m_nRequestFlags : 0;
  if (app != nullptr) app->m_nRequestFlags |= kRequestCDConversion;
  const bool saved = doc->SaveDocument(midi.c_str(), SAVE_MIDI0, true);
  if (app != nullptr) app->m_nRequestFlags = flags;
  if (!saved) {
    if (midi != reserved) std::remove(midi.c_str());
    std::remove(reserved.c_str());
    return;
  }
  CAiffConverter converter{CString(midi.c_str())};
  if (!converter.Convert(path, CAiffConverter::kConvWave)) {
    // The MIDI file stays for the user to convert otherwise.
    CString text;
    AfxFormatString1(text, IDS_AUDIO_NOT_WRITTEN, path);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    return;
  }
  if (midi != reserved) std::remove(midi.c_str());
  std::remove(reserved.c_str());
}

void COrkenna4View::OnUpdateFileSaveAsWav(CCmdUI*) {}

void COrkenna4View::OnSaveMusicXMLOpenFinale() {
  COrkenna4Doc* doc = GetDocument();
  COrkenna4App* app = GetOrkennaApp();
  if (doc == nullptr || app == nullptr || app->m_strFinalePath.IsEmpty()) return;
  CString proposal = doc->GetPathName();
  if (proposal.IsEmpty() && doc->GetScore() != nullptr) {
    proposal = doc->GetScore()->GetTitle();
    if (!proposal.IsEmpty()) proposal += ".xml";
  }
  if (proposal.IsEmpty()) proposal.LoadString(IDS_UNTITLED);
  proposal = WithoutExtension(proposal);
  const CString path = AskSavePath(this, "xml", proposal + ".xml", IDS_SAVE_MUSICXML_TITLE);
  if (path.IsEmpty()) return;
  if (!doc->SaveAsMusicXML(path)) return;
  // The program itself with the file, as an argument vector.
  plat::StartHelperProgram({std::string(LPCSTR(app->m_strFinalePath)), std::string(LPCSTR(path))});
}

void COrkenna4View::OnUpdateSaveMusicXMLOpenFinale(CCmdUI* pCmdUI) {
  COrkenna4App* app = GetOrkennaApp();
  pCmdUI->Enable(app != nullptr && !app->m_strFinalePath.IsEmpty());
}
