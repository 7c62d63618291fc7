/*
 * Runs the page setup dialog on a copy of a part's page templates and on the library of templates
 * read from the user's file. The layout set combo decides which other controls count; paper and
 * orientation then filter the library into the list and the four position combos. A change of set,
 * paper or orientation refills these through FillListAndPageCombos and ends in UpdateButtons, so
 * new code that changes the library or a filter must do the same. Templates travel through the
 * controls as their description text, and SaveCurrentPageInfos turns the chosen texts back into
 * templates on OK and Apply, before the library is written.
 */
#include "ui/CDialogDocumentPageSetup.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/AfxState.h"
#include "framework/windows/CDataExchange.h"
#include "services/CGProperties.h"
#include "services/PathUtils.h"
#include "ui/CPageTemplateSettings.h"
#include "ui/StringText.h"

namespace {

// Texts: the layout set entries, the papers, the orientations, the labels.
const UINT IDS_SET_RECOGNISED = 46000, IDS_SET_NORMAL = 46001, IDS_SET_FIRST_NORMAL = 46002,
           IDS_SET_LEFT_RIGHT = 46003, IDS_SET_FIRST_LEFT_RIGHT = 46004, IDS_SET_CENTRED = 46032,
           IDS_SET_SEPARATOR = 46036;
const UINT IDS_PORTRAIT = 46005, IDS_LANDSCAPE = 46006;
const UINT IDS_A4 = 46007, IDS_LETTER = 46008, IDS_LEGAL = 46009, IDS_CUSTOM = 46021;
const UINT IDS_TITLE = 46027, IDS_REMOVE_QUESTION = 46026, IDS_NEW_TEMPLATE = 46034;
// The label of the library list after the paper shown: A4, Letter, Legal, custom.
const UINT IDS_LIST_LABEL_A4 = 46022, IDS_LIST_LABEL_LETTER = 46023, IDS_LIST_LABEL_LEGAL = 46024,
           IDS_LIST_LABEL_CUSTOM = 46025;
const UINT IDS_LIST_LABEL_OPENING = 46019;
// The labels and their texts.
const struct {
  int id;
  UINT text;
} kLabels[] = {{2063, 46017}, {2065, 46019}, {2064, 46018}, {2066, 46020},
               {2067, 46013}, {2068, 46014}, {2071, 46015}, {2072, 46016}};
const int IDC_LIST_LABEL = 2065;
// The label of each position combo, by position.
const int kPositionLabels[4] = {2068, 2067, 2071, 2072};
// Preferences: the default paper (0 Letter, 1 A4, 2 Legal) and orientation;
// the paper index last chosen (hidden).
const UINT IDP_DEFAULT_PAPER = 50, IDP_DEFAULT_ORIENTATION = 51, IDP_LAST_PAPER_INDEX = 1536;
// The main window's command that opens the format dialog.
const UINT ID_FORMAT_SCORE = 32947;
// The library file.
const char kMarker[] = "VER 008";
const char kOldMarker[] = "VER 007";
// Load sets one of these on the loader to choose how strings and records are read: 585 goes with
// the marker "VER 008", 576 with "VER 007".
const unsigned short kLibraryVersion = 585, kOldLibraryVersion = 576;

// Answers -1 for any other entry, also for the 0 that SelectedId gives without a choice; callers
// test for a negative form.
int FormOfPaperEntry(UINT id) {
  switch (id) {
    case IDS_A4: return PAGE_FORM_A4;
    case IDS_LETTER: return PAGE_FORM_LETTER;
    case IDS_LEGAL: return PAGE_FORM_LEGAL;
    case IDS_CUSTOM: return PAGE_FORM_CUSTOM;
    default: return -1;
  }
}

// The reverse of FormOfPaperEntry. The 0 for an unknown form matches no entry, so SelectEntryById
// then leaves the combo as it is.
UINT PaperEntryOfForm(int form) {
  switch (form) {
    case PAGE_FORM_A4: return IDS_A4;
    case PAGE_FORM_LETTER: return IDS_LETTER;
    case PAGE_FORM_LEGAL: return IDS_LEGAL;
    case PAGE_FORM_CUSTOM: return IDS_CUSTOM;
    default: return 0;
  }
}

// These numbers are what m_mode holds, so they must stay as they are. The separator gives -1,
// which SaveCurrentPageInfos does not store. EntryOfSet is the reverse and has to be changed along
// with this.
int SetOfEntry(UINT id) {
  switch (id) {
    case IDS_SET_RECOGNISED: return 0;
    case IDS_SET_CENTRED: return 5;
    case IDS_SET_NORMAL: return 1;
    case IDS_SET_FIRST_NORMAL: return 2;
    case IDS_SET_LEFT_RIGHT: return 3;
    case IDS_SET_FIRST_LEFT_RIGHT: return 4;
    default: return -1;
  }
}

UINT EntryOfSet(int set) {
  switch (set) {
    case 0: return IDS_SET_RECOGNISED;
    case 5: return IDS_SET_CENTRED;
    case 1: return IDS_SET_NORMAL;
    case 2: return IDS_SET_FIRST_NORMAL;
    case 3: return IDS_SET_LEFT_RIGHT;
    case 4: return IDS_SET_FIRST_LEFT_RIGHT;
    default: return 0;
  }
}

// Which positions a set entry shows (bit = position).
int PositionsShown(UINT entry) {
  // Position 0 is the normal page, 1 the first page, 2 the left-hand and 3 the right-hand page.
  // The set with a first page and left and right pages gives 2 + 4 + 8 = 14, so only position 0
  // stays hidden.
  switch (entry) {
    case IDS_SET_NORMAL: return 1 << 0;
    case IDS_SET_FIRST_NORMAL: return (1 << 1) | (1 << 0);
    case IDS_SET_LEFT_RIGHT: return (1 << 2) | (1 << 3);
    case IDS_SET_FIRST_LEFT_RIGHT: return (1 << 1) | (1 << 2) | (1 << 3);
    default: return 0;
  }
}

// The name is compared besides operator==, so that removing a template spares one that differs
// from it in name only.
bool SameTemplate(const CPageInfo& a, const CPageInfo& b) { return a == b && a.m_name == b.m_name; }

// Gives 0 for a combo without a window or without a choice; no entry uses 0 as its identifier.
UINT SelectedId(const CComboBox& combo) {
  if (combo.GetSafeHwnd() == nullptr) return 0;
  const int sel = combo.GetCurSel();
  return sel >= 0 ? UINT(combo.GetItemData(sel)) : 0;
}

void AddEntry(CComboBox& combo, UINT id) {
  // The item data goes to the index AddString answers, not to the end of the list, since a sorted
  // combo may insert the text elsewhere.
  const int index = combo.AddString(Text(id));
  if (index >= 0) combo.SetItemData(index, id);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialogDocumentPageSetup, CDialog)
  ON_CONTROL(CBN_SELCHANGE, CDialogDocumentPageSetup::IDC_LAYOUT_SET, OnCbnSelchangeDocumentLayout)
  ON_CONTROL(CBN_SELCHANGE, CDialogDocumentPageSetup::IDC_ORIENTATION, OnCbnSelchangecmbdocumentorientation)
  ON_CONTROL(CBN_SELCHANGE, CDialogDocumentPageSetup::IDC_PAPER, OnCbnSelchangecmbdocumentdimensions)
  ON_COMMAND(CDialogDocumentPageSetup::IDC_ADD, OnBnClickedbtnaddpagelayout)
  ON_COMMAND(CDialogDocumentPageSetup::IDC_EDIT, OnBnClickedbtneditpagelayout)
  ON_COMMAND(CDialogDocumentPageSetup::IDC_REMOVE, OnBnClickedbtnremovepagelayout)
  ON_CONTROL(LBN_SELCHANGE, CDialogDocumentPageSetup::IDC_LIBRARY, OnLbnSelchangelstlayouts)
  ON_COMMAND(CDialogDocumentPageSetup::IDC_APPLY, OnBnClickedApply)
  ON_COMMAND(CDialogDocumentPageSetup::IDC_FORMAT_SCORE, OnBnClickedFormatScore)
END_MESSAGE_MAP()

CDialogDocumentPageSetup::CDialogDocumentPageSetup(CWnd* parent) : CDialog(UINT(IDD), parent) {}

int CDialogDocumentPageSetup::GetDocumentLayoutSet() const { return m_templates.m_recognized.empty() ? 1 : 2; }

void CDialogDocumentPageSetup::DoDataExchange(CDataExchange* pDX) {
  // The base OnInitDialog runs this first to attach the combos and the list, so no code may fill
  // them before that. A later UpdateData(TRUE) brings the all-parts box into m_nAllParts.
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LAYOUT_SET, m_layoutSet);
  DDX_Control(pDX, IDC_PAPER, m_paper);
  DDX_Control(pDX, IDC_ORIENTATION, m_orientation);
  DDX_Control(pDX, IDC_LIBRARY, m_list);
  DDX_Control(pDX, IDC_POSITION_0, m_positions[0]);
  DDX_Control(pDX, IDC_POSITION_1, m_positions[1]);
  DDX_Control(pDX, IDC_POSITION_2, m_positions[2]);
  DDX_Control(pDX, IDC_POSITION_3, m_positions[3]);
  DDX_Check(pDX, IDC_ALL_PARTS, m_nAllParts);
}

// ---- The library file --------------------------------------------------------------------------

CString CDialogDocumentPageSetup::LibraryPath() { return GetDefaultUserDir("Pages") + "/pages.qzp"; }

// Row order matters: the list follows the library's order unless the control sorts, and both the
// default picks and the locked rows go by place in the list.
void CDialogDocumentPageSetup::CreateDefaultPageLayouts() {
  m_library.clear();
  for (int row = 0; row < CPageInfo::kDefaultRows; ++row) {
    CPageInfo info;
    info.LoadFromResources(row);
    m_library.push_back(info);
  }
}

// Fills m_library from the file. A file that cannot be read or has neither marker gives the
// built-in templates, while a valid file with a count of 0 gives an empty library.
void CDialogDocumentPageSetup::Load() {
  CreateDirectoryRecursively(GetDefaultUserDir("Pages"));
  CQVFLoader loader(LibraryPath(), nullptr);
  if (loader.LoadFromDisk() == 0) {
    CreateDefaultPageLayouts();
    return;
  }
  // The marker as a string with its encoding byte, or (older files) without.
  loader.SetVersion(kLibraryVersion);
  CString marker = loader.GetStringMFC(CEncodingConversion::UTF8);
  if (marker != kMarker && marker != kOldMarker) {
    // The first attempt has already consumed bytes, so the second must start again from the
    // beginning of the file.
    loader.SetPosition(0);
    loader.SetVersion(kOldLibraryVersion);
    marker = loader.GetStringMFC(CEncodingConversion::UTF8);
  }
  // The marker found decides the version for the records, whichever of the two attempts read it.
  if (marker == kMarker)
    loader.SetVersion(kLibraryVersion);
  else if (marker == kOldMarker)
    loader.SetVersion(kOldLibraryVersion);
  else {
    CreateDefaultPageLayouts();
    return;
  }
  const int count = int(loader.GetValue(1));
  m_library.clear();
  // The count is not relied on alone: a file that ends early stops the loop, and the templates
  // read so far are kept.
  for (int i = 0; i < count && !loader.IsAtEnd(); ++i) {
    CPageInfo info;
    info.Load(loader, false);
    // A record cut short or out of bounds ends the library.
    if (loader.HasReadPastEnd()) break;
    m_library.push_back(info);
  }
}

// Writes the current marker even when the library was read from an older file, so saving moves the
// file to the newer format.
bool CDialogDocumentPageSetup::Save() {
  CreateDirectoryRecursively(GetDefaultUserDir("Pages"));
  CQVFSaver saver(LibraryPath());
  // The size less one leaves out the closing zero: 7 characters.
  saver.AddString(kMarker, int(sizeof kMarker - 1), CEncodingConversion::UTF8);
  // The count byte and the number of records written must agree, or Load would read a wrong
  // number. With 300 templates, both become 255.
  const size_t count = std::min(m_library.size(), size_t(kMaxLibrary));
  saver.AddValue(unsigned(count), 1);
  for (size_t i = 0; i < count; ++i) m_library[i].Save(saver, false);
  return saver.SaveToDisk() != 0;
}

// The pointer leads into m_library and becomes invalid once a template is added or removed.
// Descriptions are the only key, so of two templates with the same description the first one is
// found.
CPageInfo* CDialogDocumentPageSetup::FindPageInfoByDescr(const CString& text) {
  for (CPageInfo& info : m_library)
    if (info.GetDescription() == text) return &info;
  return nullptr;
}

// ---- Controls ----------------------------------------------------------------------------------

void CDialogDocumentPageSetup::EnableControl(int id, bool enable) {
  // A control the layout does not have is skipped, here and in ShowControl.
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable ? TRUE : FALSE);
}

void CDialogDocumentPageSetup::ShowControl(int id, bool show) {
  if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Without a matching entry the selection stays. Setting it from code sends no CBN_SELCHANGE, so a
// caller that needs the dependent controls updated must call the handler itself, as
// AutoCenterOnPage does.
void CDialogDocumentPageSetup::SelectEntryById(CComboBox& combo, UINT id) {
  for (int i = 0; i < combo.GetCount(); ++i)
    if (UINT(combo.GetItemData(i)) == id) {
      combo.SetCurSel(i);
      return;
    }
}

UINT CDialogDocumentPageSetup::ShownSetEntry() const { return SelectedId(m_layoutSet); }
int CDialogDocumentPageSetup::ShownForm() const { return FormOfPaperEntry(SelectedId(m_paper)); }

int CDialogDocumentPageSetup::ShownOrientation() const {
  const UINT id = SelectedId(m_orientation);
  return id == IDS_PORTRAIT ? PAGE_PORTRAIT : id == IDS_LANDSCAPE ? PAGE_LANDSCAPE : -1;
}

// Any orientation but landscape selects portrait.
void CDialogDocumentPageSetup::SelectFormAndOrientation(int form, int orientation) {
  SelectEntryById(m_paper, PaperEntryOfForm(form));
  SelectEntryById(m_orientation, orientation == PAGE_LANDSCAPE ? IDS_LANDSCAPE : IDS_PORTRAIT);
}

void CDialogDocumentPageSetup::FillPaperAndOrientation(UINT entry) {
  m_paper.ResetContent();
  m_orientation.ResetContent();
  // The recognised pages bring their own sizes: with both combos empty, ShownForm and
  // ShownOrientation give -1, and SaveCurrentPageInfos keeps the stored form and orientation.
  if (entry == IDS_SET_RECOGNISED) return;
  for (UINT id : {IDS_A4, IDS_LETTER, IDS_LEGAL}) AddEntry(m_paper, id);
  // Centring offers no custom paper. If the stored form is custom, the paper combo is left without
  // a choice.
  if (entry != IDS_SET_CENTRED) AddEntry(m_paper, IDS_CUSTOM);
  AddEntry(m_orientation, IDS_PORTRAIT);
  AddEntry(m_orientation, IDS_LANDSCAPE);
  // Unspecified values are filled in from the preferences, whose numbers serve directly as form
  // and orientation. This changes m_templates at once, but it is only the dialog's copy, which
  // Cancel drops.
  if (m_templates.m_form == PAGE_FORM_UNSPECIFIED)
    m_templates.m_form = g_Properties->GetPropertyValue_int(IDP_DEFAULT_PAPER);
  if (m_templates.m_orientation == PAGE_ORIENTATION_UNSPECIFIED)
    m_templates.m_orientation = g_Properties->GetPropertyValue_int(IDP_DEFAULT_ORIENTATION);
  SelectFormAndOrientation(m_templates.m_form, m_templates.m_orientation);
}

// Also records what is shown, because SaveCurrentPageInfos must not store the picks of hidden
// combos. An entry of 0 hides all four.
void CDialogDocumentPageSetup::ShowPositionCombos(UINT entry) {
  const int shown = PositionsShown(entry);
  for (int p = 0; p < 4; ++p) {
    const bool show = (shown & (1 << p)) != 0;
    ShowControl(m_positions[p].GetDlgCtrlID(), show);
    ShowControl(kPositionLabels[p], show);
    m_bPositionShown[p] = show;
  }
}

BOOL CDialogDocumentPageSetup::OnInitDialog() {
  // The base class attaches the controls through DoDataExchange, so this has to come before they
  // are used.
  CDialog::OnInitDialog();
  SetWindowText(Text(IDS_TITLE));
  ShowControl(IDC_ALL_PARTS, m_nPartCount > 1);
  for (const auto& label : kLabels) SetDlgItemText(label.id, Text(label.text));

  m_layoutSet.ResetContent();
  // The two sets that work on recognised pages, and the separator below them, are offered only
  // when there are such pages. The separator is therefore never the first entry.
  if (!m_templates.m_recognized.empty())
    for (UINT id : {IDS_SET_RECOGNISED, IDS_SET_CENTRED, IDS_SET_SEPARATOR}) AddEntry(m_layoutSet, id);
  for (UINT id : {IDS_SET_NORMAL, IDS_SET_FIRST_NORMAL, IDS_SET_LEFT_RIGHT, IDS_SET_FIRST_LEFT_RIGHT})
    AddEntry(m_layoutSet, id);
  SelectEntryById(m_layoutSet, EntryOfSet(m_templates.m_mode));
  FillPaperAndOrientation(ShownSetEntry());
  ShowPositionCombos(ShownSetEntry());

  // The library must be read before the fill below, which takes the list and the position combos
  // from it.
  Load();
  FillListAndPageCombos();

  if (m_templates.m_mode >= 0 && m_templates.m_mode <= 4) SelectEntryById(m_layoutSet, EntryOfSet(m_templates.m_mode));
  // The selections made above sent no notification, so both handlers are called by hand to bring
  // the other controls in line.
  OnCbnSelchangeDocumentLayout();
  OnCbnSelchangecmbdocumentdimensions();
  // Comes after the handlers, because every refill puts the default picks back. A position whose
  // template is not among the entries keeps its default pick.
  for (int p = 0; p < 4; ++p) {
    const CString description = m_templates.GetPageAtPosition(PagePosition(p)).GetDescription();
    for (int i = 0; i < m_positions[p].GetCount(); ++i) {
      CString entry;
      m_positions[p].GetLBText(i, entry);
      if (entry == description) {
        m_positions[p].SetCurSel(i);
        break;
      }
    }
  }
  UpdateButtons();
  return TRUE;
}

void CDialogDocumentPageSetup::OnCbnSelchangeDocumentLayout() {
  // The separator is no choice: picking it moves to the first entry, the recognised pages.
  if (ShownSetEntry() == IDS_SET_SEPARATOR) m_layoutSet.SetCurSel(0);
  const UINT entry = ShownSetEntry();
  FillPaperAndOrientation(entry);
  // All controls are enabled first and then disabled as the set requires, so the outcome does not
  // depend on the set chosen before.
  for (int id : {int(IDC_PAPER), int(IDC_ORIENTATION), 2064, 2065, 2066, int(IDC_STATIC_2074), int(IDC_LIBRARY),
                 int(IDC_ADD), int(IDC_EDIT), int(IDC_REMOVE)})
    EnableControl(id, true);
  if (entry == IDS_SET_RECOGNISED || entry == IDS_SET_CENTRED) {
    ShowPositionCombos(0);
    // Only the recognised set also switches off paper and orientation; centring still needs a
    // paper to centre on.
    if (entry == IDS_SET_RECOGNISED)
      for (int id : {int(IDC_PAPER), int(IDC_ORIENTATION), 2064, int(IDC_STATIC_2074)}) EnableControl(id, false);
    for (int id : {2065, 2066, int(IDC_LIBRARY), int(IDC_ADD), int(IDC_EDIT), int(IDC_REMOVE)}) EnableControl(id, false);
  } else {
    ShowPositionCombos(entry);
  }
  FillListAndPageCombos();
  UpdateButtons();
}

void CDialogDocumentPageSetup::OnCbnSelchangecmbdocumentdimensions() {
  // Stores the index within the combo, not the form; it is -1 when nothing is chosen.
  g_Properties->SetHiddenPropertyValue_int(IDP_LAST_PAPER_INDEX, m_paper.GetCurSel());
  FillListAndPageCombos();
  UpdateButtons();
}

void CDialogDocumentPageSetup::OnCbnSelchangecmbdocumentorientation() { OnCbnSelchangecmbdocumentdimensions(); }

// Rebuilds the list and all position combos from the library for the paper and orientation shown.
// Earlier picks are replaced by the defaults, so a caller that wants others must select them
// afterwards, as OnInitDialog does. The recognised and centred sets leave everything empty.
void CDialogDocumentPageSetup::FillListAndPageCombos() {
  m_list.ResetContent();
  for (CComboBox& combo : m_positions) combo.ResetContent();
  const UINT entry = ShownSetEntry();
  if (entry == 0 || entry == IDS_SET_RECOGNISED || entry == IDS_SET_CENTRED) return;
  const int form = ShownForm(), orientation = ShownOrientation();
  if (form < 0 || orientation < 0) return;
  // Indexed by form, so the order must be that of the form numbers: Letter 0, A4 1, Legal 2,
  // custom 3.
  const UINT label[] = {IDS_LIST_LABEL_LETTER, IDS_LIST_LABEL_A4, IDS_LIST_LABEL_LEGAL, IDS_LIST_LABEL_CUSTOM};
  SetDlgItemText(IDC_LIST_LABEL, Text(label[form]));
  for (const CPageInfo& info : m_library) {
    if (int(info.m_form) != form || info.m_orientation != orientation) continue;
    const CString description = info.GetDescription();
    m_list.AddString(description);
    // Every position combo gets the same entries, shown or not, so switching to another set needs
    // no other source.
    for (CComboBox& combo : m_positions) combo.AddString(description);
  }
  // Defaults: the normal page its second entry, the first page its first,
  // the left- and right-hand pages their third and fourth.
  const int wanted[4] = {1, 0, 2, 3};
  for (int p = 0; p < 4; ++p) {
    const int count = m_positions[p].GetCount();
    // A wanted entry that does not exist falls back to the first. With two templates the positions
    // 0 to 3 pick entries 1, 0, 0, 0.
    if (count > 0) m_positions[p].SetCurSel(wanted[p] < count ? wanted[p] : 0);
  }
}

void CDialogDocumentPageSetup::UpdateButtons() {
  const int row = m_list.GetSafeHwnd() != nullptr ? m_list.GetCurSel() : -1;
  // The first four rows of a standard paper cannot be edited or removed: for A4, row 3 is locked
  // and row 4 is not. On custom paper every row is open.
  const bool editable = row >= 0 && (row >= 4 || ShownForm() == PAGE_FORM_CUSTOM);
  EnableControl(IDC_EDIT, editable);
  EnableControl(IDC_REMOVE, editable);
  // The library file counts its templates in one byte.
  const UINT entry = ShownSetEntry();
  const bool listUsable = entry != IDS_SET_RECOGNISED && entry != IDS_SET_CENTRED;
  // This overrides the plain enabling done in OnCbnSelchangeDocumentLayout, which is why
  // UpdateButtons has to come last there.
  EnableControl(IDC_ADD, listUsable && int(m_library.size()) < kMaxLibrary);
}

void CDialogDocumentPageSetup::OnLbnSelchangelstlayouts() { UpdateButtons(); }

// The dialog works on its own copy, so info is unchanged on Cancel.
bool CDialogDocumentPageSetup::RunTemplateDialog(CPageInfo& info) {
  CPageTemplateSettings dialog(this);
  dialog.m_template = info;
  if (dialog.DoModal() != IDOK) return false;
  info = dialog.m_template;
  // The name is a separate member of the dialog and must be copied after the template, whose
  // assignment would overwrite it.
  info.m_name = dialog.m_name;
  return true;
}

bool CDialogDocumentPageSetup::ConfirmRemove(const CString& description) {
  CString text;
  AfxFormatString1(text, IDS_REMOVE_QUESTION, description);
  return MessageBoxA(text, Text(IDS_TITLE), MB_OKCANCEL) == IDOK;
}

void CDialogDocumentPageSetup::OnBnClickedbtnaddpagelayout() {
  const int form = ShownForm(), orientation = ShownOrientation();
  if (form >= 0 && orientation >= 0 && int(m_library.size()) < kMaxLibrary) {
    // This object is never shown; it only prepares the starting template from the form and
    // orientation chosen in the combos.
    CPageTemplateSettings sizes;
    sizes.m_template.m_form = EnumPageForm(form);
    sizes.m_template.m_orientation = orientation;
    sizes.SetAutoHeightWidth();
    CPageInfo info = sizes.m_template;
    info.m_name = Text(IDS_NEW_TEMPLATE);
    if (RunTemplateDialog(info)) {
      m_library.push_back(info);
      // The user may have given the template another paper or orientation. The combos follow it,
      // so that the refill below lists it.
      SelectFormAndOrientation(info.m_form, info.m_orientation);
    }
  }
  FillListAndPageCombos();
  UpdateButtons();
}

// The list holds only the templates that pass the filter, so a row number is no index into
// m_library; the template is found by its text.
void CDialogDocumentPageSetup::OnBnClickedbtneditpagelayout() {
  const int row = m_list.GetCurSel();
  if (row < 0) return;
  CString text;
  m_list.GetText(row, text);
  CPageInfo* found = FindPageInfoByDescr(text);
  if (found == nullptr) return;
  // Editing a copy leaves the library entry alone until the dialog is confirmed.
  CPageInfo copy = *found;
  if (RunTemplateDialog(copy)) {
    SelectFormAndOrientation(copy.m_form, copy.m_orientation);
    *found = copy;
  }
  FillListAndPageCombos();
  UpdateButtons();
}

void CDialogDocumentPageSetup::OnBnClickedbtnremovepagelayout() {
  const int row = m_list.GetCurSel();
  if (row < 0) return;
  CString text;
  m_list.GetText(row, text);
  const CPageInfo* found = FindPageInfoByDescr(text);
  if (found == nullptr) return;
  // A copy, not a reference: remove_if moves elements while it compares, which would change the
  // template being compared with.
  const CPageInfo doomed = *found;
  if (!ConfirmRemove(text)) return;
  // Removes every template equal to the chosen one, so exact duplicates go together.
  m_library.erase(std::remove_if(m_library.begin(), m_library.end(),
                                 [&](const CPageInfo& info) { return SameTemplate(info, doomed); }),
                  m_library.end());
  FillListAndPageCombos();
  UpdateButtons();
}

bool CDialogDocumentPageSetup::SaveCurrentPageInfos() {
  for (int p = 0; p < 4; ++p) {
    CComboBox& combo = m_positions[p];
    // A hidden position, or one without a pick, keeps the template m_templates already holds for
    // it.
    if (!m_bPositionShown[p] || combo.GetCurSel() < 0) continue;
    CString text;
    combo.GetLBText(combo.GetCurSel(), text);
    const CPageInfo* found = FindPageInfoByDescr(text);
    if (found == nullptr) return false;
    m_templates.SetPageAtPosition(PagePosition(p), *found);
  }
  const int set = SetOfEntry(ShownSetEntry());
  // Set, form and orientation are stored only when the controls show a choice; otherwise the old
  // values stay.
  if (set >= 0) m_templates.m_mode = set;
  const int form = ShownForm();
  if (form >= 0) m_templates.m_form = form;
  const int orientation = ShownOrientation();
  if (orientation >= 0) m_templates.m_orientation = orientation;
  return true;
}

void CDialogDocumentPageSetup::OnOK() {
  SaveCurrentPageInfos();
  // The library is written even when only the page choices changed. The base OnOK then reads the
  // all-parts box and closes with IDOK.
  Save();
  CDialog::OnOK();
}

void CDialogDocumentPageSetup::OnBnClickedApply() {
  SaveCurrentPageInfos();
  Save();
  // EndDialog reads no controls, so the all-parts box must be fetched here before the dialog
  // closes with its own result.
  UpdateData(TRUE);
  EndDialog(kApplyResult);
}

void CDialogDocumentPageSetup::OnBnClickedFormatScore() {
  // Posted, not sent, so the command is handled only after this handler has returned. Closing
  // through OnCancel drops the choices and does not write the library.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, ID_FORMAT_SCORE, 0);
  OnCancel();
}

int CDialogDocumentPageSetup::AutoCenterOnPage() {
  // When no recognised pages exist the entry is missing, and the set chosen before is the one
  // taken as OK.
  SelectEntryById(m_layoutSet, IDS_SET_CENTRED);
  OnCbnSelchangeDocumentLayout();
  OnOK();
  return 1;
}

// The dialog works on a copy, so after Cancel the caller's templates and *allParts are untouched.
int RunPageSetup(CPageInfoManager& templates, int partCount, CWnd* parent, int* allParts) {
  CDialogDocumentPageSetup dialog(parent);
  dialog.m_templates = templates;
  dialog.m_nPartCount = partCount;
  const int result = int(dialog.DoModal());
  if (result == IDOK || result == CDialogDocumentPageSetup::kApplyResult) {
    templates = dialog.m_templates;
    if (allParts != nullptr) *allParts = dialog.m_nAllParts;
  }
  return result;
}
