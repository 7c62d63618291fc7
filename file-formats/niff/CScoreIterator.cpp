/*
 * Walks a laid-out score from part to page, line and staff, and flattens the chosen staff into a
 * list of records, each a chunk with its base x and rectangle. Init comes first, then the setters
 * from the top down, since each one needs the level above it and clears the levels below.
 * CreateWalkingData then fills the list, which the record queries address by offset. Vertical
 * positions in the records are measured from the staff's top line, and one drawing context, made
 * in Init, serves both the walk and the staff geometry.
 */
#include "file-formats/niff/CScoreIterator.h"

#include <algorithm>

#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CArcChunkData.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CBeamChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"

namespace {

// The packed position of the staff's top line on the own staff.
const int kTopLine = 0x8800800;
const unsigned long kBarline = MakeTypeCode("brln");
const unsigned long kClef = MakeTypeCode("clef");
const unsigned long kVertical = MakeTypeCode("vert");
const unsigned long kSlurStart = MakeTypeCode("slu[");
const unsigned long kSlurEnd = MakeTypeCode("slu]");

unsigned long CodeOf(const char* code) {
  // The first character lands in the highest byte, so "brln" gives 0x62726C6E. The casts through
  // unsigned char keep a negative char from spreading its sign into the higher bytes.
  return (static_cast<unsigned long>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<unsigned long>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<unsigned long>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<unsigned long>(static_cast<unsigned char>(code[3]));
}

bool OneOf(unsigned long type, const char* const* codes) {
  // The null entry is the only end mark, so a list passed here must keep it last.
  for (; *codes != nullptr; ++codes)
    if (type == CodeOf(*codes)) return true;
  return false;
}

// These kinds are recorded by their own rectangle, while the two marker lists below go through the
// data of their spanner. A chunk whose type is in none of the lists, and is neither a clef nor a
// vertical event, gets no record from the measure loop.
const char* const kPlainKinds[] = {"dyns", "brth", "fing", "guch", "temk", "temp", "text", "pedl", nullptr};
const char* const kStartMarkers[] = {"slu[", "cre[", "dyn[", "acc[", "al8[", "tri[", nullptr};
const char* const kEndMarkers[] = {"slu]", "cre]", "dyn]", "acc]", "al8]", "tri]", nullptr};

}  // namespace

CScoreIterator::CScoreIterator() { Init(nullptr); }

CScoreIterator::~CScoreIterator() = default;

void CScoreIterator::Init(CScore* score) {
  m_pScore = score;
  m_pPart = nullptr;
  m_pPage = nullptr;
  m_pLine = nullptr;
  m_pStaff = nullptr;
  m_nPart = m_nPage = m_nLine = m_nStaff = -1;
  m_nOffset = 0;
  m_Walk.clear();
  // Forgetting the line makes the next walk build its rectangles again, even if a new line sits at
  // the old address.
  m_pRectsLine = nullptr;
  // With no score the selection stays empty, and every setter fails because the level above it is
  // null.
  if (score == nullptr) return;
  m_pDC = std::make_unique<CScoreDC>(&score->GetTextStyles());
  m_pDC->SetDocument(score->GetDocProperties());
  m_pDC->SetZoom(100);
  m_pDC->BeginCalculations(4);
  score->CalculateSelf(m_pDC.get());
}

// A failed choice leaves this level and all below it at null and -1. The setters do not touch
// m_Walk, so the records still describe the earlier staff until CreateWalkingData runs again.
bool CScoreIterator::SetCurrentPart(int part) {
  m_pPage = nullptr;
  m_pLine = nullptr;
  m_pStaff = nullptr;
  m_nPage = m_nLine = m_nStaff = -1;
  m_pPart = m_pScore != nullptr && part >= 0 && part < m_pScore->GetNumOfParts() ? m_pScore->GetPart(part) : nullptr;
  m_nPart = m_pPart != nullptr ? part : -1;
  return m_pPart != nullptr;
}

bool CScoreIterator::SetCurrentPage(int page) {
  m_pLine = nullptr;
  m_pStaff = nullptr;
  m_nLine = m_nStaff = -1;
  m_pPage = m_pPart != nullptr && page >= 0 && page < m_pPart->GetNumberOfPages()
                ? dynamic_cast<CQVFPage*>(m_pPart->GetPage(page))
                : nullptr;
  m_nPage = m_pPage != nullptr ? page : -1;
  return m_pPage != nullptr;
}

bool CScoreIterator::SetCurrentSystem(int line) {
  m_pStaff = nullptr;
  m_nStaff = -1;
  m_pLine = m_pPage != nullptr && line >= 0 && line < m_pPage->GetNumOfSystems() ? m_pPage->GetSystem(line) : nullptr;
  m_nLine = m_pLine != nullptr ? line : -1;
  return m_pLine != nullptr;
}

bool CScoreIterator::SetCurrentStaff(int staff) {
  // No range check here: a null from GetStaffOfNum is what counts as no such staff.
  m_pStaff = m_pLine != nullptr ? m_pLine->GetStaffOfNum(staff) : nullptr;
  m_nStaff = m_pStaff != nullptr ? staff : -1;
  return m_pStaff != nullptr;
}

// ---------------------------------------------------------------------------
// Walking data

CStaffRect* CScoreIterator::RectOnStaff(CChunk* chunk) const {
  return chunk != nullptr && m_pStaff != nullptr ? chunk->GetRectForStaff(m_pStaff) : nullptr;
}

int CScoreIterator::PitchY(int packed) const {
  // The difference gives 0 on the top line itself, and any offset common to both positions cancels
  // out.
  return m_pDC->GetScaledPosForPitchEx(packed) - m_pDC->GetScaledPosForPitchEx(kTopLine);
}

int CScoreIterator::StaffWidthUnits() {
  CRect r;
  // 9144 to the inch is the resolution of the layout units, so the width comes back in the unit
  // the records use.
  return GetStaffOriginDPI(9144, m_nStaff, r) ? r.Width() : 0;
}

void CScoreIterator::CreateWalkingData() {
  m_Walk.clear();
  m_Walk.reserve(1000);
  m_nOffset = 0;
  // An incomplete selection leaves an empty list, not the records of the staff before.
  if (m_pLine == nullptr || m_pStaff == nullptr || m_pDC == nullptr) return;
  // The line's rectangles serve all of its staves.
  if (m_pRectsLine != m_pLine) {
    // Built only when the line differs from the last one walked: staff 0 and then staff 1 of one
    // line need a single build.
    m_pLine->CreateRectangles(false);
    m_pRectsLine = m_pLine;
  }
  m_pDC->SetCurrentStaff(m_pStaff);
  CMeasure* first = m_pStaff->GetFirstMeasure();
  if (first == nullptr) return;
  // The opening barline stands ahead of everything else at x 0; each measure afterwards adds only
  // its closing one.
  WD_AddBarline(first->GetSystem() != nullptr ? first->GetSystem()->GetBarline(true) : nullptr, 0);
  int x = 0;
  for (int i = 0; i < m_pStaff->GetNumMeasures(); ++i) {
    CMeasure* measure = m_pStaff->GetMeasureOfNum(static_cast<unsigned int>(i));
    if (measure == nullptr) continue;
    WD_AddMeasure(measure, x);
    // Measures of widths 3000 and 2500 start at 0 and 3000, with closing barlines at 3000 and
    // 5500. A null measure takes no width.
    x += measure->GetCurrentWidth();
  }
}

void CScoreIterator::WD_AddMeasure(CMeasure* measure, int x) {
  CClefChunk* clef = measure->GetBeginingClef();
  // An x of 0 marks the start of the line, where the clef in force is recorded even if the measure
  // does not contain it. Further on, only a clef of the measure's own counts.
  if (clef != nullptr && (x == 0 || measure->ContainsChunk(clef))) WD_AddChunk(clef);
  CKeySignatureChunk* key = measure->GetKeySignature();
  if (key != nullptr && (x == 0 || key->IsFirst(measure))) WD_AddChunk(key);
  CTimeSignatureChunk* time = measure->GetTimeSignature();
  // Unlike clef and key, the time signature is not recorded again at the start of a line, only
  // where it begins.
  if (time != nullptr && time->IsFirst(measure->GetSystem())) WD_AddChunk(time);
  for (CMeasureChunk* chunk : measure->GetChunks()) {
    const unsigned long type = chunk->GetType();
    if (OneOf(type, kPlainKinds)) {
      WD_AddChunk(chunk);
    } else if (type == kClef) {
      // Leaves the clef changes inside the measure: the beginning clef was handled above, and one
      // at logical position 0 is skipped.
      if (chunk != clef && chunk->GetLogicalPos() != 0) WD_AddChunk(chunk);
    } else if (type == kVertical) {
      WD_AddVerticalEvent(chunk);
    } else if (OneOf(type, kStartMarkers)) {
      WD_AddLongChunkBegin(chunk);
    } else if (OneOf(type, kEndMarkers)) {
      WD_AddLongChunkEnd(chunk);
    }
  }
  // Added after the measure's chunks, so that the list keeps the closing barline behind them.
  WD_AddBarline(measure->GetSystem() != nullptr ? measure->GetSystem()->GetBarline(false) : nullptr,
                x + measure->GetCurrentWidth());
}

void CScoreIterator::WD_AddChunk(CChunk* chunk) {
  CStaffRect* rect = RectOnStaff(chunk);
  // A chunk with no rectangle on the current staff is left out without an error.
  if (rect == nullptr) return;
  CWalkingDataObject record;
  record.chunk = chunk;
  record.x = rect->GetAnchorX();
  const CRect& r = rect->GetRect();
  // Top and bottom are packed staff positions and go through PitchY; left and right are taken as
  // they are. The smaller y then becomes the top.
  const int y1 = PitchY(r.top);
  const int y2 = PitchY(r.bottom);
  record.rect = CRect(r.left, y1 < y2 ? y1 : y2, r.right, y1 < y2 ? y2 : y1);
  m_Walk.push_back(record);
}

void CScoreIterator::WD_AddBarline(CChunk* barline, int x) {
  if (barline == nullptr) return;
  CWalkingDataObject record;
  record.chunk = barline;
  record.x = x;
  // Barlines are placed by the running x of the walk, not by a staff rectangle, and have no
  // extent.
  record.rect = CRect(x, 0, x, 0);
  m_Walk.push_back(record);
  auto* bar = dynamic_cast<CBarlineChunk*>(barline);
  if (bar == nullptr) return;
  // Jump symbols belong to the barline and directly follow it in the list.
  for (int i = 0; i < bar->GetNumOfJumps(); ++i) WD_AddChunk(reinterpret_cast<CChunk*>(bar->GetJumpSymbol(i)));
}

void CScoreIterator::WD_AddVerticalEvent(CChunk* chunk) {
  auto* event = dynamic_cast<CVerticalEventChunk*>(chunk);
  if (event == nullptr) return;
  // The order is the event, its arpeggio, then each voice with a stem or a rest; empty voices add
  // nothing.
  WD_AddChunk(event);
  if (event->GetArpeggio() != nullptr) WD_AddChunk(event->GetArpeggio());
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
    CDurationChunk* stem = event->GetStem(voice);
    if (stem == nullptr) continue;
    if (stem->GetType() == CDurationChunk::kStemType)
      WD_AddStem(stem);
    else if (stem->GetType() == CDurationChunk::kRestType)
      WD_AddChunk(stem);
  }
}

void CScoreIterator::WD_AddStem(CChunk* chunk) {
  auto* stem = dynamic_cast<CDurationChunk*>(chunk);
  if (stem == nullptr) return;
  // The stem comes ahead of its beam, its tuplet markers and, last, its notes.
  WD_AddChunk(stem);
  if (stem->HasBeam() && stem->GetBeamChunk() != nullptr) WD_AddChunk(reinterpret_cast<CChunk*>(stem->GetBeamChunk()));
  for (int i = 0; i < stem->GetTupletCount(); ++i) {
    CTupletChunkData* tuplet = stem->GetTuplet(i);
    if (tuplet == nullptr) continue;
    const bool first = tuplet->GetFirstStem() == stem;
    CChunk* marker =
        first ? reinterpret_cast<CChunk*>(tuplet->GetStartEnd()) : reinterpret_cast<CChunk*>(tuplet->GetEndEnd());
    if (marker == nullptr) continue;
    // The marker follows the stem it belongs to, placed on that stem.
    CStaffRect* rect = RectOnStaff(stem);
    if (rect == nullptr) continue;
    CWalkingDataObject record = m_Walk.back();
    record.chunk = marker;
    m_Walk.push_back(record);
  }
  for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note))
    WD_AddChunk(reinterpret_cast<CChunk*>(note));
}

void CScoreIterator::WD_AddLongChunkBegin(CChunk* chunk) {
  auto* marker = dynamic_cast<CLongChunkEnd*>(chunk);
  CLongChunkData* data = marker != nullptr ? marker->GetLongChunkData() : nullptr;
  if (data == nullptr) return;
  // The marker itself is not asked for a place: the spanner's data knows the associations of both
  // ends, and they carry the rectangles.
  CStaffRect* first = RectOnStaff(data->GetFirstMeasureAssociation());
  if (first == nullptr) return;
  CStaffRect* last = RectOnStaff(data->GetLastMeasureAssociation());
  CWalkingDataObject record;
  record.chunk = chunk;
  record.x = first->GetRect().left;
  // A spanner whose end has no rectangle on this staff runs to the staff's right edge: from 4000
  // on a staff 18000 wide it covers 4000 to 18000.
  const int right = last != nullptr ? last->GetRect().right : StaffWidthUnits();
  const int y1 = PitchY(first->GetRect().top);
  const int y2 = PitchY(first->GetRect().bottom);
  record.rect = CRect(first->GetRect().left, y1 < y2 ? y1 : y2, right, y1 < y2 ? y2 : y1);
  // The curve is built from the record's left and right, so the rectangle must be set before this
  // call.
  if (chunk->GetType() == kSlurStart) SetupBezierPoints(record, data);
  m_Walk.push_back(record);
}

void CScoreIterator::WD_AddLongChunkEnd(CChunk* chunk) {
  auto* marker = dynamic_cast<CLongChunkEnd*>(chunk);
  CLongChunkData* data = marker != nullptr ? marker->GetLongChunkData() : nullptr;
  if (data == nullptr) return;
  CStaffRect* last = RectOnStaff(data->GetLastMeasureAssociation());
  if (last == nullptr) return;
  CStaffRect* first = RectOnStaff(data->GetFirstMeasureAssociation());
  CWalkingDataObject record;
  record.chunk = chunk;
  // The mirror of the start marker: without a first end on this staff the spanner enters from the
  // line's start, at 0. The height comes from the last end instead of the first.
  const int left = first != nullptr ? first->GetRect().left : 0;
  record.x = left;
  const int y1 = PitchY(last->GetRect().top);
  const int y2 = PitchY(last->GetRect().bottom);
  record.rect = CRect(left, y1 < y2 ? y1 : y2, last->GetRect().right, y1 < y2 ? y2 : y1);
  if (chunk->GetType() == kSlurEnd) SetupBezierPoints(record, data);
  m_Walk.push_back(record);
}

void CScoreIterator::SetupBezierPoints(CWalkingDataObject& record, CLongChunkData* data) {
  auto* arc = dynamic_cast<CArcChunkData*>(data);
  // Spanner data that is not an arc leaves the record's curve points as they were.
  if (arc == nullptr) return;
  const CPoint p0 = arc->GetPoint(0), p1 = arc->GetPoint(1), p2 = arc->GetPoint(2), p3 = arc->GetPoint(3);
  const int left = record.rect.left, right = record.rect.right;
  record.bezier[0] = CPoint(left, PitchY(p0.y));
  // The inner points are offsets from their own ends, the second one counted leftwards: with edges
  // 1000 and 5000, x offsets of 800 and 600 give 1800 and 4400. Heights are added as packed
  // positions and converted afterwards. The x of the outer points is not used, since the rectangle
  // sets it.
  record.bezier[1] = CPoint(left + p1.x, PitchY(p0.y + p1.y));
  record.bezier[2] = CPoint(right - p2.x, PitchY(p3.y + p2.y));
  record.bezier[3] = CPoint(right, PitchY(p3.y));
}

// ---------------------------------------------------------------------------
// Records

CChunk* CScoreIterator::GetChunk(int offset) const {
  return offset >= 0 && offset < GetNumOfRecords() ? m_Walk[static_cast<size_t>(offset)].chunk : nullptr;
}

int CScoreIterator::SetCurrentChunkOffset(int offset) {
  // A refused offset leaves the current one in place.
  if (offset < 0 || offset >= GetNumOfRecords()) return -1;
  m_nOffset = offset;
  return offset;
}

// Only reports the next offset; moving there takes SetCurrentChunkOffset.
int CScoreIterator::GetNextChunkOffset() const { return m_nOffset + 1 < GetNumOfRecords() ? m_nOffset + 1 : -1; }

int CScoreIterator::GetNextChunkOffset(unsigned long type, int from) const {
  // The search starts behind `from`, so -1 includes record 0. Type 0 matches any record, and the
  // test for i keeps a `from` below -1 from matching a negative offset.
  for (int i = from + 1; i < GetNumOfRecords(); ++i)
    if (i >= 0 && (type == 0 || GetChunkType(i) == type)) return i;
  return -1;
}

int CScoreIterator::FindChunkOffset(const CChunk* chunk) const {
  for (int i = 0; i < GetNumOfRecords(); ++i)
    if (m_Walk[static_cast<size_t>(i)].chunk == chunk) return i;
  return -1;
}

unsigned long CScoreIterator::GetChunkType(int offset) const {
  const CChunk* chunk = GetChunk(offset);
  // 0 stands for no record here, but for any type in GetNextChunkOffset.
  return chunk != nullptr ? chunk->GetType() : 0;
}

CRect CScoreIterator::GetOriginDPI(int offset, int dpi) const {
  if (offset < 0 || offset >= GetNumOfRecords()) return CRect(0, 0, 0, 0);
  const CRect& r = m_Walk[static_cast<size_t>(offset)].rect;
  return CRect(ToDPI(r.left, dpi), ToDPI(r.top, dpi), ToDPI(r.right, dpi), ToDPI(r.bottom, dpi));
}

int CScoreIterator::GetBasePosDPI(int offset, int dpi) const {
  // 0 is also a real position, that of the opening barline, so a caller who must tell them apart
  // has to check the offset.
  if (offset < 0 || offset >= GetNumOfRecords()) return 0;
  return ToDPI(m_Walk[static_cast<size_t>(offset)].x, dpi);
}

CPoint CScoreIterator::GetBezierPointDpi(int offset, int index, int dpi) const {
  // The points are filled in only for slur markers whose data is an arc.
  if (offset < 0 || offset >= GetNumOfRecords() || index < 0 || index > 3) return CPoint(0, 0);
  const CPoint& p = m_Walk[static_cast<size_t>(offset)].bezier[index];
  return CPoint(ToDPI(p.x, dpi), ToDPI(p.y, dpi));
}

// ---------------------------------------------------------------------------
// Geometry

bool CScoreIterator::GetStaffOriginDPI(int dpi, int staffIndex, CRect& out) {
  if (m_pLine == nullptr || m_pPage == nullptr || m_pDC == nullptr) return false;
  CQVFStaff* staff = m_pLine->GetStaffOfNum(staffIndex);
  if (staff == nullptr) return false;
  // WD_AddLongChunkBegin gets here in the middle of a walk and converts pitches right afterwards,
  // so the staff the context had must be put back.
  void* previous = m_pDC->GetCurrentStaff();
  m_pDC->SetCurrentStaff(staff);
  CRect r = m_pDC->GetStaffRect();
  const int page = m_pDC->GetPageIndex(m_pPage);
  const CPoint origin = m_pDC->GetPageOrigin(page);
  if (previous != nullptr) m_pDC->SetCurrentStaff(previous);
  // Makes the rectangle relative to its page instead of to the context's whole drawing area.
  r.OffsetRect(-origin.x, -origin.y);
  // Margins and indents narrow it from both sides: 0 to 72000 with a left margin of 5000, a left
  // indent of 1000 and a right margin of 5000 becomes 6000 to 67000.
  r.left += m_pPage->GetLeftMargin() + m_pLine->GetLeftIndent();
  r.right -= m_pPage->GetRightMargin() + m_pLine->GetRightIndent();
  out = CRect(ToDPI(r.left, dpi), ToDPI(r.top, dpi), ToDPI(r.right, dpi), ToDPI(r.bottom, dpi));
  return true;
}

bool CScoreIterator::GetSystemOriginDPI(int dpi, CRect& out) {
  if (m_pLine == nullptr || m_pLine->GetNumOfStaffs() == 0) return false;
  CRect first, last;
  // Only the first and the last staff are measured, and the result encloses both; if either fails,
  // `out` is left alone.
  if (!GetStaffOriginDPI(dpi, 0, first) || !GetStaffOriginDPI(dpi, m_pLine->GetNumOfStaffs() - 1, last)) return false;
  out = CRect(std::min(first.left, last.left), std::min(first.top, last.top), std::max(first.right, last.right),
              std::max(first.bottom, last.bottom));
  return true;
}

int CScoreIterator::GetMasterIndex(int staffIndex) const {
  CQVFStaff* staff = m_pLine != nullptr ? m_pLine->GetStaffOfNum(staffIndex) : nullptr;
  // Turns a position within the line into the staff's own number, or -1 when the line has no such
  // staff.
  return staff != nullptr ? staff->Number() : -1;
}

int CScoreIterator::GetSpaceBelowStaffDPI(int dpi, int staffIndex) const {
  CQVFStaff* staff = m_pLine != nullptr ? m_pLine->GetStaffOfNum(staffIndex) : nullptr;
  if (staff == nullptr) return 0;
  int space = staff->GetBottomDistance();
  CQVFStaff* next = m_pLine->GetStaffOfNum(staffIndex + 1);
  // Below the line's last staff the neighbour is the first staff of the next line on the same
  // page. On the page's last line there is none, and only the staff's own distance counts.
  if (next == nullptr && m_pPage != nullptr && m_nLine + 1 < m_pPage->GetNumOfSystems())
    next = m_pPage->GetSystem(m_nLine + 1)->GetFirstStaff();
  if (next != nullptr) space += next->GetTopDistance();
  // The sum is converted once, so distances of 900 and 700 go in as 1600 and are not rounded
  // separately.
  return ToDPI(space, dpi);
}
