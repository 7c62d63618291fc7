/*
 * Searches the space around the staves for dashed lines that begin with an eight and collects them
 * in m_lines. Localize makes one stave current with SetStave, whose results m_stave, m_params and
 * m_staveIndex the later steps read, and hands the areas above and below it to LocalizeInRect.
 * There the data goes from the run-length image through a bit image, m_elements and m_dotted to
 * m_lines. RemoveIncorrectAll8 has to wait until the stave loop ends, because it compares lines
 * found for different staves.
 */
#include "recognition/localizers/CLocOttava.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/IRectTextReader.h"
#include "services/CProgressInterface.h"

// Negative sizes count as 0. The rounded stride makes rows start on byte boundaries, so the total
// divides evenly by 8: a width of 13 gives a stride of 16, two bytes a row.
CLocImgCopy::CLocImgCopy(int width, int height)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_stride((m_width + 7) / 8 * 8),
      m_bits(size_t(m_stride) * size_t(m_height) / 8, 0) {}

bool CLocImgCopy::GetAt(int x, int y) const {
  const size_t bit = size_t(x) + size_t(y) * size_t(m_stride);
  return (m_bits[bit / 8] >> (bit % 8)) & 1;
}

void CLocImgCopy::SetAt(int x, int y) {
  const size_t bit = size_t(x) + size_t(y) * size_t(m_stride);
  m_bits[bit / 8] = uint8_t(m_bits[bit / 8] | (1u << (bit % 8)));
}

void CLocImgCopy::ClearAt(int x, int y) {
  const size_t bit = size_t(x) + size_t(y) * size_t(m_stride);
  m_bits[bit / 8] = uint8_t(m_bits[bit / 8] & ~(1u << (bit % 8)));
}

void CLocImgCopy::SetHLineAt(int x0, int x1, int y) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, m_width);
  const size_t row = size_t(y) * size_t(m_stride);
  int x = x0;
  // Single bits up to a byte boundary, whole bytes, then single bits.
  for (; x < x1 && (x & 7); ++x) SetAt(x, y);
  // An x divisible by 8 is a byte boundary in any row, so the byte can be written whole. For x0 =
  // 5 and x1 = 18, bits 5 to 7 are set singly, 8 to 15 as one byte, then 16 and 17 singly.
  for (; x + 8 <= x1; x += 8) m_bits[(row + size_t(x)) / 8] = 0xFF;
  for (; x < x1; ++x) SetAt(x, y);
}

CLocOttava::CLocOttava(CRLE* rle, CLocPage* page) : m_page(page), m_rle(rle) {}

void CLocOttava::Clear() {
  m_elements.clear();
  m_dotted.clear();
  m_lines.clear();
}

// The buffers grow on demand and do not shrink. Growing may move the data, so an older pointer to
// the same buffer becomes invalid; without growth, values from earlier use remain.
int16_t* CLocOttava::GetBuffer(int i, int n) {
  std::vector<int16_t>& b = m_buffers[i & 1];
  if (int(b.size()) < n) b.assign(size_t(n), 0);
  return b.data();
}

bool CLocOttava::SetStave(int i) {
  // The cast picks the const GetLocStave, which returns null for a stave that has not been
  // created; the other overload would create one.
  const CLocStave* s = m_page ? static_cast<const CLocPage*>(m_page)->GetLocStave(i) : nullptr;
  if (!s || !s->GetParams().IsSet()) return false;
  m_params = s->GetParams();
  m_stave = m_params.GetStaveDescr();
  m_staveIndex = i;
  return m_stave != nullptr;
}

int CLocOttava::Top(int n, int x) const {
  const CLocStave* s = m_page ? static_cast<const CLocPage*>(m_page)->GetLocStave(n) : nullptr;
  const CLocStaveParams& p = s && s->GetParams().IsSet() ? s->GetParams() : m_params;
  return p.GetBottom(x) - p.GetStaveHeight();
}

int CLocOttava::Bottom(int n, int x) const {
  const CLocStave* s = m_page ? static_cast<const CLocPage*>(m_page)->GetLocStave(n) : nullptr;
  const CLocStaveParams& p = s && s->GetParams().IsSet() ? s->GetParams() : m_params;
  return p.GetBottom(x);
}

void CLocOttava::Localize(const PageDescr* page, CProgressInterface* progress) {
  m_pageDescr = page;
  m_staveCount = page ? std::min<int>(page->staveCount, CLocPage::kMaxStaves) : 0;
  const int height = m_page ? m_page->GetHeight() : 0;
  if (progress) progress->BeginSubproces(std::max(m_staveCount, 1));
  for (int i = 0; i < m_staveCount; ++i) {
    if (SetStave(i)) {
      const int left = m_stave->w[StaveDescr::kLeftX], right = m_stave->w[StaveDescr::kRightX];
      const int mid = (left + right) / 2, H = m_params.GetStaveHeight();
      const bool joined = m_stave->w[StaveDescr::kBroken] == 0;
      CRect above(left, 0, right, Top(i, mid));
      // A joined stave's area reaches up to the previous stave, otherwise two stave heights above
      // the top line: a top line at 500 and a height of 40 give 420. The gap between joined staves
      // is thus searched for both, and RemoveIncorrectAll8 settles double finds.
      above.top = i > 0 && joined && HasStave(i - 1) ? Bottom(i - 1, left) : std::max(0, Top(i, left) - 2 * H);
      if (above.Height() > 0) LocalizeInRect(above, true);
      CRect below(left, Bottom(i, mid), right, 0);
      const bool nextJoined = i + 1 < m_staveCount && HasStave(i + 1) &&
                              page->stave[i + 1].w[StaveDescr::kBroken] == 0;
      below.bottom = nextJoined ? Top(i + 1, left) : std::min(Bottom(i, left) + 2 * H, height);
      if (below.Height() > 0) LocalizeInRect(below, false);
    }
    if (progress) {
      progress->Step(1);
      // Leaving the loop instead of returning lets EndSubproces and the final filtering still run
      // after a cancel.
      if (progress->WasCancel()) break;
    }
  }
  if (progress) progress->EndSubproces();
  RemoveIncorrectAll8();
}

bool CLocOttava::HasStave(int n) const {
  const CLocStave* s = m_page ? static_cast<const CLocPage*>(m_page)->GetLocStave(n) : nullptr;
  return s && s->GetParams().IsSet();
}

// The order matters, as the second step reads m_elements and the third m_dotted. m_lines is kept,
// so results add up over areas and calls until Clear.
void CLocOttava::LocalizeInRect(const CRect& area, bool) {
  LocalizeElements(area, true, true);
  CreateDottedLines();
  Recognize8();
  m_elements.clear();
  m_dotted.clear();
}

void CLocOttava::CreateImgCopy(CLocImgCopy& image, const CRect& area) const {
  if (!m_rle) return;
  const int w = area.Width();
  for (int y = area.top; y < area.bottom; ++y) {
    int16_t x = int16_t(std::max<int>(area.left, 0));
    while (x < area.right) {
      int16_t s = x, e = 0;
      const int colour = m_rle->GetXSectionForPoint(&s, &e, y);
      // An empty section could leave x where it is, and the loop would not end.
      if (s >= e) break;
      if (colour == 0) image.SetHLineAt(std::max(s - int(area.left), 0), std::min(e - int(area.left), w - 1), y - area.top);
      x = e;
    }
  }
}

void CLocOttava::LocalizeElements(const CRect& area, bool skipTop, bool skipBottom) {
  if (area.Width() <= 0 || area.Height() <= 0) return;
  CLocImgCopy image(area.Width(), area.Height());
  CreateImgCopy(image, area);
  // FloodFillRect clears the whole piece it starts from, so the scan does not meet the same piece
  // twice.
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.GetAt(x, y)) FloodFillRect(area, CPoint(x, y), image, skipTop, skipBottom);
}

void CLocOttava::FloodFillRect(const CRect& area, const CPoint& seed, CLocImgCopy& image, bool skipTop,
                               bool skipBottom) {
  CRect box(seed.x, seed.y, seed.x + 1, seed.y + 1);
  std::deque<CPoint> queue;
  image.ClearAt(seed.x, seed.y);
  queue.push_back(seed);
  while (!queue.empty()) {
    const CPoint p = queue.front();
    queue.pop_front();
    box.left = std::min<int>(box.left, p.x);
    box.right = std::max<int>(box.right, p.x + 1);
    box.top = std::min<int>(box.top, p.y);
    box.bottom = std::max<int>(box.bottom, p.y + 1);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = p.x + dx, y = p.y + dy;
        if ((dx || dy) && x >= 0 && y >= 0 && x < image.Width() && y < image.Height() && image.GetAt(x, y)) {
          // Clearing on entry to the queue, not on removal, keeps a pixel from being queued by
          // several neighbours.
          image.ClearAt(x, y);
          queue.emplace_back(x, y);
        }
      }
  }
  const int d = m_stave ? m_stave->w[StaveDescr::kSpacing] : 0;
  // Pieces taller than half a line distance are not taken as dashes: with a spacing of 20, the
  // limit is 10 rows.
  if (box.Height() > d / 2) return;
  // A piece at the area's border may be cut off there, so its measured height can be too small. At
  // the bottom, the last two rows count as border.
  if (skipTop && box.top == 0) return;
  if (skipBottom && box.bottom >= image.Height() - 1) return;
  box.OffsetRect(area.left, area.top);
  // Keeps m_elements sorted by left edge; CreateDottedLines relies on this to append dashes from
  // left to right.
  m_elements.insert(std::upper_bound(m_elements.begin(), m_elements.end(), box,
                                     [](const CRect& a, const CRect& b) { return a.left < b.left; }),
                    box);
}

void CLocOttava::CreateDottedLines() {
  const int d = m_stave ? m_stave->w[StaveDescr::kSpacing] : 0;
  for (const CRect& e : m_elements) {
    if (!(e.Width() > 1 && e.Height() > 1 && e.Width() * e.Height() > 4)) continue;
    CLocDottedLine* joined = nullptr;
    for (CLocDottedLine& line : m_dotted) {
      const CRect& l = line.dashes.back();
      const int g = e.left - l.right;
      // Sizes may differ by about a factor of two: beside a dash 10 wide, one of 21 passes, since
      // 21 + 2 < 2 * 10 + 4. With a spacing of 20 and a new dash 10 wide, the gap may be 1 to 29.
      if (e.Height() + 2 < 2 * l.Height() + 4 && e.Width() + 2 < 2 * l.Width() + 4 &&
          l.Height() + 2 < 2 * e.Height() + 4 && l.Width() + 2 < 2 * e.Width() + 4 &&
          std::abs(l.top - e.top) < l.Height() && 0 < g && g < 2 * d && g < 3 * e.Width()) {
        joined = &line;
        break;
      }
    }
    if (joined) joined->dashes.push_back(e);
    else m_dotted.push_back(CLocDottedLine{{e}});
  }
  m_dotted.erase(std::remove_if(m_dotted.begin(), m_dotted.end(), ToShortLine), m_dotted.end());
}

void CLocOttava::Recognize8() {
  const IRectTextReader* reader = m_page ? m_page->GetTextReader() : nullptr;
  if (!reader || !m_stave || !m_rle) return;
  const int T = m_stave->w[StaveDescr::kLineThickness], d = m_stave->w[StaveDescr::kSpacing];
  for (const CLocDottedLine& line : m_dotted) {
    const CRect& first = line.dashes.front();
    QZRECT window{int16_t(first.left - 6 * T), int16_t(first.top - 3 * T), int16_t(first.left + 3 * T),
                  int16_t(first.bottom + 3 * T)};
    m_rle->VerifyRectOnPage(window);
    const CRect w(window.left, window.top, window.right, window.bottom);
    if (w.Width() <= 0 || w.Height() <= 0) continue;
    std::vector<IRectTextReader::TText> found;
    reader->ReadRect(w, found);
    for (const IRectTextReader::TText& t : found) {
      if (t.text.empty() || (t.text[0] != '8' && t.text[0] != 'g')) continue;
      CLocAll8 all8;
      all8.rect = CRect(t.rect.left, t.rect.top, line.dashes.back().right - d, t.rect.bottom);
      all8.stave = m_staveIndex;
      all8.dashes = line.dashes;
      CheckUpDown(all8);
      m_lines.push_back(all8);
      // One matching text is enough; going on could record the same dotted line again.
      break;
    }
  }
}

void CLocOttava::CheckUpDown(CLocAll8& line) {
  if (line.dashes.empty() || !m_rle || !m_stave) return;
  const int d = m_stave->w[StaveDescr::kSpacing];
  const CRect& l = line.dashes.back();
  const CRect& r = line.dashes.size() >= 3 ? line.dashes[line.dashes.size() - 2] : l;
  const int width = m_page ? m_page->GetWidth() : 0, height = m_page ? m_page->GetHeight() : 0;
  // The windows reach past the last dash by half a line distance, or by one
  // step of the dashes when that is longer (at most two line distances): an
  // engraved hook often stands at the end of one more dash, which it makes
  // too tall to be a dash itself.
  const int step = line.dashes.size() >= 2 ? l.left - line.dashes[line.dashes.size() - 2].left : 0;
  // For a spacing of 20 and a step of 30 this is max(10, min(32, 40)) = 32.
  const int reach = std::max(d / 2, std::min(step + 2, 2 * d));
  // The highest column of ink in a window (clipped to the page) and
  // whether it is more than a third of the window's height.
  auto column = [&](int i, int top, int bottom, int& most) {
    const int x0 = std::max<int>(l.right - d / 2, 0), x1 = std::min<int>(l.right + reach, width);
    top = std::max(top, 0);
    bottom = std::min(bottom, height);
    most = 0;
    if (x1 <= x0 || bottom <= top) return false;
    // The window is at most d / 2 + reach columns wide, so the buffer holds it.
    const int room = d / 2 + reach + 2;
    int16_t* proj = GetBuffer(i, room);
    for (int x = x0; x < x1 && x - x0 < room; ++x) {
      proj[x - x0] = int16_t(m_rle->ColumnInk(x, top, bottom));
      most = std::max<int>(most, proj[x - x0]);
    }
    return most > (bottom - top) / 3;
  };
  int mb = 0, ma = 0;
  const bool below = column(0, r.bottom, r.bottom + 2 * d, mb);
  const bool above = column(1, r.top - 2 * d, r.top, ma);
  // With enough ink on both sides the taller column wins, and a tie counts as below. If neither
  // side qualifies, direction keeps its initial 0, and the side test in RemoveIncorrectAll8 lets
  // the line pass.
  if (below && above) line.direction = ma <= mb ? 1 : -1;
  else if (below) line.direction = 1;
  else if (above) line.direction = -1;
}

void CLocOttava::RemoveMarked() {
  m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(), RemoveAll8IfIncorrect), m_lines.end());
}

void CLocOttava::RemoveIncorrectAll8() {
  // On the wrong side of its stave for its hook.
  for (CLocAll8& a : m_lines) {
    const int x = a.rect.left;
    // A hook pointing down belongs to a line above the stave, one pointing up to a line below it.
    // With the top line at 500, a line with direction 1 whose bottom is 510 is dropped.
    if ((a.direction == -1 && a.rect.top < Bottom(a.stave, x)) || (a.direction == 1 && a.rect.bottom > Top(a.stave, x)))
      a.stave = -1;
  }
  // These must go before distances are taken, since looking up stave -1 throws.
  RemoveMarked();
  // Claimed by two staves: the one farther from its own stave goes.
  auto distance = [&](const CLocAll8& a) {
    const int x = a.rect.left;
    return std::abs((Top(a.stave, x) + Bottom(a.stave, x)) / 2 - (a.rect.top + a.rect.bottom) / 2);
  };
  std::vector<int> staves(m_lines.size());
  for (size_t i = 0; i < m_lines.size(); ++i) staves[i] = m_lines[i].stave;
  // Marks are applied after all pairs have been compared, so a marked line still counts against
  // others and its stave number stays valid for distance. On equal distances the earlier line is
  // marked.
  std::vector<char> marked(m_lines.size(), 0);
  for (size_t i = 0; i < m_lines.size(); ++i)
    for (size_t j = i + 1; j < m_lines.size(); ++j) {
      if (staves[i] == staves[j]) continue;
      CRect inter;
      if (!inter.IntersectRect(&m_lines[i].rect, &m_lines[j].rect)) continue;
      if (distance(m_lines[j]) > distance(m_lines[i])) marked[j] = 1;
      else marked[i] = 1;
    }
  for (size_t i = 0; i < m_lines.size(); ++i)
    if (marked[i]) m_lines[i].stave = -1;
  RemoveMarked();
}

bool CLocOttava::IsAll8(const CRect& r) const {
  for (const CLocAll8& a : m_lines) {
    CRect inter;
    if (inter.IntersectRect(&a.rect, &r)) return true;
  }
  return false;
}

void CLocOttava::InsertToEMF(CLocScoreCreator& creator, int n) const {
  for (const CLocAll8& a : m_lines) {
    creator.SetStaveWithNumber(n, a.stave);
    creator.InsertAll8ToCurrentStaff(n, a.rect);
  }
}
