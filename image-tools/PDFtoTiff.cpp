/*
 * Converts a PDF in two steps: PDFtoTiff has an external interpreter render every page into a
 * temporary file beside the target, then CompressTiffFile rewrites those pages under the target's
 * name. The target is touched only by that second step, so a failed rendering never reaches it.
 * The interpreter's name is shared state: SetPdfInterpreter stores it, and the conversion, the
 * search in HavePDFSupport and GetPdfInterpreter read it through Interpreter(). The dialogs only
 * carry the two paths and the user's choice.
 */
#include "image-tools/PDFtoTiff.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Files.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CAppleScript.h"
#include "framework/windows/CDataExchange.h"
#include "imaging/ImgEdit.h"
#include "imaging/ImgFile.h"
#include "platform/files/FileSystem.h"

namespace {

constexpr UINT kIdsConversionFailed = 63044;
constexpr int kPackBits = 32773;

CString s_interpreter;  // empty: "gs"

CString Interpreter() { return s_interpreter.IsEmpty() ? CString("gs") : s_interpreter; }

// The folder of path with its final '/', or "" for a bare name.
std::string FolderOf(const char* path) {
  std::string p(path);
  const size_t slash = p.rfind('/');
  // The slash is kept so that a file name can be appended directly: "/a/b.tif" gives "/a/".
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// A new empty file beside target that no other file had, made exclusively;
// empty when none can be made.
std::string NewFileBeside(const char* target, const char* extension) {
  std::string folder = FolderOf(target);
  char name[MAX_PATH] = {};
  if (GetTempFileNameExt(folder.empty() ? "." : folder.c_str(), "pdfpages", 0, extension, name) == 0) return {};
  return name;
}

// An interpreter argument that is a file: one starting with '-' would be
// taken for an option.
std::string AsFileArgument(const char* path) {
  std::string p(path);
  // "-x.pdf" becomes "./-x.pdf", which names the same file.
  if (!p.empty() && p[0] == '-') p = "./" + p;
  return p;
}

// The interpreter reads '%' in its output file name as a page-number
// format; a literal '%' is written twice.
std::string EscapeOutputName(const std::string& path) {
  std::string out;
  for (char c : path) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

}  // namespace

void CPDFtoTIFFDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, 1185, m_strPdf);
  DDX_Text(pDX, 1186, m_strTiff);
}

void CPdfToTiffFileExistDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, 1185, m_strTiff);
  // DDX_Radio exchanges the index of the checked button within its group, so the order of the
  // buttons in the dialog must match kReplace and kKeep.
  DDX_Radio(pDX, 1179, m_nChoice);
}

void SetPdfInterpreter(const char* program) { s_interpreter = program ? program : ""; }

CString GetPdfInterpreter() { return Interpreter(); }

BOOL CheckForFileExisting(const char* path) {
  if (!path || !*path) return FALSE;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return FALSE;
  std::fclose(f);
  return TRUE;
}

BOOL HavePDFSupport() {
  const CString program = Interpreter();
  const std::string name(static_cast<LPCSTR>(program));
  // A folder can also be opened with fopen for reading, so the open alone does not prove that the
  // path is a program file.
  if (name.find('/') != std::string::npos) return CheckForFileExisting(name.c_str()) && !plat::IsFolder(name.c_str());
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The comparison includes the end so that an empty last entry counts: in "/bin:" the second pass
  // starts at 5, the length of the string.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    // By POSIX convention an empty PATH entry means the current folder.
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (plat::IsRegularFile(candidate.c_str()) && CheckForFileExisting(candidate.c_str())) return TRUE;
    start = end + 1;
  }
  return FALSE;
}

CString TiffPathForPdf(const char* pdf) {
  CString path(pdf ? pdf : "");
  const int slash = path.ReverseFind('/');
  const int dot = path.ReverseFind('.');
  // The dot must follow at least one character of the file name. In "/a/b/.pdf" the slash is at 4
  // and the dot at 5, so ".tif" is appended; in "/a/b.c/score" the dot belongs to the folder.
  // Without a slash ReverseFind gives -1, and the same test holds.
  if (dot > slash + 1) return path.Left(dot + 1) + "tif";
  return path + ".tif";
}

BOOL CompressTiffFile(const char* source, const char* target) {
  if (!CheckForFileExisting(source) || !target || !*target) return FALSE;
  WORD compression = 0;
  SETOFIMGSTRUCT* set = LoadMultipleImgComp(source, &compression);
  if (!set) return FALSE;
  const int count = GetNbImages(set);
  std::vector<IMGSTRUCT*> copies;
  bool all = count > 0;
  // The first page that cannot be copied ends the loop; the copies made so far are still freed
  // below.
  for (int i = 0; all && i < count; ++i) {
    IMGSTRUCT* page = GetImage(set, i);
    IMGSTRUCT* copy = page && page->bitmapInfo ? ExtractImgArea(page, 0, 0, GetWidth(page), GetHeight(page)) : nullptr;
    if (!copy) all = false;
    else copies.push_back(copy);
  }
  FreeMultipleImg(set);
  bool written = false;
  if (all) {
    std::vector<IMGSTRUCT> pages;
    // The save takes one contiguous array, so the structures are copied into it. The copies keep
    // ownership of the pixels and may be freed only after the save.
    for (IMGSTRUCT* copy : copies) pages.push_back(*copy);
    // The image library writes through a mirror file: an existing target
    // stays as it was until the new file is complete.
    written = SaveMultipleImgArray(target, pages.data(), int(pages.size()), kPackBits) == IMG_OK;
  }
  for (IMGSTRUCT* copy : copies) FreeImg(copy);
  return written ? TRUE : FALSE;
}

BOOL PDFtoTiff(const char* pdf, const char* tiff) {
  if (!pdf || !*pdf || !tiff || !*tiff) return FALSE;
  if (CheckForFileExisting(tiff)) {
    CPdfToTiffFileExistDlg ask;
    ask.m_strTiff = tiff;
    if (ask.DoModal() == IDCANCEL) return FALSE;
    if (ask.m_nChoice == CPdfToTiffFileExistDlg::kKeep) return TRUE;
    // Replace: the old file stays until the new one is finished.
  }

  CPDFtoTIFFDlg progress;
  // The window is only information: if it cannot be created, the conversion runs without it.
  if (progress.Create(CPDFtoTIFFDlg::IDD)) {
    progress.m_strPdf = pdf;
    progress.m_strTiff = tiff;
    progress.UpdateData(FALSE);
    progress.ShowWindow(SW_SHOW);
    progress.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW);
  }

  BOOL ok = FALSE;
  const std::string rendered = NewFileBeside(tiff, "tif");
  if (!rendered.empty()) {
    const CString program = Interpreter();
    // Without -dNOPAUSE and -dBATCH the interpreter would wait for input after a page and at the
    // end. The output name holds no page format, so all pages go into one file.
    std::vector<CString> argv = {program,
                                 "-dNOPAUSE",
                                 "-dBATCH",
                                 "-dSAFER",
                                 "-dQUIET",
                                 "-r350",
                                 "-sDEVICE=tiffgray",
                                 CString(("-sOutputFile=" + EscapeOutputName(AsFileArgument(rendered.c_str()))).c_str()),
                                 CString(AsFileArgument(pdf).c_str())};
    CAppleScript runner;
    ok = runner.DoScript(argv) && CompressTiffFile(rendered.c_str(), tiff);
    // The rendered file is removed whether or not either step succeeded.
    std::remove(rendered.c_str());
  }
  if (progress.m_hWnd) progress.DestroyWindow();
  // A temporary file that could not be made ends here too, since ok is then still FALSE.
  if (!ok) AfxMessageBox(kIdsConversionFailed, MB_ICONHAND);
  return ok;
}
