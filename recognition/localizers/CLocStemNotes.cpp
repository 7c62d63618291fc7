// The noteheads of a stem: candidates at every staff position along the
// stick on both sides, tested by the shape tests of the notehead decision
// and by the notehead networks, then cut down to a consistent set; and the
// recognition of the whole stem around them (further beams, direction,
// flags). The stick rectangle is right and bottom exclusive: its columns
// are left .. right - 1.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/IStemRecognizers.h"
#include "recognition/localizers/NoteheadsLocalizer.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/IRecognitionHost.h"
#include "varnok/Varnok.h"

namespace {

// The hidden preference that makes flags be counted as short beams.
constexpr unsigned kBeamLikeFlagsPreference = 520;

// The score above which the open-head test accepts a head.
constexpr double kOpenHeadAccepted = 0.9;

// A hidden setting as the recognition's host answers it; off without one.
bool NotesHiddenSetting(const CLocPage* page, unsigned id) {
  const CRecogRoutines* owner = page ? page->GetOwner() : nullptr;
  const CLocScoreCreator* creator = owner ? owner->m_pCreator : nullptr;
  return creator && creator->m_pHost && creator->m_pHost->GetHiddenPropertyValue_bool(int(id));
}

varnok::Rect NotesToVarnok(const CRect& r) { return varnok::Rect(r.left, r.top, r.Width(), r.Height()); }

int OverlapArea(const CRect& a, const CRect& b) {
  const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// A head tried beyond the stave's lines that a line much longer than a
// ledger line crosses (more than four head widths through the head's middle
// column, in its rows or the row next to them) lies on the line of another
// stave: an ossia or a small stave the stave search missed, drawn close
// above or below. Its heads are not notes of this stave. Heads between the
// stave's lines, and in the spaces next to its outer lines, are not asked:
// the stave's own lines cross them.
bool OnALineOfAnotherStave(const CRLE& rle, const CRect& head, const StaveVCut& cut, int lineDistance,
                           int headWidth) {
  const int n = std::clamp<int>(cut.lineCount, 0, kMaxCutLines);
  if (n < 2 || headWidth <= 0 || head.IsRectEmpty()) return false;
  const int top = head.top - 1, bottom = head.bottom;  // the head's rows and one on each side
  const bool beyond = bottom < cut.y[0] - lineDistance / 4 || top > cut.y[n - 1] + lineDistance / 4;
  if (!beyond) return false;
  const int x = (head.left + head.right) / 2;
  for (int y = std::max(top, 0); y <= bottom; ++y) {
    int16_t start = int16_t(x), end = 0;
    if (rle.GetXSectionForPoint(&start, &end, y) == 0 && end - start > 4 * headWidth) return true;
  }
  return false;
}

}  // namespace

varnok::Rect GlueHeadWithStick(const varnok::Rect& head, const varnok::Rect& stick) {
  const int mh = (2 * head.x + head.width - 1) / 2, ms = (2 * stick.x + stick.width - 1) / 2;
  varnok::Rect r = head;
  if (mh < ms) {
    r.width = stick.right() - head.x + 1;
  } else if (mh > ms) {
    r.x = stick.x;
    r.width = head.right() - stick.x + 1;
  }
  return r;
}

int CLocStem::Recognize(CLocStaveParams& params) {
  m_bQuick = false;
  return Recognize_internal(params);
}

int CLocStem::RecognizeQuick(CLocStaveParams& params) {
  m_bQuick = true;
  return Recognize_internal(params);
}

int CLocStem::Recognize_internal(CLocStaveParams& params) {
  if (m_rcStem.IsRectEmpty()) throw CLocExc_BadRect(m_rcStem);
  m_bValid = 0;
  RecognizeRestBeamsInDir(kUp, params);
  RecognizeRestBeamsInDir(kDown, params);
  if (RecognizeNotes(params) == 0) return 0;

  // The heads must not sit at the end where the stem's free part belongs.
  DecideStemDir();
  const int a = m_rcNotes.top - m_rcStem.top, b = m_rcStem.bottom - m_rcNotes.bottom;
  if ((m_eDir == kUp && a <= 0 && b > 0) || (m_eDir == kDown && a >= 1 && b <= 0)) {
    m_nNotes = 0;
    SortNotesByPitch();
    return 0;
  }

  if (m_bSolid && !IsAnyBeamRecognized() && m_pLocPage && m_pLocPage->GetOwner()) {
    m_rcFlag.SetRectEmpty();
    CRect stick = m_rcStem;
    const bool up = m_eDir == kUp;
    const CRecogRoutines& routines = *m_pLocPage->GetOwner();
    m_nFlags = NotesHiddenSetting(m_pLocPage, kBeamLikeFlagsPreference)
                  ? routines.CheckForFlagBeamLike(stick, up, m_rcFlag, params)
                  : routines.CheckForFlag(stick, up, m_rcFlag, params);
    if (m_nFlags >= 1) {
      m_nFlagKind = 1;
      if (up)
        m_rcFlag.top = m_rcStem.top;
      else
        m_rcFlag.bottom = m_rcStem.bottom;
    }
  }
  CalcFullRect(1);
  m_bValid = 1;
  return 1;
}

int CLocStem::RecognizeNotes(CLocStaveParams& params) {
  if (RecognizeNotesHeads(params) == 0) return 0;
  RecognizeNotesAccidentals(params, 0);
  RecognizeNotesDots(params);
  return m_nNotes;
}

int CLocStem::RecognizeNotesHeads(CLocStaveParams& params) {
  while (m_nNotes > 0) EmptyLocNote();
  if (FindNotesTries(params) == 0) return 0;
  try {
    RecognizeNoteheadsUsingManualMethods(params);
    RecognizeSolidNoteheadsUsingNetwork(params);
    RecognizeOpenNoteheadsUsingNetwork(params);
    if (m_nNotes > 0) {
      CorrectRecognizedNotesHeads(params);
      CalcNotesRect();
    }
  } catch (const CLocExc&) {
    // A full note list or a failed test: the notes found so far stay.
  }
  // The pitch order is merged from the left run and the right run of the
  // slots, each from the highest pitch down; the networks append their
  // notes after the shape tests' ones, so the slots are put in that order
  // first.
  for (int i = 1; i < m_nNotes; ++i)
    for (int k = i; k > 0; --k) {
      const CLocNote& p = m_aNotes[k - 1];
      const CLocNote& q = m_aNotes[k];
      const bool after = (!p.m_left && q.m_left) || ((p.m_left != 0) == (q.m_left != 0) && q.m_step > p.m_step);
      if (!after) break;
      std::swap(m_aNotes[k - 1], m_aNotes[k]);
    }
  SortNotesByPitch();
  if (!m_bQuick && m_rcStem.Height() >= (3 * params.GetStaveHeight() + 2) / 4)
    for (int i = 0; i < m_nNotes; ++i) {
      if (m_aNotes[i].m_solid)
        params.AddQuarterNoteWidth(m_aNotes[i].m_notehead.Width());
      else
        params.AddHalfNoteWidth(m_aNotes[i].m_notehead.Width());
    }
  return m_nNotes;
}

void CLocStem::AddNoteTry(CRect& r, int pitch, THorzDirection side) {
  TNoteTry t;
  t.m_rc = r;
  t.m_nPitch = pitch;
  t.m_eSide = side;
  if (!m_aNoteTries.push_back(t)) throw CLocExc_NoEmptyNoteTry();
}

int CLocStem::FindNotesTries(CLocStaveParams& params) {
  if (!m_aNoteTries.empty()) return m_aNoteTries.size();
  const StaveDescr* stave = params.GetStaveDescr();
  if (!stave || !m_pLocPage) throw CLocExc_BadStaveParams();
  const int l = m_rcStem.left, t = m_rcStem.top, r = m_rcStem.right, b = m_rcStem.bottom;
  const int W = m_pLocPage->GetWidth(), Hp = m_pLocPage->GetHeight();
  PageDescr* none = nullptr;
  StaveVCut cut{};
  cut.x = (l + r) / 2;
  CStaffCuts(none).GetStaveCutForDescr(cut, *stave);
  CSize size;
  CalculateNoteHeadSize(params, cut, size);
  const int w = size.cx, h = size.cy;
  const int s = (params.GetStaveHeight() + 4) / 8;
  const int cx = (l + r) / 2;
  const int extTop = std::max(t - s, 0), extBottom = std::min(b + s, Hp - 1);

  // Beam edges are no ledger lines.
  CRect band(l, extBottom, r, extTop);
  const TBeamInfo& upBeams = m_aBeamInfo[kUp];
  const TBeamInfo& downBeams = m_aBeamInfo[kDown];
  if (upBeams.m_nLeft > 0) {
    band.top = std::min<int>(band.top, upBeams.m_yFirst);
    band.bottom = std::max<int>(band.bottom, upBeams.m_yLeftEnd);
  }
  if (upBeams.m_nRight > 0) {
    band.top = std::min<int>(band.top, upBeams.m_yFirst);
    band.bottom = std::max<int>(band.bottom, upBeams.m_yRightEnd);
  }
  if (downBeams.m_nLeft > 0) {
    band.top = std::min<int>(band.top, downBeams.m_yLeftEnd);
    band.bottom = std::max<int>(band.bottom, downBeams.m_yFirst);
  }
  if (downBeams.m_nRight > 0) {
    band.top = std::min<int>(band.top, downBeams.m_yRightEnd);
    band.bottom = std::max<int>(band.bottom, downBeams.m_yFirst);
  }

  // The lines crossing the heads' area, on the side with fewer ledger lines.
  const CRLE& rle = *m_pLocPage->GetRLE();
  CRect leftArea(std::max(cx - (5 * w + 2) / 4 + 1, 0), extTop, std::min(cx + (w + 2) / 4 - 2, W - 1), extBottom);
  CRect rightArea(std::max(cx - (w + 2) / 4, 0), extTop, std::min(cx + (5 * w + 2) / 4, W - 1), extBottom);
  int ysLeft[32], ysRight[32], countLeft = 0, countRight = 0, pitchLeft = -1, pitchRight = -1;
  CRect ledgerLeft, ledgerRight;
  const int nLeft =
      FindLinesForNotes(leftArea, cut, ysLeft, countLeft, pitchLeft, ledgerLeft, 32, band, params, rle);
  const int nRight =
      FindLinesForNotes(rightArea, cut, ysRight, countRight, pitchRight, ledgerRight, 32, band, params, rle);
  const bool useLeft = nRight < nLeft || (nRight == nLeft && countLeft <= countRight);
  const int* ys = useLeft ? ysLeft : ysRight;
  const int count = useLeft ? countLeft : countRight;
  const int topPitch = useLeft ? pitchLeft : pitchRight;
  m_nLedgerLines = useLeft ? nLeft : nRight;
  m_rcLedgerLines = useLeft ? ledgerLeft : ledgerRight;
  if (count == 0) return 0;

  // Noteheads are sought between the beams.
  int lo = extTop, hi = extBottom;
  if (upBeams.m_nLeft > 0) lo = std::max(lo, upBeams.m_yLeftEnd + upBeams.m_nStep / 2);
  if (upBeams.m_nRight > 0) lo = std::max(lo, upBeams.m_yRightEnd + upBeams.m_nStep / 2);
  if (downBeams.m_nLeft > 0) hi = std::min(hi, downBeams.m_yLeftEnd + downBeams.m_nStep / 2);
  if (downBeams.m_nRight > 0) hi = std::min(hi, downBeams.m_yRightEnd + downBeams.m_nStep / 2);

  const int n = std::clamp<int>(cut.lineCount, 0, kMaxCutLines);
  const int cutD = n >= 2 ? (cut.y[n - 1] - cut.y[0] + 2) / (n - 1) : params.GetLineDistance();
  try {
    for (THorzDirection side : {kLeft, kRight}) {
      const int x0 = side == kLeft ? std::max(l - w, 0) : r;
      const int x1 = side == kLeft ? l : std::min(r + w, W);
      int D = cutD, H = h, p = topPitch, i = 0;
      while (i < count && ys[i] < lo) {
        ++i;
        p -= 2;
      }
      if (i == count) continue;
      int y = ys[i];
      if (lo < y - 3 * D / 4) {
        // Room for a head in the space above the first line.
        int spacing = D, height = h;
        if (i > 0) {
          spacing = y - ys[i - 1];
          height = spacing - 2;
        }
        const int top = y - spacing / 2 - height / 2;
        CRect c(x0, top, x1, top + height);
        AddNoteTry(c, p + 1, side);
      }
      // Line and space positions alternate; the walk keeps count itself so
      // that staves whose line codes are odd are walked in step as well.
      bool onLine = true;
      if (y - D / 4 <= lo) {
        // The first line lies at the limit: start in the space below it.
        --p;
        onLine = false;
        if (i + 1 < count) {
          D = ys[i + 1] - y;
          H = (7 * D + 4) / 8;
        }
        y += D / 2;
      }
      for (;;) {
        if (hi - H / 4 <= y || y - H / 2 + H >= Hp) break;
        CRect c(x0, y - H / 2, x1, y - H / 2 + H);
        AddNoteTry(c, p, side);
        --p;
        if (onLine) {
          onLine = false;
          y = ys[i] + D / 2;
          continue;
        }
        onLine = true;
        if (++i >= count) break;
        y = ys[i];
        if (i + 1 < count) {
          D = ys[i + 1] - y;
          H = (7 * D + 4) / 8;
        }
      }
    }
  } catch (const CLocExc_NoEmptyNoteTry&) {
    // A full list: the candidates so far are tested.
  }
  return m_aNoteTries.size();
}

varnok::Rect CLocStem::TypicalHead(const CLocStaveParams& params) const {
  const CLocStave* stave = m_pLocPage ? m_pLocPage->GetLocStave(params) : nullptr;
  if (!stave) return varnok::Rect();
  long sum = 0, count = 0;
  for (int i = 0; i < stave->GetStemCount(); ++i) {
    const CLocStem& stem = stave->GetLocStem(i);
    for (int k = 0; k < stem.m_nNotes; ++k)
      if (stem.m_aNotes[k].m_solid) {
        sum += GlueHeadWithStick(NotesToVarnok(stem.m_aNotes[k].m_notehead), NotesToVarnok(stem.m_rcStem)).width;
        ++count;
      }
  }
  if (count == 0) return varnok::Rect();
  const long mean = sum / count;
  varnok::Rect typical;
  long bestDistance = -1;
  for (int i = 0; i < stave->GetStemCount(); ++i) {
    const CLocStem& stem = stave->GetLocStem(i);
    for (int k = 0; k < stem.m_nNotes; ++k) {
      if (!stem.m_aNotes[k].m_solid) continue;
      const varnok::Rect glued =
          GlueHeadWithStick(NotesToVarnok(stem.m_aNotes[k].m_notehead), NotesToVarnok(stem.m_rcStem));
      const long distance = std::labs(glued.width - mean);
      if (bestDistance < 0 || distance < bestDistance) {
        bestDistance = distance;
        typical = glued;
      }
    }
  }
  return typical;
}

void CLocStem::RecognizeNoteheadsUsingManualMethods(CLocStaveParams& params) {
  const bool thin = m_pLocPage && m_pLocPage->AreStemsThin();
  const varnok::Rect stick = NotesToVarnok(m_rcStem), typical = TypicalHead(params);
  for (const TNoteTry& c : m_aNoteTries) {
    CLocNote& note = GetEmptyLocNote();
    note.Clear();
    note.m_useNet = note.m_firstTry = m_bQuick ? 0 : 1;
    const int left = c.m_eSide == kLeft ? 1 : 0;
    int found = note.Recognize(left, c.m_nPitch, c.m_rc, stick, typical, params);
    if (!found && thin) {
      // A thin stem may hide a head's edge: once more, moved off the stick,
      // without the typical head.
      note.m_firstTry = 0;
      CRect moved = c.m_rc;
      moved.OffsetRect(left ? -3 : 3, 0);
      found = note.Recognize(left, c.m_nPitch, moved, stick, varnok::Rect(), params);
    }
    if (found)
      ++m_anSideNotes[c.m_eSide];
    else
      EmptyLocNote();
  }
}

void CLocStem::RemoveRecognizedNetTries() {
  for (int i = 0; i < m_aNetNoteTries.size();) {
    const CRect& t = m_aNetNoteTries[i].m_rc;
    bool covered = false;
    for (int k = 0; k < m_nNotes && !covered; ++k) {
      const CRect& n = m_aNotes[k].m_notehead;
      const int smaller = std::min(t.Width() * t.Height(), n.Width() * n.Height());
      covered = smaller > 0 && OverlapArea(t, n) * 1000 / smaller > 599;
    }
    if (covered)
      m_aNetNoteTries.erase(&m_aNetNoteTries[i]);
    else
      ++i;
  }
}

void CLocStem::RecognizeSolidNoteheadsUsingNetwork(CLocStaveParams& params) {
  if (m_aNetNoteTries.empty()) return;
  RemoveRecognizedNetTries();
  for (const TNoteTry& c : m_aNetNoteTries) {
    CLocNote& note = GetEmptyLocNote();
    note.Clear();
    if (RecognizeNotehead(c, params, note))
      ++m_anSideNotes[c.m_eSide];
    else
      EmptyLocNote();
  }
}

int CLocStem::RecognizeNotehead(const TNoteTry& c, const CLocStaveParams& params, CLocNote& note) const {
  const varnok::Varnok* net =
      m_pLocPage && m_pLocPage->NetworkUseOn(CLocPage::kHeadsBesideStems) ? m_pLocPage->GetVarnok() : nullptr;
  if (!net) return 0;
  // The network learnt heads in their own box: it is asked in the head's
  // window, as the other notehead networks are. On a square three spaces
  // wide round the candidate the head is small and crossed by lines, and the
  // network takes empty spaces for filled heads and rejects heads on lines;
  // the square stays for pages that ask for it.
  note.m_notehead = c.m_rc;
  note.m_left = c.m_eSide == kLeft ? 1 : 0;
  varnok::Rect window = note.HeadWindowForNet(params, false);
  if (!m_pLocPage->SolidHeadsInTheirOwnWindow()) {
    const int side = 3 * params.GetLineDistance() + 1;
    const varnok::Point m = NotesToVarnok(c.m_rc).middlePoint();
    window = varnok::Rect::createFromMiddlePoint(m.x, m.y, side, side);
  }
  const varnok::SymbolData answer = net->recognizeSolidNotehead(window);
  if (answer.type != varnok::NoteheadHalf && answer.type != varnok::NoteheadSolid) return 0;
  // The network sees the head alone; a head on a line of another stave is
  // refused here.
  if (const StaveDescr* stave = params.GetStaveDescr()) {
    PageDescr* none = nullptr;
    StaveVCut cut{};
    cut.x = (m_rcStem.left + m_rcStem.right) / 2;
    CStaffCuts(none).GetStaveCutForDescr(cut, *stave);
    const int headWidth = std::max(params.GetQuarterNoteWidth(), params.GetHalfNoteWidth());
    if (OnALineOfAnotherStave(*m_pLocPage->GetRLE(), c.m_rc, cut, params.GetLineDistance(), headWidth)) return 0;
  }
  note.m_foundByNet = 1;
  note.m_useNet = 1;
  note.m_recognized = 1;
  note.m_solid = answer.type == varnok::NoteheadSolid ? 1 : 0;
  note.m_step = c.m_nPitch;
  // The network's surety is the note's quality in the choice among heads.
  note.m_surety = answer.surety;
  return 1;
}

void CLocStem::RecognizeOpenNoteheadsUsingNetwork(CLocStaveParams& params) {
  if (m_bQuick || !m_pLocPage || !m_pLocPage->GetStemRecognizers()) return;
  if (!m_pLocPage->NetworkUseOn(CLocPage::kOpenHeadsOnStems)) return;
  // A stem's heads are of one kind: beside a filled head found by the shape
  // tests or the filled-head network the search only takes the stick's free
  // end, a flag or a beam's edge for an open head. A stick longer than twice
  // the stave's height is a barline through the staves, not a half note's
  // stem; the search took a flag beside one for a head. Of the heads it
  // finds, those the open test accepts in full (a score above 0.9) are
  // taken: the network also confirms heads whose hole the test did not
  // trace (a stick's end, a filled head on a turned page).
  for (int i = 0; i < m_nNotes; ++i)
    if (m_aNotes[i].m_solid) return;
  if (m_rcStem.Height() > 2 * params.GetStaveHeight()) return;
  Array<IStemRecognizers::TAcceptedHead, 16> accepted;
  m_pLocPage->GetStemRecognizers()->RecognizeOpenNoteheads(*this, m_aNoteTries.begin(), m_aNoteTries.end(), params,
                                                       accepted);
  for (const IStemRecognizers::TAcceptedHead& a : accepted) {
    if (a.m_surety <= kOpenHeadAccepted) continue;
    CLocNote& note = GetEmptyLocNote();
    note.Clear();
    ++m_anSideNotes[a.m_try.m_eSide];
    note.m_foundByNet = 1;
    note.m_recognized = 1;
    note.m_notehead = a.m_try.m_rc;
    note.m_solid = 0;
    note.m_left = a.m_try.m_eSide == kLeft ? 1 : 0;
    note.m_step = a.m_try.m_nPitch;
    note.m_surety = a.m_surety;
  }
}

void CLocStem::FindNetNotesTries(CLocStaveParams& params) {
  RecognizeRestBeamsInDir(kUp, params);
  RecognizeRestBeamsInDir(kDown, params);
  FindNotesTries(params);
  m_aNetNoteTries.clear();
  if (!m_pLocPage) return;
  NoteheadsLocalizer localizer(NotesToVarnok(m_rcStem), *m_pLocPage, params);
  FillWithQvfHeights(localizer);
  localizer.run();
  TransferLocalizedNotes(localizer);
}

void CLocStem::FillWithQvfHeights(NoteheadsLocalizer& localizer) const {
  for (const TNoteTry& c : m_aNoteTries) {
    bool listed = false;
    for (const NoteheadsLocalizer::QvfHeight& q : localizer.m_heights) listed = listed || q.staffPosition == c.m_nPitch;
    if (listed) continue;
    NoteheadsLocalizer::QvfHeight q;
    q.staffPosition = c.m_nPitch;
    q.y = (c.m_rc.top + c.m_rc.bottom) / 2;
    if (!localizer.m_heights.push_back(q)) return;
  }
}

void CLocStem::TransferLocalizedNotes(const NoteheadsLocalizer& localizer) {
  for (const CLocNote& n : localizer.m_notes) {
    TNoteTry t;
    t.m_rc = n.m_notehead;
    t.m_eSide = n.m_left ? kLeft : kRight;
    t.m_nPitch = n.m_step;
    if (!m_aNetNoteTries.push_back(t)) return;
  }
}

void CLocStem::CorrectRecognizedNotesHeads(CLocStaveParams& params) {
  DecideStemDir();

  // The same pitch twice: near an end of the stick the head on the far side
  // of the stem's free part goes.
  for (bool removed = true; removed;) {
    removed = false;
    for (int i = 0; i < m_nNotes && !removed; ++i)
      for (int j = i + 1; j < m_nNotes && !removed; ++j) {
        const CLocNote& a = m_aNotes[i];
        const CLocNote& b = m_aNotes[j];
        if (a.m_step != b.m_step || ((a.m_solid != 0) == (b.m_solid != 0) && m_nNotes != 2)) continue;
        const int c = (a.m_notehead.top + a.m_notehead.bottom) / 2, h = a.m_notehead.Height();
        if (c < m_rcStem.top + h) {
          RemoveNote(a.m_left ? i : j, false);
          removed = true;
        } else if (c > m_rcStem.bottom - h) {
          RemoveNote(a.m_left ? j : i, false);
          removed = true;
        }
      }
  }

  // Open, filled, open a step apart on one side: the filled ones are the
  // insides of the open heads.
  int open = 0, filled = 0;
  for (int i = 0; i < m_nNotes; ++i) (m_aNotes[i].m_solid ? filled : open)++;
  if (open >= filled)
    for (int k = 2; k < m_nNotes; ++k) {
      const CLocNote &a = m_aNotes[k - 2], &b = m_aNotes[k - 1], &c = m_aNotes[k];
      if (!a.m_solid && b.m_solid && !c.m_solid && a.m_left == b.m_left && b.m_left == c.m_left &&
          std::abs(a.m_step - b.m_step) == 1 && std::abs(b.m_step - c.m_step) == 1) {
        RemoveNotesOneKind(0);
        break;
      }
    }

  // Greedy choice by quality: a head joins unless a kept one is too close.
  open = filled = 0;
  for (int i = 0; i < m_nNotes; ++i) (m_aNotes[i].m_solid ? filled : open)++;
  bool kept[kMaxNotes] = {}, processed[kMaxNotes] = {};
  const bool shortStick = m_rcStem.Height() < (7 * params.GetStaveHeight() + 2) / 4;
  for (int round = 0; round < m_nNotes; ++round) {
    int best = -1;
    for (int i = 0; i < m_nNotes; ++i) {
      if (processed[i]) continue;
      if (best < 0) {
        best = i;
        continue;
      }
      const CLocNote &c = m_aNotes[i], &o = m_aNotes[best];
      if (std::fabs(c.m_surety - o.m_surety) >= 0.001) {
        if (c.m_surety > o.m_surety) best = i;
      } else if (c.m_solid && o.m_solid) {
        if (m_eDir == kUp ? c.m_step > o.m_step : c.m_step < o.m_step) best = i;
      } else if (!c.m_solid != !o.m_solid) {
        if ((open > filled) == !c.m_solid) best = i;
      }
    }
    processed[best] = true;
    const CLocNote& pick = m_aNotes[best];
    bool clash = false;
    for (int k = 0; k < m_nNotes && !clash; ++k) {
      if (!kept[k]) continue;
      const CLocNote& o = m_aNotes[k];
      if ((o.m_left != 0) == (pick.m_left != 0))
        clash = std::abs(o.m_step - pick.m_step) < 2;
      else
        clash = o.m_step == pick.m_step && shortStick;
    }
    kept[best] = !clash;
  }
  for (int i = m_nNotes - 1; i >= 0; --i)
    if (!kept[i]) RemoveNote(i, false);

  m_bSolid = 0;
  for (int i = 0; i < m_nNotes; ++i) m_bSolid = m_bSolid || m_aNotes[i].m_solid;

  // An open head below filled ones, right of the stick at its very end: the
  // end of the stick was taken for a head.
  if (m_nNotes >= 2) {
    int lowest = 0, highest = 0;
    open = filled = 0;
    for (int i = 0; i < m_nNotes; ++i) {
      (m_aNotes[i].m_solid ? filled : open)++;
      if (m_aNotes[i].m_step < m_aNotes[lowest].m_step) lowest = i;
      if (m_aNotes[i].m_step > m_aNotes[highest].m_step) highest = i;
    }
    const CLocNote &lo = m_aNotes[lowest], &hi = m_aNotes[highest];
    const int gap = m_rcStem.bottom - lo.m_notehead.bottom;
    if (open >= 1 && filled >= 1 && !lo.m_solid && !lo.m_left && hi.m_solid && !hi.m_left &&
        gap < std::min(2 * lo.m_notehead.Height(), m_rcStem.Height() / 2))
      RemoveNote(lowest, false);
  }
}
