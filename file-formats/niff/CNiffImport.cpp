// The driver of the NIFF import: the score's skeleton from the setup
// section and the structure pass (pages, bars, staves and their distances),
// then the content pass system by system: barlines, then each present
// staff's signatures, notes and other symbols.
#include "file-formats/niff/CNiffImport.h"

#include <algorithm>
#include <cstring>

#include "file-formats/niff/CNiffScoreCreator.h"
#include "file-formats/niff/FinChunk.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Resources.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

const int kLayoutPerInch = 9144;

}  // namespace

CNiffImport::CNiffImport(CScore* score) : m_pScore(score) {}

CNiffImport::~CNiffImport() {
  // The creator tidies the part and finishes the operation first.
  m_pCreator.reset();
}

// The file is opened and checked before the score is touched, so a refused file leaves the score
// as it was. The creator is built on the new part and must exist before ShowTime, whose two passes
// both work through it.
BOOL CNiffImport::Import(CScoreOperator* op, const CString& path) {
  m_pOperator = op;
  m_strPath = path;
  if (!m_Read.Open(path)) return FALSE;
  if (!IsCompatible()) return FALSE;
  InitScore();
  m_pPart = m_pScore->InsertPart(op, m_pScore->GetNumOfParts());
  if (m_pPart == nullptr) return FALSE;
  m_pPart->SetParamDirect(0, 0);
  m_pCreator = std::make_unique<CNiffScoreCreator>(m_pPart, op);
  InitTextStyleMgr();
  return ShowTime() ? TRUE : FALSE;
}

// The first page, system or staff that does not fit clears ok, which ends all three loops, so the
// user gets a single message. Staves must have exactly five lines.
bool CNiffImport::IsCompatible() {
  bool ok = m_Read.GetNumOfPagesInScore() > 0;
  for (int p = 0; ok && p < m_Read.GetNumOfPagesInScore(); ++p) {
    const int systems = m_Read.GetNumOfSystemsOnPage(p);
    if (systems <= 0 || systems > kMaxSystems) ok = false;
    for (int s = 0; ok && s < systems; ++s) {
      const int staves = m_Read.GetNumOfStavesInSystem(p, s);
      if (staves <= 0 || staves > kMaxStaves) ok = false;
      for (int t = 0; ok && t < staves; ++t)
        if (m_Read.GetNumOfStaffLines(p, s, t) != 5) ok = false;
    }
  }
  if (!ok) {
    CString message;
    AfxFormatString1(message, IDS_NIFF_INCOMPATIBLE, m_strPath);
    AfxMessageBox(message, MB_ICONINFORMATION);
  }
  return ok;
}

void CNiffImport::InitScore() {
  CVoices& voices = m_pScore->GetVoices();
  for (int i = 0; i < m_Read.GetPartCount(); ++i) {
    NiffPartDescr part;
    if (!m_Read.GetPartDescr(i, &part)) continue;
    const int index = voices.AddVoice();
    // A negative index means no voice was added; the remaining parts are left out, but title and
    // composer are still read.
    if (index < 0) break;
    voices.SetName(index, m_Read.GetString(part.name).Left(25));
    voices.SetAbbr(index, m_Read.GetString(part.abbr).Left(11));
    voices.m_voices[index].transposition = static_cast<short>(part.transpose);
  }
  const BYTE* info = m_Read.GetInfoList();
  for (const BYTE* e = m_Read.GetNextListChunk(info, nullptr); e != nullptr; e = m_Read.GetNextListChunk(info, e)) {
    const DWORD id = CNiffRead::ChunkId(e);
    if (id != FourCC("INAM") && id != FourCC("IART")) continue;
    const char* text = reinterpret_cast<const char*>(CNiffRead::ChunkData(e));
    // The text may fill its chunk without a terminating zero, so the search for its end is bounded
    // by the chunk's size.
    const CString value(text, static_cast<int>(strnlen(text, CNiffRead::ChunkSize(e))));
    if (id == FourCC("INAM"))
      m_pScore->SetTitleDirect(value);
    else
      m_pScore->SetComposerDirect(value);
  }
}

// The first pass creates the systems and staves, the second walks them again in the same order, so
// that the file's cursor and the creator's move in step. Filling needs the whole skeleton. The
// result is false only when no context can be had; a content pass cut short still returns true.
bool CNiffImport::ShowTime() {
  const int ctx = m_Read.CreateContext();
  if (ctx < 0) return false;
  // Pass 1: structure.
  for (int p = 0; m_Read.SetCurrentPage(ctx, p) == p; ++p) {
    const CScale scale = AddPage(ctx);
    for (int s = 0; m_Read.SetCurrentSystem(ctx, s) == s; ++s) {
      AddSystem(ctx, scale);
      for (int t = 0; m_Read.SetCurrentStaff(ctx, t) == t; ++t) AddStave(ctx, scale, t);
    }
  }
  // Pass 2: content.
  m_pCreator->ResetSystem();
  m_Read.SetCurrentPage(ctx, NIFF_NAV_CLEAR);
  bool all = true;
  for (int p = 0; all && m_Read.SetCurrentPage(ctx, p) == p; ++p)
    for (int s = 0; all && m_Read.SetCurrentSystem(ctx, s) == s; ++s) {
      if (!m_pCreator->SetNextSystem()) break;
      all = ImportSystem(ctx);
    }
  // Ties wait until the notes of all systems have been read; when a system failed, none are
  // inserted.
  if (all) m_Ties.InsertTies(m_pCreator.get());
  m_Read.CloseContext(ctx);
  return true;
}

CScale CNiffImport::AddPage(int ctx) {
  const int perInch = m_Read.GetUnitsPerInch();
  // The factor is a whole number: 1000 units per inch give 9144 / 1000 = 9. The inner max prevents
  // a division by zero, the outer one a factor of 0 for units finer than 9144 per inch.
  const CScale scale(std::max(1, kLayoutPerInch / std::max(1, perInch)), 1);
  const CSize size = m_Read.GetCurrentPageSize(ctx);
  CPageInfo info;
  info.m_nWidth = scale.Mul(size.cx);
  info.m_nHeight = scale.Mul(size.cy);
  int left = 0, right = 0;
  CalcMargins(ctx, scale, info.m_nWidth, left, right);
  // Without vertical margins, AddStave can measure the first staff's distance from the page's top
  // edge and the last one's from its bottom.
  info.m_nTopMargin = info.m_nBottomMargin = 0;
  info.m_nLeftMargin = left;
  info.m_nRightMargin = right;
  // The page info is appended before any system of the page is added, because AddSystem reads the
  // last one to work out its indents.
  CPageInfoManager templates = m_pPart->GetPageTemplates();
  templates.AppendRecognizedPageInfo(info);
  m_pPart->SetPageTemplatesDirect(templates);
  return scale;
}

// Each margin is the smallest gap any system leaves on that side, and the right one is then raised
// to at least the left. On a width of 1000, systems at 80 to 900 and 120 to 960 give left 80 and
// right 40, raised to 80.
void CNiffImport::CalcMargins(int ctx, const CScale& scale, int width, int& left, int& right) {
  const int page = m_Read.GetCurrentPage(ctx);
  const int systems = m_Read.GetNumOfSystemsOnPage(page);
  left = right = width;
  for (int s = 0; s < systems; ++s) {
    CRect r = m_Read.GetSystemRect(page, s);
    scale.Mul(&r);
    left = std::min(left, static_cast<int>(r.left));
    right = std::min(right, width - static_cast<int>(r.right));
  }
  if (systems <= 0) left = right = 0;
  if (right < left) left = right;
  left = std::max(0, left);
  right = std::max(0, right);
}

void CNiffImport::AddSystem(int ctx, const CScale& scale) {
  CSystem* bar = m_pCreator->AddSystem();
  if (bar == nullptr) return;
  CRect r = m_Read.GetCurrentSystemRect(ctx);
  scale.Mul(&r);
  const CPageInfo info = m_pPart->GetPageTemplates().GetLastRecognizedPageInfo();
  // Indents are what remains between the page margins and the system's own edges: with a width of
  // 1000 and margins of 80, a system from 120 to 900 gets 40 on the left and 20 on the right. A
  // system reaching into a margin gets a negative indent.
  bar->SetFavouriteSystemParamDirect(SYSTEM_LEFT_INDENT, r.left - info.m_nLeftMargin);
  bar->SetFavouriteSystemParamDirect(SYSTEM_RIGHT_INDENT, info.m_nWidth - info.m_nRightMargin - r.right);
}

void CNiffImport::AddStave(int ctx, const CScale& scale, int staffInSystem) {
  const int page = m_Read.GetCurrentPage(ctx);
  const int system = m_Read.GetCurrentSystem(ctx);
  CRect r = m_Read.GetCurrentStaffRect(ctx);
  scale.Mul(&r);
  const int id = m_Read.GetCurrentStaffID(ctx);
  // The staff's own identifier decides which staff of the score it belongs to; its position in the
  // system stands in when the identifier is negative.
  const int index = id >= 0 ? id : staffInSystem;
  CMeasure* measure = m_pCreator->AddStaff(index, r);
  if (measure == nullptr) return;
  const auto scaled = [&](CRect x) {
    scale.Mul(&x);
    return x;
  };
  // Neighbours share the gap between them: a staff ending at 300 above one starting at 400 gets 50
  // below, and the other gets 50 above. At a system's edge the neighbouring system's rectangle is
  // used, and at the page's first or last staff the page edge.
  int below = 0, above = 0;
  const int staves = m_Read.GetNumOfStavesInSystem(page, system);
  const int systems = m_Read.GetNumOfSystemsOnPage(page);
  if (staffInSystem + 1 < staves)
    below = (scaled(m_Read.GetStaffRect(page, system, staffInSystem + 1)).top - r.bottom) / 2;
  else if (system + 1 < systems)
    below = (scaled(m_Read.GetSystemRect(page, system + 1)).top - r.bottom) / 2;
  else
    below = scale.Mul(m_Read.GetPageSize(page).cy) - r.bottom - 1;
  if (staffInSystem > 0)
    above = (r.top - scaled(m_Read.GetStaffRect(page, system, staffInSystem - 1)).bottom) / 2;
  else if (system > 0)
    above = (r.top - scaled(m_Read.GetSystemRect(page, system - 1)).bottom) / 2;
  else
    above = r.top;
  measure->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE, above);
  measure->SetFavouriteMeasureParamDirect(MEASURE_BOTTOM_DISTANCE, below);
}

// A slice whose first byte is 1 starts a measure and moves measureX; others are offsets from that
// start and leave it alone. Starts of 100 and later 200 with an event of 30 between them give 100,
// 130 and 300. The caller owns both values and must reset them for each staff walk.
bool CNiffImport::StepPosition(int, const BYTE* chunk, int& measureX, CPoint& point) const {
  if (CNiffRead::ChunkId(chunk) != FourCC("tmsl")) return false;
  CPoint place;
  m_Read.GetAbsPlace(chunk, place);
  if (CNiffRead::ReadU8(chunk, 0) == 1) {
    measureX += place.x;
    point = CPoint(measureX, place.y);
  } else {
    point = CPoint(measureX + place.x, place.y);
  }
  return true;
}

int CNiffImport::ScaleX(int x) const { return m_StaffScale.ScaleX(x); }

bool CNiffImport::ImportSystem(int ctx) {
  if (!ImportBarlines(ctx)) return false;
  m_pCreator->ResetStaff();
  m_Read.SetCurrentStaff(ctx, NIFF_NAV_CLEAR);
  // The score's staff and the file's staff advance together, and the loop ends with whichever runs
  // out first.
  while (m_pCreator->SetNextStaff()) {
    if (m_Read.SetCurrentStaff(ctx, NIFF_NAV_NEXT) < 0) break;
    ImportStave(ctx);
  }
  return true;
}

// Reads barlines from the system's first staff alone. Neighbouring barl chunks form one record,
// whose code adds up the lines and repeat marks for GetTypeENF. False, on a placement that cannot
// be read, ends the whole content pass.
bool CNiffImport::ImportBarlines(int ctx) {
  m_Read.SetCurrentStaff(ctx, NIFF_NAV_CLEAR);
  if (m_Read.SetCurrentStaff(ctx, 0) != 0) return true;
  // Records: x (file units, staff-relative) and style code.
  std::vector<std::pair<int, int>> records;
  int measureX = 0, currentX = 0, inGroup = 0, pending = 0;
  bool lastWasStart = false, doubtful = false;
  for (const BYTE* c = m_Read.SetCurrentSymbolChunk(ctx, 0); c != nullptr;
       c = m_Read.SetCurrentSymbolChunk(ctx, NIFF_NAV_NEXT)) {
    const DWORD id = CNiffRead::ChunkId(c);
    if (id == FourCC("tmsl")) {
      CPoint place;
      if (!m_Read.GetAbsPlace(c, place)) {
        CNiffRead::ShowErrorMsgBox(NIFF_ERR_UNITS, m_strPath);
        return false;
      }
      CPoint point;
      StepPosition(ctx, c, measureX, point);
      currentX = point.x;
      const bool start = CNiffRead::ReadU8(c, 0) == 1;
      // An event slice closes the group and drops a waiting repeat mark. A measure start does
      // neither, so a group may continue across it.
      if (!start) {
        inGroup = 0;
        pending = 0;
        // An event at offset 0 directly after a measure start makes the barline places doubtful;
        // CorrectBarPlace then works them out from the notes.
        if (lastWasStart && place.x == 0) doubtful = true;
      }
      lastWasStart = start;
    } else if (id == FourCC("barl")) {
      // The first line opens a record and takes over the repeat mark read before it; later lines
      // of the group add to the same record, with inGroup as their place.
      if (inGroup == 0) records.emplace_back(currentX, pending);
      records.back().second += CMapBarlType::EnumVal(inGroup, CNiffRead::ReadU8(c, 0) == 2);
      ++inGroup;
    } else if (id == FourCC("rept") && CNiffRead::ReadS16(c, 0) == 10) {
      if (inGroup > 0)
        records.back().second += 128;
      else
        pending = 1;
    }
  }
  if (records.size() >= 2 && doubtful) CorrectBarPlace(ctx, records);
  const int page = m_Read.GetCurrentPage(ctx), system = m_Read.GetCurrentSystem(ctx);
  const CRect source = m_Read.GetStaffRect(page, system, 0);
  m_pCreator->ResetStaff();
  m_pCreator->SetNextStaff();
  const CRect target = m_pCreator->GetStaffOrygin();
  const CXYScale scale(source, target);
  // The last barline sets the system's end before any barline is inserted. A lone record does not
  // move it.
  if (records.size() >= 2) m_pCreator->EndSystemAt(scale.ScaleX(records.back().first));
  for (const auto& [x, code] : records)
    if (CBarlineChunk* barline = m_pCreator->InsertBarline(scale.ScaleX(x)))
      barline->SetPropertyDirect(BARLINE_STYLE, CMapBarlType::GetTypeENF(code));
  return true;
}

// Puts each barline but the last midway between the last stem or rest before it and the measure
// start after it, taking the tightest limits over all staves. Limits of 280 to 320 on one staff
// and 300 to 330 on another leave 300 to 320, so the barline goes to 310.
void CNiffImport::CorrectBarPlace(int ctx, std::vector<std::pair<int, int>>& records) {
  std::vector<std::pair<long long, long long>> ranges(records.size(), {0, 0x7fffffff});
  // The walk over all staves uses its own context, so the caller's position stays put; without one
  // the records keep their places.
  const int dup = m_Read.DuplicateContext(ctx);
  if (dup < 0) return;
  for (int t = 0; m_Read.SetCurrentStaff(dup, t) == t; ++t) {
    int measureX = 0, lastX = 0;
    size_t next = 0;
    bool first = true;
    CPoint point;
    for (const BYTE* c = m_Read.SetCurrentSymbolChunk(dup, 0); c != nullptr;
         c = m_Read.SetCurrentSymbolChunk(dup, NIFF_NAV_NEXT)) {
      const DWORD id = CNiffRead::ChunkId(c);
      if (StepPosition(dup, c, measureX, point)) {
        if (CNiffRead::ReadU8(c, 0) != 1) continue;
        // The first measure start has no barline before it, so it narrows no range.
        if (first) {
          first = false;
          continue;
        }
        if (next < ranges.size()) {
          ranges[next].first = std::max<long long>(ranges[next].first, lastX);
          ranges[next].second = std::min<long long>(ranges[next].second, measureX);
          ++next;
        }
      } else if (id == FourCC("stem") || id == FourCC("rest")) {
        CPoint place;
        m_Read.GetAbsPlace(c, place);
        lastX = point.x + place.x;
      }
    }
  }
  m_Read.CloseContext(dup);
  for (size_t i = 0; i + 1 < records.size(); ++i)
    records[i].first = static_cast<int>((ranges[i].first + ranges[i].second) >> 1);
}

// The scale is set first because ScaleX depends on it. Slurs, trills and tuplets are inserted
// after the notes and other symbols, when the stems and ends they refer to have been gathered, and
// the per-staff lists are emptied for the next staff.
void CNiffImport::ImportStave(int ctx) {
  const CRect source = m_Read.GetCurrentStaffRect(ctx);
  m_StaffScale = CXYScale(source, m_pCreator->GetStaffOrygin());
  m_nStaffHeight = source.Height();
  m_Tuplets.clear();
  ImportClefKeyTime(ctx);
  if (ImportStemNotes(ctx, 0)) ImportStemNotes(ctx, 1);
  ImportOthers(ctx);
  m_Slurs.InsertSlurs(m_pCreator.get());
  m_Trills.InsertTrills(m_pCreator.get());
  m_StemX.clear();
  for (const auto& [id, t] : m_Tuplets) m_pCreator->InsertTuplet(t.first, t.last, t.normal, t.actual, t.above);
  m_Tuplets.clear();
}

// Signs take the point of the latest time-slice; those before the first slice get the staff's
// origin.
void CNiffImport::ImportClefKeyTime(int ctx) {
  int measureX = 0;
  CPoint point(0, 0);
  for (const BYTE* c = m_Read.SetCurrentSymbolChunk(ctx, 0); c != nullptr;
       c = m_Read.SetCurrentSymbolChunk(ctx, NIFF_NAV_NEXT)) {
    if (StepPosition(ctx, c, measureX, point)) continue;
    const DWORD id = CNiffRead::ChunkId(c);
    if (id == FourCC("clef"))
      ImportClef(c, point);
    else if (id == FourCC("time"))
      ImportTimeSign(c, point);
    else if (id == FourCC("keys"))
      ImportKeySign(c, point);
  }
}
