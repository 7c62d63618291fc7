// COrkenna4App: the one application object. It owns the application
// preferences, registers the document templates, makes the main frame,
// picks the template of a file by its extension, carries the request flag
// word through which commands tell the next new document what to become,
// and answers the commands that need no document. Start-up runs in a fixed
// order (InitInstance); quitting goes through the framework's one quit path,
// which calls ExitInstance. The program's main makes the one object.
//
// Parts that later work fills are reached through seams (AppSeams.h):
// playback start, palettes and tool boxes, autosave recovery, scanning and
// recognition, MusicXML and NIFF import.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <memory>

#include <string>

#include "app/CMainThreadRelay.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CMultiDocTemplate.h"
#include "framework/windows/CWinApp.h"
#include "recognition/text/CTextRecognitionData.h"
#include "score-base/midi-link/CDrumData.h"
#include "services/IPropertiesOwner.h"
#include "ui/CSplash.h"

class CClipboard;
class CDialog;
class CMenu;
class CMidiClipboard;
class CToolBarCtrl;
class CDictionary;
class CDocument;
class CMainFrame;
class CView;
class COrkenna4Doc;
class CPart;
class CQZToolBox;

// Bits of the request flag word.
enum : unsigned int {
  kRequestRecognition = 0x1,
  kRequestMidiToScore = 0x2,
  kRequestCDConversion = 0x400,
  kRequestScannerPresent = 0x1000,
  kRequestScoreStructure = 0x2000,
  kRequestAutoSaved = 0x10000,
  kRequestNewMidi = 0x20000,
  kRequestMidiRecord = 0x40000,
  kRequestConvertOpenedMidi = 0x80000,
  kRequestDrumScore = 0x100000,
  kRequestDrumPattern = 0x200000,
};

// Template masks (the registration order of the templates).
enum : int {
  kScoreTemplateMask = 1,
  kMidiOverviewTemplateMask = 2,
  kPianoRollTemplateMask = 4,
  kEventListTemplateMask = 8,
  kKaraokeTemplateMask = 16,
  kImageTemplateMask = 32,
};

// The folder of the running program, without a final "/" (set at start-up).
extern std::string sExeDir;

// A template whose documents match files by the ";"-separated extension
// list of its document strings.
class CMultiExtDocTemplate : public CMultiDocTemplate {
  DECLARE_DYNAMIC(CMultiExtDocTemplate)

 public:
  CMultiExtDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass)
      : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}
  // yesAlreadyOpen (with the document) for a path open in the template
  // (letter case ignored); yesAttemptNative for an extension in the list up
  // to its first empty piece; yesAttemptForeign otherwise.
  Confidence MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch) override;
};

// The score template: it also makes a score window holding a copy of
// another score (or of one part of it).
class COrkennaMultiDocTemplate : public CMultiExtDocTemplate {
  DECLARE_DYNAMIC(COrkennaMultiDocTemplate)

 public:
  using CMultiExtDocTemplate::CMultiExtDocTemplate;
  // The new document, shown; null after message 61700 when the document or
  // its window cannot be made, or when nothing could be copied.
  COrkenna4Doc* Clone(COrkenna4Doc* source, CPart* part);
};

class COrkenna4App : public CWinApp, public IPropertiesOwner {
  DECLARE_MESSAGE_MAP()

 public:
  COrkenna4App();
  ~COrkenna4App() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL OnIdle(LONG lCount) override;
  // The playback engine's messages (1286 to 1289 and 1291) and timer ticks
  // never restart idle processing.
  BOOL IsIdleMessage(MSG* pMsg) override;
  // The framework's pre-translation; an exception escaping it shows message
  // 1176 and the message is dropped (COrkenna4AppShell.cpp).
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The program's own pre-translation, offered every message before the
  // framework's: the playback engine's messages (1286 to 1289 and 1291)
  // go to the playback target, which handles them before ordinary
  // dispatch. TRUE when the message was taken. The main frame and the MIDI
  // console's message filter call it too.
  BOOL QZPreTranslateMessage(MSG* pMsg);
  // Recomputes the time positions of every open score (after the playback
  // devices or the playback set-up changed).
  void SetupTimePositionsInAllDocs();
  // The MIDI devices changed (after the devices dialog): every open score
  // or MIDI document reassigns its instruments, and the MIDI console shows
  // the devices again.
  void OnDevSetChanged();
  void InstallHandlers() override;
  // Opens a file in the template its extension picks; the names
  // ".startrecognition" and ".startscanning" start those jobs instead. A
  // file open and unchanged comes to the front; open and changed, the user
  // chooses between reading it again and bringing it to the front.
  CDocument* OpenDocumentFile(LPCSTR lpszFileName) override;
  void OnFileNew() override;
  void OnFileOpen() override;

  // The first template (registration order) whose match is better than a
  // foreign attempt; otherwise the first template; null without any.
  CDocTemplate* MatchDocTemplate(LPCSTR lpszPathName);
  // The first registered template whose mask bit is set in mask.
  CDocTemplate* GetTemplate(int mask);
  int EnumerateDocuments(int mask);
  CView* GetActiveView();
  CDocument* GetCurrentDocument();
  // The active view's kind (1 score, 30 MIDI, 32 image) and mask; 0 when
  // none matches.
  int IsActive(int mask);
  void UpdateAllDocs(LPARAM hint, CObject* pHint);
  // Forward to the main frame (when there is one).
  void ViewActivated(int kind, bool overlay);
  void MakeToolbarsLayout(int layout, int force);
  // The main frame's tool bar of that id; null without a main frame.
  CQZToolBox* GetToolBar(UINT id);
  // The factory default MIDI velocity of dynamic mark code 0..15.
  static int GetDefaultDynaVal(int code);
  // The recognition dictionary of a language (0 English, 1 German), made on
  // first use and loaded from the resources folder while it is not loaded
  // (a file that could not be read is tried again at the next request; the
  // dictionary stays empty meanwhile); null for another language.
  CDictionary* GetDictionary(int language);
  // Deletes the leading, trailing and doubled separators of a tool bar;
  // hidden buttons are neither deleted nor counted.
  static void RemoveSepFromTB(CToolBarCtrl& toolBar);
  // The menu, depth first from menu, that directly holds an item with the
  // command id (nonzero); null for a null menu or when none does. A
  // submenu is answered by a wrapper the application keeps.
  CMenu* FindSubMenu(CMenu* menu, UINT id);
  // String and resource look-ups given no instance handle use the
  // application's own resources: null.
  static HINSTANCE GetInstanceHandle() { return nullptr; }
  // The sound library's localised name: none is installed with the
  // application, so the text is empty.
  static CString LocalizeGarritanSounds() { return CString(); }

  // Checks the music font in the application's fonts folder: true for the
  // current version; otherwise message 105 (once) and false.
  bool VerifyFontVersion();
  // Copies the sample page images of the application folder's resources
  // into the user's documents folder (each file once; a copy that fails
  // leaves no file).
  void CopySampleTiffFiles();
  // Reads the other notation program's path from its preference.
  void LocalizeFinale();

  // Writes the MIDI file of a score file for a disc track: an open score of
  // exactly that path writes it (each such document, the last result
  // counts); otherwise the file is opened, written and closed again. 0 when
  // nothing was written. Bit 0x400 of the request word is set meanwhile.
  int QZCD_Callback(LPCSTR scorePath, LPCSTR midiPath);

  // Relays for worker threads (called on a worker, never on the main
  // thread): the main frame shows the dialog or the OK/Cancel box and the
  // worker gets the answer to its own request. The box of texts answers 0
  // at once without a main window.
  int DoModalInMainThread(CDialog* dialog);
  int MessageBoxInMainThread(UINT textId, UINT captionId);
  int MessageBoxInMainThread(const CString& text, const CString& caption);
  // The main frame's answer to the request being served.
  void AnswerWorker(int result);
  // The answer to the last relayed request, and whether it has been given:
  // cleared when a request is posted, set by the main frame's answer. A
  // worker waits on the relay, which hands it its own answer; these two
  // show the state of the request being served.
  std::atomic<int> m_nMainThreadResult{0};
  std::atomic<bool> m_bMainThreadDone{false};

  // Opens the manual file the string names (relative to the folder holding
  // the application folder); false when it is not installed.
  bool TryToOpenManual(UINT id);
  // Asks whether to open the quick-reference guide, when it is installed.
  void OfferQuickReferenceGuide();
  // Message 2053 of the main window: the next autosave file waiting from a
  // run that ended abnormally is offered back (asked once per run).
  void RetrieveAutoSaved();
  // Opens a web or mail address (the text, or the text of a string) in the
  // user's browser; an empty address does nothing.
  static bool ShowWWWAddress(const CString& address);
  static bool ShowWWWAddress(UINT id);

  // ".startrecognition" and ".startscanning" name no file: they start jobs.
  static const char* const kStartRecognitionName;
  static const char* const kStartScanningName;

  unsigned int m_nRequestFlags = 0;
  // The drum pattern the automatic drum track dialog handed on for editing:
  // the next document made with kRequestDrumPattern edits it.
  CDrumData m_drumData;
  bool m_bCreatingDocs = false;
  CString m_strFinalePath;
  CString m_strBoxCaption;
  CString m_strBoxText;
  COrkennaMultiDocTemplate* m_pScoreTemplate = nullptr;
  // The score clipboard, shared by every score window (owned).
  CClipboard* m_pClipboard = nullptr;
  // The MIDI clipboard, shared by every MIDI window (owned).
  CMidiClipboard* m_pMidiClipboard = nullptr;
  CMultiExtDocTemplate* m_pMidiOverviewTemplate = nullptr;
  // The page-image editor's documents (TIFF, BMP and PDF files).
  CMultiExtDocTemplate* m_pImageTemplate = nullptr;
  // The templates of the MIDI windows: the piano roll, the event list and
  // the karaoke window are registered (masks 4, 8 and 16) but hold no
  // documents: a MIDI window's document belongs to the score or MIDI
  // template, and these make its frames; the overview's frame template is
  // not registered. GetMidiTemplate finds one by MIDI_VIEW_TYPE (null for
  // another type).
  CMultiExtDocTemplate* m_pPianoRollTemplate = nullptr;
  CMultiExtDocTemplate* m_pEventListTemplate = nullptr;
  CMultiExtDocTemplate* m_pKaraokeTemplate = nullptr;
  std::unique_ptr<CMultiDocTemplate> m_pOverviewFrameTemplate;
  CMultiDocTemplate* GetMidiTemplate(int type) const;
  // The English (0) and German (1) recognition dictionaries, made on first
  // use (owned).
  CDictionary* m_pDictionaries[2] = {nullptr, nullptr};
  // The splash window, shown from the start of start-up to its end.
  CSplash m_splash;

  // Reporting readiness on standard output (the program's --report-ready,
  // for timing start-up): "ready" once the first document window has been
  // drawn, or, when no file was given, once the task window that start-up
  // brings up has been drawn (without it, once start-up is done and the
  // event loop idles). filesGiven: the number of files given at start.
  void ReportReadyOnStdout(int filesGiven) {
    m_bReportReady = true;
    m_nFilesGiven = filesGiven;
  }
  // Called by a document window after it drew its document.
  void NoteDocumentDrawn();

  // Commands.
  void OnFileOpenQvf();
  // Print Setup (57606): the printer's paper and orientation, which print
  // runs then start from.
  void OnFilePrintSetup();
  void OnFileOpenRecentQvf();
  // Open MIDI File as Score (63530): the Open dialog on MIDI files; the
  // window of the MIDI file opened asks for its conversion at once.
  void OnFileOpenMidiConvert();
  void OnFileNewMidi();
  void OnFileNewMidiRec();
  void OnRecognition();
  void OnUpdateRecognition(CCmdUI* pCmdUI);
  // Acquire (32867) and Select Scanner (32868) go to scanning; both are
  // enabled while a scanner was found at start-up.
  void OnAcquire();
  void OnUpdateAcquire(CCmdUI* pCmdUI);
  void OnSelectScanner();
  void OnUpdateSelectScanner(CCmdUI* pCmdUI);
  // Scanning through the system's own dialog (32949) or the scanner's own
  // interface (32950): bit 0x8 of the scan options, shown as a radio mark.
  void OnScanSI();
  void OnUpdateScanSI(CCmdUI* pCmdUI);
  void OnScanUI();
  void OnUpdateScanUI(CCmdUI* pCmdUI);
  void OnOptionsTimeFormatSBT();
  void OnUpdateOptionsTimeFormatSBT(CCmdUI* pCmdUI);
  void OnOptionsTimeFormatTick();
  void OnUpdateOptionsTimeFormatTick(CCmdUI* pCmdUI);
  void OnOptionsVelocityFormatNumeric();
  void OnUpdateOptionsVelocityFormatNumeric(CCmdUI* pCmdUI);
  void OnOptionsVelocityFormatPercentage();
  void OnUpdateOptionsVelocityFormatPercentage(CCmdUI* pCmdUI);
  void OnAppExitCommand();
  // Open Image for Recognition (63528): the Open dialog on page images.
  void OnFileOpenImage();
  // Help and web pages.
  void OnDiscoverOrkenna();
  void OnHelpUsingOrkennaOnline();
  void OnHelpUsingOrkennaOffline();
  void OnHelpQuickReferenceGuideOnline();
  void OnHelpQuickReferenceGuideOffline();
  void OnHelpUsingAriaPLayer();
  void OnHelpOnline();
  void OnHelpUpdates();
  // Starts the system's audio and MIDI set-up program (string 63594) as a
  // program of its own; a message when it cannot be started.
  void OnOpenAudioMidiSetup();
  // The box saying that this build is for development use only.
  void OnDevelopmentBuild();
  // The preferences dialog, on its first page or on the page of that name
  // (a string identifier).
  void OnOptionsSettings();
  // The about box, modal over parent (none: the main window's level).
  void OnAppAbout();
  static void AppAbout(CWnd* parent);
  void OnOptionsSettingsPage(int pageNameId);
  // The instrument templates' names, in their order: the entries of the
  // lists that choose the instruments of recognised staves.
  static void PreparePartTemplateList(std::list<CString>& names);
  // After the preferences are applied: the active score follows them
  // (bar numbers, time positions, pages, palettes, views).
  static void ApplyPreferencesToActiveScore();

 private:
  void ReportReady();
  bool m_bReportReady = false;
  int m_nFilesGiven = 0;
  // Start-up asked for the task window: a start without a file is ready
  // once that window is drawn, not at the first idle pass (the window's
  // own start runs one before it shows).
  bool m_bTaskWindowAtStart = false;
  int RelayToMainThread(UINT message, WPARAM wParam, LPARAM lParam);
  CMainThreadRelay m_Relay;
  // Wrappers of the submenus FindSubMenu answered, by menu.
  std::map<const void*, std::unique_ptr<CMenu>> m_SubMenus;
  // Sets a format preference and refreshes every document when it changed.
  void SetFormatPreference(UINT id, int value);
};

// The application object, or null when the running application is another.
COrkenna4App* GetOrkennaApp();
