// CAutoSave: a score document's autosave file and the recovery of the files
// a run that ended abnormally left behind.
//
// Every document takes the next number of the shared counter (hidden
// preference 1537) and writes its score natively to "recover%04d.qvf" in the
// autosave folder every so many minutes or edits (preferences 112, 116, 118);
// the file goes when the document closes. While a document lives its file is
// marked in use, so that another running instance never offers or deletes
// it. The folder is private to the user (0700, owned by the user; a folder of
// another user or a link is refused and nothing is written or recovered).
//
// Recovery considers only plain files named "recover" + four digits +
// ".qvf" that no live document marks; it asks once per run (message 36) and
// opens each file as a new untitled, modified document, one after the other
// (message 2053 to the main window moves on to the next).
//
// The score is put into its file form on the main thread; the disk write
// (a temporary file, flushed with its folder, renamed into place) runs on a
// thread of its own, so that a slow disk never holds up the window. An
// autosave asked for while the last one is still being written is made at
// the next tick or edit after it. Everything else runs on the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "framework/foundation/CString.h"

class COrkenna4Doc;

class CAutoSave {
 public:
  // Takes the next number of the shared counter and stores it back at once.
  CAutoSave();
  // Waits for a write in progress, then deletes the document's autosave
  // file.
  ~CAutoSave();
  CAutoSave(const CAutoSave&) = delete;
  CAutoSave& operator=(const CAutoSave&) = delete;

  // The autosave folder with a trailing "/": $TEMP/Autosave, else the user
  // folder's "Autosave"; made private to the user when missing. Empty when
  // it is not a private folder of this user and cannot be made one.
  static CString GetAutoSaveDir();
  // The folder + "*.*".
  static CString CreateAllFilesMask();
  // The folder + this document's file name.
  CString CreateFullFileName() const;
  CString GetDocFilePath() const { return CreateFullFileName(); }
  const CString& GetFileName() const { return m_strFileName; }
  int GetNumber() const { return m_nNumber; }

  // Writes the document's score to its autosave file, natively, without
  // touching the document's name or modified state; marks the file in use.
  // The write goes on in the background; while one is still going on, this
  // one waits for the next tick or edit.
  void AutoSave();
  // True while a write is going on.
  bool IsWriting() const { return m_bWriting.load(); }
  // Waits until the write going on (if any) has ended: the file is then on
  // the disk, or the write failed.
  void FinishWriting();
  // One minute of a view's timer: every "period" ticks (116) an autosave
  // when the mode (112) is by time (0) or both (2).
  void TimerAutoSave();
  // One edit: every "period" edits (118) an autosave when the mode is by
  // edits (1) or both (2).
  void ActionAutoSave();
  // Deletes the document's autosave file.
  void Delete();
  static void Delete(const char* path);

  // Counts since the last autosave of each kind.
  int GetEditCount() const { return m_nActions; }
  int GetTickCount() const { return m_nTicks; }

  // True when a file waits to be recovered.
  static bool IsAnythingToRetrieve();
  // Recovers the first waiting file (asking once per run).
  static void Retrieve();
  // The new document's part of Retrieve: opens actfilename as an untitled,
  // modified document; when it cannot be opened, moves on to the next file.
  static void RetrieveCurrent();
  // Posts message 2053 to the main window: the next file.
  static void RetrievingFinished();
  // The autosave periods, as read from the preferences: 1 to 100.
  static int ClampPeriod(int period);
  // Forgets the answer of this run (tests).
  static void ResetRetrieveAnswer() { sRetrieveAnswer.reset(); }
  // Called on the writing thread as each write begins (tests hold a write
  // there); empty in the program.
  static std::function<void()> sWriteStarting;

  COrkenna4Doc* m_pDoc = nullptr;
  // The full path of the file being recovered.
  static CString actfilename;
  // The user's answer to the recovery question; empty until asked.
  static std::unique_ptr<bool> sRetrieveAnswer;

 private:
  // The name of the first file waiting to be recovered, marked in use by
  // this process (lockFd); empty when none.
  static CString FindWaitingFile(const CString& folder, int& lockFd);

  int m_nActions = 0;
  int m_nTicks = 0;
  int m_nNumber = 0;
  CString m_strFileName;
  int m_nLockFd = -1;  // the mark on the written file; -1 when none
  // The thread writing the file; m_nLockFd is its own while it runs.
  std::thread m_writer;
  std::atomic<bool> m_bWriting{false};
  // An autosave came due while the last one was being written.
  bool m_bPending = false;
};
