#include "recognition/driver/CRecogRoutines.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "framework/foundation/Win32Memory.h"
#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/RecogAlert.h"
#include "recognition/driver/RecogPageInfo.h"

namespace {
constexpr UINT kStop = 0x10;
std::atomic<PageNotationMaker> sNotationMaker{nullptr};
}  // namespace

CRecogRoutines::CRecogRoutines() : m_rle(&m_page, coarseUnit, fineUnit), m_cuts(m_pageDescr) {
  if (PageNotationMaker maker = sNotationMaker.load()) m_notation = maker(*this);
}

CRecogRoutines::~CRecogRoutines() {
  delete m_notation;
  FreePage();
}

void CRecogRoutines::SetPageNotationMaker(PageNotationMaker maker) { sNotationMaker.store(maker); }

int CRecogRoutines::RecognizePageNotation(PageDescr* page, BarlineRow* staveBars, RECOGNIZED_PAGE_INFO* info,
                                          CProgressInterface* progress) {
  return m_notation ? m_notation->RecognizePageNotation(page, staveBars, info, progress) : 0;
}

bool CRecogRoutines::RunPageNotation(RECOGNIZED_PAGE_INFO* page, CProgressInterface* progress) {
  if (!m_notation) return true;
  // The stave barline table is the stages' table of barline rows: the
  // barlines are corrected and converted, handed to the page model, and the
  // stages run on the rows as converted.
  static_assert(kBarRowEntries == kBarEntries, "a stave row of the table is a barline row");
  auto* table = reinterpret_cast<int16_t(*)[kMaxStaves][kBarEntries][5]>(m_staveBars.data());
  ConvertBarlinesToEmf(m_pageDescr, table, 1);
  AddStaveBarlinesToPageModel();
  if (page && page->hidden529) RecognizeOssia(m_pageDescr, *table, page, progress);
  return RecognizePageNotation(m_pageDescr, *table, page, progress) != 0;
}

void CRecogRoutines::AddStaveBarlinesToPageModel() {
  if (!m_notation || !m_pageDescr) return;
  const int u = fineUnit;
  const int staves = std::clamp<int>(m_pageDescr->staveCount, 0, kMaxStaves);
  for (int s = 0; s < staves; ++s) {
    const int16_t* row = StaveBarRow(s);
    const int16_t* gap = GapBarRow(s);
    const int count = std::clamp<int>(row[0], 0, kBarRowEntries);
    const int pieces = std::clamp<int>(gap[0], 0, kBarRowEntries);
    for (int i = 1; i < count; ++i) {
      const int16_t* e = row + 5 * i;
      QZRECT bar{e[0], e[1], e[2], e[3]};
      m_notation->AddBarline(s, &bar, true, 1);
      // The pieces of the gap above, in order, up to the first that starts
      // more than two units right of the barline.
      for (int j = 1; j < pieces; ++j) {
        const int16_t* g = gap + 5 * j;
        if (g[0] > e[0] + 2 * u) break;
        if (g[4] == 0 || g[0] < e[0] - 2 * u) continue;
        QZRECT piece{g[0], g[1], g[2], g[3]};
        m_notation->AddBarline(s, &piece, true, 1);
      }
    }
  }
}

void CRecogRoutines::SetResolution(int value) {
  // A resolution outside 50..2400 dpi is taken as absent: below 6 dpi the
  // coarse unit would be 0, and far above the page units overflow.
  dpi = int16_t(value >= 50 && value <= 2400 ? value : 300);
  fineUnit = int16_t(std::max(dpi >> 6, 1));
  coarseUnit = int16_t(dpi / 6);
}

bool CRecogRoutines::SetPage(const tagIMGSTRUCT* img, bool inkBits) {
  if (!img || !img->bitmapInfo || GetBitCount(img) != 1) return false;
  const int w = GetWidth(img), h = GetHeight(img);
  if (w <= 0 || h <= 0 || w > kMaxRlePageSide || h > kMaxRlePageSide) return false;
  m_img = img;
  m_page.width = uint16_t(w);
  m_page.height = uint16_t(h);
  m_page.rowBytes = uint16_t(((w + 31) >> 5) * 4);
  m_page.byteSize = uint32_t(m_page.rowBytes) * uint32_t(h);
  m_page.polarity = inkBits ? 0 : 1;
  int xr = 0, yr = 0;
  GetImgRes(img, &xr, &yr);
  SetResolution(int((int64_t(xr) + int64_t(yr)) / 2));
  return img->rowSize == m_page.rowBytes;
}

int CRecogRoutines::FileConvert(const BYTE* bits) {
  if (!bits && m_img) bits = m_img->bits;
  if (!bits || dpi <= 0) return 0;
  FreePage();
  if (!m_rle.RegenerateRLE(&m_page, bits)) return 0;
  if (!m_descrHandle) m_descrHandle = LocalAlloc(LMEM_MOVEABLE, sizeof(PageDescr));
  m_pageDescr = m_descrHandle ? static_cast<PageDescr*>(LocalLock(m_descrHandle)) : nullptr;
  if (!m_pageDescr) {
    RecogAlert(24643, 0, kStop);
    if (m_descrHandle) LocalFree(m_descrHandle);
    m_descrHandle = nullptr;
    return 0;
  }
  std::memset(m_pageDescr, 0, sizeof(PageDescr));
  std::fill(m_staveBars.begin(), m_staveBars.end(), int16_t(0));
  std::fill(m_gapBars.begin(), m_gapBars.end(), int16_t(0));
  return GetPageStruct();
}

void CRecogRoutines::FreePage() {
  auto release = [](HLOCAL& h) {
    if (h) {
      LocalUnlock(h);
      LocalFree(h);
      h = nullptr;
    }
  };
  release(m_descrHandle);
  m_pageDescr = nullptr;
  release(m_traceHandle);
  m_traceStore = nullptr;
  release(m_lineHandle);
  m_lineTable = nullptr;
  release(m_scratchHandle);
  m_rle.Free();
}

bool CRecogRoutines::CallRecognition(RECOGNIZED_PAGE_INFO* page, CProgressInterface* progress) {
  FreePage();
  if (!page || !SetPage(page->pageImage, false)) return false;
  m_nonStandardPage = page->hidden531 != 0;
  m_ossiaSearch = page->hidden529 != 0;
  bool ok = FileConvert(nullptr) != 0 && m_pageDescr && m_pageDescr->staveCount > 0;
  if (ok && m_pageDescr->skew != 0 && page->rotationAllowed) {
    page->skew = m_pageDescr->skew;
    FreePage();
    return false;
  }
  if (ok && !m_pCreator) ok = GetBarLines() != 0 && RunPageNotation(page, progress);
  if (ok && m_pCreator) {
    // The page score: a page template of the image's size, then one bar per
    // system and a measure per staff.
    CPageInfo info;
    info.SetDimensionsInPixels(m_page.width, m_page.height, dpi);
    m_pCreator->BeginPage(page->path.GetString(), page->pageNumber, info, dpi);
    // The page's systems, staves and measures are made whether or not its
    // barlines were found; a page without them is begun and ended, and fails.
    ok = GetBarLines() != 0;
    m_pCreator->CreatePageStructure(m_pageDescr);
    if (ok) {
      // The barlines enter the page score once: through the page model's
      // barline manager when the notation stages run, else directly.
      if (m_notation) ok = RunPageNotation(page, progress);
      else InsertFoundBarlines();
    }
    m_pCreator->EndPage();
  }
  FreePage();
  return ok;
}
