/*
 * Turns a run of bars into one laid-out line of music, then draws it and answers questions about
 * points on it. Bars are appended first, the staves are built from them, and the width given by
 * the page is then shared among the bars. The zone records in m_Bars link these steps: the zone
 * calculation fills them, and spreading, skylines and drawing read them. Zones can only be spread
 * again once CorrectWidth has set the bar area, and a line can only be fitted under a previous one
 * that has been fitted itself. A height of 0 means it must be summed again.
 */
#include "layout/CQVFSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "layout/CQVFPage.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/IScoreContext.h"
#include "services/IPropertiesOwner.h"

namespace {

// Document settings.
const unsigned int IDP_STAFF_NAMES = 8240;
const unsigned int IDP_HIDE_LYRICS = 8247;

// A null bar, or one without a barline, counts as style 0 and so answers false.
bool opensWithRepeat(const CSystem* bar) {
  const CBarlineChunk* barline = bar != nullptr ? bar->GetBarline(true) : nullptr;
  const int style = barline != nullptr ? barline->GetStyle() : 0;
  return style == 4 || style == 6 || style == 7 || style == 8;
}

// Null when the bar or its part is missing. Callers then use their own defaults: DrawStaffNames
// draws no names, Draw shows the lyrics.
IPropertiesOwner* documentOf(const CSystem* bar) {
  CPart* part = bar != nullptr ? bar->GetPart() : nullptr;
  return part != nullptr ? part->GetDocProperties() : nullptr;
}

}  // namespace

// The pool is borrowed and may be null; the handle methods check for that, and the line then
// simply has no property handles.
CQVFSystem::CQVFSystem(CRectManager<CStaffPropRect>* pool) : m_pPropPool(pool) {
  m_Staves.reserve(10);
  m_Bars.reserve(10);
}

// The handles were given pointers to this line and its staves, and their pool belongs to someone
// else, so they go back to it before the staves are deleted.
CQVFSystem::~CQVFSystem() {
  RemoveStaffPropRects();
  m_Staves.TotalClear();
}

// ---------------------------------------------------------------------------
// Building

void CQVFSystem::AddSystemRef(CSystem* bar) {
  if (bar == nullptr) return;
  // Only the first bar supplies the indents, distances and name position; the same parameters on
  // later bars have no effect on this line.
  if (m_Bars.empty()) {
    m_nLeftIndent = bar->GetFavouriteSystemParam(SYSTEM_LEFT_INDENT);
    m_nRightIndent = bar->GetFavouriteSystemParam(SYSTEM_RIGHT_INDENT);
    m_nStaffNamePos = bar->GetFavouriteSystemParam(SYSTEM_STAFF_NAME_POS);
    m_nSystemDistance = bar->GetFavouriteSystemParam(SYSTEM_DISTANCE);
    m_nTopOffset = bar->GetFavouriteSystemParam(SYSTEM_TOP_OFFSET);
  }
  m_Bars.emplace_back(bar);
  // The vector holds one flag per staff index and must cover all measures of the bar before
  // UpdateVisibility receives it. It only grows, so flags gathered from earlier bars are kept.
  if (m_StaffVisibility.size() < static_cast<size_t>(bar->GetNumOfMeasures()))
    m_StaffVisibility.resize(static_cast<size_t>(bar->GetNumOfMeasures()), false);
  bar->UpdateVisibility(m_StaffVisibility);
  // Zero marks the cached height as stale, so GetHeight sums it again.
  m_nHeight = 0;
  m_nFavouriteWidthSum += bar->GetFavouriteWidth();
}

int CQVFSystem::GetWidth() const { return m_nFavouriteWidthSum + m_nLeftIndent + m_nRightIndent; }

void CQVFSystem::CreateQVFStaffs(CRectManager<CStaffRect>* rects, CRectManager<CEditShapePoint>* points,
                                 CRectManager<CVelocityControllerRect>* velocities,
                                 CRectManager<CTempoControllerRect>* tempos) {
  // Deletes the staves of an earlier build, so pointers to them end here. This comes before the
  // test for bars, so a line without bars is left with no staves.
  m_Staves.TotalClear();
  CSystem* first = GetFirstSystem();
  if (first == nullptr) return;
  const int n = first->GetNumOfMeasures();
  if (m_StaffVisibility.size() < static_cast<size_t>(n)) m_StaffVisibility.resize(static_cast<size_t>(n), false);
  // A line must show something: when no flag is set, the first staff that is not an ossia is
  // switched on, or index 0 when that staff cannot be found.
  if (std::none_of(m_StaffVisibility.begin(), m_StaffVisibility.end(), [](bool b) { return b; })) {
    CSystemManager* grid = first->GetSystemManager();
    CStaff* staff = grid != nullptr ? grid->GetNoOssiaStaffRef(0) : nullptr;
    const unsigned long pos = staff != nullptr ? grid->FindStaffPosition(staff) : 0;
    if (pos < m_StaffVisibility.size()) m_StaffVisibility[pos] = true;
  }
  for (int i = 0; i < n; ++i) {
    if (!m_StaffVisibility[static_cast<size_t>(i)]) {
      // The flag lives in the score's measure and outlasts this line, so it has to be cleared for
      // hidden staves as well as set for visible ones.
      for (const CQVFSystemReferenceData& record : m_Bars)
        if (CMeasure* measure = record.m_pSystem->GetMeasureRef(i)) measure->SetVisibleInLayout(false);
      continue;
    }
    auto* staff = new CQVFStaff(first->GetStaffRef(i), this, rects, points, velocities, tempos);
    for (const CQVFSystemReferenceData& record : m_Bars) {
      CMeasure* measure = record.m_pSystem->GetMeasureRef(i);
      if (measure == nullptr) continue;
      staff->AddMesureRef(measure);
      measure->SetVisibleInLayout(true);
    }
    staff->FinishAddingMeasures();
    m_Staves.push_back(staff);
  }
  // Bracketing depends on the visible neighbours, not on those in the score, so it waits until all
  // staves of the line exist. The outer staves get null on their open side.
  for (size_t i = 0; i < m_Staves.size(); ++i) {
    CStaff* upper = i > 0 ? m_Staves[i - 1]->GetStaff() : nullptr;
    CStaff* lower = i + 1 < m_Staves.size() ? m_Staves[i + 1]->GetStaff() : nullptr;
    m_Staves[i]->SetupBracketing(upper, lower);
  }
  m_nHeight = 0;
}

// With a usable width of 1000 and indents of 50 and 30 the bar area is 920. It is stored because
// CalculateZones spreads the bars over it again whenever the zones change.
void CQVFSystem::CorrectWidth(int usableWidth) {
  m_nBarAreaWidth = usableWidth - m_nRightIndent - m_nLeftIndent;
  SpreadBars();
}

long long CQVFSystem::GetSpreadWidth() const {
  long long natural = m_nFavouriteWidthSum;
  for (const CQVFSystemReferenceData& record : m_Bars) natural += ZonesOf(record);
  // The last line of a piece of several lines keeps its bars' own widths
  // unless they nearly fill it: stretched, a few bars would stand far apart.
  // A piece of one line fills it.
  const CSystem* first = GetFirstSystem();
  const CSystem* last = GetLastSystem();
  // The line ends the piece when no bar follows its last one, and the piece has several lines when
  // a bar precedes its first one.
  const bool endsThePiece = last != nullptr && last->GetNextSystem() == nullptr && first != nullptr &&
                            first->GetPrevSystem() != nullptr;
  // With a share of 5 the limit is four fifths. For an area of 1000, a natural width of 700 gives
  // 3500 < 4000 and is kept, while 800 gives 4000 < 4000, which is false, so the line is stretched
  // to 1000.
  if (endsThePiece && natural > 0 && natural * kRaggedShare < static_cast<long long>(m_nBarAreaWidth) * (kRaggedShare - 1))
    return natural;
  return m_nBarAreaWidth;
}

// Zones keep their size and only the rest is scaled. Take an area of 960 and two bars with
// favourite widths 300 and 100 and zones 120 and 40: 800 is shared, the factor is 2, and the bars
// become 720 and 240. Each share is truncated, so the sum can fall short of the area by less than
// one unit per bar.
void CQVFSystem::SpreadBars() {
  // The sum is the divisor of both factors below, so a line without any favourite width is left as
  // it is.
  if (m_nFavouriteWidthSum <= 0) return;
  long long zones = 0;
  for (const CQVFSystemReferenceData& record : m_Bars) zones += ZonesOf(record);
  const long long area = GetSpreadWidth();
  const long long shared = area - zones;
  // Without zones, or when they leave nothing to share, the favourite widths alone are scaled to
  // the area. The zones are not added on top here, as the line would then outgrow its area.
  if (zones <= 0 || shared <= 0) {
    const double factor = static_cast<double>(area) / m_nFavouriteWidthSum;
    for (const CQVFSystemReferenceData& record : m_Bars) record.m_pSystem->SetCurrentWidthByFactor(factor);
    return;
  }
  const double factor = static_cast<double>(shared) / m_nFavouriteWidthSum;
  for (const CQVFSystemReferenceData& record : m_Bars)
    record.m_pSystem->SetCurrentWidth(static_cast<int>(record.m_pSystem->GetFavouriteWidth() * factor) +
                                      ZonesOf(record));
}

// A negative zone counts as 0, so it cannot widen the share of the other bars.
int CQVFSystem::ZonesOf(const CQVFSystemReferenceData& record) {
  return std::max(0, record.m_nBegZone) + std::max(0, record.m_nEndZone);
}

// Undoes the zone part of SpreadBars: a bar of 720 with zones of 120 gives 600. Where the zones
// are as wide as the bar or wider, the whole width is returned, so a bar with a positive width
// does not end up with zero or less. An index out of range gives 0.
int CQVFSystem::GetSharedWidth(int i) const {
  if (i < 0 || i >= GetNumOfSystems()) return 0;
  const CQVFSystemReferenceData& record = m_Bars[static_cast<size_t>(i)];
  const int width = record.m_pSystem->GetCurrentWidth();
  return ZonesOf(record) < width ? width - ZonesOf(record) : width;
}

// The system distance counts twice because it stands both above the first staff and below the last
// one; the top offset stands only above. CalculateSelf advances by the same amounts, so the two
// must be changed together.
int CQVFSystem::UpdateHeight() {
  int height = 0;
  for (const CQVFStaff* staff : m_Staves)
    height += staff->GetTopDistance() + staff->GetBottomDistance() + staff->GetHeight();
  height += 2 * m_nSystemDistance + m_nTopOffset;
  m_nHeight = height;
  return height;
}

int CQVFSystem::GetHeight() { return m_nHeight != 0 ? m_nHeight : UpdateHeight(); }

namespace {

// Starting from 0 means that an empty skyline, or one with only negative reaches, asks for no
// room.
int ReachOf(const QVFSkyline& skyline) {
  int reach = 0;
  for (const QVFSkylinePiece& piece : skyline) reach = std::max(reach, piece.reach);
  return reach;
}

}  // namespace

// Compares every pair of pieces. With padding 10 and no shift, an upper piece over x 0 to 100 with
// reach 30 and a lower one over 105 to 200 with reach 20 come too close (95 < 100), so the need is
// 50. With padding 5 the test is 100 < 100, they count as apart, and the larger single reach of 30
// remains.
int CQVFSystem::Clearance(const QVFSkyline& upper, const QVFSkyline& lower, int shift, int padding) {
  // A piece alone still needs its reach: it must not touch the other staff's lines.
  int need = std::max(ReachOf(upper), ReachOf(lower));
  for (const QVFSkylinePiece& down : upper)
    for (const QVFSkylinePiece& up : lower) {
      // The shifted edges are computed in a wider type so that the addition cannot overflow an
      // int.
      const long long left = static_cast<long long>(up.left) + shift, right = static_cast<long long>(up.right) + shift;
      if (left - padding < down.right && down.left - padding < right) need = std::max(need, down.reach + up.reach);
    }
  return need;
}

// Lines of a page have to be fitted from top to bottom, because this reads the bottom skyline that
// the same call stored in the previous line. It only enlarges distances, so a second run does not
// take back room that is no longer needed.
void CQVFSystem::FitDistancesToSymbols(const CQVFSystem* previous) {
  // The zones decide the bar widths, so they are settled before the skylines are measured across
  // x.
  CalculateZones();
  // The results are reset before the early return, so a line without staves does not pass on a
  // skyline or overhang from an earlier layout.
  m_BottomSkyline.clear();
  m_nOverhang = 0;
  m_nHeight = 0;
  const size_t n = m_Staves.size();
  if (n == 0) return;
  std::vector<QVFSkyline> above(n), below(n);
  for (size_t i = 0; i < n; ++i) m_Staves[i]->MeasureSkylines(m_Bars, above[i], below[i]);

  // Between two staves of the line: where the upper one's symbols below and
  // the lower one's above come within a line distance across x, a line
  // distance of white between them; the distances grow by half the
  // shortfall each.
  for (size_t i = 0; i + 1 < n; ++i) {
    CQVFStaff* upper = m_Staves[i];
    CQVFStaff* lower = m_Staves[i + 1];
    const int white = std::max(upper->GetLineDistance(), lower->GetLineDistance());
    // The white is added even when nothing is drawn between the staves, so their lines stay at
    // least one line distance apart.
    const long long need = static_cast<long long>(Clearance(below[i], above[i + 1], 0, white)) + white;
    const long long gap = static_cast<long long>(upper->GetBottomDistance()) + lower->GetTopDistance();
    if (need <= gap) continue;
    // With a need of 60 and distances of 20 and 15, 25 is missing: the upper staff gets 12 and the
    // lower one 13. Giving the lower one the remainder keeps an odd unit from being lost.
    const int more = static_cast<int>(need - gap);
    upper->SetBottomDistanceDirect(upper->GetBottomDistance() + more / 2);
    lower->SetTopDistanceDirect(lower->GetTopDistance() + more - more / 2);
  }

  // Over the first staff: against the last staff of the line above on the
  // page, as their skylines meet; over the page's first line, all its reach.
  CQVFStaff* first = m_Staves.front();
  const CQVFStaff* last = previous != nullptr && !previous->m_Staves.empty() ? previous->m_Staves.back() : nullptr;
  if (last != nullptr) {
    const int white = std::max(first->GetLineDistance(), last->GetLineDistance());
    // Each skyline counts x from its own line's left indent. An indent of 80 under one of 30 moves
    // this line's pieces 50 to the right relative to the line above.
    const int shift = m_nLeftIndent - previous->m_nLeftIndent;
    const long long need = static_cast<long long>(Clearance(previous->m_BottomSkyline, above[0], shift, white)) + white;
    // All the empty height between the two lines: the lower end of the previous line's height and
    // the upper end of this one's, as UpdateHeight sums them.
    const long long gap = static_cast<long long>(last->GetBottomDistance()) + previous->m_nSystemDistance +
                          m_nSystemDistance + m_nTopOffset + first->GetTopDistance();
    // The whole shortfall goes to this line, so the previous line, already fitted, keeps its
    // height.
    if (need > gap) first->SetTopDistanceDirect(first->GetTopDistance() + static_cast<int>(need - gap));
  } else if (const int reach = ReachOf(above[0]); reach > 0) {
    first->SetTopDistanceDirect(std::max(first->GetTopDistance(), reach + first->GetLineDistance()));
  }

  // Under the last staff: the next line makes its room against this
  // skyline; what reaches past the line's height hangs over.
  const CQVFStaff* bottom = m_Staves.back();
  m_BottomSkyline = below[n - 1];
  // With a reach of 90, a line distance of 10, a bottom distance of 40 and a system distance of
  // 30, 30 units hang below the line's height.
  if (const int reach = ReachOf(below[n - 1]); reach > 0)
    m_nOverhang = std::max(0, reach + bottom->GetLineDistance() - bottom->GetBottomDistance() - m_nSystemDistance);
}

// An excess of 30 over distances summing to 120 gives a factor of 0.75, so a distance of 40
// becomes 30. An excess equal to the sum brings all distances to 0, and a negative one enlarges
// them. Staff heights and the system distance are not touched.
void CQVFSystem::CorrectHeight(int excess) {
  long long sum = 0;
  for (const CQVFStaff* staff : m_Staves) sum += staff->GetTopDistance() + staff->GetBottomDistance();
  if (sum < excess || sum <= 0) return;
  const double factor = 1.0 - static_cast<double>(excess) / static_cast<double>(sum);
  for (CQVFStaff* staff : m_Staves) {
    staff->SetTopDistanceDirect(static_cast<int>(staff->GetTopDistance() * factor));
    staff->SetBottomDistanceDirect(static_cast<int>(staff->GetBottomDistance() * factor));
  }
  m_nHeight = 0;
}

// ---------------------------------------------------------------------------
// Zones

int CQVFSystem::GetLargestLineDistance(bool thirdTab) const {
  int largest = 0;
  for (const CQVFStaff* staff : m_Staves) {
    // Integer division: a tablature line distance of 14 counts as 4.
    const int d = thirdTab && staff->IsTabulature() ? staff->GetLineDistance() / 3 : staff->GetLineDistance();
    largest = std::max(largest, d);
  }
  return largest;
}

// The zones must be complete before the bars are spread, since spreading subtracts them from the
// area. Until CorrectWidth has set a bar area there is nothing to spread over, and only the zones
// are computed.
void CQVFSystem::CalculateZones() {
  CalculateBegZones();
  CalculateEndZones();
  if (m_nBarAreaWidth > 0) SpreadBars();
}

void CQVFSystem::CreateBegEndZones() { CalculateZones(); }

// The columns are running positions from the bar's left edge, each starting where the previous one
// ends. At a line start with L 12, a widest clef of 30, a widest key of 20 and a time signature of
// 24 give 6, 36, 56 and 80, and the zone is 80 wide. An opening repeat moves the time end to 92
// and the zone to 116.
void CQVFSystem::FillBeginZone(CQVFSystemReferenceData& record, const std::vector<ZoneMeasure>& measures,
                               bool lineStart, int L) {
  const CSystem* bar = record.m_pSystem;
  record.m_nZoneStart = L / 2;
  if (lineStart) {
    record.m_nClefEnd = record.m_nZoneStart;
    for (const ZoneMeasure& each : measures)
      record.m_nClefEnd = std::max(record.m_nClefEnd, record.m_nZoneStart + each.measure->GetClefSize(each.unit));
  } else {
    // Later bars do not repeat the clefs, so this column holds only an opening repeat, ahead of
    // any key or time change. With L 12 it ends at 24.
    record.m_nClefEnd = record.m_nZoneStart + (opensWithRepeat(bar) ? L + L / 2 : 0);
  }
  // The widest signature sets the column for all staves, which keeps what follows aligned down the
  // line; with no key signature the column has no width.
  record.m_nKeyEnd = record.m_nClefEnd;
  for (const ZoneMeasure& each : measures)
    record.m_nKeyEnd =
        std::max(record.m_nKeyEnd, record.m_nClefEnd + each.measure->GetKeySize(each.unit, lineStart));
  // The time signature stands in a rectangle two line distances of its
  // staff wide, a tablature staff's too (its small signature is centred in
  // it): the column takes the widest, so that the first event starts after
  // it on every staff.
  int timeUnit = L;
  for (const ZoneMeasure& each : measures) timeUnit = std::max(timeUnit, each.unit);
  record.m_nTimeEnd = record.m_nKeyEnd + bar->GetTimeSignatureSize(timeUnit);
  record.m_nBegZone = record.m_nTimeEnd;
  // At a line start the repeat comes after the clefs and signatures instead of before them, so its
  // room is added at the end.
  if (lineStart && opensWithRepeat(bar)) {
    record.m_nTimeEnd += L;
    record.m_nBegZone = record.m_nTimeEnd + 2 * L;
  }
}

void CQVFSystem::CalculateBegZones() {
  // L counts a tablature staff as a third, while the measures below are paired with their staff's
  // full line distance; FillBeginZone needs both.
  const int L = GetLargestLineDistance(true);
  std::vector<ZoneMeasure> measures;
  for (size_t i = 0; i < m_Bars.size(); ++i) {
    CQVFSystemReferenceData& record = m_Bars[i];
    measures.clear();
    for (const CQVFStaff* staff : m_Staves)
      if (const CMeasure* measure = staff->GetMeasureOfNum(static_cast<unsigned int>(i)))
        measures.push_back({measure, staff->GetLineDistance()});
    // Only the first bar counts as a line start, so a bar that moves to another place in a line
    // needs its zone computed again.
    FillBeginZone(record, measures, i == 0, L);
    record.m_pSystem->SetBeginZone(record.m_nBegZone);
  }
}

// Lets the caller try out a break before committing to it: visibility, bars and zone records are
// local copies, so the line stays as it is. End zones are not part of the estimate.
int CQVFSystem::GetBreakingWidth(const CSystem* next) const {
  // The staves the line shows and their line distances, as its first bar
  // gives them once the line is built.
  std::vector<bool> visible = m_StaffVisibility;
  std::vector<const CSystem*> bars;
  for (const CQVFSystemReferenceData& record : m_Bars) bars.push_back(record.m_pSystem);
  long long width = m_nFavouriteWidthSum + m_nLeftIndent + m_nRightIndent;
  for (const CSystem* bar = next; bar != nullptr; bar = bar->GetNextSystem()) {
    bars.push_back(bar);
    bar->UpdateVisibility(visible);
    width += bar->GetFavouriteWidth();
    // Follows the chain of bars that must stay together and stops after the first that need not.
    // The second test ends the walk if the chain leads back to where it began.
    if (!bar->KeepInLineWithNext() || bar->GetNextSystem() == next) break;
  }
  if (bars.empty()) return 0;
  const CSystem* first = bars.front();
  // Without a visible staff the estimate measures index 0, so that the begin zones still have a
  // staff to be taken from.
  if (std::none_of(visible.begin(), visible.end(), [](bool b) { return b; }) && !visible.empty()) visible[0] = true;
  std::vector<std::pair<int, int>> staves;  // staff index and line distance
  int L = 0;
  for (size_t s = 0; s < visible.size(); ++s) {
    const CMeasure* measure = visible[s] ? first->GetMeasureRef(static_cast<int>(s)) : nullptr;
    if (measure == nullptr) continue;
    // A line distance below 1 is raised to 1, which keeps the sizes derived from it positive.
    const int unit = std::max(1, measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
    staves.emplace_back(static_cast<int>(s), unit);
    L = std::max(L, measure->IsTabulatureMeasure() ? unit / 3 : unit);
  }
  std::vector<ZoneMeasure> measures;
  for (size_t i = 0; i < bars.size(); ++i) {
    measures.clear();
    for (const auto& [index, unit] : staves)
      if (const CMeasure* measure = bars[i]->GetMeasureRef(index)) measures.push_back({measure, unit});
    // A throwaway record to hold the columns. The cast only satisfies its constructor;
    // FillBeginZone reads the bar through a const pointer.
    CQVFSystemReferenceData record(const_cast<CSystem*>(bars[i]));
    // If the line is still empty, index 0 is `next` itself, which is then charged with the full
    // clefs and signatures of a line start.
    FillBeginZone(record, measures, i == 0, L);
    width += std::max(0, record.m_nBegZone);
  }
  // The sum is kept in a wider type and capped, so a very long chain reads as too wide instead of
  // wrapping to a negative width.
  return static_cast<int>(std::min<long long>(width, INT_MAX));
}

// Only the last bar can get an end zone: it announces the time and key changes with which the
// following bar, on the next line, begins. All records are cleared first, so a bar that is no
// longer last loses its warning.
void CQVFSystem::CalculateEndZones() {
  for (CQVFSystemReferenceData& record : m_Bars) {
    record.m_nWarningTime = record.m_nWarningKeysEnd = record.m_nWarningEnd = record.m_nEndZone = 0;
  }
  // Every bar's stored end zone follows its record, the last line's too:
  // a value of an earlier layout would move the bar's symbols.
  CSystem* last = GetLastSystem();
  CSystem* next = last != nullptr ? last->GetNextSystem() : nullptr;
  if (next != nullptr) {
    const int L = GetLargestLineDistance(false);
    CQVFSystemReferenceData& record = m_Bars.back();
    CTimeSignatureChunk* time = next->GetTimeSignature();
    // Bars without a change share the same signature object, so comparing pointers is enough to
    // find one. A change that is set not to show takes no room.
    record.m_nWarningTime = time != nullptr && time != last->GetTimeSignature() && time->GetShowChange() ? 2 * L : 0;
    record.m_nWarningKeysEnd = record.m_nWarningTime;
    bool widened = false;
    for (const CQVFStaff* staff : m_Staves) {
      CMeasure* measure = last->GetMeasureRef(staff->Number());
      CMeasure* following = measure != nullptr ? measure->GetNextMeasure() : nullptr;
      CKeySignatureChunk* key = following != nullptr ? following->GetKeySignature() : nullptr;
      if (key == nullptr || key == measure->GetKeySignature() || !key->GetShowChange()) continue;
      // Keys stand after the time warning, and the widest staff decides. With L 10, a time warning
      // of 20 and a key of 25 end at 45, and the half line distance added below makes the zone 50.
      // A time warning alone stays at 20.
      const int end = record.m_nWarningTime + key->GetWidth(staff->GetLineDistance(), true);
      if (end > record.m_nWarningKeysEnd) {
        record.m_nWarningKeysEnd = end;
        widened = true;
      }
    }
    record.m_nWarningEnd = widened ? record.m_nWarningKeysEnd + L / 2 : record.m_nWarningKeysEnd;
    record.m_nEndZone = record.m_nWarningEnd;
  }
  for (const CQVFSystemReferenceData& record : m_Bars) record.m_pSystem->SetEndZone(record.m_nEndZone);
}

// ---------------------------------------------------------------------------
// Geometry and rectangles

void CQVFSystem::CalculateSelf(CScoreDC* dc) {
  // The top offset is added only above the staves and the system distance on both sides, matching
  // the sum in UpdateHeight.
  dc->AdvanceCalculationY(m_nSystemDistance + m_nTopOffset);
  for (CQVFStaff* staff : m_Staves) staff->CalculateSelf(dc, m_Bars);
  dc->AdvanceCalculationY(m_nSystemDistance);
  CreateStaffPropRects();
}

void CQVFSystem::CalculateStaffs(CScoreDC* dc) {
  for (CQVFStaff* staff : m_Staves) staff->SetupRect(dc);
}

void CQVFSystem::CreateRectangles(bool lyricsOnly) {
  // The zones come first because the staves receive the records in m_Bars to place their
  // rectangles.
  CalculateZones();
  for (CQVFStaff* staff : m_Staves) {
    staff->CalculateChunkRectangles(m_Bars, lyricsOnly);
    staff->CalculateEditShapePoints();
  }
}

void CQVFSystem::RecreateRectangles() {
  CalculateZones();
  for (CQVFStaff* staff : m_Staves) {
    staff->RemoveChunkRectangles(false);
    staff->RemoveEditShapePoints();
    staff->RemoveGrctControllersPitchesRectangles();
    staff->RemoveGrctControllersTempoRectangles();
  }
}

// ---------------------------------------------------------------------------
// Queries

CSystem* CQVFSystem::GetFirstSystem() const { return m_Bars.empty() ? nullptr : m_Bars.front().m_pSystem; }

CSystem* CQVFSystem::GetLastSystem() const { return m_Bars.empty() ? nullptr : m_Bars.back().m_pSystem; }

CSystem* CQVFSystem::GetSystem(int i) const {
  return i >= 0 && i < GetNumOfSystems() ? m_Bars[static_cast<size_t>(i)].m_pSystem : nullptr;
}

bool CQVFSystem::BreakPageBefore() const { return GetFirstSystem() != nullptr && GetFirstSystem()->BreakPageBefore(); }

bool CQVFSystem::BreakPageAfter() const { return GetLastSystem() != nullptr && GetLastSystem()->BreakPageAfter(); }

CQVFStaff* CQVFSystem::GetFirstStaff() const { return m_Staves.empty() ? nullptr : m_Staves.front(); }

CQVFStaff* CQVFSystem::GetLastStaff() const { return m_Staves.empty() ? nullptr : m_Staves.back(); }

CQVFStaff* CQVFSystem::GetStaffOfNum(int i) const {
  return i >= 0 && i < GetNumOfStaffs() ? m_Staves[static_cast<size_t>(i)] : nullptr;
}

// A result of -1 also serves as a membership test: Draw uses it to check that the context's
// current staff belongs to this line.
int CQVFSystem::GetNumOfStaff(const CQVFStaff* staff) const {
  for (size_t i = 0; i < m_Staves.size(); ++i)
    if (m_Staves[i] == staff) return static_cast<int>(i);
  return -1;
}

// Null means that the score staff is hidden in this line; IsStaffVisible and the property handles
// build on that.
CQVFStaff* CQVFSystem::FindStaff(const CStaff* staff) const {
  for (CQVFStaff* laidOut : m_Staves)
    if (laidOut->GetStaff() == staff) return laidOut;
  return nullptr;
}

bool CQVFSystem::IsStaffVisible(const CStaff* staff) const { return FindStaff(staff) != nullptr; }

int CQVFSystem::GetNumQVFNoOssiaStaffs() const {
  return static_cast<int>(std::count_if(m_Staves.begin(), m_Staves.end(), [](CQVFStaff* s) { return !s->IsOssia(); }));
}

CQVFStaff* CQVFSystem::GetNoOssiaStaffOfNum(unsigned int i) const {
  // The count goes down only at staves that are not ossias, since the first condition stops the
  // test for the others. For i = 1 and the staves normal, ossia, normal, the third one is
  // returned.
  for (CQVFStaff* staff : m_Staves)
    if (!staff->IsOssia() && i-- == 0) return staff;
  return nullptr;
}

CQVFStaff* CQVFSystem::GetFirstNonOssiaStaff() const { return GetNoOssiaStaffOfNum(0); }

bool CQVFSystem::IsFirstOnPage() const { return m_pPage != nullptr && m_pPage->IsFirst(this); }

bool CQVFSystem::IsLastOnPage() const { return m_pPage != nullptr && m_pPage->IsLast(this); }

// IsFirstOnPage is false without a page, so it must be tested first to guard the use of m_pPage.
bool CQVFSystem::IsFirstInPart() const { return IsFirstOnPage() && m_pPage->IsFirstInPart(); }

CQVFSystem* CQVFSystem::GetPrevQVFSystem() const {
  return m_pPage != nullptr ? m_pPage->GetPrevQVFSystem(this, true) : nullptr;
}

CQVFSystem* CQVFSystem::GetNextQVFSystem() const {
  return m_pPage != nullptr ? m_pPage->GetNextQVFSystem(this, true) : nullptr;
}

int CQVFSystem::GetTopPosOnPage() const { return m_pPage != nullptr ? m_pPage->GetSystemPosOnPage(this) : 0; }

int CQVFSystem::GetTopOffsetPosOnPage() const { return GetTopPosOnPage() + m_nTopOffset; }

// With the line at 100, a top offset of 10, a system distance of 20 and a first top distance of
// 15, the first staff starts at 145. If it is 40 high with 15 below, and the next has 25 above,
// that one starts at 225. A staff that is not in the line gives the position below the last staff.
int CQVFSystem::GetTopPosOnPageForStaff(const CQVFStaff* wanted) const {
  int y = GetTopPosOnPage() + m_nTopOffset + m_nSystemDistance;
  for (const CQVFStaff* staff : m_Staves) {
    y += staff->GetTopDistance();
    if (staff == wanted) break;
    y += staff->GetHeight() + staff->GetBottomDistance();
  }
  return y;
}

void CQVFSystem::InvalidateContexts() {
  if (m_pPage != nullptr) m_pPage->InvalidateContexts();
}

// ---------------------------------------------------------------------------
// Hit tests

bool CQVFSystem::FindStaffForPoint(int x, int deviceY, CScoreDC* dc, CQVFStaff*& found) {
  for (CQVFStaff* staff : m_Staves) {
    if (x < staff->GetRect().left || x > staff->GetRect().right) continue;
    dc->SetCurrentStaff(staff);
    const int step = dc->GetStaffPitchNumber(deviceY, true, 0x80000) - 0x88000;
    if (step >= 0 && step <= 8) {
      found = staff;
      return true;
    }
  }
  return false;
}

// Returns the squared distance to the staff's box, 0 inside it. Vertical distances are in device
// units and are brought to layout units first: at zoom 200, 30 device units below count as 15, and
// with 20 units to the left the result is 400 + 225 = 625. Of equally close staves the upper one
// wins. `found` is null for a line without staves, or when no squared distance is below INT_MAX.
double CQVFSystem::FindClosestStaffForPoint(int x, int deviceY, CScoreDC* dc, CQVFStaff*& found) {
  double best = static_cast<double>(INT_MAX);
  found = nullptr;
  for (CQVFStaff* staff : m_Staves) {
    dc->SetCurrentStaff(staff);
    double d = 0;
    if (x < staff->GetRect().left) d += std::pow(static_cast<double>(staff->GetRect().left - x), 2);
    if (x > staff->GetRect().right) d += std::pow(static_cast<double>(staff->GetRect().right - x), 2);
    const double top = dc->GetScaledPosForPitch(staff->GetHighestPos() | 0x80000);
    const double bottom = dc->GetScaledPosForPitch(staff->GetLowestPos() | 0x80000);
    const double zoom = dc->GetZoom() > 0 ? static_cast<int>(dc->GetZoom()) : 100;
    if (deviceY < top) d += std::pow((top - deviceY) * 100 / zoom, 2);
    if (deviceY > bottom) d += std::pow((deviceY - bottom) * 100 / zoom, 2);
    if (d < best) {
      best = d;
      found = staff;
    }
  }
  return best;
}

int CQVFSystem::GetStaffForPoint(const CPoint& point) const {
  for (size_t i = 0; i < m_Staves.size(); ++i)
    if (m_Staves[i]->GetRect().PtInRect(point)) return static_cast<int>(i);
  return -1;
}

CQVFStaff* CQVFSystem::FindQVFStaffForMeasure(const CMeasure* measure) const {
  for (CQVFStaff* staff : m_Staves)
    if (staff->FindMeasure(measure) >= 0) return staff;
  return nullptr;
}

void CQVFSystem::RemoveAllRectsForChunk(CChunk* chunk) {
  for (CQVFStaff* staff : m_Staves) staff->RemoveAllRectsForChunk(chunk);
}

void CQVFSystem::FindActiveRects(CSelection* selection, CScoreDC* dc, int voice, unsigned int commandMask,
                                 unsigned long command) {
  for (CQVFStaff* staff : m_Staves) staff->FindActiveRects(selection, dc, voice, commandMask, command);
}

void CQVFSystem::FindActiveMeasures(CSelection* selection, CScoreDC* dc) {
  for (CQVFStaff* staff : m_Staves) staff->FindActiveMeasures(selection, dc);
}

// ---------------------------------------------------------------------------
// Drawing

void CQVFSystem::DrawBrackets(CScoreDC* dc) {
  int square = -1, curly = -1;
  for (int i = 0; i < GetNumOfStaffs(); ++i) {
    const unsigned int flags = m_Staves[static_cast<size_t>(i)]->GetBracketing();
    if (flags & QVF_GROUP2_TOP) square = i;
    if (flags & QVF_GROUP3_TOP) curly = i;
    if ((flags & QVF_GROUP2_BOTTOM) && square >= 0) dc->DrawBrace(m_Staves[static_cast<size_t>(square)], m_Staves[static_cast<size_t>(i)]);
    if ((flags & QVF_GROUP3_BOTTOM) && curly >= 0) {
      // The curly brace is told whether any staff it spans also belongs to a square group, so that
      // both signs can be kept apart.
      bool besideBracket = false;
      for (int k = curly; k <= i; ++k)
        besideBracket = besideBracket || (m_Staves[static_cast<size_t>(k)]->GetBracketing() &
                                          (QVF_GROUP2_MEMBER | QVF_GROUP2_TOP | QVF_GROUP2_BOTTOM)) != 0;
      dc->DrawGrandStaff(m_Staves[static_cast<size_t>(curly)], m_Staves[static_cast<size_t>(i)], besideBracket);
    }
  }
}

void CQVFSystem::DrawStaffNames(CScoreDC* dc) {
  IPropertiesOwner* document = documentOf(GetFirstSystem());
  // Without document settings the mode is 5, which falls into the default case and draws no names.
  const int mode = document != nullptr ? document->GetPropertyValue_int(IDP_STAFF_NAMES) : 5;
  const bool first = IsFirstInPart();
  const int x = (m_pPage != nullptr ? m_pPage->m_nLeftMargin : 0) + m_nStaffNamePos;
  int number = 0;
  for (CQVFStaff* staff : m_Staves) {
    if (staff->IsOssia() || staff->GetStaff() == nullptr) continue;
    // Counted before the mode is looked at and without ossias, so mode 4 numbers the visible
    // normal staves without gaps: normal, ossia, normal gives "1." and "2.".
    ++number;
    CString text;
    bool small = true;
    switch (mode) {
      case 0:
        text = first ? staff->GetStaff()->GetName() : staff->GetStaff()->GetNameAbbr();
        small = !first;
        break;
      case 1:
        // This continues the staff loop, not just the switch, so lines after the first of the part
        // get no name at all.
        if (!first) continue;
        text = staff->GetStaff()->GetName();
        small = false;
        break;
      case 2:
        text = staff->GetStaff()->GetNameAbbr();
        break;
      case 3:
        if (!first) continue;
        text = staff->GetStaff()->GetNameAbbr();
        break;
      case 4:
        text.Format("%i.", number);
        break;
      default:
        return;
    }
    dc->DrawStaffName(staff, text, x, small);
  }
}

// Paints in layers: what comes later lies over what came before. The origin and colour changed
// here are restored at the end, so a new early return must stay above the first change.
void CQVFSystem::Draw(CScoreDC* dc, IScoreContext* ctx, CRect* clip) {
  if (m_Staves.empty()) return;
  dc->SetDefaultColor(8, 0, 0);
  // Brackets and names are drawn before the origin moves, because names are placed from the page
  // margin and not from the line's left indent.
  DrawBrackets(dc);
  DrawStaffNames(dc);
  dc->PushX();
  dc->SetOriginX(dc->GetOriginX() + m_nLeftIndent);
  // All staves are drawn before the objects of any of them, so an object reaching into a
  // neighbouring staff is not covered by that staff.
  for (CQVFStaff* staff : m_Staves) staff->Draw(dc, ctx, m_Bars, clip);
  IPropertiesOwner* document = documentOf(GetFirstSystem());
  const bool lyrics = document == nullptr || document->GetPropertyValue_int(IDP_HIDE_LYRICS) == 0;
  CQVFStaff* tempoStaff = GetFirstNonOssiaStaff();
  for (CQVFStaff* staff : m_Staves) {
    staff->DrawObjects(dc, ctx, clip);
    if (lyrics) staff->DrawLyric(dc);
    if (ctx == nullptr) continue;
    if (ctx->ShowsVelocityControllers()) staff->DrawVelocityControllers(dc);
    // Tempo applies to the whole line, so its controllers appear once, at the first staff that is
    // not an ossia.
    if (staff == tempoStaff && ctx->ShowsTempoController()) staff->DrawTempoControllers(dc, m_Bars, GetFirstSystem());
  }
  GetLastStaff()->DrawBarlines(dc, clip);
  // The editing aids belong only to the line the user is working in.
  if (ctx != nullptr && ctx->GetCurrentLine() == this) {
    ILaidOutStaff* current = ctx->GetCurrentStaff();
    if (ctx->IsShapeEditing() && current != nullptr && GetNumOfStaff(static_cast<CQVFStaff*>(current)) >= 0)
      static_cast<CQVFStaff*>(current)->DrawEditShapePoints(dc);
    if (ctx->IsInPropertiesMode()) DrawStaffPropRects(dc);
  }
  dc->RestoreX();
  dc->RestoreColor(1);
}

void CQVFSystem::DrawSystemHighlight(CScoreDC* dc) { dc->DrawSystemRect(GetFirstStaff(), GetLastStaff()); }

void CQVFSystem::DrawSpacing(CScoreDC* dc) { dc->DrawSpacings(GetFirstStaff(), GetLastStaff()); }

// ---------------------------------------------------------------------------
// Staff property handles

void CQVFSystem::RemoveStaffPropRects() {
  if (m_pPropPool != nullptr)
    for (int index : m_StaffPropRects) m_pPropPool->FreeRect(index);
  m_StaffPropRects.clear();
}

// Gives the normal staves of the score a handle, hidden ones included, so that a hidden staff can
// still be picked between its neighbours. The old handles are returned first, so the method can be
// run after each layout.
void CQVFSystem::CreateStaffPropRects() {
  RemoveStaffPropRects();
  CSystem* first = GetFirstSystem();
  if (m_pPropPool == nullptr || first == nullptr) return;
  const int n = first->GetNumOfMeasures();
  std::vector<int> handles(static_cast<size_t>(n));
  std::vector<int> ys(static_cast<size_t>(n), 0);
  std::vector<bool> placed(static_cast<size_t>(n), false);
  for (int i = 0; i < n; ++i) {
    handles[static_cast<size_t>(i)] = m_pPropPool->GetNew();
    CStaff* staff = first->GetStaffRef(i);
    // The position is filled in later. For a hidden staff FindStaff gives null, which is stored as
    // the handle's laid-out staff.
    m_pPropPool->GetAt(handles[static_cast<size_t>(i)])->Set(0, 0, staff, this, FindStaff(staff));
  }
  int a = 0;
  for (size_t k = 0; k < m_Staves.size(); ++k) {
    CQVFStaff* staff = m_Staves[k];
    if (k > 0) a += staff->GetTopDistance();
    const int index = staff->Number();
    if (index >= 0 && index < n) {
      ys[static_cast<size_t>(index)] = a + staff->GetHeight() / 2;
      placed[static_cast<size_t>(index)] = true;
    }
    a += staff->GetHeight() - staff->GetHeight() / 2 + staff->GetBottomDistance();
  }
  // Hidden staves lie on the straight line between their visible
  // neighbours (a virtual one above the first, the line's end below).
  const CQVFStaff* top = GetFirstStaff();
  int p = 0;
  int yp = top != nullptr ? -(top->GetTopDistance() + top->GetHeight() / 2) : 0;
  for (int i = 0; i < n; ++i) {
    if (placed[static_cast<size_t>(i)]) {
      p = i;
      yp = ys[static_cast<size_t>(i)];
      continue;
    }
    int q = i + 1;
    while (q < n && !placed[static_cast<size_t>(q)]) ++q;
    const int yq = q < n ? ys[static_cast<size_t>(q)] : a;
    // Hidden staves are spaced evenly with a whole-number step. Between visible staves at index 1
    // with y 20 and index 4 with y 110 the step is 30, so indices 2 and 3 get 50 and 80.
    ys[static_cast<size_t>(i)] = q > p ? yp + (i - p) * ((yq - yp) / (q - p)) : yp;
  }
  for (int i = 0; i < n; ++i) {
    CStaffPropRect* handle = m_pPropPool->GetAt(handles[static_cast<size_t>(i)]);
    CStaff* staff = handle->GetStaff();
    // Ossia staves get no handle. They are dropped only now because they still count as steps when
    // the hidden staves are spaced.
    if (staff != nullptr && staff->GetStaffType() != 0) {
      m_pPropPool->FreeRect(handles[static_cast<size_t>(i)]);
      continue;
    }
    handle->Set(0, ys[static_cast<size_t>(i)], staff, this, handle->GetQVFStaff());
    m_StaffPropRects.push_back(handles[static_cast<size_t>(i)]);
  }
}

CStaffPropRect* CQVFSystem::FindPropStaffRect(const CStaff* staff) {
  if (m_pPropPool == nullptr) return nullptr;
  for (int index : m_StaffPropRects)
    if (CStaffPropRect* handle = m_pPropPool->GetAt(index); handle != nullptr && handle->GetStaff() == staff)
      return handle;
  return nullptr;
}

// Tests the screen rectangles stored by the latest DrawStaffPropRects, so a handle is found where
// it was last drawn; after scrolling or zooming the line must be drawn again first.
CStaffPropRect* CQVFSystem::FindPropStaffRect(int deviceX, int deviceY) {
  if (m_pPropPool == nullptr) return nullptr;
  for (int index : m_StaffPropRects)
    if (CStaffPropRect* handle = m_pPropPool->GetAt(index);
        handle != nullptr && handle->GetScreenRect().PtInRect(CPoint(deviceX, deviceY)))
      return handle;
  return nullptr;
}

void CQVFSystem::DrawStaffPropRects(CScoreDC* dc) {
  if (m_pPropPool == nullptr || GetFirstStaff() == nullptr) return;
  // Handle positions are relative to the first visible staff, so that staff is made current and
  // the drawing position set up before any handle is drawn.
  dc->SetCurrentStaff(GetFirstStaff());
  dc->SetupDrawingPositionForStaff();
  for (int index : m_StaffPropRects)
    if (CStaffPropRect* handle = m_pPropPool->GetAt(index))
      handle->SetScreenRect(dc->DrawStaffPropRect(handle->GetX(), handle->GetY()));
}
