/*
 * Brings the application up, opens documents and carries out its commands. InitInstance builds the
 * shared state in a fixed order: preferences, recognition data, document templates, main frame,
 * then playback and the posted start-up commands. A path is opened by asking the templates in turn
 * which one claims it, and the order of their registration also gives the bits of the document
 * masks. Some commands set a bit in m_nRequestFlags before they open a document, which is how
 * their purpose travels with the open. Worker threads get dialogs shown through RelayToMainThread
 * and sleep until AnswerWorker brings the result.
 */
#include "app/COrkenna4App.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/AppSeams.h"
#include "app/CJukebox.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4Doc.h"
#include "editing/CClipboard.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CToolBar.h"
#include "midi/model/CMidiClipboard.h"
#include "platform/menus/Menu.h"
#include "playback/CNativeSoundsPlayer.h"
#include "recognition/text/CDictionary.h"
#include "app/CEMFFrame.h"
#include "midi-ui/CMidiEventList.h"
#include "midi-ui/CMidiFrame.h"
#include "midi-ui/CMidiKaraokeView.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiOverView.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "app/COrkenna4View.h"
#include "editing/CScoreContext.h"
#include "score-base/user-libraries/CVoices.h"
#include "score-model/structure/CScore.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/Win32Files.h"
#include "app/CImageDoc.h"
#include "app/CImageView.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CFileDialog.h"
#include "framework/windows/CView.h"
#include "layout/CBarSpacer.h"
#include "layout/CLaidOutFactory.h"
#include "platform/windows/PageSetup.h"
#include "platform/events/AppleEvents.h"
#include "platform/files/Bundle.h"
#include "image-tools/PDFtoTiff.h"
#include "platform/files/Launcher.h"
#include "platform/system/HelperProgram.h"
#include "services/ApplicationProperties.h"
#include "services/CDialogPropertiesManager.h"
#include "services/CGProperties.h"
#include "app/RecognitionStages.h"
#include "recognition/text/CPageReaders.h"
#include "recognition/text/CTabNumberReader.h"
#include "services/PathUtils.h"
#include "ui/CAboutDlg.h"
#include "ui/CTaskDlg.h"
#include "ui/CDownloadManualDlg.h"
#include "ui/CGuchMainDlg.h"
#include "ui/PdfPageConversion.h"
#include "varnok/Environment.h"

IMPLEMENT_DYNAMIC(CMultiExtDocTemplate, CMultiDocTemplate)
IMPLEMENT_DYNAMIC(COrkennaMultiDocTemplate, CMultiExtDocTemplate)

namespace {

// String-table identifiers.
const UINT kIdRegistryKey = 63510;
const UINT kIdOldMusicFont = 105;
const UINT kIdReopenModified = 26;
const UINT kIdSampleFolder = 63539;
const UINT kIdOpenFilters = 63568;
const UINT kIdFailedToCreate = 61700;
const UINT kIdTooManyFiles = 63592;
const UINT kIdQuickRefGuide = 64215;
const UINT kIdPathTooLong = 63593;
// The longest path a document keeps is one byte shorter.
const int kMaxDocumentPath = 260;
const UINT kIdQuickRefQuestion = 64218;
// Manuals (relative to the folder holding the application folder) and web
// addresses.
const UINT kIdManual = 1177;
const UINT kIdManualOtherForm = 1202;
const UINT kIdInstrumentPlayerManual = 64214;
const UINT kIdProductPage = 63027;
const UINT kIdQuickRefPage = 64216;
const UINT kIdHelpPage = 1178;
const UINT kIdUpdatesPage = 63042;
// The audio and MIDI set-up program, and the message when it cannot start.
const UINT kIdAudioMidiSetupProgram = 63594;
const UINT kIdAudioMidiSetupFailed = 63595;
const UINT kIdDevelopmentBuildText = 63598;
const UINT kIdDevelopmentBuildTitle = 63599;

// Resources.
const UINT kScoreTemplateId = 129;
const UINT kMidiTemplateId = 20753;
const UINT kImageTemplateId = 130;
const UINT kKaraokeTemplateId = 271;
const UINT kMainFrameId = 128;
const DWORD kMainFrameStyle = 0xCF8000;

// Commands.
const UINT kCmdFileOpenQvf = 32914;
const UINT kCmdFilePrintSetup = 57606;
const UINT kCmdFileOpenRecentQvf = 63529;
const UINT kCmdFileOpenMidiConvert = 63530;
const UINT kCmdFileNewMidi = 32923;
const UINT kCmdFileNewMidiRec = 32913;
const UINT kCmdRecognition = 32863;
const UINT kCmdAcquire = 32867;
const UINT kCmdSelectScanner = 32868;
const UINT kCmdScanSystemDialog = 32949;
const UINT kCmdScanScannerInterface = 32950;
const UINT kCmdTimeFormatSBT = 22417;
const UINT kCmdTimeFormatTick = 22416;
const UINT kCmdVelocityNumeric = 22414;
const UINT kCmdVelocityPercentage = 22415;
const UINT kCmdShowTaskWindow = 32899;
const UINT kCmdFileOpenImage = 63528;
const UINT kCmdDiscover = 356;
const UINT kCmdHelpManualOnline = 334;
const UINT kCmdHelpManualOffline = 335;
const UINT kCmdQuickRefOnline = 397;
const UINT kCmdQuickRefOffline = 396;
const UINT kCmdInstrumentPlayerManual = 64213;
const UINT kCmdHelpOnline = 331;
const UINT kCmdHelpUpdates = 336;
const UINT kCmdAudioMidiSetup = 32769;
const UINT kCmdDevelopmentBuild = 32884;
const UINT kCmdSettings = 35023;
const UINT kCmdAbout = 57664;
const UINT kCmdAskForQuickRefGuide = 32885;

// Preferences.
const UINT kShowTaskWindow = 67;
const UINT kOpenFilterIndex = 177;
// Entries of the Open dialog's filter list (1-based).
const int kOpenFilterMidi = 2;
const int kOpenFilterImages = 3;
const UINT kLastNativeFile = 265;
const UINT kLastScoreFolder = 266;
const UINT kLastMidiFolder = 267;
const UINT kLastImageFolder = 268;
const UINT kMidiTimeFormat = 1282;
const UINT kVelocityFormat = 1283;
// Scan options; bit 0x8: through the scanner's own interface.
const UINT kScanOptions = 208;
const DWORD kScanThroughScannerInterface = 0x8;
const UINT kScanThroughHelperProgram = 1808;

// The music font's file: the family and a two-digit version.
const char* const szMarcantoPrefix = "Marcanto";
const int kMusicFontVersion = 11;

// The sample page images shipped beside the application folder.
const char* const kSampleImages[] = {"sample-page-1.tif", "sample-page-2.tif", "sample-page-3.tif",
                                     "sample-page-4.tif", "sample-page-5.tif"};

// A folder, a missing path and an empty path all give false, so callers may pass a string that was
// never set. stat follows symbolic links, so a link to a regular file counts as one.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file name: the part after the last "/".
CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind('/') + 1); }

// Copies one file whole; a copy that fails leaves no target.
void CopyWhole(const std::string& from, const std::string& to) {
  CFile probe;
  // A target that can be opened is left as it is, whatever it contains, so a copy the user has
  // changed is not overwritten at the next start.
  if (probe.Open(to.c_str(), CFile::modeRead)) return;  // already there
  CFile target;
  if (!target.Open(to.c_str(), CFile::modeCreate | CFile::modeWrite)) return;
  bool copied = false;
  CFile source;
  if (source.Open(from.c_str(), CFile::modeRead)) {
    const ULONGLONG length = source.GetLength();
    // An empty source, or one of 1 GiB (1 << 30 = 1073741824 bytes) or more, is not copied. Below
    // that bound the length also fits the UINT that Read and Write take.
    if (length > 0 && length < (1u << 30)) {
      std::vector<char> data(static_cast<size_t>(length));
      if (source.Read(data.data(), static_cast<UINT>(length)) == length) {
        target.Write(data.data(), static_cast<UINT>(length));
        copied = true;
      }
    }
    source.Close();
  }
  target.Close();
  // The target was created before the source was opened, so a missing source, a refused size or a
  // short read leaves an empty file here. If it stayed, the probe at the next start would find it
  // and skip the copy.
  if (!copied) std::remove(to.c_str());
}

}  // namespace

// A path whose file name is one of these two is a command and not a document: OpenDocumentFile
// posts the recognition or the acquire command for it and returns null without opening the file.
const char* const COrkenna4App::kStartRecognitionName = ".startrecognition";
const char* const COrkenna4App::kStartScanningName = ".startscanning";

// The executable's folder without a trailing slash, filled in step 2 of InitInstance and empty
// before that. The recognition library's data folder is built from it, so that step has to come
// later.
std::string sExeDir;

// Null when there is no application object or when it is of another class, so the callers test the
// result before they use it.
COrkenna4App* GetOrkennaApp() { return dynamic_cast<COrkenna4App*>(AfxGetApp()); }

// ---- Templates ------------------------------------------------------------------------

CDocTemplate::Confidence CMultiExtDocTemplate::MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch) {
  // An open document is looked for before the extension is examined, so a document that was opened
  // under an extension the template does not list still leads back to its own template and is not
  // opened twice.
  rpDocMatch = nullptr;
  const CString path(lpszPathName);
  for (POSITION pos = GetFirstDocPosition(); pos != nullptr;) {
    CDocument* doc = GetNextDoc(pos);
    // The whole path is compared without regard to case, so "/a/Song.qvf" and "/a/song.QVF" are
    // the same document here.
    if (doc->GetPathName().CompareNoCase(path) == 0) {
      rpDocMatch = doc;
      return yesAlreadyOpen;
    }
  }
  CString extensions;
  const CString name = FileNameOf(path);
  // The dot is searched for in the file name alone. In "/my.folder/tune" the dot belongs to the
  // folder, so the file has no extension and the answer is foreign.
  const int dot = name.ReverseFind('.');
  if (!GetDocString(extensions, filterExt) || extensions.IsEmpty() || dot < 0) return yesAttemptForeign;
  const CString ext = name.Mid(dot);
  // Walks a list separated by semicolons. For ".mid;.midi" (length 10) the first piece is 0 to 4,
  // start becomes 5, the second piece is 5 to 10, and start 11 ends the loop. Because the
  // condition is "<=", a list ending in a semicolon yields an empty last piece, which is answered
  // as foreign.
  for (int start = 0; start <= extensions.GetLength();) {
    int end = extensions.Find(';', start);
    if (end < 0) end = extensions.GetLength();
    const CString piece = extensions.Mid(start, end - start);
    if (piece.IsEmpty()) return yesAttemptForeign;
    if (piece.CompareNoCase(ext) == 0) return yesAttemptNative;
    start = end + 1;
  }
  return yesAttemptForeign;
}

// Makes a new document with its own frame and fills it from the source, passing the part on to the
// document's Clone. Returns null on failure, after a message when the document or the frame could
// not be created.
COrkenna4Doc* COrkennaMultiDocTemplate::Clone(COrkenna4Doc* source, CPart* part) {
  auto* doc = dynamic_cast<COrkenna4Doc*>(CreateNewDocument());
  if (doc == nullptr) {
    AfxMessageBox(kIdFailedToCreate);
    return nullptr;
  }
  // While the frame is being made, a frame that fails must not take the document down with it.
  // With the flag off, the delete in the failure branch below is the one that frees it; with the
  // flag on, the document could be deleted twice.
  doc->m_bAutoDelete = FALSE;
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  doc->m_bAutoDelete = TRUE;
  if (frame == nullptr) {
    AfxMessageBox(kIdFailedToCreate);
    delete doc;
    return nullptr;
  }
  SetDefaultTitle(doc);
  if (!doc->Clone(source, part)) {
    // From here the frame and its view control the document's life: destroying the frame removes
    // the last view, and the document then deletes itself because m_bAutoDelete is on again. An
    // extra delete here would free it twice.
    frame->DestroyWindow();
    return nullptr;
  }
  // Counted after the copy has succeeded, so a failed clone uses up no number of an untitled
  // title. The first update of the views also waits until now, so that they start with the copied
  // content.
  ++m_nUntitledCount;
  InitialUpdateFrame(frame, doc, TRUE);
  return doc;
}

// ---- The application ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COrkenna4App, CWinApp)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_APP_EXIT, OnAppExitCommand)
  ON_COMMAND(kCmdFileOpenQvf, OnFileOpenQvf)
  ON_COMMAND(kCmdFilePrintSetup, OnFilePrintSetup)
  ON_COMMAND(kCmdFileOpenRecentQvf, OnFileOpenRecentQvf)
  ON_COMMAND(kCmdFileOpenMidiConvert, OnFileOpenMidiConvert)
  ON_COMMAND(kCmdFileNewMidi, OnFileNewMidi)
  ON_COMMAND(kCmdFileNewMidiRec, OnFileNewMidiRec)
  ON_COMMAND(kCmdRecognition, OnRecognition)
  ON_UPDATE_COMMAND_UI(kCmdRecognition, OnUpdateRecognition)
  ON_COMMAND(kCmdAcquire, OnAcquire)
  ON_UPDATE_COMMAND_UI(kCmdAcquire, OnUpdateAcquire)
  ON_COMMAND(kCmdSelectScanner, OnSelectScanner)
  ON_UPDATE_COMMAND_UI(kCmdSelectScanner, OnUpdateSelectScanner)
  ON_COMMAND(kCmdScanSystemDialog, OnScanSI)
  ON_UPDATE_COMMAND_UI(kCmdScanSystemDialog, OnUpdateScanSI)
  ON_COMMAND(kCmdScanScannerInterface, OnScanUI)
  ON_UPDATE_COMMAND_UI(kCmdScanScannerInterface, OnUpdateScanUI)
  ON_COMMAND(kCmdTimeFormatSBT, OnOptionsTimeFormatSBT)
  ON_UPDATE_COMMAND_UI(kCmdTimeFormatSBT, OnUpdateOptionsTimeFormatSBT)
  ON_COMMAND(kCmdTimeFormatTick, OnOptionsTimeFormatTick)
  ON_UPDATE_COMMAND_UI(kCmdTimeFormatTick, OnUpdateOptionsTimeFormatTick)
  ON_COMMAND(kCmdVelocityNumeric, OnOptionsVelocityFormatNumeric)
  ON_UPDATE_COMMAND_UI(kCmdVelocityNumeric, OnUpdateOptionsVelocityFormatNumeric)
  ON_COMMAND(kCmdVelocityPercentage, OnOptionsVelocityFormatPercentage)
  ON_UPDATE_COMMAND_UI(kCmdVelocityPercentage, OnUpdateOptionsVelocityFormatPercentage)
  ON_COMMAND(kCmdFileOpenImage, OnFileOpenImage)
  ON_COMMAND(kCmdDiscover, OnDiscoverOrkenna)
  ON_COMMAND(kCmdHelpManualOnline, OnHelpUsingOrkennaOnline)
  ON_COMMAND(kCmdHelpManualOffline, OnHelpUsingOrkennaOffline)
  ON_COMMAND(kCmdQuickRefOnline, OnHelpQuickReferenceGuideOnline)
  ON_COMMAND(kCmdQuickRefOffline, OnHelpQuickReferenceGuideOffline)
  ON_COMMAND(kCmdInstrumentPlayerManual, OnHelpUsingAriaPLayer)
  ON_COMMAND(kCmdHelpOnline, OnHelpOnline)
  ON_COMMAND(kCmdHelpUpdates, OnHelpUpdates)
  ON_COMMAND(kCmdAudioMidiSetup, OnOpenAudioMidiSetup)
  ON_COMMAND(kCmdDevelopmentBuild, OnDevelopmentBuild)
  ON_COMMAND(kCmdSettings, OnOptionsSettings)
  ON_COMMAND(kCmdAbout, OnAppAbout)
END_MESSAGE_MAP()

COrkenna4App::COrkenna4App()
    : CWinApp(nullptr), m_pClipboard(new CClipboard), m_pMidiClipboard(new CMidiClipboard) {
  // The MIDI windows cut, copy and paste through the application's
  // clipboard.
  CMidiPianoRoll::SetClipboard(m_pMidiClipboard);
}

// Frees what the application owns: the dictionaries made on demand by GetDictionary and the two
// clipboards made in the constructor.
COrkenna4App::~COrkenna4App() {
  for (CDictionary*& dictionary : m_pDictionaries) {
    delete dictionary;
    dictionary = nullptr;
  }
  delete m_pClipboard;
  // The piano roll keeps the MIDI clipboard in a static pointer that would outlive the object. It
  // is cleared before the delete, but only while it still refers to this application's clipboard,
  // so one set by somebody else stays in place.
  if (CMidiPianoRoll::GetClipboard() == m_pMidiClipboard) CMidiPianoRoll::SetClipboard(nullptr);
  delete m_pMidiClipboard;
  // The same care for the global properties: their owner is reset only if it is still this
  // application, so that they are not left pointing at a destroyed object.
  if (g_Properties.GetOwner() == this) g_Properties.SetOwner(nullptr);
}

// Maps the type of a MIDI window to the template that makes its frame, and gives null for an
// unknown type. The overview's template is held by a smart pointer and lent out here, so callers
// must not delete it.
CMultiDocTemplate* COrkenna4App::GetMidiTemplate(int type) const {
  switch (type) {
    case MIDI_VIEW_PIANO_ROLL: return m_pPianoRollTemplate;
    case MIDI_VIEW_EVENT_LIST: return m_pEventListTemplate;
    case MIDI_VIEW_KARAOKE: return m_pKaraokeTemplate;
    case MIDI_VIEW_OVERVIEW: return m_pOverviewFrameTemplate.get();
    default: return nullptr;
  }
}

// Made and loaded at the first request, one dictionary each for languages 0 and 1; any other
// language gives null. The load is tried again at each call until IsLoaded reports true, and a
// dictionary that could not be loaded is still returned, so a result other than null does not
// prove that it holds words. The application keeps ownership.
CDictionary* COrkenna4App::GetDictionary(int language) {
  const char* name = CDictionaryStore::FileName(language);
  if (name == nullptr || language < 0 || language > 1) return nullptr;
  CDictionary*& dictionary = m_pDictionaries[language];
  if (dictionary == nullptr) dictionary = new CDictionary;
  if (!dictionary->IsLoaded()) dictionary->LoadFromTextFile((plat::BundleResourcesFolder() + "/" + name).c_str());
  return dictionary;
}

void COrkenna4App::RemoveSepFromTB(CToolBarCtrl& toolBar) {
  // From the last button to the first, over the visible buttons only: a
  // separator goes when it is the last visible button, the first button, or
  // follows (in this walk) another separator.
  bool previousWasSeparator = false;
  bool anyVisibleSeen = false;
  // Going downwards keeps the indices still to be visited valid after DeleteButton. With S for a
  // separator, the row S A S S B S becomes A S B: the last S has no visible button after it, of
  // the middle pair the left one follows a separator in this walk, and the S at index 0 has
  // nothing before it.
  for (int i = toolBar.GetButtonCount() - 1; i >= 0; --i) {
    TBBUTTON button{};
    if (!toolBar.GetButton(i, &button) || (button.fsState & TBSTATE_HIDDEN) != 0) continue;
    const bool separator = (button.fsStyle & TBSTYLE_SEP) != 0;
    bool first = true;  // no visible button before it
    // Hidden buttons do not count, so a separator preceded only by hidden buttons is still treated
    // as the first one. The inner loop ends at the first visible button it meets.
    for (int j = 0; j < i && first; ++j) {
      TBBUTTON before{};
      first = !(toolBar.GetButton(j, &before) && (before.fsState & TBSTATE_HIDDEN) == 0);
    }
    if (separator && (!anyVisibleSeen || first || previousWasSeparator)) {
      toolBar.DeleteButton(i);
      // The separator before a deleted one is now next to the same
      // neighbour: the state of the walk stays.
      continue;
    }
    anyVisibleSeen = true;
    previousWasSeparator = separator;
  }
}

// Finds the menu that directly holds the command, not the item itself. An item that opens a
// submenu is searched through, but its own identifier is not compared. Null menus, identifier 0
// and commands that are not found give null.
CMenu* COrkenna4App::FindSubMenu(CMenu* menu, UINT id) {
  if (menu == nullptr || id == 0 || menu->GetMacMenu() == nullptr) return nullptr;
  // Depth first in item order: an item with a submenu is searched through
  // before the items after it.
  std::function<plat::Menu*(plat::Menu*)> search = [&](plat::Menu* m) -> plat::Menu* {
    // Items are numbered from 1, so the last index equals the count.
    for (uint16_t index = 1; index <= m->countItems(); ++index) {
      if (plat::Menu* sub = m->submenu(index)) {
        if (plat::Menu* found = search(sub)) return found;
      } else if (m->itemCommandID(index) == id) {
        return m;
      }
    }
    return nullptr;
  };
  plat::Menu* found = search(menu->GetMacMenu());
  if (found == nullptr) return nullptr;
  // For the top level the caller gets its own object back. For a deeper menu it gets a wrapper
  // kept in m_SubMenus, which the application owns: callers must not delete it, and later calls
  // for the same menu return the same object.
  if (found == menu->GetMacMenu()) return menu;
  std::unique_ptr<CMenu>& wrapper = m_SubMenus[found];
  // A wrapper does not own its menu, so one kept from a menu since gone
  // stands for whatever menu lives at that address now.
  if (wrapper == nullptr) wrapper = std::make_unique<CMenu>(found, false);
  return wrapper.get();
}

void COrkenna4App::InstallHandlers() { CWinApp::InstallHandlers(); }

// Problems with the music font, the text tables or the sample images do not stop the start; only a
// main frame that cannot be loaded returns FALSE. Before a step is moved, check what the later
// ones read: sExeDir, the owner of the properties, the templates and the main window are all set
// along the way.
BOOL COrkenna4App::InitInstance() {
  // 1. Application name, handlers (commands, the open-documents event), the
  // idle timer.
  CWinApp::InitInstance();
  // 2. The executable's folder.
  sExeDir = plat::ExecutableFolder();
  while (sExeDir.size() > 1 && sExeDir.back() == '/') sExeDir.pop_back();
  // 3. The splash.
  if (m_splash.Create(CSplash::IDD)) m_splash.Show();
  // 4. The preferences domain.
  SetRegistryKey(kIdRegistryKey);
  // 5. The music font (a warning only).
  VerifyFontVersion();
  // 6. The recent files.
  LoadStdProfileSettings(4);
  // 7. The application preferences, normal set then hidden set.
  g_Properties.SetOwner(this);
  // The voice names are gathered first because BuildApplicationProperties takes them as an
  // argument.
  std::list<CString> instruments;
  PreparePartTemplateList(instruments);
  BuildApplicationProperties(this, instruments);
  // A static hook, so the handler gets no object: it finds the application and the active score by
  // itself.
  CDialogPropertiesManager::s_pfnAfterApply = &COrkenna4App::ApplyPreferencesToActiveScore;
  BuildApplicationHiddenProperties(this, CNativeSoundsPlayer::GetDefaultPlugins());
  // 8. No chord chosen in the chord chooser yet; chord symbols ask the user
  // through it.
  CGuchMainDlg::ForgetLastChord();
  InstallGuchChooser();
  // 9. The recognition library's data.
  varnok::Environment::init(sExeDir + "/varnok");
  // The text engine's trained tables (a refusal is logged; the engine then
  // rejects every character).
  {
    std::string error;
    LoadTextRecognitionTables(plat::BundleResourcesFolder(), error);
  }
  // The readers the recognition's notation stages read numbers and marks
  // through: fret numbers, and per page the rectangle and tuplet readers.
  CTabNumberReader::Install();
  CPageReaders::Install();
  // The notation stages in every recognised page, with the stem, key and
  // leftover searches of the recognisers, as the headless recogniser runs
  // them with --stages: the pages' notes, rests and clefs reach the score.
  InstallRecognitionStages();
  // 10. The sample page images.
  CopySampleTiffFiles();
  // 11. The user folder.
  CreateDirectoryRecursively(GetDefaultUserDir(CString()));
  // Laid-out pages, lines and staves for the score model, and the spacer
  // that respaces a bar after an edit.
  CLaidOutFactory::Install();
  CBarSpacer::Install();
  // The recognition dialog lists the pages of a PDF through the image
  // module's conversion.
  SetPdfToTiffConverter([](const char* pdf, const char* tiff) { return PDFtoTiff(pdf, tiff) != FALSE; });
  // 12. The six document templates, in the order of their masks: the
  // score (1), the MIDI file (2), the piano roll (4), the event list (8),
  // the karaoke window (16) and the page images (32). The three MIDI window
  // templates make frames for documents of the first two.
  m_pScoreTemplate = new COrkennaMultiDocTemplate(kScoreTemplateId, RUNTIME_CLASS(COrkenna4Doc),
                                                  RUNTIME_CLASS(CEMFFrame), RUNTIME_CLASS(COrkenna4View));
  // The order of these AddDocTemplate calls is a contract. GetTemplate and EnumerateDocuments give
  // the first template bit 1, the second bit 2 and so on up to 32, and IsActive answers with the
  // same values. A template inserted in between would shift the bits of those after it. The first
  // place also makes the score template the fallback of MatchDocTemplate.
  AddDocTemplate(m_pScoreTemplate);
  m_pMidiOverviewTemplate = new CMultiExtDocTemplate(kMidiTemplateId, RUNTIME_CLASS(COrkenna4Doc),
                                                     RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(COrkenna4View));
  AddDocTemplate(m_pMidiOverviewTemplate);
  m_pPianoRollTemplate = new CMultiExtDocTemplate(kMidiTemplateId, RUNTIME_CLASS(COrkenna4Doc),
                                                  RUNTIME_CLASS(CMidiFrame), RUNTIME_CLASS(CMidiPianoRoll));
  AddDocTemplate(m_pPianoRollTemplate);
  m_pEventListTemplate = new CMultiExtDocTemplate(kMidiTemplateId, RUNTIME_CLASS(COrkenna4Doc),
                                                  RUNTIME_CLASS(CMidiBaseFrame), RUNTIME_CLASS(CMidiEventList));
  AddDocTemplate(m_pEventListTemplate);
  m_pKaraokeTemplate = new CMultiExtDocTemplate(kKaraokeTemplateId, RUNTIME_CLASS(COrkenna4Doc),
                                                RUNTIME_CLASS(CMidiKaraokeFrame), RUNTIME_CLASS(CMidiKaraokeView));
  AddDocTemplate(m_pKaraokeTemplate);
  m_pImageTemplate = new CMultiExtDocTemplate(kImageTemplateId, RUNTIME_CLASS(CImageDoc), RUNTIME_CLASS(CImageFrame),
                                              RUNTIME_CLASS(CImageView));
  AddDocTemplate(m_pImageTemplate);
  // Not passed to AddDocTemplate, so it has no bit in the masks and takes no part in matching
  // files to templates. For the same reason the framework does not free it; the smart pointer
  // does.
  m_pOverviewFrameTemplate = std::make_unique<CMultiDocTemplate>(
      kMidiTemplateId, RUNTIME_CLASS(COrkenna4Doc), RUNTIME_CLASS(CMidiFrame), RUNTIME_CLASS(CMidiOverView));
  // The MIDI windows reach the application through these static hooks instead of calling its
  // classes directly. A document that is not a COrkenna4Doc gives null, which the caller has to
  // expect.
  CMidiView::s_pOpenMidiView = [](CDocument* document, int type, CMidiPart* part, CMidiTrack* track) -> CMidiView* {
    auto* doc = dynamic_cast<COrkenna4Doc*>(document);
    return doc != nullptr ? doc->NewMidiView(type, part, track) : nullptr;
  };
  CMidiView::s_pJukeboxPlaying = &CJukebox::IsPlaying;
  CMidiView::s_pCloseTaskWindow = &CTaskDlg::CloseTaskDlg;
  // Used when the program starts without files: the drawn task window then counts as being ready.
  // When files were given, the report is left to NoteDocumentDrawn.
  CTaskDlg::s_pDrawn = [] {
    if (COrkenna4App* app = GetOrkennaApp(); app != nullptr && app->m_bReportReady && app->m_nFilesGiven == 0)
      app->ReportReady();
  };
  CMidiView::s_pHistoryDropDown = [](int command, CView* view) {
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) frame->OnToolbarDropDown(command, view);
  };
  // 13. The main frame.
  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(kMainFrameId, kMainFrameStyle)) {
    delete frame;
    // The splash has to be taken down on this way out as well, since step 15 is not reached.
    m_splash.Finalize();
    return FALSE;
  }
  m_pMainWnd = frame;
  AfxGetModuleState()->m_pMainWnd = frame;
  frame->ShowWindow(SW_SHOW);
  // 14. Playback and MIDI.
  AppSeams().playback->Start();
  // 15. The splash goes.
  m_splash.Finalize();
  // 16. Scanning.
  if (AppSeams().recognition->IsScannerPresent()) m_nRequestFlags |= kRequestScannerPresent;
  // 17. The other notation program.
  LocalizeFinale();
  // 18. Autosave recovery, or the task window and the quick-reference guide.
  if (AppSeams().autoSave->IsAnythingToRetrieve()) {
    // Posted and not called, so that recovery runs from the message loop once InitInstance has
    // returned. When there is something to recover, neither the task window nor the question about
    // the guide is posted.
    frame->PostMessage(WM_QZ_RETRIEVEAUTOSAVED);
  } else {
    if (GetPropertyValue_bool(kShowTaskWindow)) {
      // Makes OnIdle hold back the ready report, which then waits until the task window has been
      // drawn.
      m_bTaskWindowAtStart = true;
      frame->PostMessage(WM_COMMAND, kCmdShowTaskWindow);
    }
    frame->PostMessage(WM_COMMAND, kCmdAskForQuickRefGuide);
  }
  return TRUE;
}

void COrkenna4App::RetrieveAutoSaved() { AppSeams().autoSave->RetrieveNext(); }

int COrkenna4App::ExitInstance() {
  AppSeams().playback->Stop();
  AppSeams().toolBoxes->StorePalettes();
  return CWinApp::ExitInstance();
}

// FALSE tells the message loop that a message gives no cause for a new idle pass. Messages 1286 to
// 1289, 1291 and timers would otherwise each bring one, with its updating of commands and tool
// bars. The others, 1290 among them, and a null pointer get the framework's answer.
BOOL COrkenna4App::IsIdleMessage(MSG* pMsg) {
  if (pMsg != nullptr) {
    const UINT m = pMsg->message;
    if ((m >= 1286 && m <= 1289) || m == 1291 || m == WM_TIMER) return FALSE;
  }
  return CWinApp::IsIdleMessage(pMsg);
}

BOOL COrkenna4App::OnIdle(LONG lCount) {
  // The idle pass reports only for a start with neither files nor a task window, when no drawing
  // is awaited. In the other cases the hook of the task window or NoteDocumentDrawn reports.
  if (m_bReportReady && m_nFilesGiven == 0 && !m_bTaskWindowAtStart && m_pMainWnd != nullptr) ReportReady();
  return CWinApp::OnIdle(lCount);
}

// May be called for every drawing: ReportReady clears the flag, so later calls do nothing until it
// is set again.
void COrkenna4App::NoteDocumentDrawn() {
  if (m_bReportReady) ReportReady();
}

void COrkenna4App::ReportReady() {
  // Cleared before the output, so that one request brings one line. The flush matters when the
  // output goes to a pipe: it is buffered there, and a program waiting for the line would not see
  // it yet.
  m_bReportReady = false;
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
}

// True only when the current file, Marcanto11.ttf, is present. The search goes down from 11 to 01
// and stops at the first file it finds, but an older font and no font at all end alike, with the
// warning and false. InitInstance ignores the result and carries on.
bool COrkenna4App::VerifyFontVersion() {
  const std::string fonts = plat::BundleResourcesFolder() + "/fonts/";
  for (int version = kMusicFontVersion; version >= 1; --version) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d.ttf", szMarcantoPrefix, version);
    if (!FileExists(fonts + name)) continue;
    if (version == kMusicFontVersion) return true;
    break;
  }
  AfxMessageBox(kIdOldMusicFont, MB_ICONEXCLAMATION);
  return false;
}

// Runs at every start. CopyWhole skips the images that are already there, so only missing ones are
// written, and a sample the user has deleted comes back at the next start.
void COrkenna4App::CopySampleTiffFiles() {
  CString folderName;
  folderName.LoadString(kIdSampleFolder);
  const CString documents = GetDocumentsDir();
  if (documents.IsEmpty() || folderName.IsEmpty()) return;
  // The two strings are joined without a separator, so one of them has to bring the slash.
  const std::string target = std::string(LPCSTR(documents)) + LPCSTR(folderName);
  CreateDirectoryRecursively(CString(target.c_str()));
  // The images lie in the application folder's resources, which are
  // installed with the program.
  const std::string source = plat::BundleResourcesFolder() + "/samples/";
  for (const char* name : kSampleImages) CopyWhole(source + name, target + "/" + name);
}

void COrkenna4App::LocalizeFinale() {
  // The desktop has no creator codes: the other notation program is the
  // path the user stored, when it exists.
  const CString path = GetProfileString("Settings", "NotationProgram", "");
  // When no path is stored, or the stored one does not lead to a regular file, the member is left
  // empty, which stands for no such program.
  m_strFinalePath = FileExists(LPCSTR(path)) ? path : CString();
}

// Gives the default velocity for a code. Codes 3 to 10 climb in steps of 10 from 45 to 115, codes
// 0 to 2 give 0, and 11 to 15 follow no order. A code outside 0 to 15 gives 85, the same as code
// 7, so callers need not check the range.
int COrkenna4App::GetDefaultDynaVal(int code) {
  static const int kVelocities[16] = {0, 0, 0, 45, 55, 65, 75, 85, 95, 105, 115, 110, 110, 35, 125, 80};
  return code >= 0 && code < 16 ? kVelocities[code] : 85;
}

// ---- Templates and documents ----------------------------------------------------------

CDocTemplate* COrkenna4App::MatchDocTemplate(LPCSTR lpszPathName) {
  // Takes the first template that answers better than foreign and does not weigh the later ones
  // against it, so registration order decides when two templates claim the same extension. A file
  // nobody claims goes to the first template, the one for scores. Null is possible only while no
  // template is registered.
  CDocTemplate* first = nullptr;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    if (first == nullptr) first = t;
    CDocument* open = nullptr;
    if (t->MatchDocType(lpszPathName, open) > CDocTemplate::yesAttemptForeign) return t;
  }
  return first;
}

// Returns the template of the lowest bit set in the mask. Mask 6 (2 + 4) gives the second one, and
// mask 0, or a mask with bits above 32 only, gives null once the six registered templates have
// been passed.
CDocTemplate* COrkenna4App::GetTemplate(int mask) {
  int bit = 1;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr; bit <<= 1) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    if (mask & bit) return t;
  }
  return nullptr;
}

// Adds up the documents of the templates whose bits are set: mask 3 counts scores and MIDI files
// together, mask 63 covers all six templates.
int COrkenna4App::EnumerateDocuments(int mask) {
  int count = 0;
  int bit = 1;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr; bit <<= 1) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    if (!(mask & bit)) continue;
    // GetNextDoc advances d through its reference parameter, so the loop header does the stepping
    // and the body only counts.
    for (POSITION d = t->GetFirstDocPosition(); d != nullptr; t->GetNextDoc(d)) ++count;
  }
  return count;
}

// With no document window active, the main frame returns itself as the active frame. That case is
// turned into null, so a result other than null always belongs to a document window.
CView* COrkenna4App::GetActiveView() {
  auto* main = dynamic_cast<CFrameWnd*>(m_pMainWnd);
  CFrameWnd* frame = main != nullptr ? main->GetActiveFrame() : nullptr;
  return frame != nullptr && frame != main ? frame->GetActiveView() : nullptr;
}

CDocument* COrkenna4App::GetCurrentDocument() {
  CView* view = GetActiveView();
  return view != nullptr ? view->GetDocument() : nullptr;
}

// Answers with the matching bits and not with 1: mask 33 gives 32 while an image view is active,
// and mask 31 gives 30 for a MIDI view. Any CMidiView stands for all four MIDI bits (2 + 4 + 8 +
// 16), so the result cannot tell a piano roll from an event list. Without an active view it is 0.
int COrkenna4App::IsActive(int mask) {
  CView* view = GetActiveView();
  if (dynamic_cast<COrkenna4View*>(view) != nullptr) return mask & 1;
  if (dynamic_cast<CImageView*>(view) != nullptr) return mask & 32;
  if (dynamic_cast<CMidiView*>(view) != nullptr) return mask & 30;
  return 0;
}

void COrkenna4App::UpdateAllDocs(LPARAM hint, CObject* pHint) {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    // The null sender means that no view is left out of the update.
    for (POSITION d = t->GetFirstDocPosition(); d != nullptr;) t->GetNextDoc(d)->UpdateAllViews(nullptr, hint, pHint);
  }
}

// This and the next two methods pass the call on to the main frame. They do nothing, or return
// null, while the main window is not a CMainFrame, for instance before step 13 of InitInstance.
void COrkenna4App::ViewActivated(int kind, bool overlay) {
  if (auto* main = dynamic_cast<CMainFrame*>(m_pMainWnd)) main->ViewActivated(kind, overlay);
}

void COrkenna4App::MakeToolbarsLayout(int layout, int force) {
  if (auto* main = dynamic_cast<CMainFrame*>(m_pMainWnd)) main->MakeToolbarsLayout(layout, force);
}

CQZToolBox* COrkenna4App::GetToolBar(UINT id) {
  auto* main = dynamic_cast<CMainFrame*>(m_pMainWnd);
  return main != nullptr ? main->GetToolBar(id) : nullptr;
}

// The Open dialog, the last native file and the CD conversion all open their paths through here.
// Null means that nothing was opened; a document returned may have been open before the call, so a
// caller that wants to close it has to find that out first, as QZCD_Callback does.
CDocument* COrkenna4App::OpenDocumentFile(LPCSTR lpszFileName) {
  if (lpszFileName == nullptr) return nullptr;
  // A document opened another way makes the task window's choice moot.
  CTaskDlg::CloseTaskDlg();
  const CString path(lpszFileName);
  const CString name = FileNameOf(path);
  if (name == kStartRecognitionName || name == kStartScanningName) {
    if (m_pMainWnd != nullptr)
      m_pMainWnd->PostMessage(WM_COMMAND, name == kStartRecognitionName ? kCmdRecognition : kCmdAcquire);
    return nullptr;
  }
  // A document keeps paths shorter than the framework's path limit.
  if (path.GetLength() >= kMaxDocumentPath) {
    // A path of 259 bytes passes and one of 260 is refused. The message names only the file, not
    // the whole path.
    CString text;
    AfxFormatString1(text, kIdPathTooLong, name);
    AfxMessageBox(text, MB_ICONSTOP);
    return nullptr;
  }
  CDocTemplate* t = MatchDocTemplate(lpszFileName);
  if (t == nullptr) return nullptr;
  // MatchDocTemplate hands back the template alone, so the template is asked a second time to get
  // the open document itself.
  CDocument* open = nullptr;
  if (t->MatchDocType(lpszFileName, open) == CDocTemplate::yesAlreadyOpen && open != nullptr) {
    // An unchanged document just comes to the front. For a changed one the user decides: Yes
    // closes it, and control falls through to the open at the end, which reads the file again; No
    // brings it to the front with its changes. After the close the pointer is no longer valid,
    // which is why that way leads past the block below.
    bool bringToFront = !open->IsModified();
    if (!bringToFront) {
      CString text;
      AfxFormatString1(text, kIdReopenModified, open->GetTitle());
      if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES)
        open->OnCloseDocument();
      else
        bringToFront = true;
    }
    if (bringToFront) {
      POSITION pos = open->GetFirstViewPosition();
      // A document may have several windows; the one holding its first view is activated.
      if (CView* view = open->GetNextView(pos))
        if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(view->GetParentFrame())) frame->ActivateFrame(-1);
      return open;
    }
  }
  return t->OpenDocumentFile(lpszFileName, TRUE);
}

void COrkenna4App::OnFileNew() {
  if (m_pScoreTemplate != nullptr) m_pScoreTemplate->OpenDocumentFile(nullptr, TRUE);
}

void COrkenna4App::OnFileOpen() {
  CString filters;
  filters.LoadString(kIdOpenFilters);
  CFileDialog dialog(TRUE, "qvf", nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, filters);
  // Room for many chosen paths; a choice that does not fit is refused.
  std::vector<char> names(size_t(1) << 20, '\0');
  // The dialog's own record (the block GetOFN hands out is not read back).
  dialog.m_ofn.lpstrFile = names.data();
  dialog.m_ofn.nMaxFile = static_cast<DWORD>(names.size());
  dialog.m_ofn.nFilterIndex = static_cast<DWORD>(GetHiddenPropertyValue_int(kOpenFilterIndex));
  // The starting folder follows the active view: images, MIDI files, and otherwise scores, also
  // when no document is open.
  UINT folder = kLastScoreFolder;
  if (IsActive(32)) folder = kLastImageFolder;
  else if (IsActive(30)) folder = kLastMidiFolder;
  // Must stay alive until DoModal has returned, because the dialog's record holds only a pointer
  // to its characters.
  const CString initial = GetHiddenPropertyValue_string(folder);
  dialog.m_ofn.lpstrInitialDir = initial;
  const INT_PTR answer = dialog.DoModal();
  // A third answer besides OK and Cancel: the choice is refused as a whole and no file is opened.
  if (answer == 3) {
    AfxMessageBox(kIdTooManyFiles, MB_ICONEXCLAMATION);
    return;
  }
  if (answer != IDOK) return;
  // After a confirmed choice the stored entry goes back to 6, so that the 2 or 3 stored by the
  // MIDI and image commands does not preselect the filter of the next plain Open.
  SetHiddenPropertyValue_int(kOpenFilterIndex, 6);
  std::vector<CString> paths;
  for (POSITION pos = dialog.GetStartPosition(); pos != nullptr;) paths.push_back(dialog.GetNextPathName(pos));
  for (const CString& path : paths) OpenDocumentFile(path);
}

void COrkenna4App::OnFilePrintSetup() { plat::RunPageSetupDialog(); }

// OnFileOpen reads the filter entry to preselect from the hidden preferences, so the special open
// commands steer it by storing an entry first: 6 here, 3 for images and 2 for MIDI files.
void COrkenna4App::OnFileOpenQvf() {
  SetHiddenPropertyValue_int(kOpenFilterIndex, 6);
  OnFileOpen();
}

void COrkenna4App::OnFileOpenImage() {
  SetHiddenPropertyValue_int(kOpenFilterIndex, kOpenFilterImages);
  OnFileOpen();
}

void COrkenna4App::OnFileOpenRecentQvf() {
  const CString path = GetHiddenPropertyValue_string(kLastNativeFile);
  if (!path.IsEmpty()) OpenDocumentFile(path);
}

void COrkenna4App::OnFileOpenMidiConvert() {
  // The dialog and the opening both run inside OnFileOpen, so the bit can be set before the call
  // and taken back straight after it.
  m_nRequestFlags |= kRequestConvertOpenedMidi;
  SetHiddenPropertyValue_int(kOpenFilterIndex, kOpenFilterMidi);
  OnFileOpen();
  // The opened file's window took the request; a cancelled or refused open
  // must not leave it for the next MIDI file.
  m_nRequestFlags &= ~unsigned(kRequestConvertOpenedMidi);
}

void COrkenna4App::OnFileNewMidi() {
  // The bit goes up before the open because the document and its window are made within that call;
  // set afterwards, it would come too late for them. OnFileNewMidiRec and OnRecognition work in
  // the same way.
  m_nRequestFlags |= kRequestNewMidi;
  if (m_pMidiOverviewTemplate != nullptr) m_pMidiOverviewTemplate->OpenDocumentFile(nullptr, TRUE);
}

void COrkenna4App::OnFileNewMidiRec() {
  m_nRequestFlags |= kRequestNewMidi | kRequestMidiRecord;
  if (m_pMidiOverviewTemplate != nullptr) m_pMidiOverviewTemplate->OpenDocumentFile(nullptr, TRUE);
}

void COrkenna4App::OnRecognition() {
  m_nRequestFlags |= kRequestRecognition;
  if (m_pScoreTemplate != nullptr) m_pScoreTemplate->OpenDocumentFile(nullptr, TRUE);
}

void COrkenna4App::OnUpdateRecognition(CCmdUI*) {}

void COrkenna4App::OnAcquire() { AppSeams().recognition->Acquire(); }

// The bit is set during start-up, when the recognition service reports a scanner; the command for
// selecting a scanner takes its state from here too.
void COrkenna4App::OnUpdateAcquire(CCmdUI* pCmdUI) { pCmdUI->Enable((m_nRequestFlags & kRequestScannerPresent) != 0); }

void COrkenna4App::OnSelectScanner() {
  AppSeams().recognition->SelectScanner(GetPropertyValue_bool(kScanThroughHelperProgram));
}

void COrkenna4App::OnUpdateSelectScanner(CCmdUI* pCmdUI) { OnUpdateAcquire(pCmdUI); }

// The two scan commands are a radio pair over bit 0x8, and the other scan options are kept:
// options 0xC become 0x4 here and 0xC again through OnScanUI.
void COrkenna4App::OnScanSI() {
  SetHiddenPropertyValue_dword(kScanOptions,
                               GetHiddenPropertyValue_dword(kScanOptions) & ~kScanThroughScannerInterface);
}

void COrkenna4App::OnUpdateScanSI(CCmdUI* pCmdUI) {
  pCmdUI->SetRadio((GetHiddenPropertyValue_dword(kScanOptions) & kScanThroughScannerInterface) == 0);
}

void COrkenna4App::OnScanUI() {
  SetHiddenPropertyValue_dword(kScanOptions, GetHiddenPropertyValue_dword(kScanOptions) | kScanThroughScannerInterface);
}

void COrkenna4App::OnUpdateScanUI(CCmdUI* pCmdUI) {
  pCmdUI->SetRadio((GetHiddenPropertyValue_dword(kScanOptions) & kScanThroughScannerInterface) != 0);
}

int COrkenna4App::QZCD_Callback(LPCSTR scorePath, LPCSTR midiPath) {
  if (scorePath == nullptr || midiPath == nullptr || m_pScoreTemplate == nullptr) return 0;
  // Set before a document may be opened below and cleared at the end. An early return added in
  // between would leave the bit up for later, ordinary opens.
  m_nRequestFlags |= kRequestCDConversion;
  int result = 0;
  bool found = false;
  const CString path(scorePath);
  // A score already open under exactly this path is converted where it is and stays open. The
  // comparison here respects case, unlike the one in MatchDocType.
  for (POSITION pos = m_pScoreTemplate->GetFirstDocPosition(); pos != nullptr;) {
    auto* doc = dynamic_cast<COrkenna4Doc*>(m_pScoreTemplate->GetNextDoc(pos));
    if (doc == nullptr || doc->GetPathName() != path) continue;
    found = true;
    // 1 for success and 0 for failure; the result also stays 0 when the file cannot be opened or
    // is no COrkenna4Doc.
    result = doc->AutoSaveAsMidi(midiPath) ? 1 : 0;
  }
  if (!found) {
    // A document open under the path in another letter case comes back from
    // the open: it is the user's and stays open (closing it would drop its
    // changes); only a document opened here is closed again.
    std::vector<CDocument*> before;
    // Records the open documents before the call, the only moment when a new one can still be told
    // from an old one. All templates are covered, since the path may be matched to any of them.
    for (POSITION t = GetFirstDocTemplatePosition(); t != nullptr;) {
      CDocTemplate* tmpl = GetNextDocTemplate(t);
      for (POSITION d = tmpl->GetFirstDocPosition(); d != nullptr;) before.push_back(tmpl->GetNextDoc(d));
    }
    if (CDocument* opened = OpenDocumentFile(scorePath)) {
      if (auto* doc = dynamic_cast<COrkenna4Doc*>(opened)) result = doc->AutoSaveAsMidi(midiPath) ? 1 : 0;
      if (std::find(before.begin(), before.end(), opened) == before.end()) opened->OnCloseDocument();
    }
  }
  m_nRequestFlags &= ~unsigned(kRequestCDConversion);
  return result;
}

void COrkenna4App::SetFormatPreference(UINT id, int value) {
  // Choosing the format already in force ends here, which spares all the open views a needless
  // update.
  if (GetHiddenPropertyValue_int(id) == value) return;
  SetHiddenPropertyValue_int(id, value);
  UpdateAllDocs(0, nullptr);
}

void COrkenna4App::OnOptionsTimeFormatSBT() { SetFormatPreference(kMidiTimeFormat, 0); }
void COrkenna4App::OnOptionsTimeFormatTick() { SetFormatPreference(kMidiTimeFormat, 1); }
// The two preferences count differently: for time 0 is the first command and 1 the tick format,
// whereas for velocity 1 is numeric and 0 percentage. The update handlers below test the same
// values, so a change has to be made in both places.
void COrkenna4App::OnOptionsVelocityFormatNumeric() { SetFormatPreference(kVelocityFormat, 1); }
void COrkenna4App::OnOptionsVelocityFormatPercentage() { SetFormatPreference(kVelocityFormat, 0); }

void COrkenna4App::OnUpdateOptionsTimeFormatSBT(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(GetHiddenPropertyValue_int(kMidiTimeFormat) == 0);
}
void COrkenna4App::OnUpdateOptionsTimeFormatTick(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(GetHiddenPropertyValue_int(kMidiTimeFormat) == 1);
}
void COrkenna4App::OnUpdateOptionsVelocityFormatNumeric(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(GetHiddenPropertyValue_int(kVelocityFormat) == 1);
}
void COrkenna4App::OnUpdateOptionsVelocityFormatPercentage(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(GetHiddenPropertyValue_int(kVelocityFormat) == 0);
}

void COrkenna4App::OnAppExitCommand() {
  // The one quit path: the quit request, which may be refused.
  plat::sendAppleEvent(plat::AppleEvent(plat::kCoreEventClass, plat::kAEQuitApplication));
}

// ---- Help -------------------------------------------------------------------------------

bool COrkenna4App::TryToOpenManual(UINT id) {
  // False means that the manual could not be opened, whether the string is empty, the file is
  // missing or the launcher failed. The caller can then try another one.
  CString relative;
  relative.LoadString(id);
  if (relative.IsEmpty()) return false;
  // Joined without a separator, so the installation folder or the relative path has to supply the
  // slash.
  const std::string path = std::string(LPCSTR(GetInstallationDir())) + LPCSTR(relative);
  if (!FileExists(path)) return false;
  return plat::OpenWithDefaultApplication(path);
}

// The leading "::" selects the free function. Without it the method would find itself and call
// itself without end.
bool COrkenna4App::ShowWWWAddress(const CString& address) { return ::ShowWWWAddress(address); }
bool COrkenna4App::ShowWWWAddress(UINT id) { return ::ShowWWWAddress(id); }

void COrkenna4App::OnDiscoverOrkenna() { ShowWWWAddress(kIdProductPage); }
void COrkenna4App::OnHelpQuickReferenceGuideOnline() { ShowWWWAddress(kIdQuickRefPage); }
void COrkenna4App::OnHelpOnline() { ShowWWWAddress(kIdHelpPage); }
void COrkenna4App::OnHelpUpdates() { ShowWWWAddress(kIdUpdatesPage); }

void COrkenna4App::OnHelpUsingOrkennaOnline() {
  CDownloadManualDlg dialog;
  dialog.DoModal();
}

void COrkenna4App::OnHelpUsingOrkennaOffline() {
  // The second form is tried only when the first could not be opened, and the warning appears only
  // when both have failed.
  if (TryToOpenManual(kIdManual) || TryToOpenManual(kIdManualOtherForm)) return;
  CDownloadManualDlg::ShowWarning();
}

void COrkenna4App::OnHelpQuickReferenceGuideOffline() { TryToOpenManual(kIdQuickRefGuide); }
void COrkenna4App::OnHelpUsingAriaPLayer() { TryToOpenManual(kIdInstrumentPlayerManual); }

void COrkenna4App::OnOpenAudioMidiSetup() {
  CString program;
  program.LoadString(kIdAudioMidiSetupProgram);
  // An empty program name counts as a failed start, so the user gets the message in that case as
  // well.
  if (!program.IsEmpty() && plat::StartHelperProgram({std::string(LPCSTR(program))})) return;
  CString text;
  AfxFormatString1(text, kIdAudioMidiSetupFailed, program);
  AfxMessageBox(text, MB_ICONEXCLAMATION);
}

void COrkenna4App::OnDevelopmentBuild() {
  CString text, title;
  text.LoadString(kIdDevelopmentBuildText);
  title.LoadString(kIdDevelopmentBuildTitle);
  // Called directly because this box needs a title of its own, which AfxMessageBox does not take.
  AfxDefaultDoMessageBox(text, MB_ICONEXCLAMATION, 0, title);
}

void COrkenna4App::OfferQuickReferenceGuide() {
  CString relative;
  relative.LoadString(kIdQuickRefGuide);
  // Without the guide's file the question is not asked, so a Yes is not followed by nothing.
  // TryToOpenManual repeats the check when it opens the file.
  if (relative.IsEmpty() || !FileExists(std::string(LPCSTR(GetInstallationDir())) + LPCSTR(relative))) return;
  if (AfxMessageBox(kIdQuickRefQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES) TryToOpenManual(kIdQuickRefGuide);
}

// ---- Relays for worker threads ---------------------------------------------------------

int COrkenna4App::RelayToMainThread(UINT message, WPARAM wParam, LPARAM lParam) {
  // For worker threads only: Request sleeps until the main thread has handled the message, so a
  // call made on the main thread would wait for itself forever. With no main window, or when the
  // post fails, the result is 0 at once and nothing waits. That 0 cannot be told from an answer of
  // 0.
  CWnd* main = m_pMainWnd;
  return m_Relay.Request(
      [this, main](UINT msg, WPARAM w, LPARAM l) {
        // Called with the relay's request lock held: this request is the
        // one being served from here to its answer.
        m_bMainThreadDone = false;
        return main != nullptr && main->PostMessage(msg, w, l) != FALSE;
      },
      message, wParam, lParam);
}

// The dialog travels as a bare pointer in the message. It stays valid because the calling worker,
// which keeps ownership, sleeps here until the dialog has been answered.
int COrkenna4App::DoModalInMainThread(CDialog* dialog) {
  return RelayToMainThread(WM_QZ_DOMODAL, 0, reinterpret_cast<LPARAM>(dialog));
}

int COrkenna4App::MessageBoxInMainThread(UINT textId, UINT captionId) {
  return RelayToMainThread(WM_QZ_MESSAGEBOX, textId, captionId);
}

int COrkenna4App::MessageBoxInMainThread(const CString& text, const CString& caption) {
  if (m_pMainWnd == nullptr) return 0;
  // The message carries pointers into the caller's two strings and no copies. That holds only
  // because this call does not return before the answer; a version that did not wait would have to
  // copy the texts.
  return RelayToMainThread(WM_QZ_MESSAGEBOXSTR, reinterpret_cast<WPARAM>(LPCSTR(text)),
                           reinterpret_cast<LPARAM>(LPCSTR(caption)));
}

void COrkenna4App::AnswerWorker(int result) {
  // Both members are set before Answer wakes the worker. Set afterwards, the done flag could
  // overwrite the reset made by the next worker's request, which may start as soon as the first
  // has its answer.
  m_nMainThreadResult = result;
  m_bMainThreadDone = true;
  m_Relay.Answer(result);
}

void COrkenna4App::OnOptionsSettings() { OnOptionsSettingsPage(-1); }

void COrkenna4App::OnOptionsSettingsPage(int pageNameId) { UserPropertiesDialog(nullptr, false, pageNameId); }

// Appends the names in the order of the voices and does not clear the list first. Each name is put
// into a CString of its own, so the CVoices object can go before the list is used.
void COrkenna4App::PreparePartTemplateList(std::list<CString>& names) {
  auto* voices = new CVoices;
  for (int i = 0; i < voices->GetCount(); ++i) names.push_back(CString(voices->m_voices[i].name));
  delete voices;
}

// Touches the active score alone. With a MIDI or image view active, or with nothing open, one of
// the pointers in this chain is null and the method returns without effect.
void COrkenna4App::ApplyPreferencesToActiveScore() {
  COrkenna4App* app = GetOrkennaApp();
  auto* view = app != nullptr ? dynamic_cast<COrkenna4View*>(app->GetActiveView()) : nullptr;
  COrkenna4Doc* doc = view != nullptr ? view->GetDocument() : nullptr;
  CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
  if (score == nullptr) return;
  // The score's own data comes first, then the pages are rearranged from it, and the palettes and
  // all the views of the document follow last, so that they show the finished state.
  score->RenumberBarlines();
  score->SetupLockToTimeSignatureInMIDI();
  score->SetupTimePositions();
  if (CScoreContext* context = view->GetContext()) context->RearrangePages();
  doc->UpdatePalettesData();
  doc->UpdateAllViews(nullptr);
}

void COrkenna4App::OnAppAbout() { AppAbout(nullptr); }

void COrkenna4App::AppAbout(CWnd* parent) {
  CAboutDlg about(0, parent);
  about.DoModal();
}
