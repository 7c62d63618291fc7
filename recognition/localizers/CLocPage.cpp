/*
 * Holds a page's staves and symbol managers and answers questions about what lies where on it.
 * Staves are created when the non-const GetLocStave first asks for them; several loops stop at the
 * first null in m_staves, so staves must be created from 0 up without gaps. Tests such as IsClef
 * that take a changeable rectangle overwrite it with that of the symbol found. Stem changes made
 * through the page reach both the stave and the beam manager, so that the two agree on stem
 * numbers.
 */
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocOttava.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocExc.h"

namespace {
// Shares at least one point, edges included.
bool Overlaps(const CRect& a, const CRect& b) {
  // Rectangles that merely touch count here: 0 to 10 and 10 to 20 overlap, while Meets needs a
  // common area.
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool Meets(const CRect& a, const CRect& b) {
  CRect common;
  return common.IntersectRect(&a, &b) != 0;
}

void CheckStave(int n) {
  if (n < 0 || n >= CLocPage::kMaxStaves) throw CLocExc_BadNumStave(n);
}
}  // namespace

CLocPage::CLocPage(CRLE* rle, CStaffCuts* cuts, CRecogRoutines* owner)
    : m_mgrGuitar(*this),
      m_mgrGuitarChord(*this),
      m_mgrClef(*this),
      m_mgrRest(*this),
      m_mgrBarline(*this),
      m_mgrJumps(*this),
      m_mgrMultiMeasureRests(*this),
      m_mgrMeasureRepeat(*this),
      m_mgrTrill(*this),
      m_mgrFingering(*this),
      m_mgrLongPedal(*this),
      m_mgrOssia(*this),
      m_mgrGraceNotes(*this),
      m_mgrText(*this),
      m_mgrTrash(*this),
      m_dynPPPP(*this),
      m_dynPPP(*this),
      m_dynPP(*this),
      m_dynP(*this),
      m_dynMP(*this),
      m_dynFP(*this),
      m_dynMF(*this),
      m_dynF(*this),
      m_dynFF(*this),
      m_dynFFF(*this),
      m_dynFFFF(*this),
      m_dynSF(*this),
      m_dynSFZ(*this),
      m_pedalPed(*this),
      m_pedalStar(*this),
      m_mgrBeam(*this),
      m_mgrKeySign(*this),
      m_mgrTimeSign(*this),
      m_stickThin(rle, cuts, this),
      m_stickThick(rle, cuts, this),
      m_remover(rle),
      m_tabRecognizer(rle, this),
      m_owner(owner),
      m_arches(std::make_unique<CLocArches>(rle, this)),
      m_ottava(std::make_unique<CLocOttava>(rle, this)),
      m_rle(rle),
      m_cuts(cuts) {
  // InitStaves deletes what m_staves points to, so the pointers have to be null before this call.
  InitStaves();
}

CLocPage::~CLocPage() {
  InitStaves();
  ClearStoredBmp();
}

// The bitmap is freed as a byte array, so it must have been allocated as one. Setting null makes a
// second call harmless.
void CLocPage::ClearStoredBmp() {
  delete[] reinterpret_cast<BYTE*>(m_storedBitmap);
  m_storedBitmap = nullptr;
}

// Deletes the staves, so pointers and references obtained from GetLocStave or GetLocStem end here.
void CLocPage::InitStaves() {
  for (CLocStave*& s : m_staves) {
    delete s;
    s = nullptr;
  }
  for (auto& pair : m_allowVisiting) pair[0] = pair[1] = 1;
  m_staveCount = 0;
  m_thinStems = false;
}

// Empties the page for reuse. A manager added to the class needs its own line here, or its symbols
// outlive the staves.
void CLocPage::Clear() {
  m_remover.Clear();
  m_mgrBeam.Clear();
  ClearStoredBmp();
  m_mgrBarline.Clear();
  m_mgrGuitar.Clear();
  m_mgrClef.Clear();
  m_mgrGuitarChord.Clear();
  m_mgrRest.Clear();
  m_mgrTrill.Clear();
  m_mgrJumps.Clear();
  m_mgrMultiMeasureRests.Clear();
  m_mgrMeasureRepeat.Clear();
  m_mgrFingering.Clear();
  m_mgrLongPedal.Clear();
  m_arpeggio.Clear();
  m_mgrOssia.Clear();
  m_mgrGraceNotes.Clear();
  m_arches->Clear();
  m_ottava->Clear();
  m_mgrText.Clear();
  m_mgrTrash.Clear();
  for (int i = 0; i < kMarkManagers; ++i) GetMarkManager(i)->Clear();
  m_mgrKeySign.Clear();
  m_mgrTimeSign.Clear();
  m_stickThin.Clear();
  m_stickThick.Clear();
  m_tabRecognizer.Clear();
  m_keptDigits.clear();
  InitStaves();
}

// The position in this table is the manager's number: 0 to 12 are dynamics, 13 and 14 pedal marks.
// kMarkManagers must agree with the list, as surplus entries would be null and Clear uses the
// result unchecked.
CSymbol* CLocPage::GetMarkManager(int i) {
  CSymbol* const managers[kMarkManagers] = {&m_dynPPPP, &m_dynPPP, &m_dynPP,   &m_dynP,     &m_dynMP,
                                            &m_dynFP,   &m_dynMF,  &m_dynF,    &m_dynFF,    &m_dynFFF,
                                            &m_dynFFFF, &m_dynSF,  &m_dynSFZ,  &m_pedalPed, &m_pedalStar};
  return i >= 0 && i < kMarkManagers ? managers[i] : nullptr;
}

// Asking for a missing stave creates it, so code that just wants to look must use the const
// overload.
CLocStave* CLocPage::GetLocStave(int n) {
  CheckStave(n);
  if (!m_staves[n]) {
    m_staves[n] = new (std::nothrow) CLocStave(this, n);
    if (!m_staves[n]) throw CLocExc_NoMemory();
    ++m_staveCount;
  }
  return m_staves[n];
}

const CLocStave* CLocPage::GetLocStave(int n) const {
  CheckStave(n);
  return m_staves[n];
}

const CLocStave* CLocPage::GetLocStave(const CLocStaveParams& params) const {
  // Compares addresses, not values, so a copy of a stave's parameters finds nothing.
  for (int i = 0; i < kMaxStaves && m_staves[i]; ++i)
    if (&m_staves[i]->GetParams() == &params) return m_staves[i];
  return nullptr;
}

// Goes through the staves and stops as soon as the distance between centres grows, which assumes
// that they are numbered from top to bottom. With centres at 100, 300 and 500 and a rectangle
// centred at 320, the distances are 220, 20 and 180, so index 1 is returned. On a tie the later
// stave wins; without staves the result is null and index stays untouched.
template <class Page, class Stave>
Stave* CLocPage::Nearest(Page& page, const CRect& r, int* index) {
  const int c = r.top + r.bottom;
  int best = -1, previous = 0;
  for (int i = 0; i < kMaxStaves && page.m_staves[i]; ++i) {
    const CLocStaveParams& p = page.m_staves[i]->GetParams();
    const int d = std::abs(p.GetStaveHeight() / 2 + p.GetTopLeft().y - c / 2);
    if (best >= 0 && d > previous) break;
    best = i;
    previous = d;
  }
  if (best < 0) return nullptr;
  if (index) *index = best;
  return page.m_staves[best];
}

CLocStave* CLocPage::GetLocStave(const CRect& r, int* index) { return Nearest<CLocPage, CLocStave>(*this, r, index); }

const CLocStave* CLocPage::GetLocStave(const CRect& r, int* index) const {
  return Nearest<const CLocPage, const CLocStave>(*this, r, index);
}

CLocStem& CLocPage::GetLocStem(int stave, int stem) {
  CheckStave(stave);
  if (!m_staves[stave]) throw CLocExc_BadNumStave(stave);
  return m_staves[stave]->GetLocStem(stem);
}

const CLocStem& CLocPage::GetLocStem(int stave, int stem) const {
  CheckStave(stave);
  if (!m_staves[stave]) throw CLocExc_BadNumStave(stave);
  return m_staves[stave]->GetLocStem(stem);
}

void CLocPage::RemoveStem(int stave, int stem) {
  CheckStave(stave);
  if (!m_staves[stave]) throw CLocExc_BadNumStave(stave);
  // The beams are told first, while the stem still exists under its number.
  m_mgrBeam.RemoveStem(stave, stem);
  m_staves[stave]->RemoveStem(stem);
}

void CLocPage::InsertStemFromDivided(int stave, int n, CLocStem& stem) {
  CLocStave* s = GetLocStave(stave);
  // The new stem goes directly behind stem n, and the beam manager must hear of it because stem
  // numbers after it change.
  s->InsertStem(n + 1, stem);
  m_mgrBeam.CorrectAfterStemInsert(stave, n, 1);
}

int CLocPage::InsertStemAndRefreshBeamsIds(int stave, const CRect& r) {
  const int at = GetLocStave(stave)->InsertStem(r);
  m_mgrBeam.UpdateStemIds(stave, at, 1);
  return at;
}

void CLocPage::ClearLocRemover() { m_remover.Clear(); }

void CLocPage::SwapDIBWithStoredAndUpdateLocRemover() {
  // Without a remover set on a page image nothing is swapped, so the page
  // keeps owning its stored copy.
  if (!m_storedBitmap || !m_remover.IsInitialized()) return;
  // The page hands over its bitmap and takes the one returned, which ClearStoredBmp will later
  // delete; that one must therefore be a byte array too.
  if (BITMAPINFO* previous = m_remover.SetDIBInPageInfo(m_storedBitmap)) m_storedBitmap = previous;
}

int* CLocPage::GetAllowVisiting(int n) {
  CheckStave(n);
  return m_allowVisiting[n];
}

int CLocPage::SetStaveParams(int n, StaveDescr* stave, TiffStruct* page, int quarter, int half, int median) {
  return GetLocStave(n)->GetParams().Set(stave, page, quarter, half, median);
}

// The caller's array needs room for kMaxStaves numbers; they are written in rising order.
int CLocPage::GetIntersectedStaves(const varnok::Rect& r, int* out) const {
  int n = 0;
  for (int i = 0; i < kMaxStaves && m_staves[i]; ++i)
    if (m_staves[i]->Intersects(r)) out[n++] = i;
  return n;
}

int CLocPage::GetWidth() const { return m_owner->m_pageHeader->width; }
int CLocPage::GetHeight() const { return m_owner->m_pageHeader->height; }

// The right and bottom edges are exclusive and may equal the page size. A rectangle wholly outside
// becomes empty: on a page 1000 wide, 1010 to 1050 is first cut to 1010 to 1000 and then emptied.
void CLocPage::FitToBoundaries(CRect& r) const {
  const int w = GetWidth(), h = GetHeight();
  if (r.left < 0) r.left = 0;
  if (r.right > w) r.right = w;
  if (r.top < 0) r.top = 0;
  if (r.bottom > h) r.bottom = h;
  if (!(r.left < r.right && r.top < r.bottom)) r.SetRectEmpty();
}

void CLocPage::FitToBoundaries(varnok::Rect& r) const {
  const int w = GetWidth(), h = GetHeight();
  if (r.x < 0) r.x = 0;
  if (r.x + r.width - 1 >= w) r.width = w - r.x;
  if (r.y < 0) r.y = 0;
  if (r.y + r.height - 1 >= h) r.height = h - r.y;
  if (r.width <= 0 || r.height <= 0) r = varnok::Rect();
}

bool CLocPage::IsWithinPageBoundaries(const varnok::Rect& r) const {
  return r.width > 0 && r.height > 0 && r.x >= 0 && r.x + r.width - 1 < GetWidth() && r.y >= 0 &&
         r.y + r.height - 1 < GetHeight();
}

int CLocPage::GetStavesBoundary(int n, int x) const {
  CheckStave(n);
  if (!m_staves[n]) throw CLocExc_BadNumStave(n);
  if (n + 1 >= kMaxStaves || !m_staves[n + 1]) return GetHeight() - 1;
  const StaveDescr* upper = m_staves[n]->GetParams().GetStaveDescr();
  const StaveDescr* lower = m_staves[n + 1]->GetParams().GetStaveDescr();
  if (!upper || !lower) throw CLocExc_BadStaveParams();
  StaveVCut a{}, b{};
  a.x = b.x = x;
  m_cuts->GetStaveCutForDescr(a, *upper);
  m_cuts->GetStaveCutForDescr(b, *lower);
  // Halfway between the lower edge of stave n and the upper edge of the next, both at column x:
  // 400 and 500 give 450.
  return (a.GetBottom(upper->w[StaveDescr::kSpacing]) + b.GetTop(lower->w[StaveDescr::kSpacing])) / 2;
}

bool CLocPage::IsFermata(CRect& r) {
  for (CLocStave* stave : m_staves)
    if (stave && stave->IsFermata(r)) return true;
  return m_mgrRest.IsFermata(r);
}

bool CLocPage::IsRest8(CRect& r) {
  for (int i = 0; i < m_mgrRest.GetSize(); ++i) {
    const CLocMgrRest::TData* rest = m_mgrRest.Get(i);
    // The low four bits decide and higher ones are ignored, so durations 5 and 21 both match.
    if ((rest->duration & 15) == 5 && Overlaps(rest->rect, r)) {
      r = rest->rect;
      return true;
    }
  }
  return false;
}

bool CLocPage::IsGuitar(CRect& r) {
  for (int i = 0; i < m_mgrGuitar.GetSize(); ++i) {
    // Works on a copy, extended upwards by a sixth of its height: 60 rows become 70. The caller
    // gets this taller frame, while the stored symbol is unchanged.
    CRect frame = m_mgrGuitar.GetSymbol(i)->rect;
    frame.top -= frame.Height() / 6;
    if (Overlaps(frame, r)) {
      r = frame;
      return true;
    }
  }
  return false;
}

bool CLocPage::IsClef(CRect& r) {
  for (int i = 0; i < m_mgrClef.GetSize(); ++i) {
    const CRect& clef = m_mgrClef.GetSymbol(i)->rect;
    if (Overlaps(clef, r)) {
      r = clef;
      return true;
    }
  }
  return false;
}

bool CLocPage::IsKeySignature(CRect& r) const {
  for (int i = 0; i < m_mgrKeySign.GetSize(); ++i) {
    const auto& key = static_cast<const CLocMgrKeySign::TLocMgrKeySignData&>(*m_mgrKeySign.GetSymbol(i));
    // One index runs through both lists: with 2 accidentals and 1 natural, k = 2 reads
    // naturals[0].
    for (int k = 0; k < key.accCount + key.naturalCount; ++k) {
      const CRect& symbol = k < key.accCount ? key.accs[k] : key.naturals[k - key.accCount];
      if (Overlaps(symbol, r)) {
        r = symbol;
        return true;
      }
    }
  }
  return false;
}

bool CLocPage::IsLongPedal(const CRect& r) const {
  for (int i = 0; i < m_mgrLongPedal.GetSize(); ++i)
    if (Meets(m_mgrLongPedal.GetSymbol(i)->rect, r)) return true;
  return false;
}

// The member pointer picks which rectangle of a note is tested, so noteheads and accidentals share
// one search.
bool CLocPage::AnyNoteMeets(const CRect& r, CRect CLocNote::*part) const {
  for (int s = 0; s < kMaxStaves && m_staves[s]; ++s)
    for (int i = 0; i < m_staves[s]->GetStemCount(); ++i) {
      const CLocStem& stem = m_staves[s]->GetLocStem(i);
      for (int k = 0; k < stem.GetNoteCount(); ++k)
        if (Meets(stem.GetLocNote(k).*part, r)) return true;
    }
  return false;
}

bool CLocPage::IsNotehead(const CRect& r) const { return AnyNoteMeets(r, &CLocNote::m_notehead); }

bool CLocPage::IsAccidental(const CRect& r) const { return AnyNoteMeets(r, &CLocNote::m_accidental); }

void CLocPage::AddBarline(int stave, QZRECT* rect, bool flag, int type) {
  CRect r(rect->left, rect->top, rect->right, rect->bottom);
  m_mgrBarline.Add(stave, r, flag, type);
}

bool CLocPage::IsBeam(CRect& r, int minLength) const {
  for (int i = 0; i < m_mgrBeam.GetSize(); ++i) {
    CPoint a, b;
    m_mgrBeam.GetBeamStart(i, a);
    m_mgrBeam.GetBeamEnd(i, b);
    // Minima and maxima are needed because a beam may slope either way. A level beam gives a box
    // of height 0, which IntersectRect would treat as empty; the comparison below includes the
    // edges and still finds it.
    const CRect box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    if (minLength > 0 && box.right - box.left < minLength) continue;
    if (box.left <= r.right && r.left <= box.right && box.top <= r.bottom && r.top <= box.bottom) {
      r = box;
      return true;
    }
  }
  return false;
}

bool CLocPage::IsBeamNeighbourhood(const CRect& r, int minLength) {
  for (int i = 0; i < m_mgrBeam.GetSize(); ++i) {
    const CLocBeamPage& beam = m_mgrBeam.GetBeam(i);
    if (minLength > 0 && beam.m_ptRight.x - beam.m_ptLeft.x + 1 < minLength) continue;
    // An exception costs just the beam at hand, and the search goes on with the next one. A stave
    // number out of range ends up here too, thrown by the const lookup, which also avoids creating
    // a stave.
    try {
      int stave = beam.DecideWhichStaveBelongsTo();
      if (stave < 0) {
        CLocStem::TVertDirection dir;
        beam.GetBeamInfo(stave, dir);
      }
      const CLocStave* s = static_cast<const CLocPage*>(this)->GetLocStave(stave);
      if (s && beam.CanBeAdjacentBeamPart(r, GetLocStave(stave)->GetParams())) return true;
    } catch (const CLocExc&) {
    }
  }
  return false;
}

std::pair<int, int> CLocPage::GetSystemRange(int system) const {
  std::pair<int, int> range{-1, -1};
  const CLocScoreCreator* creator = m_owner ? m_owner->m_pCreator : nullptr;
  // Without a creator or its recognised page, the range stays at -1, -1.
  if (creator && creator->GetRecogPage()) creator->GetRecogPage()->GetSystemRange(system, range.first, range.second);
  return range;
}
