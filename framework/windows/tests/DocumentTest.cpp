// Documents, document templates and the document manager under the private
// X server: a template makes a document with its frame and view; documents
// open through an archive, are changed, ask about unsaved changes, save,
// save as and close; failures are reported and never remove a file that was
// there before; the manager's New command and its file filters.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/drawing/CDC.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/CArchive.h"
#include "framework/foundation/CArchiveException.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CFileException.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CCommandLineInfo.h"
#include "framework/windows/CDocManager.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CMDIChildWnd.h"
#include "framework/windows/CMDIFrameWnd.h"
#include "framework/windows/CMultiDocTemplate.h"
#include "framework/windows/CNewTypeDlg.h"
#include "framework/windows/CRecentFileList.h"
#include "framework/windows/CView.h"
#include "framework/windows/CWinApp.h"
#include "platform/system/HelperProgram.h"
#include "platform/tests/EventPump.h"
#include "platform/tests/ScopedSettingsFolder.h"
#include "platform/tests/Unprivileged.h"
#include "platform/windows/Application.h"
#include "platform/windows/FileChooser.h"
#include "platform/windows/ControlScript.h"
#include "platform/windows/ListChooser.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

namespace fs = std::filesystem;

// The templates get their strings from MakeTemplate instead, which assigns m_strDocStrings after
// construction.
const UINT kTextResource = 59990;  // no string or menu bar of its own

// Gives "<missing>" when the file cannot be opened, for whatever reason, and "" when it opens but
// holds nothing. The save tests rely on that difference.
std::string ReadFile(const std::string& path) {
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeRead)) return "<missing>";
  std::string text(static_cast<size_t>(file.GetLength()), '\0');
  file.Read(text.data(), static_cast<UINT>(text.size()));
  return text;
}

// A failed ASSERT_TRUE returns from this helper only, so the calling test carries on without the
// file.
void WriteFile(const std::string& path, const std::string& text) {
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
  file.Write(text.data(), static_cast<UINT>(text.size()));
  file.Close();
}

// A document of plain text: its file is its text. A file starting with
// "!" fails to load as a short stream would.
class CTextDoc : public CDocument {
  DECLARE_DYNCREATE(CTextDoc)
 public:
  // Only loads: it reads until Read gives 0 bytes. Saving does not come through here, because
  // OnSaveDocument writes the text itself.
  void Serialize(CArchive& ar) override {
    ++serializeCalls;
    char buf[256];
    // Appends to what text already holds, so DeleteContents has to empty it before a load. A file
    // of 600 bytes cannot fit one pass of 256 and is gathered over several.
    for (UINT n; (n = ar.Read(buf, sizeof buf)) > 0;) text.append(buf, n);
    // Thrown after text has been filled, so a failed load leaves a partly loaded document for the
    // caller to discard. An empty text is tested first, because it has no first character to
    // compare.
    if (!text.empty() && text[0] == '!') AfxThrowArchiveException(CArchiveException::endOfFile);
  }
  void DeleteContents() override { text.clear(); }
  // Writes through the document's safe file; with failSave the write stops
  // half-way and the save fails.
  BOOL OnSaveDocument(LPCSTR lpszPathName) override {
    CFileException error;
    // A null result means the file could not be opened for writing. Nothing has been written or
    // released at that point, so returning FALSE is enough.
    CFile* file = GetFile(lpszPathName, CFile::modeCreate | CFile::modeWrite, &error);
    if (file == nullptr) return FALSE;
    if (failSave) {
      // Half the text goes out, 8 of the 16 bytes of "replacement text", and is flushed, so the
      // abandoned save has real partial output to get rid of.
      file->Write(text.data(), static_cast<UINT>(text.size() / 2));
      file->Flush();
      // TRUE abandons what was written. The modified flag is left alone on this path, since the
      // changes are still unsaved.
      ReleaseFile(file, TRUE);
      return FALSE;
    }
    file->Write(text.data(), static_cast<UINT>(text.size()));
    // Has to come before ReleaseFile: until then the new text is not at the path, and this records
    // what a reader of the path would find in the middle of a save.
    seenDuringSave = ReadFile(lpszPathName);
    ReleaseFile(file, FALSE);
    // Cleared only once the file has been released as complete, so a failure on the way never
    // marks the document as saved.
    SetModifiedFlag(FALSE);
    return TRUE;
  }
  std::string text;
  // Lets a test tell a file that loaded as empty text from one for which Serialize was not called
  // at all.
  int serializeCalls = 0;
  bool failSave = false;
  std::string seenDuringSave;  // what the path held just before the file closed
};
IMPLEMENT_DYNCREATE(CTextDoc, CDocument)

// A view that draws its document's text.
class CTextView : public CView {
  DECLARE_DYNCREATE(CTextView)
 public:
  void OnDraw(CDC* pDC) override {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, RGB(255, 255, 255));
    // The white fill above is drawn even when the view has no document; only the text depends on
    // one.
    if (CTextDoc* doc = static_cast<CTextDoc*>(GetDocument())) pDC->TextOut(10, 10, CString(doc->text.c_str()));
  }
  // Keeps the hint of each update in order of arrival. Creating a view may bring updates of its
  // own, so a test clears the list before the update it wants to see.
  void OnUpdate(CView*, LPARAM lHint, CObject*) override { hints.push_back(lHint); }
  std::vector<LPARAM> hints;
};
IMPLEMENT_DYNCREATE(CTextView, CView)

// The application: message boxes answer from a script and are recorded;
// OpenDocumentFile opens through the first template, as an application
// that picks its template would.
class CDocApp : public CWinApp {
 public:
  CDocApp() : CWinApp("DocumentTest") {}
  // Takes answers from the front, one per box, so {IDCANCEL, IDNO, IDYES} serves three questions
  // in that order. Once they run out each box gets IDOK, and no box waits for a user. The prompt
  // and its help ID are stored at the same index of their two lists.
  int DoMessageBox(LPCSTR lpszPrompt, UINT, UINT nIDPrompt) override {
    prompts.emplace_back(lpszPrompt);
    helpIds.push_back(nIDPrompt);
    if (answers.empty()) return IDOK;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  // The first template is used whatever the extension, so "open.dat" opens as text too. An
  // application with no template gives null.
  CDocument* OpenDocumentFile(LPCSTR lpszFileName) override {
    POSITION pos = GetFirstDocTemplatePosition();
    return pos ? GetNextDocTemplate(pos)->OpenDocumentFile(lpszFileName) : nullptr;
  }
  std::vector<std::string> prompts;
  std::vector<UINT> helpIds;
  std::vector<int> answers;
};

// Each test gets its own folder, application, text template and main frame. SetUp builds them in
// that order, and TearDown takes them apart with the documents first, while the frame and the
// application they depend on still exist.
class Documents : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp here, but TearDown still runs, which is why it checks m_app, m_main
    // and m_dir before using them.
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/orkenna-docs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    // The choosers are shared by the whole process. Without this reset, requests and answers left
    // by one test would show up in the next, for example in the check that RequestCount is 0.
    plat::SetFileChooser(nullptr);
    plat::SetListChooser(nullptr);
    plat::HeadlessFileChooser::Reset();
    plat::HeadlessListChooser::Reset();
    m_app = new CDocApp;
    m_app->InitApplication();  // ends static registration
    // Sets up the recent file list that the tests read through m_pRecentFileList, so it has to run
    // before a document is opened.
    m_app->LoadStdProfileSettings(4);
    // The parts between line breaks are, in order, the window title (empty here), the document
    // name, the name in the New dialog, the filter name and the extension. The second part gives
    // the titles "Text1" and "Text2".
    m_template = MakeTemplate("\nText\nText\nText Files (*.txt)\n.txt");
    m_app->AddDocTemplate(m_template);
    // Document frames stand beside the main frame.
    m_main = new CMDIFrameWnd;
    ASSERT_TRUE(m_main->LoadFrame(128));
    // Both the application and the module state hold the main window. TearDown takes it out of the
    // module state again, so the next test does not find a pointer to a destroyed frame.
    m_app->m_pMainWnd = m_main;
    AfxGetModuleState()->m_pMainWnd = m_main;
  }
  void TearDown() override {
    // Documents close before the main frame goes, as their own frames were made beside it.
    if (m_app) m_app->CloseAllDocuments(TRUE);
    if (m_main) {
      m_main->DestroyWindow();
      AfxGetModuleState()->m_pMainWnd = nullptr;
    }
    // Runs before the application is deleted, so that work left over from closing the windows
    // still finds it.
    test_support::pump(0);
    delete m_app;
    std::error_code ec;
    // The error_code form reports a failed removal through ec instead of throwing out of TearDown.
    // The folder name is empty if SetUp skipped, and then there is nothing to remove.
    if (!m_dir.empty()) fs::remove_all(m_dir, ec);
  }

  // Nothing here deletes the template: each caller hands the result to AddDocTemplate.
  static CMultiDocTemplate* MakeTemplate(const char* strings) {
    auto* t = new CMultiDocTemplate(kTextResource, RUNTIME_CLASS(CTextDoc), RUNTIME_CLASS(CMDIChildWnd),
                                    RUNTIME_CLASS(CTextView));
    t->m_strDocStrings = strings;
    return t;
  }
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }
  // The cast holds because the first template makes its documents from RUNTIME_CLASS(CTextDoc). A
  // file that fails to open gives null.
  CTextDoc* Open(const std::string& name) {
    return static_cast<CTextDoc*>(m_app->OpenDocumentFile(Path(name).c_str()));
  }
  // GetNextView moves pos on and leaves it null after the last view. The result is a copy of the
  // list, so it goes stale once a view is closed and has to be fetched again.
  static std::vector<CView*> ViewsOf(CDocument* doc) {
    std::vector<CView*> views;
    for (POSITION pos = doc->GetFirstViewPosition(); pos != nullptr;) views.push_back(doc->GetNextView(pos));
    return views;
  }
  // Needs a document with at least one view; at(0) throws std::out_of_range otherwise.
  static CFrameWnd* FrameOf(CDocument* doc) {
    return static_cast<CFrameWnd*>(ViewsOf(doc).at(0)->GetParentFrame());
  }

  // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the whole
  // life of the application and its profile settings.
  ScopedSettingsFolder m_settings;
  std::string m_dir;
  CDocApp* m_app = nullptr;
  CMultiDocTemplate* m_template = nullptr;
  CMDIFrameWnd* m_main = nullptr;
};

TEST_F(Documents, ATemplateMakesNumberedDocumentsWithTheirFramesAndViews) {
  // A null path asks for a new, untitled document. The template numbers these from 1.
  CTextDoc* first = static_cast<CTextDoc*>(m_template->OpenDocumentFile(nullptr));
  CTextDoc* second = static_cast<CTextDoc*>(m_template->OpenDocumentFile(nullptr));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetTitle(), "Text1");
  EXPECT_EQ(second->GetTitle(), "Text2");
  EXPECT_EQ(first->GetDocTemplate(), m_template);
  EXPECT_EQ(m_app->GetOpenDocumentCount(), 2);

  const std::vector<CView*> views = ViewsOf(first);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_TRUE(views[0]->IsKindOf(RUNTIME_CLASS(CTextView)));
  EXPECT_EQ(views[0]->GetDocument(), first);
  CFrameWnd* frame = FrameOf(first);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)));
  EXPECT_EQ(frame->m_nWindow, 0);  // the document's only frame
  CString caption;
  frame->GetWindowTextA(caption);
  EXPECT_EQ(caption, "Text1");

  // Drops hints received while the frame was being made, so that the 7 sent below has to be the
  // only entry.
  static_cast<CTextView*>(views[0])->hints.clear();
  first->UpdateAllViews(nullptr, 7);
  EXPECT_EQ(static_cast<CTextView*>(views[0])->hints, std::vector<LPARAM>{7});

  // Closing destroys the frame and the document.
  first->OnCloseDocument();
  // The count is awaited instead of read at once, because closing may finish only as events are
  // handled. The pointer first must not be used from here on.
  test_support::pumpUntil([&] { return m_app->GetOpenDocumentCount() == 1; });
  EXPECT_EQ(m_app->GetOpenDocumentCount(), 1);
  EXPECT_EQ(second->GetTitle(), "Text2");
}

// With no document name there is nothing to put a number after, so the title falls back to a fixed
// text without one.
TEST_F(Documents, AnEmptyTemplateNameUsesTheUntitledText) {
  CMultiDocTemplate* plain = MakeTemplate("");
  m_app->AddDocTemplate(plain);
  CDocument* doc = plain->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), "Untitled");
}

TEST_F(Documents, OpensChangesAsksSavesAndSavesAs) {
  WriteFile(Path("song.txt"), "hello");
  CTextDoc* doc = Open("song.txt");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->text, "hello");
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(std::string(doc->GetPathName()), Path("song.txt"));
  // The title is the file name without folder or extension: "song.txt" gives "song".
  EXPECT_EQ(doc->GetTitle(), "song");
  EXPECT_EQ(std::string((*m_app->m_pRecentFileList)[0]), Path("song.txt"));

  doc->text = "hello again";
  doc->SetModifiedFlag();
  // One answer for each of the three SaveModified calls below. Only Yes writes the file and clears
  // the modified flag; only Cancel returns FALSE.
  m_app->answers = {IDCANCEL, IDNO, IDYES};
  EXPECT_FALSE(doc->SaveModified());  // Cancel
  EXPECT_TRUE(doc->SaveModified());   // No: the changes stay unsaved
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(ReadFile(Path("song.txt")), "hello");
  EXPECT_TRUE(doc->SaveModified());   // Yes: saved in place
  EXPECT_EQ(ReadFile(Path("song.txt")), "hello again");
  EXPECT_FALSE(doc->IsModified());
  ASSERT_EQ(m_app->prompts.size(), 3u);
  EXPECT_EQ(m_app->prompts[0], "Do you want to save the changes to song?");
  EXPECT_EQ(m_app->helpIds[0], 61699u);
  // The document already has a path, so saving in place does not ask for one.
  EXPECT_EQ(plat::HeadlessFileChooser::RequestCount(), 0);

  // The Save command travels from the frame through its view to the document.
  doc->text = "hello once more";
  // The text was assigned without setting the modified flag, so this also shows that the Save
  // command writes a document that counts as unchanged.
  EXPECT_TRUE(FrameOf(doc)->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(ReadFile(Path("song.txt")), "hello once more");

  // Save As: the document takes the new path.
  plat::HeadlessFileChooser::QueueAnswer(Path("copy.txt"));
  doc->OnFileSaveAs();
  EXPECT_EQ(ReadFile(Path("copy.txt")), "hello once more");
  EXPECT_EQ(std::string(doc->GetPathName()), Path("copy.txt"));
  EXPECT_EQ(doc->GetTitle(), "copy");
  const plat::FileChoiceRequest request = plat::HeadlessFileChooser::LastRequest();
  EXPECT_FALSE(request.open);
  // A document that has a path proposes it in full; the extension is passed on without its dot,
  // and the filter pattern is made from it as "*.txt".
  EXPECT_EQ(request.proposedName, Path("song.txt"));
  EXPECT_EQ(request.defaultExtension, "txt");
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].name, "Text Files (*.txt)");
  EXPECT_EQ(request.filters[0].patterns, std::vector<std::string>{"*.txt"});

  // Quitting asks each changed document; Cancel stops it.
  doc->SetModifiedFlag();
  m_app->answers = {IDCANCEL};
  EXPECT_FALSE(m_app->SaveAllModified());
  // With the flag cleared no question is asked, so the scripted answers need no further entry.
  doc->SetModifiedFlag(FALSE);
  EXPECT_TRUE(m_app->SaveAllModified());

  // Closing an unchanged document asks nothing.
  m_app->prompts.clear();
  doc->OnFileClose();
  test_support::pumpUntil([&] { return m_app->GetOpenDocumentCount() == 0; });
  EXPECT_TRUE(m_app->prompts.empty());
  EXPECT_EQ(m_app->GetOpenDocumentCount(), 0);
}

TEST_F(Documents, SavingAnUntitledDocumentProposesItsTitleWithTheExtension) {
  struct Case {
    const char* title;
    const char* proposed;
  };
  // The title is cut at the first character that does not suit a file name, and the template's
  // extension is added: "Score: part 2" is cut at the colon to "Score" and becomes "Score.txt",
  // "a/b" is cut at the slash to "a.txt", and "Text1" stays whole.
  for (const Case& c : {Case{"Text1", "Text1.txt"}, Case{"Score: part 2", "Score.txt"}, Case{"a/b", "a.txt"}}) {
    CTextDoc* doc = static_cast<CTextDoc*>(m_template->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    doc->SetTitle(c.title);
    // No answer is queued, and the chooser then behaves as if the user had cancelled, while still
    // recording the request.
    EXPECT_FALSE(doc->DoFileSave());  // the prompt is cancelled
    EXPECT_EQ(plat::HeadlessFileChooser::LastRequest().proposedName, c.proposed) << c.title;
    doc->OnCloseDocument();
  }
}

TEST_F(Documents, AFailedSaveAsKeepsAnExistingFileAndRemovesOnlyWhatItCreated) {
  WriteFile(Path("precious.txt"), "precious");
  CTextDoc* doc = static_cast<CTextDoc*>(m_template->OpenDocumentFile(nullptr));
  ASSERT_NE(doc, nullptr);
  doc->text = "replacement text";
  doc->failSave = true;

  plat::HeadlessFileChooser::QueueAnswer(Path("precious.txt"));
  // A null path makes DoSave ask the chooser. The queued answer is a file that exists, and the
  // half-written text must not reach it.
  EXPECT_FALSE(doc->DoSave(nullptr, TRUE));
  EXPECT_EQ(ReadFile(Path("precious.txt")), "precious");

  plat::HeadlessFileChooser::QueueAnswer(Path("new.txt"));
  EXPECT_FALSE(doc->DoSave(nullptr, TRUE));
  // Here nothing was at the path before, so the failed save must leave nothing. After both
  // failures the document still has no path, as it takes one only from a save that succeeds.
  EXPECT_FALSE(fs::exists(Path("new.txt")));
  EXPECT_EQ(doc->GetPathName(), "");

  // A save that the document completes replaces the file.
  doc->failSave = false;
  plat::HeadlessFileChooser::QueueAnswer(Path("precious.txt"));
  EXPECT_TRUE(doc->DoSave(nullptr, TRUE));
  EXPECT_EQ(ReadFile(Path("precious.txt")), "replacement text");
}

TEST_F(Documents, ASaveToANewPathWritesBesideItAndAFailedOneLeavesNothing) {
  CTextDoc* doc = static_cast<CTextDoc*>(m_template->OpenDocumentFile(nullptr));
  ASSERT_NE(doc, nullptr);
  doc->text = "autosaved text";
  // A path the program gives (as autosave does) where no file is yet: the
  // contents stay beside it until they are complete.
  EXPECT_TRUE(doc->DoSave(Path("auto.txt").c_str(), FALSE));
  // Empty, not "<missing>": during the save a file already stands at the new path, but it holds
  // nothing until the text is complete.
  EXPECT_EQ(doc->seenDuringSave, "");
  EXPECT_EQ(ReadFile(Path("auto.txt")), "autosaved text");
  // A save that fails half-way leaves no file there, nor a mirror.
  doc->failSave = true;
  EXPECT_FALSE(doc->DoSave(Path("export.txt").c_str(), FALSE));
  EXPECT_FALSE(fs::exists(Path("export.txt")));
  std::vector<std::string> left;
  // Lists the whole folder instead of checking one name, so a leftover temporary file would be
  // caught whatever it is called.
  for (const auto& entry : fs::directory_iterator(m_dir)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"auto.txt"});
}

TEST_F(Documents, SaveAsOntoAReadOnlyFileIsRefusedWithTheReadOnlyMessage) {
  WriteFile(Path("locked.txt"), "kept");
  CTextDoc* doc = static_cast<CTextDoc*>(m_template->OpenDocumentFile(nullptr));
  ASSERT_NE(doc, nullptr);
  doc->text = "replacement";
  // The mode is set and the file's state taken before privileges are dropped, so both describe the
  // file as its owner left it.
  ASSERT_EQ(chmod(Path("locked.txt").c_str(), 0444), 0);
  struct stat before;
  ASSERT_EQ(stat(Path("locked.txt").c_str(), &before), 0);
  // As a user who is not the superuser (for whom nothing is read-only), in
  // a folder that user may write; the file stays its owner's.
  EXPECT_TRUE(RunWithoutPrivileges({m_dir}, [&] {
    m_app->prompts.clear();
    plat::HeadlessFileChooser::QueueAnswer(Path("locked.txt"));
    EXPECT_FALSE(doc->DoSave(nullptr, TRUE));
    // An ASSERT in the lambda leaves only the lambda; the checks after it are skipped but the test
    // itself goes on.
    ASSERT_EQ(m_app->prompts.size(), 1u);
    EXPECT_EQ(m_app->prompts[0], "locked could not be saved: access to it was denied. It may be read-only or in use.");
    EXPECT_EQ(ReadFile(Path("locked.txt")), "kept");
    struct stat after;
    ASSERT_EQ(stat(Path("locked.txt").c_str(), &after), 0);
    // Equal contents alone would not prove the file was left alone. A save that writes a new file
    // and renames it over the old one would change the inode number.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_uid, before.st_uid);
  }));
}

TEST_F(Documents, OpeningReportsEachFailureAndLeavesNoDocument) {
  WriteFile(Path("empty.txt"), "");
  CTextDoc* empty = Open("empty.txt");
  ASSERT_NE(empty, nullptr);
  // An empty file opens as an empty document without a call to Serialize, so a Serialize that
  // cannot cope with no data is not reached.
  EXPECT_EQ(empty->serializeCalls, 0);
  EXPECT_FALSE(empty->IsModified());

  WriteFile(Path("broken.txt"), "!cut short");
  struct Case {
    const char* name;
    const char* message;
  };
  for (const Case& c : {Case{"missing.txt", "The file missing could not be found. Check that its folder and name are right."},
                        Case{"broken.txt", "broken is not in a format this program can read, or the file is damaged."}}) {
    // Cleared for each case so that the count of 1 below refers to this failure alone.
    m_app->prompts.clear();
    EXPECT_EQ(Open(c.name), nullptr) << c.name;
    ASSERT_EQ(m_app->prompts.size(), 1u) << c.name;
    EXPECT_EQ(m_app->prompts[0], c.message);
  }
  test_support::pump(0);
  // Only the document from "empty.txt" is left; the two failed opens added neither a document nor
  // an entry at the top of the recent list.
  EXPECT_EQ(m_app->GetOpenDocumentCount(), 1);
  EXPECT_EQ(std::string((*m_app->m_pRecentFileList)[0]), Path("empty.txt"));

  bool thrown = false;
  try {
    // 300 characters is more than the 260 of MAX_PATH, and SetPathName refuses it by throwing.
    empty->SetPathName(std::string(300, 'x').c_str());
  } catch (CFileException* e) {
    thrown = e->m_nCause == CFileException::badPath;
    // Framework exceptions are caught by pointer, and whoever catches one has to release it with
    // Delete.
    e->Delete();
  }
  EXPECT_TRUE(thrown);
}

TEST_F(Documents, AFileThatCannotBeWrittenIsSavedThroughThePromptWithItsBareName) {
  WriteFile(Path("gone.txt"), "text");
  CTextDoc* doc = Open("gone.txt");
  ASSERT_NE(doc, nullptr);
  // The file vanishes after loading, so the document has a path that can no longer be written.
  // DoFileSave then asks for a name, proposing "gone.txt" without its folder, and writes the text
  // held in memory.
  fs::remove(Path("gone.txt"));
  plat::HeadlessFileChooser::QueueAnswer(Path("again.txt"));
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_EQ(plat::HeadlessFileChooser::LastRequest().proposedName, "gone.txt");
  EXPECT_EQ(ReadFile(Path("again.txt")), "text");
}

TEST_F(Documents, FramesOfOneDocumentAreNumberedAndClosingOneAsksNothing) {
  WriteFile(Path("tune.txt"), "la");
  CTextDoc* doc = Open("tune.txt");
  ASSERT_NE(doc, nullptr);
  CFrameWnd* first = FrameOf(doc);
  // A further frame takes two steps: CreateNewFrame makes it for the document, then
  // InitialUpdateFrame completes it. The numbers are checked only after both.
  CFrameWnd* second = m_template->CreateNewFrame(doc, first);
  ASSERT_NE(second, nullptr);
  m_template->InitialUpdateFrame(second, doc);
  EXPECT_EQ(ViewsOf(doc).size(), 2u);
  // A lone frame has number 0. With a second one they become 1 and 2, and the caption gets the
  // number after a colon, as in "tune:2".
  EXPECT_EQ(first->m_nWindow, 1);
  EXPECT_EQ(second->m_nWindow, 2);
  CString caption;
  second->GetWindowTextA(caption);
  EXPECT_EQ(caption, "tune:2");

  doc->SetModifiedFlag();
  m_app->prompts.clear();
  EXPECT_TRUE(doc->CanCloseFrame(second));  // shown elsewhere: no question
  EXPECT_TRUE(m_app->prompts.empty());
  second->DestroyWindow();
  test_support::pumpUntil([&] { return ViewsOf(doc).size() == 1; });
  ASSERT_EQ(ViewsOf(doc).size(), 1u);
  // Back to one frame, so its number returns to 0.
  EXPECT_EQ(first->m_nWindow, 0);
  m_app->answers = {IDNO};
  EXPECT_TRUE(doc->CanCloseFrame(first));  // the last frame asks
  EXPECT_EQ(m_app->prompts.size(), 1u);
  doc->SetModifiedFlag(FALSE);
}

TEST_F(Documents, TemplatesMatchOpenDocumentsThenTheirExtension) {
  WriteFile(Path("open.dat"), "x");
  CDocument* open = Open("open.dat");
  ASSERT_NE(open, nullptr);
  struct Case {
    std::string path;
    CDocTemplate::Confidence confidence;
    CDocument* match;
  };
  // An open document wins over the extension: "OPEN.DAT" matches "open.dat" in spite of its case,
  // though the template's extension is ".txt". Next comes the extension, also regardless of case.
  // "other.text" and a name without a dot fit neither and are only attempted as foreign.
  const std::vector<Case> cases = {
      {Path("OPEN.DAT"), CDocTemplate::yesAlreadyOpen, open},
      {Path("other.TXT"), CDocTemplate::yesAttemptNative, nullptr},
      {Path("other.text"), CDocTemplate::yesAttemptForeign, nullptr},
      {Path("nodot"), CDocTemplate::yesAttemptForeign, nullptr},
  };
  for (const Case& c : cases) {
    // Starts as a non-null value that is never dereferenced, so the null expected in three of the
    // cases must have been written by MatchDocType.
    CDocument* match = reinterpret_cast<CDocument*>(1);
    EXPECT_EQ(m_template->MatchDocType(c.path.c_str(), match), c.confidence) << c.path;
    EXPECT_EQ(match, c.match) << c.path;
  }
}

TEST_F(Documents, NewOffersTheTypesOnlyWhenThereIsAChoice) {
  m_app->OnFileNew();  // one template: no dialog
  EXPECT_EQ(m_app->GetOpenDocumentCount(), 1);

  CMultiDocTemplate* midi = MakeTemplate("\nMIDI\nMIDI File\nMIDI Files\n.mid;.midi");
  CMultiDocTemplate* image = MakeTemplate("\nImage\n\nImages\n.tif");  // no new-file name: not offered
  m_app->AddDocTemplate(midi);
  m_app->AddDocTemplate(image);
  {
    // The dialog lists the two types with a new-file name; the second is
    // chosen.
    const plat::FourCC list = plat::fourCC("LBox"), button = plat::fourCC("Bton");
    // Positions in the list count from 0, so 1 picks the second type offered, which is MIDI.
    plat::ControlScript script({{plat::ControlScript::kChoose, list, CNewTypeDlg::IDC_LIST, 1},
                                {plat::ControlScript::kClick, button, IDOK}});
    m_app->OnFileNew();
    EXPECT_EQ(script.failed(), 0u);
  }
  POSITION pos = midi->GetFirstDocPosition();
  ASSERT_NE(pos, nullptr);
  // Each template counts its own documents: this is "MIDI1" although a text document was made
  // before it.
  EXPECT_EQ(midi->GetNextDoc(pos)->GetTitle(), "MIDI1");
  {
    plat::ControlScript script({{plat::ControlScript::kClick, plat::fourCC("Bton"), IDCANCEL}});
    m_app->OnFileNew();  // cancelled
  }
  EXPECT_EQ(m_app->GetOpenDocumentCount(), 2);
  // The list itself: the first type selected, the templates as item data.
  CNewTypeDlg dlg(&m_app->m_pDocManager->m_templateList);
  // Presses OK without choosing, so the result shows which type is selected when the dialog opens.
  plat::ControlScript read({{plat::ControlScript::kClick, plat::fourCC("Bton"), IDOK}});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_pSelectedTemplate, m_template);

  // The filters of every template; the first gives the default extension.
  CString filter;
  AFX_FILEDIALOG_FILTERS ofn;
  CString defaultExt;
  _AfxAppendFilterSuffix(filter, ofn, m_template, &defaultExt);
  _AfxAppendFilterSuffix(filter, ofn, midi, nullptr);
  // The filter has null characters inside, so both strings are built with explicit lengths; a
  // plain conversion would stop after the first name. The 49 is 18+1 for the first name, 5+1 for
  // its pattern, 10+1 for the second name and 12+1 for its two patterns.
  EXPECT_EQ(std::string(filter, static_cast<size_t>(filter.GetLength())),
            std::string("Text Files (*.txt)\0*.txt\0MIDI Files\0*.mid;*.midi\0", 49));
  EXPECT_EQ(defaultExt, "txt");
  EXPECT_EQ(ofn.nMaxCustFilter, 2u);
  // Both the default extension and the filter index come from the first call; the second passes no
  // place for an extension and leaves the index at 1.
  EXPECT_EQ(ofn.nFilterIndex, 1u);

  // Open asks with every filter and opens the chosen file.
  WriteFile(Path("chosen.txt"), "chosen");
  plat::HeadlessFileChooser::QueueAnswer(Path("chosen.txt"));
  m_app->OnFileOpen();
  const plat::FileChoiceRequest request = plat::HeadlessFileChooser::LastRequest();
  EXPECT_TRUE(request.open);
  EXPECT_TRUE(request.mustExist);
  // Three filters, one per template: the image type is left out of the New dialog but can still be
  // opened.
  ASSERT_EQ(request.filters.size(), 3u);
  EXPECT_EQ(request.filters[1].patterns, (std::vector<std::string>{"*.mid", "*.midi"}));
  // The two documents made by the New command plus the one just opened; the cancelled dialog added
  // none.
  EXPECT_EQ(m_app->GetOpenDocumentCount(), 3);
}

TEST_F(Documents, TheCommandLineRequestMakesOrOpensADocument) {
  // A request that has parsed nothing asks for a new document.
  CCommandLineInfo newRequest;
  EXPECT_TRUE(m_app->ProcessShellCommand(newRequest));  // true: there is a main window
  EXPECT_EQ(m_app->GetOpenDocumentCount(), 1);

  WriteFile(Path("asked.txt"), "asked for");
  CCommandLineInfo openRequest;
  openRequest.ParseParamNotFlag(Path("asked.txt").c_str());
  // ParseParamNotFlag stores the file name; ParseLast, called once parsing is over, turns the
  // request from new into open because a name is there.
  openRequest.ParseLast(TRUE);
  EXPECT_TRUE(m_app->ProcessShellCommand(openRequest));
  // The same request is used again with another name. The failed open returns FALSE and leaves the
  // count at 2.
  openRequest.m_strFileName = Path("absent.txt").c_str();
  EXPECT_FALSE(m_app->ProcessShellCommand(openRequest));
  EXPECT_EQ(m_app->GetOpenDocumentCount(), 2);
}

TEST_F(Documents, TheMainFrameTilesTheDocumentFrames) {
  m_main->ShowWindow(SW_SHOW);
  WriteFile(Path("first.txt"), "The first score");
  WriteFile(Path("second.txt"), "The second score");
  CDocument* first = Open("first.txt");
  CDocument* second = Open("second.txt");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  m_main->OnMDIWindowCmd(ID_WINDOW_TILE_VERT);
  // The frames lay out their views before a picture.
  for (CDocument* doc : {first, second}) ASSERT_TRUE(test_support::pumpUntilShown(ViewsOf(doc).at(0)->PlatformView()));

  // Tiled one above the other (cascading would offset them by a title bar).
  CRect a, b;
  FrameOf(first)->GetWindowRect(&a);
  FrameOf(second)->GetWindowRect(&b);
  EXPECT_EQ(a.left, b.left);
  // The distance asked for is half the smaller height, so frames 200 high need tops at least 100
  // apart. That leaves room for borders and title bars while ruling out a cascade.
  EXPECT_GE(std::abs(a.top - b.top), std::min(a.Height(), b.Height()) / 2)
      << "tops " << a.top << " and " << b.top << ", heights " << a.Height() << " and " << b.Height();
  // ORKENNA_SCREENSHOT names a PNG file to take a picture of the screen in.
  if (const char* shot = std::getenv("ORKENNA_SCREENSHOT")) {
    EXPECT_EQ(plat::RunHelperProgram({"import", "-window", "root", shot}), 0);
  }
}

TEST_F(Documents, NewWithoutTemplatesSaysSo) {
  // A manager of its own, with no templates added. Its message still goes through the current
  // application, which records it.
  CDocManager bare;
  bare.OnFileNew();
  ASSERT_EQ(m_app->prompts.size(), 1u);
  EXPECT_EQ(m_app->prompts[0], "A new document could not be created.");
}

TEST(DocManager, TemplatesMadeBeforeTheApplicationJoinItsManager) {
  // Puts the process back into the state of static construction, when templates register before an
  // application exists.
  CDocManager::bStaticInit = TRUE;
  // No document is opened here, so the frame and view classes can be null. The constructor adds
  // the template to the static manager by itself.
  auto* early = new CMultiDocTemplate(kTextResource, RUNTIME_CLASS(CTextDoc), nullptr, nullptr);
  EXPECT_FALSE(early->m_bAutoDelete);
  ASSERT_NE(CDocManager::pStaticDocManager, nullptr);
  {
    CWinApp app("EarlyTemplates");
    // Takes over the static manager with its templates and ends the static phase, which is why
    // both static pointers are null afterwards.
    app.InitApplication();
    EXPECT_FALSE(CDocManager::bStaticInit);
    EXPECT_EQ(CDocManager::pStaticList, nullptr);
    EXPECT_EQ(CDocManager::pStaticDocManager, nullptr);
    POSITION pos = app.GetFirstDocTemplatePosition();
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(app.GetNextDocTemplate(pos), early);
    // GetNextDocTemplate moved pos past the last entry, so the early template is the only one in
    // the list.
    EXPECT_EQ(pos, nullptr);
  }
  delete early;  // the manager does not own a template made so early
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
