/*
 * Decides which page template applies to each page of a score. It holds four templates for fixed
 * page positions and a growing list of recognized pages, and m_mode selects between them in
 * GetPageTemplate. The fit deltas are collected on the recognized pages and take effect only in
 * mode 5, where a page is moved to the chosen paper. Save and Load carry the mode, the paper
 * choice and both sets of templates, but not the page counter.
 */
#include "score-base/page-templates/CPageInfoManager.h"

#include <cstdint>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "services/CGProperties.h"

namespace {

// Preferences 50 and 51: the paper form and orientation of new templates.
const unsigned int kFormPreference = 50;
const unsigned int kOrientationPreference = 51;

// The group of four default rows for a paper and orientation.
int GroupOf(int form, int orientation) {
  // Letter in landscape gives 1 x 3 + 1 = 4, the group of rows 16 to 19. Any form other than A4
  // and Letter counts as Legal.
  const int paper = form == PAGE_FORM_A4 ? 0 : form == PAGE_FORM_LETTER ? 1 : 2;
  return orientation * 3 + paper;
}

void AddNumber(CQVFSaver& saver, uint32_t value, int width) {
  saver.AddNumber(reinterpret_cast<const char*>(&value), width);
}

uint32_t GetNumber(CQVFLoader& loader, int width) {
  uint32_t value = 0;
  loader.GetNumber(reinterpret_cast<char*>(&value), width);
  return value;
}

}  // namespace

CPageInfoManager::CPageInfoManager() : m_nCounter(0), m_mode(1), m_form(0), m_orientation(0) { SetDefault(); }

void CPageInfoManager::SetDefault() {
  m_mode = 1;
  m_form = g_Properties->GetPropertyValue_int(kFormPreference);
  m_orientation = g_Properties->GetPropertyValue_int(kOrientationPreference);
  // An unusable preference leaves the four templates as they are, though mode, form and
  // orientation have already been replaced.
  if ((m_orientation != PAGE_PORTRAIT && m_orientation != PAGE_LANDSCAPE) || m_form < 0 || m_form > 2) return;
  // Normal page from kind 1, first page from kind 0, left and right from
  // kinds 2 and 3.
  const int first = GroupOf(m_form, m_orientation) * 4;
  const int kinds[4] = {1, 0, 2, 3};
  // For Letter in landscape the normal page comes from row 17 and the first page from row 16.
  for (int position = 0; position < 4; ++position) m_positions[position].LoadFromResources(first + kinds[position]);
}

CPageInfo CPageInfoManager::GetPageAtPosition(PagePosition position) const {
  if (position < 0 || position > 3) return CPageInfo();
  return m_positions[position];
}

// The slot decides the stored position, whatever position the given template carried.
void CPageInfoManager::SetPageAtPosition(PagePosition position, CPageInfo info) {
  if (position < 0 || position > 3) return;
  m_positions[position] = info;
  m_positions[position].m_position = position;
}

// Pages count from 0 and a negative number is treated as page 0. The result is a copy, so changes
// made to it do not reach the manager.
CPageInfo CPageInfoManager::GetPageTemplate(int page) const {
  if (page < 0) page = 0;
  switch (m_mode) {
    case 0:
    case 5: {
      // A list emptied by a damaged file falls back to the normal page.
      if (m_recognized.empty()) return m_positions[PAGE_POSITION_NORMAL];
      // Pages beyond the list repeat the last recognized one.
      CPageInfo info = page < static_cast<int>(m_recognized.size()) ? m_recognized[page] : m_recognized.back();
      if (m_mode == 0) return info;
      const EnumPageForm form = static_cast<EnumPageForm>(m_form);
      const int width = qzdiu_GetPageWidth(form), height = qzdiu_GetPageHeight(form);
      // Centring must come before SetValues, because it derives the printed area from the old
      // size. In landscape the paper's width serves as the height and the other way round.
      if (m_orientation == PAGE_LANDSCAPE) {
        info.UnifyCenterH(width);
        info.UnifyCenterW(height);
      } else {
        info.UnifyCenterW(width);
        info.UnifyCenterH(height);
      }
      info.SetValues(form, m_orientation);
      // Comes last, since centring overwrites the margins and would wipe out the deltas.
      info.MakeFitToPage();
      return info;
    }
    case 1: return m_positions[PAGE_POSITION_NORMAL];
    case 2: return m_positions[page == 0 ? PAGE_POSITION_FIRST : PAGE_POSITION_NORMAL];
    case 3: return m_positions[page % 2 == 0 ? PAGE_POSITION_LEFT : PAGE_POSITION_RIGHT];
    case 4:
      // Page 0 is the first page here, so page 1 is a left page and page 2 a right one, the
      // reverse of mode 3.
      if (page == 0) return m_positions[PAGE_POSITION_FIRST];
      return m_positions[page % 2 == 1 ? PAGE_POSITION_LEFT : PAGE_POSITION_RIGHT];
    default: return CPageInfo();
  }
}

// Each call moves on by one page, so the result depends on how many calls came before.
CPageInfo CPageInfoManager::GetNextPageTemplate() { return GetPageTemplate(m_nCounter++); }

CPageInfo CPageInfoManager::GetLastRecognizedPageInfo() const {
  return m_recognized.empty() ? CPageInfo() : m_recognized.back();
}

// The given name is replaced: with two pages in the list the new one becomes "Recognized page 3".
void CPageInfoManager::AppendRecognizedPageInfo(CPageInfo info) {
  info.m_name.Format("Recognized page %i", static_cast<int>(m_recognized.size()) + 1);
  m_recognized.push_back(info);
}

// An index outside the list, negative ones included, appends at the end, so no gap can arise. Only
// a replaced entry gets a number for an empty name.
void CPageInfoManager::SetAt(int i, CPageInfo& info) {
  if (i >= 0 && i < static_cast<int>(m_recognized.size())) {
    m_recognized[i] = info;
    if (m_recognized[i].m_name.IsEmpty()) m_recognized[i].m_name.Format("%i", i + 1);
  } else {
    m_recognized.push_back(info);
  }
}

// Makes index i valid by repeating the last page: with two pages and i = 4, three copies are
// added. An empty list stays empty, as there is nothing to copy.
void CPageInfoManager::PrepareRecognitionPages(int i) {
  if (m_recognized.empty()) return;
  while (static_cast<int>(m_recognized.size()) <= i) m_recognized.push_back(m_recognized.back());
}

// The pointer refers into the vector and is good only until the list next grows, so the callers
// use it at once. A null result makes them do nothing.
CPageInfo* CPageInfoManager::RecognizedForDelta(int i) {
  if (m_recognized.empty() || i < 0) return nullptr;
  PrepareRecognitionPages(i);
  return &m_recognized[i];
}

// Deltas add up over repeated calls instead of replacing each other.
void CPageInfoManager::Set_FitToPageTopMarginPos_delta(int i, int delta) {
  if (CPageInfo* info = RecognizedForDelta(i)) info->m_nFitTopDelta += delta;
}

void CPageInfoManager::Set_FitToPageBottomMarginPos_delta(int i, int delta) {
  if (CPageInfo* info = RecognizedForDelta(i)) info->m_nFitBottomDelta += delta;
}

void CPageInfoManager::Set_FitToPageLeftMarginPos_delta(int i, int delta) {
  if (CPageInfo* info = RecognizedForDelta(i)) info->m_nFitLeftDelta += delta;
}

void CPageInfoManager::Set_FitToPageRightMarginPos_delta(int i, int delta) {
  if (CPageInfo* info = RecognizedForDelta(i)) info->m_nFitRightDelta += delta;
}

int CPageInfoManager::Find(const CPageInfo& info) const {
  for (size_t i = 0; i < m_recognized.size(); ++i)
    if (m_recognized[i] == info) return static_cast<int>(i);
  return -1;
}

// Only recognized pages are joined; the position templates, mode and paper remain this manager's
// own.
void CPageInfoManager::AddDataFrom(const CPageInfoManager* other) {
  if (other == nullptr) return;
  const std::vector<CPageInfo> copy = other->m_recognized;  // other may be this manager
  m_recognized.insert(m_recognized.end(), copy.begin(), copy.end());
}

void CPageInfoManager::Scale(int percent) {
  for (CPageInfo& info : m_recognized) info.Scale(percent);
  for (CPageInfo& info : m_positions) info.Scale(percent);
}

void CPageInfoManager::Save(CQVFSaver& saver) const {
  AddNumber(saver, static_cast<uint32_t>(m_mode), 2);
  AddNumber(saver, static_cast<uint32_t>(m_form), 2);
  AddNumber(saver, static_cast<uint32_t>(m_orientation), 2);
  for (const CPageInfo& info : m_positions) info.Save(saver, false);
  AddNumber(saver, static_cast<uint32_t>(m_recognized.size()), 4);
  for (const CPageInfo& info : m_recognized) info.Save(saver, false);
}

// Reads the fields in the order Save writes them. A mode outside 0 to 5 is kept, and
// GetPageTemplate then answers with a default template.
void CPageInfoManager::Load(CQVFLoader& loader) {
  m_mode = static_cast<int>(GetNumber(loader, 2));
  m_form = static_cast<int>(GetNumber(loader, 2));
  m_orientation = static_cast<int>(GetNumber(loader, 2));
  for (CPageInfo& info : m_positions) info.Load(loader, true);
  const uint32_t count = GetNumber(loader, 4);
  // The count is not trusted to size anything: records are read while the
  // data lasts.
  m_recognized.clear();
  for (uint32_t k = 0; k < count && !loader.HasReadPastEnd() && !loader.IsAtEnd(); ++k) {
    CPageInfo info;
    info.Load(loader, true);
    // A record cut off by the end of the data is dropped, not kept half filled.
    if (loader.HasReadPastEnd()) break;
    m_recognized.push_back(info);
  }
}
