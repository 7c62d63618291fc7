// CEMF_FIN: the data section. Pages, systems and staves with their headers,
// staff groups, the walk over each staff and its dispatch, time slices, and
// the barline, clef, key and time signature chunks.
//
// Coordinates inside a staff: x from the staff's start, y downward from the
// top line, H the staff's height. Placements are written relative to the
// event point E (the current event or the last barline, y = H); time slices
// relative to the measure point M (the last barline, y = H).
#include <cmath>

#include "file-formats/niff/CEMF_FIN.h"
#include "file-formats/niff/FinScore.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "file-formats/niff/NiffShared.h"

namespace {

// Staff bracketing flags of a laid-out staff.
const unsigned int kGroupFlags = 0x10 | 0x20 | 0x40 | 0x100 | 0x200 | 0x400;

}  // namespace

// The values are stored as given, so the caller must already have made them relative to the right
// origin: the page for staff headers, E for symbols, M for time slices. False means the tag could
// not be created; no reason text is set here, so the caller has to report one.
bool CEMF_FIN::AddAbsPlace(chunk* c, int x, int y) {
  tag_AbsPlace* t = m_pTree->add_tag_AbsPlace(c);
  if (t == nullptr) return false;
  t->set_horizontal(x);
  t->set_vertical(y);
  return true;
}

// Short-circuit: a visible symbol succeeds without touching the tree, and false can come only from
// a hidden symbol whose tag could not be created.
bool CEMF_FIN::AddInvisible(chunk* c, bool hidden) { return !hidden || m_pTree->add_tag_Invisible(c) != nullptr; }

// Callers pass 0 for an axis on which they state no side, and 1 or 2 for the side on the other
// axis.
bool CEMF_FIN::AddLogPlace(chunk* c, int horizontal, int vertical, int proximity) {
  tag_LogPlace* t = m_pTree->add_tag_LogPlace(c);
  if (t == nullptr) return false;
  t->set_horizontal(horizontal);
  t->set_vertical(vertical);
  t->set_proximity(proximity);
  return true;
}

bool CEMF_FIN::AddIDTag(chunk* c, int id) {
  tag_ID* t = m_pTree->add_tag_ID(c);
  if (t == nullptr) return false;
  t->set_id(id);
  return true;
}

// Packs the first four characters of id with the first one in the highest byte, so "pghd" becomes
// 0x70676864. The id must have at least four characters. The casts to unsigned char keep a
// negative char from spreading its sign over the higher bytes.
bool CEMF_FIN::AddAnchorOvr(chunk* c, const char* id) {
  tag_AnchorOvr* t = m_pTree->add_tag_AnchorOvr(c);
  if (t == nullptr) return false;
  t->set_id((static_cast<unsigned long>(static_cast<unsigned char>(id[0])) << 24) |
            (static_cast<unsigned long>(static_cast<unsigned char>(id[1])) << 16) |
            (static_cast<unsigned long>(static_cast<unsigned char>(id[2])) << 8) |
            static_cast<unsigned long>(static_cast<unsigned char>(id[3])));
  return true;
}

// The voice is an index on the score's side; it goes through FINTranslateVoiceID before it is
// stored, so callers must pass the untranslated value.
bool CEMF_FIN::AddPartIDTag(chunk* c, int voice) {
  tag_PartID* t = m_pTree->add_tag_PartID(c);
  if (t == nullptr) return false;
  t->set_id(FINTranslateVoiceID(voice));
  return true;
}

// The calculator belongs to the master index, not to the staff's position in a system, so a
// staff's time runs on from one system to the next even when other staves come and go.
CTimeCalc& CEMF_FIN::TimeCalcFor(int masterIndex) { return m_TimeCalcs[masterIndex]; }

// ---------------------------------------------------------------------------
// Pages, systems and staves

bool CEMF_FIN::FINDataSectionCreate(int part) {
  // The iterator has to be bound to the score before FINConvertPart selects a part on it.
  m_Iterator.Init(m_pScore);
  // A part of 0 or more exports just that part, with no part tag on its pages. A negative value
  // exports the parts one after another, and their pages are tagged only when there are at least
  // two parts.
  if (part >= 0) return FINConvertPart(part, false);
  const bool several = m_pScore->GetNumOfParts() > 1;
  for (int i = 0; i < m_pScore->GetNumOfParts(); ++i)
    if (!FINConvertPart(i, several)) return false;
  return true;
}

// Nested walk over the pages, systems and staves of one part. The page and system loops end when
// the iterator refuses the next index. For each staff the header is written first and its symbols
// after it.
bool CEMF_FIN::FINConvertPart(int part, bool tagPages) {
  if (!m_Iterator.SetCurrentPart(part)) return Fail("the part has no layout");
  // The part number goes on the first page only; it is set to -1 once that page is done, and
  // FINAddPage writes no part tag for a negative number.
  int pagePart = tagPages ? part : -1;
  // Measure counting starts afresh for each part, so times left from the previous one must not
  // carry over.
  m_TimeCalcs.clear();
  m_nExtraHeight = 0;
  for (int page = 0; m_Iterator.SetCurrentPage(page); ++page) {
    // Measuring has to come before FINAddPage, because the page header already includes the extra
    // height that the empty staves will need.
    if (m_bOneStaffPerPart) FINMeasureSystems();
    if (!FINAddPage(pagePart)) return false;
    // The measured total is now in the page header. The same field restarts at 0 and serves as the
    // running downward shift while the systems and staves are placed.
    m_nExtraHeight = 0;
    for (int line = 0; m_Iterator.SetCurrentSystem(line); ++line) {
      FINResetTranslation();
      if (!FINAddSystem()) return false;
      CQVFSystem* system = m_Iterator.GetCurrentSystem();
      // Holds the lowest master index not yet dealt with in this system. With staves of master
      // index 0 and 3, it is 1 when the second staff is reached, so indices 1 and 2 are filled
      // before that staff is written.
      m_nNextMissing = 0;
      for (int staff = 0; staff < system->GetNumOfStaffs(); ++staff) {
        if (m_bOneStaffPerPart && !FINAddEmptyStaves(m_Iterator.GetMasterIndex(staff), staff, false)) return false;
        // Filling in empty staves moves the iterator to the template staff and its chunks, so
        // system and staff are selected again before the real staff is written.
        m_Iterator.SetCurrentSystem(line);
        m_Iterator.SetCurrentStaff(staff);
        // The pointer must be set before FINFillStaff, whose time slices, stems and barlines read
        // and advance this calculator.
        m_pTimeCalc = &TimeCalcFor(m_Iterator.GetMasterIndex(staff));
        if (!FINAddStaff() || !FINFillStaff()) return false;
        m_nNextMissing = m_Iterator.GetMasterIndex(staff) + 1;
      }
      // Voices after the last laid-out staff are filled in below it. That staff serves as the
      // template, so a system without staves is left out.
      if (m_bOneStaffPerPart && system->GetNumOfStaffs() > 0 &&
          !FINAddEmptyStaves(static_cast<int>(m_StaffVoices.size()), system->GetNumOfStaffs() - 1, true))
        return false;
      m_Iterator.SetCurrentSystem(line);
    }
    pagePart = -1;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Empty staves of the one-staff-per-part option

namespace {

// A staff's height and the gap kept below it, in dots (a gap below 1 counts
// as 10).
struct StaffBox {
  CRect rect;
  int gap = 10;
};

}  // namespace

// A dry run over the page's systems that adds up the room for the empty staves. The amounts per
// missing staff must stay in step with those in FINAddEmptyStaves, or the page and system heights
// no longer fit the staves written later.
void CEMF_FIN::FINMeasureSystems() {
  m_SystemHeights.clear();
  m_nExtraHeight = 0;
  const int count = static_cast<int>(m_StaffVoices.size());
  for (int line = 0; m_Iterator.SetCurrentSystem(line); ++line) {
    CQVFSystem* system = m_Iterator.GetCurrentSystem();
    int height = 0;
    int k = 0;
    int lastHeight = 0;
    for (int staff = 0; staff < system->GetNumOfStaffs(); ++staff) {
      StaffBox box;
      m_Iterator.GetStaffOriginDPI(kDpi, staff, box.rect);
      const int gap = m_Iterator.GetSpaceBelowStaffDPI(kDpi, staff);
      // The gap gets a floor so that staves without a usable distance below them do not end up
      // touching.
      box.gap = gap < 1 ? 10 : gap;
      const int master = m_Iterator.GetMasterIndex(staff);
      // Steps through the master indices that the system lacks before this staff. Each one with a
      // voice takes the height and gap of the staff that follows it; a negative voice takes no
      // room.
      for (; k < master && k < count; ++k)
        if (m_StaffVoices[static_cast<size_t>(k)] >= 0) {
          m_nExtraHeight += box.gap + box.rect.Height();
          height += box.gap + box.rect.Height();
        }
      // Continues after the staff just measured, so that it is not counted as missing as well.
      k = master + 1;
      height += box.gap + box.rect.Height();
      lastHeight = box.rect.Height();
    }
    bool trailing = false;
    for (int missing = k; missing < count; ++missing)
      if (m_StaffVoices[static_cast<size_t>(missing)] >= 0) {
        // The first trailing staff also brings a lead of two staff heights. With a last staff 40
        // high and two trailing staves, the page grows by 80 + 80 + 80 = 240.
        if (!trailing) m_nExtraHeight += 2 * lastHeight;
        trailing = true;
        const int each = 2 * (lastHeight < 1 ? 10 : lastHeight);
        m_nExtraHeight += each;
        height += each;
      }
    // One entry is pushed per system, in order from 0, because FINAddSystem looks the height up by
    // system index.
    m_SystemHeights.push_back(height);
  }
}

// Writes staves for the voices from m_nNextMissing up to but not including upTo, borrowing place
// and size from templateStaff. Between staves the template is the staff that follows, and every
// insertion pushes it down: with top 200, height 40 and gap 20, two empty staves land at 200 and
// 260 and the real one at 320.
bool CEMF_FIN::FINAddEmptyStaves(int upTo, int templateStaff, bool trailing) {
  const int line = m_Iterator.GetCurrentSystemIndex();
  const int count = static_cast<int>(m_StaffVoices.size());
  bool first = true;
  for (int k = m_nNextMissing; k < upTo && k < count; ++k) {
    const int voice = m_StaffVoices[static_cast<size_t>(k)];
    // A negative entry means there is no voice for this index, so no staff is written and no room
    // is taken.
    if (voice < 0) continue;
    CRect r;
    // Filling the previous empty staff moved the iterator, so the system is selected again before
    // the template's rectangle is read.
    m_Iterator.SetCurrentSystem(line);
    m_Iterator.GetStaffOriginDPI(kDpi, templateStaff, r);
    // A trailing staff starts from the template's own top, so it must first be moved below it.
    // With top 500 and height 40, the first lands at 580 and the next at 660.
    if (trailing && first) m_nExtraHeight += 2 * r.Height();
    first = false;
    // The shift grows only after the staff is written, since FINAddEmptyStaff places it with the
    // current value of m_nExtraHeight.
    if (!FINAddEmptyStaff(voice, k, templateStaff) || !FINFillEmptyStaff(k, templateStaff)) return false;
    if (trailing) {
      m_nExtraHeight += 2 * (r.Height() < 1 ? 10 : r.Height());
    } else {
      const int gap = m_Iterator.GetSpaceBelowStaffDPI(kDpi, templateStaff);
      m_nExtraHeight += (gap < 1 ? 10 : gap) + r.Height();
    }
  }
  m_nNextMissing = upTo;
  m_Iterator.SetCurrentSystem(line);
  return true;
}

// Same header as FINAddStaff writes, but with the template's rectangle, the voice and index passed
// in, and no staff name.
bool CEMF_FIN::FINAddEmptyStaff(int voice, int index, int templateStaff) {
  finlist* staff = m_pTree->add_staff(-1, -1);
  if (staff == nullptr) return Fail("out of memory");
  chk_StaffHdr* header = m_pTree->add_chk_StaffHdr(staff);
  if (header == nullptr) return Fail("out of memory");
  CRect r;
  m_Iterator.GetStaffOriginDPI(kDpi, templateStaff, r);
  tag_Width* w = nullptr;
  tag_Height* h = nullptr;
  // The chain stops at the first failure, and w and h are assigned inside it. Past this test both
  // pointers are set and can be used without another check.
  if (!AddAnchorOvr(header, "pghd") || !AddAbsPlace(header, r.left, r.top + m_nExtraHeight) ||
      (w = m_pTree->add_tag_Width(header)) == nullptr || (h = m_pTree->add_tag_Height(header)) == nullptr ||
      !AddPartIDTag(header, voice) || !AddIDTag(header, index))
    return Fail("out of memory");
  w->set_width(r.Width());
  h->set_height(r.Height());
  return true;
}

// Gives the empty staff the barlines of the template and nothing else, so that its measures line
// up with the other staves. Times come from the calculator of the empty staff's own index, not
// from the template's.
bool CEMF_FIN::FINFillEmptyStaff(int index, int templateStaff) {
  const int line = m_Iterator.GetCurrentSystemIndex();
  m_Iterator.SetCurrentSystem(line);
  // Without a template staff to copy from, the empty staff stays without barlines; this does not
  // count as a failure.
  if (!m_Iterator.SetCurrentStaff(templateStaff)) return true;
  m_Iterator.CreateWalkingData();
  CRect r;
  m_Iterator.GetStaffOriginDPI(kDpi, templateStaff, r);
  m_nH = r.Height();
  m_M = m_E = CPoint(0, m_nH);
  m_pTimeCalc = &TimeCalcFor(index);
  // The first barline found opens the staff, wherever it stands among the records. FINFillStaff
  // differs here: it treats a barline as the opening one only when it is the very first record.
  bool first = true;
  for (int offset = 0; offset < m_Iterator.GetNumOfRecords(); ++offset) {
    if (m_Iterator.GetChunkType(offset) != MakeTypeCode("brln")) continue;
    m_Iterator.SetCurrentChunkOffset(offset);
    if (!FINConvertBarline(offset, first)) return Fail("a barline could not be converted");
    first = false;
  }
  return true;
}

bool CEMF_FIN::FINAddPage(int partNumber) {
  finlist* page = m_pTree->add_page();
  if (page == nullptr) return Fail("out of memory");
  chk_PageHdr* header = m_pTree->add_chk_PageHdr(page);
  if (header == nullptr) return Fail("out of memory");
  int width = 0, height = 0;
  m_Iterator.GetCurrentPage()->GetDimensions(width, height);
  tag_Width* w = m_pTree->add_tag_Width(header);
  tag_Height* h = m_pTree->add_tag_Height(header);
  if (w == nullptr || h == nullptr) return Fail("out of memory");
  w->set_width(CScoreIterator::ToDPI(width, kDpi));
  // The extra height is already in dots, so it is added after the conversion and not to the layout
  // value.
  h->set_height(CScoreIterator::ToDPI(height, kDpi) + m_nExtraHeight);
  if (partNumber >= 0) {
    const CString& name = m_Iterator.GetCurrentPart()->GetName();
    // An unnamed part gets the reference -1. For a named part a negative result from AddString
    // means failure, which is why the two cases are told apart before returning.
    const long reference = name.IsEmpty() ? -1 : AddString(name);
    if (!name.IsEmpty() && reference < 0) return false;
    // Both branches store the same number and name reference; the version flag only selects the
    // tag type that carries them.
    if (m_bVersion6b) {
      tag_lSPartID* t = m_pTree->add_tag_lSPartID(header);
      if (t == nullptr) return Fail("out of memory");
      t->set_id(partNumber);
      t->set_part_name(reference);
    } else {
      tag_SPartID* t = m_pTree->add_tag_SPartID(header);
      if (t == nullptr) return Fail("out of memory");
      t->set_id(partNumber);
      t->set_part_name(reference);
    }
  }
  return true;
}

bool CEMF_FIN::FINAddSystem() {
  finlist* system = m_pTree->add_system(-1);
  if (system == nullptr) return Fail("out of memory");
  chk_SystemHdr* header = m_pTree->add_chk_SystemHdr(system);
  if (header == nullptr) return Fail("out of memory");
  CRect r;
  m_Iterator.GetSystemOriginDPI(kDpi, r);
  // The shift collected from the empty staves of earlier systems on this page moves the system
  // down. Without the one-staff-per-part option it stays 0.
  if (!AddAbsPlace(header, r.left, r.top + m_nExtraHeight)) return Fail("out of memory");
  tag_Width* w = m_pTree->add_tag_Width(header);
  tag_Height* h = m_pTree->add_tag_Height(header);
  if (w == nullptr || h == nullptr) return Fail("out of memory");
  w->set_width(r.Width());
  const int index = m_Iterator.GetCurrentSystemIndex();
  // The laid-out height would leave out the empty staves, so the measured one is used. An index
  // outside the measured list falls back to the layout's height.
  h->set_height(m_bOneStaffPerPart && index >= 0 && index < static_cast<int>(m_SystemHeights.size())
                    ? m_SystemHeights[static_cast<size_t>(index)]
                    : r.Height());
  // The group indices below count laid-out staves, which would not match a system that also
  // receives empty ones, so no groups are written with this option.
  if (m_bOneStaffPerPart) return true;
  // Staff groups: brackets (flags 0x20 to 0x40) and braces (0x200 to 0x400)
  // of the staves that are not ossia staves.
  CQVFSystem* line = m_Iterator.GetCurrentSystem();
  // A first pass looks for grouping flags, so that a system without them gets no group list.
  bool any = false;
  for (int i = 0; i < line->GetNumQVFNoOssiaStaffs(); ++i)
    if (line->GetNoOssiaStaffOfNum(static_cast<unsigned int>(i))->GetBracketing() & kGroupFlags) any = true;
  if (!any) return true;
  finlist* groups = m_pTree->add_list_StaffGrps(system);
  if (groups == nullptr) return Fail("out of memory");
  // Brackets and braces keep separate start positions, so a brace may lie inside a bracket. Both
  // begin at 0, so an end flag with no start before it reaches back to the first staff.
  int startA = 0, startB = 0;
  for (int i = 0; i < line->GetNumQVFNoOssiaStaffs(); ++i) {
    const unsigned int flags = line->GetNoOssiaStaffOfNum(static_cast<unsigned int>(i))->GetBracketing();
    // The start flag is looked at before the end flag, so a staff that carries both forms a group
    // of its own. A start on staff 1 and an end on staff 3 give the group 1 to 3.
    if (flags & 0x20) startA = i;
    if (flags & 0x40) {
      chk_StaffGrp* g = m_pTree->add_chk_StaffGrp(groups);
      if (g == nullptr) return Fail("out of memory");
      g->set_grg_type(3);
      g->set_first_staff(startA);
      g->set_last_staff(i);
    }
    if (flags & 0x200) startB = i;
    if (flags & 0x400) {
      chk_StaffGrp* g = m_pTree->add_chk_StaffGrp(groups);
      if (g == nullptr) return Fail("out of memory");
      g->set_grg_type(2);
      g->set_first_staff(startB);
      g->set_last_staff(i);
    }
  }
  return true;
}

bool CEMF_FIN::FINAddStaff() {
  finlist* staff = m_pTree->add_staff(-1, -1);
  if (staff == nullptr) return Fail("out of memory");
  chk_StaffHdr* header = m_pTree->add_chk_StaffHdr(staff);
  if (header == nullptr) return Fail("out of memory");
  CRect r;
  const int index = m_Iterator.GetCurrentStaffIndex();
  m_Iterator.GetStaffOriginDPI(kDpi, index, r);
  // The model staff may be null. The voice is then 0 and the name empty, while place and size
  // still come from the layout.
  CStaff* model = m_Iterator.GetCurrentStaff()->GetStaff();
  tag_Width* w = nullptr;
  tag_Height* h = nullptr;
  if (!AddAnchorOvr(header, "pghd") || !AddAbsPlace(header, r.left, r.top + m_nExtraHeight) ||
      (w = m_pTree->add_tag_Width(header)) == nullptr || (h = m_pTree->add_tag_Height(header)) == nullptr ||
      !AddPartIDTag(header, model != nullptr ? model->GetTemplateIndex() : 0) ||
      !AddIDTag(header, m_Iterator.GetMasterIndex(index)))
    return Fail("out of memory");
  w->set_width(r.Width());
  h->set_height(r.Height());
  return AddText(model != nullptr ? model->GetName() : CString(), true, false, nullptr, -1);
}

// ---------------------------------------------------------------------------
// The walk of one staff

bool CEMF_FIN::FINFillStaff() {
  // The walking data must be built before the record count and chunk types are read. The walk then
  // takes the staff's records in order and hands each to its converter; marks that belong to a
  // later stem or event are queued in the m_Waiting lists.
  m_Iterator.CreateWalkingData();
  CRect staffRect;
  m_Iterator.GetStaffOriginDPI(kDpi, m_Iterator.GetCurrentStaffIndex(), staffRect);
  m_nH = staffRect.Height();
  // Until a barline or event moves them, both reference points lie at the staff's start on the
  // bottom line.
  m_M = m_E = CPoint(0, m_nH);
  m_Grace.Reset();
  // Record offsets are valid only within one staff's walk, so the last stem of the previous staff
  // must be forgotten.
  m_nLastStem = -1;
  const int count = m_Iterator.GetNumOfRecords();
  int offset = 0;
  // A barline at the very start opens the first measure and closes none, so it is converted apart
  // from the loop with first set.
  if (count > 0 && m_Iterator.GetChunkType(0) == MakeTypeCode("brln")) {
    m_Iterator.SetCurrentChunkOffset(0);
    if (!FINConvertBarline(0, true)) return false;
    offset = 1;
  }
  for (; offset < count; ++offset) {
    m_Iterator.SetCurrentChunkOffset(offset);
    const unsigned long type = m_Iterator.GetChunkType(offset);
    // Converters whose result is not stored in ok may fail without ending the export; the walk
    // simply goes on with the next record.
    bool ok = true;
    switch (type) {
      case MakeTypeCode("acc["):
        ok = FINConvertAcct(offset);
        break;
      case MakeTypeCode("al8["):
      case MakeTypeCode("al8]"):
        FINConvertOctava(offset);
        break;
      case MakeTypeCode("bea~"):
        ok = FINConvertBeam(offset);
        break;
      case MakeTypeCode("brln"):
        ok = FINConvertBarline(offset, false);
        // A group of grace notes does not reach over a barline.
        m_Grace.Reset();
        break;
      case MakeTypeCode("brth"):
        ok = FINConvertBreath(offset);
        break;
      case MakeTypeCode("clef"):
        FINConvertClefSign(offset);
        // A clef with no key signature right after it is followed by an explicit empty one. If one
        // does follow, its own record writes the chunk and nothing is added here.
        if (m_Iterator.GetChunkType(offset + 1) != MakeTypeCode("kysg")) ok = FINPutNoKeySign(offset);
        break;
      case MakeTypeCode("cre["):
        ok = FINConvertCres(offset);
        break;
      case MakeTypeCode("dyn["):
      case MakeTypeCode("dyn]"):
        FINConvertHairpin(offset);
        break;
      case MakeTypeCode("dyns"):
        FINConvertDynaSymb(offset);
        break;
      case MakeTypeCode("fing"):
        FINConvertFingering(offset);
        break;
      case MakeTypeCode("guch"):
        ok = FINConvertGuitarGrid(offset);
        break;
      case MakeTypeCode("kysg"):
        ok = FINConvertKeySign(offset);
        break;
      case MakeTypeCode("note"):
        ok = FINConvertNote(offset);
        break;
      case MakeTypeCode("pedl"):
        FINConvertPedalSymb(offset);
        break;
      case MakeTypeCode("repe"):
        FINConvertRepetSymb(offset);
        break;
      case MakeTypeCode("rest"):
        ok = FINConvertRest(offset);
        // Rests count as the last stem too, so that dots, slur ends and tuplet marks that follow
        // find the duration they belong to.
        m_nLastStem = offset;
        break;
      case MakeTypeCode("slu["):
      case MakeTypeCode("slu]"):
        FINConvertSlur(offset);
        break;
      case MakeTypeCode("stem"):
        ok = FINConvertStem(offset);
        // Must be set before the waiting slurs and trills are converted, since they are placed
        // against this stem.
        m_nLastStem = offset;
        if (ok) {
          FINConvertBegSlurs();
          // The queue moves to m_WaitingTrillsDone, where FINConvertTrill looks up the offset and
          // then converts the mark instead of queuing it again. The list is emptied afterwards.
          m_WaitingTrillsDone.clear();
          m_WaitingTrillsDone.swap(m_WaitingTrills);
          for (int trill : m_WaitingTrillsDone)
            FINConvertTrill(trill, m_Iterator.GetChunkType(trill) == MakeTypeCode("tri["));
          m_WaitingTrillsDone.clear();
        }
        break;
      case MakeTypeCode("temk"):
        FINConvertTempoMark(offset);
        break;
      case MakeTypeCode("temp"):
        ok = FINConvertTempoSymb(offset);
        break;
      case MakeTypeCode("text"):
        FINConvertText(offset);
        break;
      case MakeTypeCode("tmsg"):
        FINConvertTimeSign(offset);
        break;
      case MakeTypeCode("tri["):
      case MakeTypeCode("tri]"):
        FINConvertTrill(offset, type == MakeTypeCode("tri["));
        break;
      case MakeTypeCode("tup["):
      case MakeTypeCode("tup]"):
        FINConvertTuplet(offset);
        break;
      case MakeTypeCode("vert"): {
        auto* event = dynamic_cast<CVerticalEventChunk*>(m_Iterator.GetChunk(offset));
        if (event != nullptr && event->IsGrace()) {
          ok = FINConvertGrcn(offset);
        } else {
          ok = FINConvertVertEvn(offset);
          // Reset only after FINConvertVertEvn, which checks the grace count to see whether the
          // time slice of this main event has already been written with its grace notes.
          m_Grace.Reset();
          std::vector<int> waiting;
          // Works on a swapped-out copy, so the member list is empty while the accelerandos are
          // converted and additions to it cannot disturb the loop.
          waiting.swap(m_WaitingAccels);
          for (int accel : waiting) {
            if (!ok) break;
            ok = FINConvertWaitingAcct(accel);
          }
        }
        break;
      }
      default:
        break;
    }
    if (!ok) {
      // Turns the type code back into its four letters, highest byte first, for the message. A
      // reason that a converter has already recorded takes precedence over this general text.
      char code[5] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
                      static_cast<char>(type), 0};
      return Fail(m_strReason.empty() ? std::string("a symbol '") + code + "' could not be converted on page " +
                                            std::to_string(m_Iterator.GetCurrentPageIndex() + 1)
                                      : m_strReason);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Time slices and measure structure

bool CEMF_FIN::AddTimeSlice(unsigned char type, const CFraction& time, const CPoint& place) {
  chk_TimeSlice* slice = m_pTree->add_chk_TimeSlice(nullptr);
  if (slice == nullptr) return false;
  // Reduced on a copy, because the file stores both parts as 16-bit signed numbers and the limit
  // should apply to lowest terms: 40000/80000 passes as 1/2, while a denominator of 40000 that
  // cannot be reduced fails.
  CFraction t = time;
  t.Simplify();
  if (t.Num() > 0x7FFF || t.Den() > 0x7FFF) return Fail("a time of the score does not fit the file's fractions");
  slice->set_type(type);
  slice->set_start_time(static_cast<short>(t.Num()), static_cast<short>(t.Den()));
  return AddAbsPlace(slice, place.x, place.y);
}

bool CEMF_FIN::FINConvertVertEvn(int offset) {
  // With a grace count above 0, FINConvertGrcn has already written this event's slice and set E,
  // so a second one would repeat the same time. Lyrics are converted in either case.
  if (m_Grace.count == 0) {
    m_pTimeCalc->SetNextEvent(0);
    const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
    if (!AddTimeSlice(2, m_pTimeCalc->m_TimeInMeasure, CPoint(r.left - m_M.x, m_nH))) return false;
    // E moves to the event so that its symbols are placed against it. With the barline at 300 and
    // the event at 450, the slice lies at 150 and a symbol at 462 is written as 12.
    m_E.x = r.left;
  }
  return FINConvertLyric(offset);
}

bool CEMF_FIN::AddBarline(unsigned char type, unsigned char extends) {
  chk_Barline* bar = m_pTree->add_chk_Barline(nullptr);
  if (bar == nullptr) return false;
  bar->set_type(type);
  bar->set_extends_to(extends);
  // Each staff writes its own barlines during its walk, so one barline chunk spans a single staff.
  bar->set_num_staves(1);
  return true;
}

// A null place leaves out the placement tag.
bool CEMF_FIN::AddRepeatSign(short graph, unsigned char logic, bool hidden, const CPoint* place) {
  chk_RepeatSign* sign = m_pTree->add_chk_RepeatSign(nullptr);
  if (sign == nullptr) return false;
  sign->set_graph_code(graph);
  sign->set_logic_code(logic);
  if (place != nullptr && !AddAbsPlace(sign, place->x, place->y)) return false;
  return AddInvisible(sign, hidden);
}

// Closes the running measure with an event slice, writes the barline's signs, then opens the next
// measure with a measure slice. The order matters, as the calculator and M are advanced in
// between.
bool CEMF_FIN::FINConvertBarline(int offset, bool first) {
  auto* barline = dynamic_cast<CBarlineChunk*>(m_Iterator.GetChunk(offset));
  if (barline == nullptr) return false;
  const int x = m_Iterator.GetBasePosDPI(offset, kDpi);
  if (!first) {
    // The larger of the two numbers is taken, so the bar count never runs backwards: a barline
    // numbered 0 after bar 5 still counts as 5.
    m_pTimeCalc->SetNextEvent(barline->GetNumber() > m_pTimeCalc->m_nLastBar ? barline->GetNumber()
                                                                              : m_pTimeCalc->m_nLastBar);
    if (!AddTimeSlice(2, m_pTimeCalc->m_TimeInMeasure, CPoint(x - m_M.x, m_nH))) return false;
  }
  // The opening barline is drawn as style 1 whatever style it carries.
  const int t = first ? 1 : barline->GetStyle();
  bool ok = true;
  switch (t) {
    case 1:
      ok = AddBarline(1, 2);
      break;
    case 2:
      ok = AddBarline(2, 2) && AddBarline(2, 2);
      break;
    case 3:
      ok = AddBarline(2, 2);
      break;
    case 4:
    case 7:
    case 8:
      // Repeat styles are written from left to right. Style 6 joins the closing half of style 5
      // and the opening half of this one around a single shared line of type 2.
      ok = AddBarline(2, 2) && AddBarline(1, 2) && AddRepeatSign(10, 1, false, nullptr);
      break;
    case 5:
      ok = AddRepeatSign(10, 2, false, nullptr) && AddBarline(1, 2) && AddBarline(2, 2);
      break;
    case 6:
      ok = AddRepeatSign(10, 2, false, nullptr) && AddBarline(1, 2) && AddBarline(2, 2) && AddBarline(1, 2) &&
           AddRepeatSign(10, 1, false, nullptr);
      break;
    // An unknown style draws nothing, but the measure slices are still written and the timing
    // stays whole.
    default:
      break;
  }
  if (!ok) return false;
  const int bar = barline->GetNumber() > m_pTimeCalc->m_nLastBar ? barline->GetNumber() : m_pTimeCalc->m_nLastBar;
  // Has to run before m_MeasureStart is read for the new measure's slice.
  m_pTimeCalc->SetNextMeas(bar, barline->GetAltRepeatNum(), barline->GetAltRepeatEnd());
  // Still measured from the old M, which moves to this barline only afterwards. With M at 300 and
  // this barline at 700 the slice lies at 400.
  if (!AddTimeSlice(1, m_pTimeCalc->m_MeasureStart, CPoint(x - m_M.x, m_nH))) return false;
  m_M.x = m_E.x = x;
  return true;
}

bool CEMF_FIN::FINConvertClefSign(int offset) {
  auto* clef = dynamic_cast<CClefChunk*>(m_Iterator.GetChunk(offset));
  if (clef == nullptr) return false;
  struct Row {
    int shape, step, octave;
  };
  // Indexed by clef type. Steps count up from the bottom line in half spaces, so types 3, 4 and 5
  // are one shape on the second, third and fourth line. Types outside 0 to 10 use the first row.
  static const Row kRows[11] = {{1, 2, 0}, {1, 2, 0}, {2, 6, 0}, {3, 2, 0}, {3, 4, 0}, {3, 6, 0},
                                {1, 2, 1}, {1, 2, 2}, {2, 6, 1}, {2, 6, 2}, {4, 4, 0}};
  const int c = clef->GetClefType();
  const Row& row = c >= 0 && c <= 10 ? kRows[c] : kRows[0];
  chk_Clef* chunk = m_pTree->add_chk_Clef(nullptr);
  if (chunk == nullptr) return false;
  chunk->set_shape(row.shape);
  chunk->set_staff_step(row.step);
  chunk->set_octave_num(row.octave);
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  // The clef's reference height lies at a different fraction of its rectangle for each shape. For
  // a rectangle from 100 to 200, shape 1 gives y = 161, shape 2 gives 131 and the others 150.
  const double f = row.shape == 1 ? 0.616 : row.shape == 2 ? 0.313 : 0.5;
  const int y = r.top + static_cast<int>(f * (r.bottom - r.top));
  return AddAbsPlace(chunk, (r.left + r.right) / 2 - m_E.x, y - m_E.y) && AddInvisible(chunk, clef->IsHidden());
}

bool CEMF_FIN::FINConvertKeySign(int offset) {
  auto* key = dynamic_cast<CKeySignatureChunk*>(m_Iterator.GetChunk(offset));
  if (key == nullptr) return false;
  chk_KeySgn* chunk = m_pTree->add_chk_KeySgn(nullptr);
  if (chunk == nullptr) return false;
  const int count = key->GetCount();
  // A count of 3 gives 3, or 10 when the kind is 32. A count of 0 must skip the offset, as 0 + 7
  // would read as seven accidentals of the other kind.
  chunk->set_std_code(count == 0 ? 0 : count + (key->GetKind() == 32 ? 7 : 0));
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  // E lies on the bottom line, so -m_nH puts the sign on the top line.
  return AddAbsPlace(chunk, r.left - m_E.x, -m_nH);
}

// The offset is that of the clef, so the empty key signature is placed at the clef's right edge.
bool CEMF_FIN::FINPutNoKeySign(int offset) {
  chk_KeySgn* chunk = m_pTree->add_chk_KeySgn(nullptr);
  if (chunk == nullptr) return false;
  chunk->set_std_code(0);
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  return AddAbsPlace(chunk, r.right - m_E.x, -m_nH);
}

bool CEMF_FIN::FINConvertTimeSign(int offset) {
  auto* time = dynamic_cast<CTimeSignatureChunk*>(m_Iterator.GetChunk(offset));
  if (time == nullptr) return false;
  const int n = time->GetNumerator(), d = time->GetDenominator();
  // The calculator needs the new signature for the measure lengths that follow, so it is told
  // before the chunk is created.
  m_pTimeCalc->SetCurrTimeSgn(n, d);
  chk_TimeSgn* chunk = m_pTree->add_chk_TimeSgn(nullptr);
  if (chunk == nullptr) return false;
  // A denominator of 0 stands for a signature written with negative codes instead of digits: a
  // numerator of 4 gives -1 over -1, another one -2 over -1.
  if (d == 0) {
    chunk->set_top_num(n == 4 ? -1 : -2);
    chunk->set_bottom_num(-1);
  } else {
    chunk->set_top_num(n);
    chunk->set_bottom_num(d);
  }
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  return AddAbsPlace(chunk, (r.left + r.right) / 2 - m_E.x, -m_nH);
}
