/*
 * Computes and stores the measurements of a single page template. A template starts from the
 * defaults, a row of the built-in table, a stream record or a 1.x record, and all of these end up
 * as lengths in one layout unit. The Unify methods then move it to another paper without changing
 * the printed area, and MakeFitToPage adds the stored corrections to the margins. Lengths read
 * from a file pass HasLengthsInBounds before they are kept, which lets the later sums use plain
 * int arithmetic.
 */
#include "score-base/page-templates/CPageInfo.h"

#include <cstdint>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "services/CGProperties.h"

namespace {

// An inch is 25.4 mm and 25.4 x 360 = 9144, so both inches and millimetres are whole numbers of
// units.
const int kLayoutUnitsPerInch = 9144;
const int kLayoutUnitsPerMm = 360;
// 210 x 297 mm: 210 x 360 = 75600 and 297 x 360 = 106920.
const int kA4Width = 75600, kA4Height = 106920;
// 8.5 x 11 inches: 8.5 x 9144 = 77724 and 11 x 9144 = 100584. Legal shares the width, so it has
// only a height of its own.
const int kLetterWidth = 77724, kLetterHeight = 100584;
const int kLegalHeight = 128016;
const int kHalfInch = 4572;
// The largest length a template may hold: 200 inches, beyond any paper.
const int kMaxLength = 200 * kLayoutUnitsPerInch;

// Texts of the string table: the two orientations and the names of the four
// kinds of default template.
const unsigned int IDS_PORTRAIT = 46005;
const unsigned int IDS_LANDSCAPE = 46006;
const unsigned int IDS_FIRST_TEMPLATE_KIND = 46028;

// Preference 48: the measuring unit (0 inches, otherwise millimetres).
const unsigned int kUnitPreference = 48;

// The stream versions from which the margins are 32-bit and the fit deltas
// are stored (top and bottom; left and right from the second).
const unsigned short kLastShortMarginVersion = 517;
// Streams of versions 518 to 577 therefore carry the top and bottom deltas but not the left and
// right ones.
const unsigned short kLastTwoDeltaVersion = 577;

// Margins of the four kinds of default template (top, bottom, left, right):
// for A4 and Letter, and for Legal.
const int kKindMargins[2][4][4] = {
    {{22860, 6858, 6858, 6858}, {6858, 6858, 6858, 6858}, {6858, 6858, 6858, 13716}, {6858, 6858, 13716, 6858}},
    {{22860, 6858, 6858, 6858}, {6858, 6858, 6858, 6858}, {6858, 6858, 13716, 6858}, {6858, 6858, 6858, 13716}},
};
// The paper of the six groups of four rows: A4, Letter, Legal, portrait
// then landscape.
const EnumPageForm kGroupForms[3] = {PAGE_FORM_A4, PAGE_FORM_LETTER, PAGE_FORM_LEGAL};

// The product is formed in 64 bits because a length of 200 inches (1828800 units) would overflow
// an int from 1175 percent on. The division drops the fraction towards zero, so 4572 at 33 percent
// gives 1508.
int ScaleLength(int value, int percent) {
  return static_cast<int>(static_cast<int64_t>(value) * percent / 100);
}

// The caller must rule out a dpi of 0. For example, 2550 pixels at 300 dpi give 2550 x 9144 / 300
// = 77724, the width of Letter.
int PixelsToUnits(int value, int dpi) {
  return static_cast<int>(static_cast<int64_t>(value) * kLayoutUnitsPerInch / dpi);
}

CString LoadText(unsigned int id) {
  CString text;
  text.LoadString(id);
  return text;
}

// The saver gets the address of a 32-bit value, so on a little-endian machine a width of 1 or 2
// covers its low bytes.
void AddNumber(CQVFSaver& saver, uint32_t value, int width) {
  saver.AddNumber(reinterpret_cast<const char*>(&value), width);
}

// Starting from 0 clears the bytes a narrow field does not fill. The result is not sign-extended,
// so a 16-bit field yields 0 to 65535.
uint32_t GetNumber(CQVFLoader& loader, int width) {
  uint32_t value = 0;
  loader.GetNumber(reinterpret_cast<char*>(&value), width);
  return value;
}

bool InInches() { return g_Properties->GetPropertyValue_int(kUnitPreference) == 0; }

}  // namespace

int qzdiu_GetPageWidth(EnumPageForm form) { return form == PAGE_FORM_A4 ? kA4Width : kLetterWidth; }

int qzdiu_GetPageHeight(EnumPageForm form) {
  if (form == PAGE_FORM_A4) return kA4Height;
  return form == PAGE_FORM_LEGAL ? kLegalHeight : kLetterHeight;
}

// SetDefault leaves the fit deltas alone, so they have to be cleared here or a new template would
// hold indeterminate values.
CPageInfo::CPageInfo()
    : m_nFitTopDelta(0), m_nFitBottomDelta(0), m_nFitLeftDelta(0), m_nFitRightDelta(0) {
  SetDefault();
}

// CPageInfoManager::Find relies on this, so pages with the same measurements match even when their
// names differ.
bool CPageInfo::operator==(const CPageInfo& o) const {
  return m_nWidth == o.m_nWidth && m_nHeight == o.m_nHeight && m_nTopMargin == o.m_nTopMargin &&
         m_nBottomMargin == o.m_nBottomMargin && m_nLeftMargin == o.m_nLeftMargin &&
         m_nRightMargin == o.m_nRightMargin && m_nFitTopDelta == o.m_nFitTopDelta &&
         m_nFitBottomDelta == o.m_nFitBottomDelta && m_nFitLeftDelta == o.m_nFitLeftDelta &&
         m_nFitRightDelta == o.m_nFitRightDelta && m_form == o.m_form && m_orientation == o.m_orientation;
}

void CPageInfo::SetDefault() {
  m_form = PAGE_FORM_UNSPECIFIED;
  m_orientation = PAGE_ORIENTATION_UNSPECIFIED;
  m_nWidth = kLetterWidth;
  m_nHeight = kLetterHeight;
  m_nTopMargin = m_nBottomMargin = m_nLeftMargin = m_nRightMargin = kHalfInch;
  m_position = PAGE_POSITION_NONE;
  m_name.Empty();
}

// The row number packs three choices: row 17 is group 4, kind 1, and group 4 means paper 4 % 3 = 1
// (Letter) in landscape. The page becomes 100584 wide and 77724 high, with margins of 6858 all
// round.
void CPageInfo::LoadFromResources(int row) {
  if (row < 0 || row >= kDefaultRows) return;
  const int group = row / 4;
  const int kind = row % 4;
  const EnumPageForm form = kGroupForms[group % 3];
  const int orientation = group < 3 ? PAGE_PORTRAIT : PAGE_LANDSCAPE;
  // The margins are taken as listed for both orientations; only width and height are exchanged for
  // landscape.
  const int* margins = kKindMargins[form == PAGE_FORM_LEGAL ? 1 : 0][kind];
  const int width = qzdiu_GetPageWidth(form), height = qzdiu_GetPageHeight(form);
  m_nWidth = orientation == PAGE_PORTRAIT ? width : height;
  m_nHeight = orientation == PAGE_PORTRAIT ? height : width;
  m_nTopMargin = margins[0];
  m_nBottomMargin = margins[1];
  m_nLeftMargin = margins[2];
  m_nRightMargin = margins[3];
  m_form = form;
  m_orientation = orientation;
  m_name = LoadText(IDS_FIRST_TEMPLATE_KIND + kind);
}

// The margins are not adjusted, so a caller that wants to keep the printed area has to run the
// Unify methods first, while the old size is still stored.
void CPageInfo::SetValues(EnumPageForm form, int orientation) {
  m_form = form;
  m_orientation = orientation;
  if (orientation == PAGE_PORTRAIT) {
    m_nWidth = qzdiu_GetPageWidth(form);
    m_nHeight = qzdiu_GetPageHeight(form);
  } else if (orientation == PAGE_LANDSCAPE) {
    m_nWidth = qzdiu_GetPageHeight(form);
    m_nHeight = qzdiu_GetPageWidth(form);
  }
}

void CPageInfo::SetDimensionsInPixels(int w, int h, int dpi) {
  if (dpi == 0) return;
  m_nWidth = PixelsToUnits(w, dpi);
  m_nHeight = PixelsToUnits(h, dpi);
}

// Both differences must be taken before the members are overwritten. With height 100000 and
// margins of 5000 the inside is 90000; UnifyHeight(110000, 8000) makes the bottom margin 12000 and
// returns 3000 - 10000 = -7000. The result is thus the bottom margin's change with its sign
// reversed.
int CPageInfo::UnifyHeight(int height, int top) {
  const int inside = m_nHeight - m_nTopMargin - m_nBottomMargin;
  const int change = (top - m_nTopMargin) - (height - m_nHeight);
  m_nHeight = height;
  m_nTopMargin = top;
  m_nBottomMargin = height - top - inside;
  return change;
}

// The same calculation across the page: the right margin absorbs the difference and may become
// negative when the new width is too small.
int CPageInfo::UnifyLeft(int width, int left) {
  const int inside = m_nWidth - m_nLeftMargin - m_nRightMargin;
  const int change = (left - m_nLeftMargin) - (width - m_nWidth);
  m_nWidth = width;
  m_nLeftMargin = left;
  m_nRightMargin = width - left - inside;
  return change;
}

// Mirror image of UnifyLeft, with the right margin given and the left one absorbing the
// difference.
int CPageInfo::UnifyRight(int width, int right) {
  const int inside = m_nWidth - m_nLeftMargin - m_nRightMargin;
  const int change = (right - m_nRightMargin) - (width - m_nWidth);
  m_nWidth = width;
  m_nRightMargin = right;
  m_nLeftMargin = width - right - inside;
  return change;
}

// An inside width of 60000 on paper 75600 wide leaves 7800 on each side. If the inside is wider
// than the paper both margins become negative, and an odd remainder loses one unit to the
// division.
void CPageInfo::UnifyCenterW(int width) {
  const int half = (width - (m_nWidth - m_nLeftMargin - m_nRightMargin)) / 2;
  m_nWidth = width;
  m_nLeftMargin = m_nRightMargin = half;
}

void CPageInfo::UnifyCenterH(int height) {
  const int half = (height - (m_nHeight - m_nTopMargin - m_nBottomMargin)) / 2;
  m_nHeight = height;
  m_nTopMargin = m_nBottomMargin = half;
}

// The deltas are not cleared, so a second call on the same object would add them again.
// GetPageTemplate avoids this by working on a copy.
void CPageInfo::MakeFitToPage() {
  m_nTopMargin += m_nFitTopDelta;
  m_nBottomMargin += m_nFitBottomDelta;
  m_nLeftMargin += m_nFitLeftDelta;
  m_nRightMargin += m_nFitRightDelta;
}

// Each length is truncated separately, so scaling down and back up need not restore the old
// numbers. The form becomes custom even at 100 percent.
void CPageInfo::Scale(int percent) {
  for (int* v : {&m_nWidth, &m_nHeight, &m_nTopMargin, &m_nBottomMargin, &m_nLeftMargin, &m_nRightMargin,
                 &m_nFitTopDelta, &m_nFitBottomDelta, &m_nFitLeftDelta, &m_nFitRightDelta})
    *v = ScaleLength(*v, percent);
  m_form = PAGE_FORM_CUSTOM;
}

CString CPageInfo::GetSizeDescription() const {
  CString text;
  if (InInches())
    text.Format("%.1lf x %.1lf in.", m_nWidth / static_cast<double>(kLayoutUnitsPerInch),
                m_nHeight / static_cast<double>(kLayoutUnitsPerInch));
  else
    text.Format("%.1lf x %.1lf mm", m_nWidth / static_cast<double>(kLayoutUnitsPerMm),
                m_nHeight / static_cast<double>(kLayoutUnitsPerMm));
  // The parenthesis is built apart from the size so that it can be left off when neither paper nor
  // orientation puts anything in it.
  CString suffix;
  if (m_form == PAGE_FORM_A4)
    suffix = " (A4, ";
  else if (m_form == PAGE_FORM_LETTER)
    suffix = " (Letter, ";
  else if (m_form == PAGE_FORM_LEGAL)
    suffix = " (Legal, ";
  else
    suffix = " (";
  if (m_orientation == PAGE_PORTRAIT)
    suffix += LoadText(IDS_PORTRAIT);
  else if (m_orientation == PAGE_LANDSCAPE)
    suffix += LoadText(IDS_LANDSCAPE);
  suffix += ")";
  if (suffix != " ()") text += suffix;
  return text;
}

CString CPageInfo::GetDescription() const {
  CString text = m_name;
  if (m_form == PAGE_FORM_A4) {
    text += " (A4";
  } else if (m_form == PAGE_FORM_LETTER) {
    text += " (Letter";
  } else if (m_form == PAGE_FORM_LEGAL) {
    text += " (Legal";
  } else if (m_form == PAGE_FORM_CUSTOM) {
    // Millimetres are whole numbers here, by integer division: a width of 77724 reads 215, where
    // GetSizeDescription shows 215.9.
    CString size;
    if (InInches())
      size.Format(" (%.1lf x %.1lf in.", m_nWidth / static_cast<double>(kLayoutUnitsPerInch),
                  m_nHeight / static_cast<double>(kLayoutUnitsPerInch));
    else
      size.Format(" (%d x %d mm", m_nWidth / kLayoutUnitsPerMm, m_nHeight / kLayoutUnitsPerMm);
    text += size;
  }
  if (m_orientation == PAGE_PORTRAIT)
    text += ", " + LoadText(IDS_PORTRAIT) + ")";
  else if (m_orientation == PAGE_LANDSCAPE)
    text += ", " + LoadText(IDS_LANDSCAPE) + ")";
  else
    text += ")";
  return text;
}

// The field order and widths have to match the newest layout Load reads. Negative margins and
// deltas survive the cast to unsigned because all 32 bits are written.
void CPageInfo::Save(CQVFSaver& saver, bool) const {
  for (int v : {m_nWidth, m_nHeight, m_nTopMargin, m_nBottomMargin, m_nLeftMargin, m_nRightMargin})
    AddNumber(saver, static_cast<uint32_t>(v), 4);
  AddNumber(saver, static_cast<uint32_t>(m_form), 1);
  AddNumber(saver, static_cast<uint32_t>(m_orientation), 1);
  saver.AddStringMFC(m_name, CEncodingConversion::UTF8);
  AddNumber(saver, static_cast<uint32_t>(m_position), 1);
  for (int v : {m_nFitTopDelta, m_nFitBottomDelta, m_nFitLeftDelta, m_nFitRightDelta})
    AddNumber(saver, static_cast<uint32_t>(v), 4);
}

void CPageInfo::Load(CQVFLoader& loader, bool versioned) {
  const unsigned short version = loader.GetVersion();
  // An unversioned record has 32-bit margins whatever version the loader reports; only a versioned
  // one can take the 16-bit path.
  const bool wide = !versioned || version > kLastShortMarginVersion;
  m_nWidth = static_cast<int>(GetNumber(loader, 4));
  m_nHeight = static_cast<int>(GetNumber(loader, 4));
  for (int* margin : {&m_nTopMargin, &m_nBottomMargin, &m_nLeftMargin, &m_nRightMargin})
    *margin = static_cast<int>(GetNumber(loader, wide ? 4 : 2));
  m_form = static_cast<EnumPageForm>(GetNumber(loader, 1));
  m_orientation = static_cast<int>(GetNumber(loader, 1));
  m_name = loader.GetStringMFC(CEncodingConversion::UTF8);
  m_position = static_cast<PagePosition>(GetNumber(loader, 1));
  // Deltas the stream does not carry keep the values the object already had, which are 0 in a
  // newly made template.
  if (wide) {
    m_nFitTopDelta = static_cast<int>(GetNumber(loader, 4));
    m_nFitBottomDelta = static_cast<int>(GetNumber(loader, 4));
    if (version > kLastTwoDeltaVersion) {
      m_nFitLeftDelta = static_cast<int>(GetNumber(loader, 4));
      m_nFitRightDelta = static_cast<int>(GetNumber(loader, 4));
    }
  }
  // Tested only after the whole record has been read, so the loader has passed all its fields even
  // when the lengths are rejected.
  if (!HasLengthsInBounds()) {
    // No version of the program writes these: the stream is damaged.
    const CString name = m_name;
    const PagePosition position = m_position;
    *this = CPageInfo();
    m_name = name;
    m_position = position;
    loader.MarkDamaged();
  }
}

// Width and height may not be negative, but margins and deltas may, since centring a large page on
// small paper produces such margins.
bool CPageInfo::HasLengthsInBounds() const {
  auto within = [](int value) { return value >= -kMaxLength && value <= kMaxLength; };
  return m_nWidth >= 0 && m_nWidth <= kMaxLength && m_nHeight >= 0 && m_nHeight <= kMaxLength &&
         within(m_nTopMargin) && within(m_nBottomMargin) && within(m_nLeftMargin) && within(m_nRightMargin) &&
         within(m_nFitTopDelta) && within(m_nFitBottomDelta) && within(m_nFitLeftDelta) && within(m_nFitRightDelta);
}

// Of the eleven 16-bit fields, field 1 is the orientation, field 3 the resolution and fields 5 to
// 10 the six lengths. The others are read only to move past them.
bool CPageInfo::ImportFromQVF1x(CQVFLoader& loader, int& dpi) {
  uint32_t fields[11];
  for (uint32_t& field : fields) field = GetNumber(loader, 2);
  // The zero test has to come before the conversions below, which divide by the resolution.
  if (loader.HasReadPastEnd() || fields[3] == 0) return false;
  // Working on a copy leaves the template untouched on failure and carries over its name, form,
  // position and fit deltas on success.
  CPageInfo imported = *this;
  imported.m_orientation = static_cast<int>(fields[1]);
  int* lengths[6] = {&imported.m_nWidth,      &imported.m_nHeight,     &imported.m_nTopMargin,
                     &imported.m_nBottomMargin, &imported.m_nLeftMargin, &imported.m_nRightMargin};
  // A 16-bit length can still be too large: 65535 dots at 300 dpi are about 218 inches, which the
  // check below refuses.
  for (int k = 0; k < 6; ++k) *lengths[k] = PixelsToUnits(static_cast<int>(fields[5 + k]), static_cast<int>(fields[3]));
  if (!imported.HasLengthsInBounds()) return false;
  // Set only now, so the caller's dpi also stays as it was when the import fails.
  dpi = static_cast<int>(fields[3]);
  *this = imported;
  return true;
}
