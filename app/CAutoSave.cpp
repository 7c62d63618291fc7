/*
 * Writes a score to a numbered recovery file in the background, and recovers such files when no
 * running document marks them. Ticks and edits are counted until AutoSave is due; it builds the
 * stream on the calling thread and hands it to m_writer for the disk work. That thread changes
 * m_nLockFd, so other code joins it through FinishWriting before using the mark. Recovery starts
 * in Retrieve, which shares the chosen path with RetrieveCurrent through actfilename and deletes
 * the file afterwards.
 */
#include "app/CAutoSave.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "file-formats/native/CQVFSaver.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Resources.h"
#include "platform/files/FileMarks.h"
#include "platform/files/FileSystem.h"
#include "services/CGProperties.h"
#include "services/PathUtils.h"

CString CAutoSave::actfilename;
std::unique_ptr<bool> CAutoSave::sRetrieveAnswer;
std::function<void()> CAutoSave::sWriteStarting;

namespace {

const UINT kIdRecoverQuestion = 36;
const UINT kAutoSaveMode = 112;
const UINT kMinutesPerAutoSave = 116;
const UINT kEditsPerAutoSave = 118;
const UINT kLastAutoSaveNumber = 1537;
const int kNumbers = 10000;
const int kDefaultMinutes = 10;
const int kDefaultEdits = 30;
const int kDefaultMode = 2;

// Without an owner in g_Properties there is no profile to read, so the built-in default counts.
int Preference(UINT id, int fallback) {
  return g_Properties.GetOwner() != nullptr ? g_Properties->GetPropertyValue_int(id) : fallback;
}

// "recover" + four digits + ".qvf": the only names the autosave writes.
bool IsAutoSaveName(const std::string& name) {
  // The length is tested first, so the digit range that follows lies inside the string.
  // "recover0042.qvf" has 7 + 4 + 4 = 15 characters and passes; "recover42.qvf" is too short.
  if (name.size() != 15 || name.compare(0, 7, "recover") != 0 || name.compare(11, 4, ".qvf") != 0) return false;
  return std::all_of(name.begin() + 7, name.begin() + 11, [](char c) { return c >= '0' && c <= '9'; });
}

// The mark on the file being recovered, held until it is deleted.
int g_retrieveLock = -1;

}  // namespace

CAutoSave::CAutoSave() {
  int last = g_Properties.GetOwner() != nullptr ? g_Properties->GetHiddenPropertyValue_int(kLastAutoSaveNumber) : 0;
  static int s_withoutProfile = 0;
  if (g_Properties.GetOwner() == nullptr) last = s_withoutProfile;
  // The double modulo brings a negative stored number into range: -3 becomes 9997 and then 9998.
  // 9999 goes on to 0, so the name keeps exactly four digits.
  m_nNumber = ((last % kNumbers + kNumbers) % kNumbers + 1) % kNumbers;
  if (g_Properties.GetOwner() != nullptr)
    g_Properties->SetHiddenPropertyValue_int(kLastAutoSaveNumber, m_nNumber);
  else
    s_withoutProfile = m_nNumber;
  m_strFileName.Format("recover%04d.qvf", m_nNumber);
}

CAutoSave::~CAutoSave() {
  // A write that ended after the file was deleted would leave it behind, to
  // be offered as a lost score at the next start.
  FinishWriting();
  Delete();
}

// Callers take an empty result as "no autosave and no recovery" and must test for it before adding
// a name.
CString CAutoSave::GetAutoSaveDir() {
  std::string folder;
  if (const char* temp = std::getenv("TEMP"); temp != nullptr)
    folder = std::string(temp) + "/Autosave";
  else
    folder = LPCSTR(GetDefaultUserDir("Autosave"));
  if (plat::MakePrivateFolder(folder.c_str()) != 0) return CString();
  return CString(folder.c_str()) + "/";
}

CString CAutoSave::CreateAllFilesMask() {
  const CString folder = GetAutoSaveDir();
  return folder.IsEmpty() ? folder : folder + "*.*";
}

CString CAutoSave::CreateFullFileName() const {
  const CString folder = GetAutoSaveDir();
  return folder.IsEmpty() ? folder : folder + m_strFileName;
}

int CAutoSave::ClampPeriod(int period) { return std::clamp(period, 1, 100); }

void CAutoSave::AutoSave() {
  if (m_pDoc == nullptr) return;
  // A write still going on is not waited for; the request is noted in m_bPending, and the next
  // tick or edit after the write makes it up.
  if (IsWriting()) {
    m_bPending = true;
    return;
  }
  // The last thread may have ended without being joined, and assigning to a joinable std::thread
  // terminates the program.
  FinishWriting();
  m_bPending = false;
  const CString path = CreateFullFileName();
  if (path.IsEmpty()) return;
  std::unique_ptr<CQVFSaver> stream = m_pDoc->NativeScoreStream(path);
  if (!stream) return;
  // Set before the thread starts, so that a tick coming right after this call already sees the
  // write.
  m_bWriting = true;
  // The thread owns the stream and its own copy of the path, since both locals of AutoSave are
  // gone before it ends. On a failed save the earlier mark stays as it was.
  m_writer = std::thread([this, stream = std::move(stream), target = std::string(LPCSTR(path))]() mutable {
    if (sWriteStarting) sWriteStarting();
    if (stream->SaveToDisk() == 1) {
      // The new file replaced the old one: mark the new one, then let the
      // old mark go.
      const int previous = m_nLockFd;
      m_nLockFd = plat::OpenMarkedInUse(target.c_str());
      plat::CloseMarked(previous);
    }
    // The stream is released before the flag falls, so IsWriting never reports the end while the
    // saver still exists.
    stream.reset();
    m_bWriting = false;
  });
}

void CAutoSave::FinishWriting() {
  // Before the first write, or after an earlier join, the thread is not joinable and this returns
  // at once.
  if (m_writer.joinable()) m_writer.join();
}

void CAutoSave::TimerAutoSave() {
  // The period is read anew at each tick. With a period of 10 the count runs 1 to 9 and falls to 0
  // on the tenth tick, which is the one that saves; a pending save does not depend on the mode.
  m_nTicks = (m_nTicks + 1) % ClampPeriod(Preference(kMinutesPerAutoSave, kDefaultMinutes));
  const int mode = Preference(kAutoSaveMode, kDefaultMode);
  if ((m_nTicks == 0 && (mode == 0 || mode == 2)) || (m_bPending && !IsWriting())) AutoSave();
}

void CAutoSave::ActionAutoSave() {
  // Counted apart from the ticks, so in mode 2 either count can bring on a save. A period of 1
  // gives 0 at each edit.
  m_nActions = (m_nActions + 1) % ClampPeriod(Preference(kEditsPerAutoSave, kDefaultEdits));
  const int mode = Preference(kAutoSaveMode, kDefaultMode);
  if ((m_nActions == 0 && (mode == 1 || mode == 2)) || (m_bPending && !IsWriting())) AutoSave();
}

void CAutoSave::Delete() {
  FinishWriting();
  if (m_nLockFd >= 0) {
    // Only a file this document wrote is removed.
    Delete(CreateFullFileName());
    // Let go only after the file is removed; until then the mark keeps another instance from
    // offering it.
    plat::CloseMarked(m_nLockFd);
    m_nLockFd = -1;
  }
}

void CAutoSave::Delete(const char* path) {
  if (path != nullptr && *path != '\0') std::remove(path);
}

// On success the caller owns the mark in lockFd and has to close it; otherwise lockFd is -1.
CString CAutoSave::FindWaitingFile(const CString& folder, int& lockFd) {
  lockFd = -1;
  std::vector<std::string> names;
  if (folder.IsEmpty() || !plat::ListFolder(folder, names)) return CString();
  // The digits are zero-padded, so name order is number order and the lowest number comes first.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!IsAutoSaveName(name)) continue;
    // A plain file (not a link) that no live document marks.
    const int fd = plat::OpenMarkedInUse((std::string(LPCSTR(folder)) + name).c_str());
    if (fd < 0) continue;
    lockFd = fd;
    return CString(name.c_str());
  }
  return CString();
}

bool CAutoSave::IsAnythingToRetrieve() {
  int fd = -1;
  const bool found = !FindWaitingFile(GetAutoSaveDir(), fd).IsEmpty();
  // The mark was taken only to test the file. Retrieve searches again and may find nothing if
  // another instance has been quicker.
  plat::CloseMarked(fd);
  return found;
}

void CAutoSave::Retrieve() {
  const CString folder = GetAutoSaveDir();
  int fd = -1;
  const CString name = FindWaitingFile(folder, fd);
  if (name.IsEmpty()) return;
  actfilename = folder + name;
  if (!sRetrieveAnswer) {
    CString text;
    const CWinApp* app = AfxGetApp();
    AfxFormatString1(text, kIdRecoverQuestion, app != nullptr && app->m_pszAppName ? app->m_pszAppName : "");
    sRetrieveAnswer = std::make_unique<bool>(AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES);
  }
  // Held through the opening and the deletion, so that no other instance recovers the same file
  // meanwhile.
  g_retrieveLock = fd;
  if (*sRetrieveAnswer) {
    if (COrkenna4App* app = GetOrkennaApp()) {
      app->m_nRequestFlags |= kRequestAutoSaved;
      app->OnFileNew();
      // Cleared here as well as in RetrieveCurrent, so the request cannot outlast this call when
      // OnFileNew never got that far.
      app->m_nRequestFlags &= ~kRequestAutoSaved;
    }
  }
  // The recovered score is in memory now (or could not be read).
  Delete(actfilename);
  plat::CloseMarked(g_retrieveLock);
  g_retrieveLock = -1;
}

void CAutoSave::RetrieveCurrent() {
  COrkenna4App* app = GetOrkennaApp();
  CDocument* opened = nullptr;
  if (app != nullptr && app->m_pScoreTemplate != nullptr && !actfilename.IsEmpty())
    opened = app->m_pScoreTemplate->OpenDocumentFile(actfilename, TRUE);
  if (app != nullptr) app->m_nRequestFlags &= ~kRequestAutoSaved;
  // The cast also yields null when there was no application, template or path, or when opening
  // failed. A recovered document must not keep the path, because Retrieve deletes that file; the
  // modified flag makes closing ask about saving.
  if (auto* doc = dynamic_cast<COrkenna4Doc*>(opened)) {
    doc->MakeUntitled();
    doc->SetModifiedFlag(TRUE);
  } else {
    RetrievingFinished();
  }
}

void CAutoSave::RetrievingFinished() {
  CWinApp* app = AfxGetApp();
  // Posted, not sent: the handler runs from the message loop and not inside Retrieve, which is
  // still using actfilename and g_retrieveLock.
  if (app != nullptr && app->m_pMainWnd != nullptr) app->m_pMainWnd->PostMessage(WM_QZ_RETRIEVEAUTOSAVED);
}
