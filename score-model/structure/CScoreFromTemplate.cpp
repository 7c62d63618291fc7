// New scores and parts made from the new-score settings: a template score
// file read from the resources, or a part built from the settings (staves
// with their clefs, key signatures, instrument templates and bracketing, a
// grid of empty bars in lines, spacing and page templates).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-base/new-score/CNewScoreTemplates.h"
#include "score-base/new-score/CScoreSetup.h"
#include "score-base/new-score/CSystemSetup.h"
#include "score-model/atoms/COpClefChg.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/atoms/COpKeySignatureChg.h"
#include "score-model/atoms/COpKeySignatureIns.h"
#include "score-model/atoms/COpTimeSignatureChg.h"
#include "score-model/atoms/COpTimeSignatureIns.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/PathUtils.h"

namespace {

const unsigned int kIdUndoInsertPart = 44121;
// Left indent of the first bar and staff-name position of every bar of a
// new part (layout units).
const int kFirstBarIndent = 6705;
const int kStaffNamePosition = -4572;
// Tenths of a point to layout units: 127 units make one point.
int TenthsToUnits(double tenths) { return static_cast<int>(std::lround(tenths / 10.0 * 127.0)); }

// The new identifier for a chunk: the document's generator, else the
// operator's.
unsigned int NewChunkID(CScore* score, CScoreOperator* op) {
  if (CScoreIdGenerator* gen = score->GetIDGen()) return gen->GetNewID();
  return op->GetNewID();
}

}  // namespace

// Builds the score one of two ways: a fixed template is loaded from its resource file and then
// adapted, while the custom type starts with no file and gets one part from InsertPart. Both
// setups arrive by value because the code below overwrites their fields. A false return can come
// after the document pointer has been set or the file has been read, so the score is not rolled
// back.
bool CScore::CreateScoreFromTemplate(IScoreDocument* document, CPageInfo page, CScoreSetup setup,
                                     CSystemSetup systemSetup, CPageInfoManager pageTemplates,
                                     CNewScoreTemplates& templates) {
  m_pDocument = document;
  const bool custom = setup.m_nScoreType == CScoreSetup::kCustomType;
  int index = setup.m_nScoreType;
  // The last template and anything past it is not used directly when the system has one to three
  // staves: the staff count picks the entry instead. With 2 staves, kByStaves[1] is looked up, the
  // piano system.
  if (index >= templates.GetCount() - 1 && systemSetup.m_nStaves >= 1 && systemSetup.m_nStaves <= 3) {
    static const char* const kByStaves[] = {"IDR_ST_SYSTEM_SOLO_PART", "IDR_ST_SYSTEM_PIANO",
                                            "IDR_ST_SYSTEM_VOCAL_PIANO"};
    index = templates.FindTemplateById(kByStaves[systemSetup.m_nStaves - 1]);
  }
  // Covers both a type outside the list and a negative result from the lookup above, before the
  // index is used to read a template.
  if (index < 0 || index >= templates.GetCount()) return false;
  if (!custom) {
    CString path = GetResourceDir() + templates.Get(index).fileName.c_str();
    CQVFLoader loader(path, nullptr);
    if (loader.LoadFromDisk() == 0) return false;
    if (!CreateScore(document, loader)) return false;
  }
  if (!m_Voices.LoadDefault()) m_Voices.LoadTemplate();
  if (custom) {
    // The order matters: LoadTemplate fills the staves of the system setup, the old clefs and
    // signatures are zeroed, and only then are the staves' values copied. Entries past the last
    // staff therefore stay zero.
    systemSetup.LoadTemplate(templates, index, page.m_form);
    setup.ZeroClefsAndSignatures();
    for (int i = 0; i < systemSetup.m_nStaves && i < CScoreSetup::kMaxStaves; ++i) {
      setup.m_Clefs[i] = systemSetup.m_Staves[i].clef;
      setup.m_KeySignatures[i] = systemSetup.m_Staves[i].keySignature;
    }
  }
  // Set after the file is loaded, so that the texts from the settings win over those the template
  // file brought.
  m_strTitle = setup.m_strTitle;
  m_strComposer = setup.m_strComposer;
  CScoreOperator op(document, nullptr, document != nullptr ? document->GetIDGen() : nullptr);
  op.SetScore(this);
  if (custom) {
    op.BeginOperation(0);
    CPart* part = InsertPart(0, &op, page, setup, systemSetup, pageTemplates);
    // Closed before the null check, so the operation is also finished when no part could be
    // inserted.
    op.FinishOperation();
    if (part == nullptr) return false;
  }
  SetDefaultTempoDirect(static_cast<QVF_DURATION>(setup.m_nTempoDuration), setup.m_nTempoDots,
                        setup.m_nTempoValue);
  RenumberParts();
  RearrangePages(nullptr);
  // A custom part already got its page templates and bars per line in CreatePartFromTemplate; the
  // rest applies only to parts read from a file.
  if (custom) return true;
  op.BeginOperation(0);
  ChangePageTemplatesInAllParts(&op, pageTemplates);
  // The template's bars per line on the new pages: the page templates were
  // set without reformatting, so the lines are filled again here.
  RearrangePages(nullptr);
  // The loop runs over a copy of the part list, so a change to m_Parts during the calls cannot
  // invalidate it. The range 0 to 0x7fffffff takes in every bar.
  for (CPart* part : std::vector<CPart*>(m_Parts))
    part->SetNumMeasuresPerSystem(&op, 0, 0x7fffffff, templates.Get(index).barsPerLine);
  op.FinishOperation();
  RearrangePages(nullptr);
  return true;
}

void CScore::ChangePageTemplatesInAllParts(CScoreOperator* op, const CPageInfoManager& pageTemplates) {
  for (CPart* part : std::vector<CPart*>(m_Parts)) {
    // Starts from the part's own settings and overwrites only the mode, form, orientation and the
    // page at each position; whatever else the manager holds stays as the part had it.
    CPageInfoManager copy = part->GetPageTemplates();
    copy.m_mode = pageTemplates.m_mode;
    copy.m_form = pageTemplates.m_form;
    copy.m_orientation = pageTemplates.m_orientation;
    for (int p = PAGE_POSITION_NORMAL; p <= PAGE_POSITION_RIGHT; ++p)
      copy.SetPageAtPosition(PagePosition(p), pageTemplates.GetPageAtPosition(PagePosition(p)));
    part->SetPageTemplates(op, copy, true, nullptr);
  }
}

CPart* CScore::InsertPart(int index, CScoreOperator* op, CPageInfo page, CScoreSetup setup,
                          CSystemSetup systemSetup, CPageInfoManager pageTemplates) {
  // Checked before anything is changed: without an operator the score is left as it was.
  if (op == nullptr) return nullptr;
  // One undo step: the empty part's frame, then its staves and bars.
  op->BeginOperation(kIdUndoInsertPart);
  CPart* part = InsertPart(op, index);
  if (part != nullptr) part->CreatePartFromTemplate(this, op, page, setup, systemSetup, pageTemplates);
  op->FinishOperation();
  RearrangePages(nullptr);
  return part;
}

bool CPart::CreatePartFromTemplate(CScore* score, CScoreOperator* op, CPageInfo /*page*/, CScoreSetup setup,
                                   CSystemSetup systemSetup, CPageInfoManager pageTemplates) {
  SetParam(op, PART_SHOW_TITLE, setup.m_nPartParam0 != 0);
  SetParam(op, PART_SHOW_COMPOSER, setup.m_nPartParam1 != 0);
  SetName(op, setup.m_strPartName);
  CSystemManager* grid = GetSystemManager();
  // At least one bar, even when a setting is zero: 8 lines of 4 bars give 32, 0 lines give 1.
  const int bars = std::max(1, setup.m_nLines * setup.m_nBarsPerLine);
  const int systemDistance = ((setup.m_nSystemDistance - setup.m_nStaffDistance) * 127) / 2;
  for (int i = 0; i < bars; ++i) {
    // The inserted part already has its first bar, so that one is reused and 31 are inserted for a
    // part of 32.
    CSystem* bar = i == 0 ? grid->GetSystemRef(0) : grid->InsertNewSystem(op, 1, true);
    if (bar == nullptr) return false;
    bar->SetFavouriteSystemParam(op, SYSTEM_LEFT_INDENT, i == 0 ? kFirstBarIndent : 0);
    bar->SetFavouriteSystemParam(op, SYSTEM_STAFF_NAME_POS, kStaffNamePosition);
    bar->SetFavouriteSystemParam(op, SYSTEM_DISTANCE, systemDistance);
  }
  // The clamp keeps s within the staves of the system setup and builds one staff even when the
  // setting is 0.
  const int staves = std::clamp(setup.m_nStaves, 1, CSystemSetup::kMaxStaves);
  for (int s = 0; s < staves; ++s) {
    // Staff 0 exists already. Each further one goes to the end, so that GetStaffRef(s) below finds
    // the staff just added.
    if (s > 0 && grid->InsertNewStaff(op, STAFF_TYPE(0), 0x7fffffff) == nullptr) return false;
    CStaff* staff = grid->GetStaffRef(s);
    if (staff == nullptr) return false;
    // The bars were made first, so the staff can be given its measures for all of them here;
    // CreateStavesFromTemplate later needs measure 0.
    grid->InsertNewMeasuresToStaff(static_cast<unsigned long>(s), op, op->GetIDGen());
    staff->ShowAll(op);
    staff->SetBracketing(op, systemSetup.m_Staves[s].bracketing);
    staff->SetTemplateIndex(op, systemSetup.m_Staves[s].templateIndex);
  }
  // Common time in the first bar.
  CSystem* first = grid->GetSystemRef(0);
  const unsigned int timeId = NewChunkID(score, op);
  if (CScoreAtomOperation::ExecuteThrough(op, new COpTimeSignatureIns(first, timeId)) &&
      first->GetTimeSignature() != nullptr)
    CScoreAtomOperation::ExecuteThrough(op, new COpTimeSignatureChg(first->GetTimeSignature(), 4, 0, true));
  // Distances, clefs and signatures come before the pages are arranged, so that the layout already
  // counts them.
  CreateStavesFromTemplate(score, setup, op);
  SetPageTemplates(op, pageTemplates, false, nullptr);
  RearrangePages();
  SetNumMeasuresPerSystem(op, 0, 0x7fffffff, setup.m_nBarsPerLine);
  // Pairs the staves only when exactly two have type 0. Counting goes on past the second so that a
  // third is noticed and no pairing is made.
  if (setup.m_nScoreType == 1) {
    CStaff* normal[2] = {nullptr, nullptr};
    int count = 0;
    for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
      CStaff* staff = grid->GetStaffRef(s);
      if (staff->GetStaffType() != 0) continue;
      if (count < 2) normal[count] = staff;
      ++count;
    }
    if (count == 2) grid->SetPianoPan(op, normal[1], normal[0]);
  }
  return true;
}

bool CPart::CreateStavesFromTemplate(CScore* score, CScoreSetup setup, CScoreOperator* op) {
  CSystemManager* grid = GetSystemManager();
  // Half the staff distance goes above each staff and half below, so neighbours add up to the
  // whole. A distance of 80 tenths gives 40 tenths, or 508 units, on each side.
  const int margin = TenthsToUnits(setup.m_nStaffDistance * 0.5);
  const int lineDistance = TenthsToUnits(setup.m_nLineDistance);
  const bool custom = setup.m_nScoreType == CScoreSetup::kCustomType;
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    staff->SetMeasuresTopDistance(margin);
    staff->SetMeasuresBottomDistance(margin);
    staff->SetMeasuresLineDistance(lineDistance);
    CMeasure* measure = staff->GetMeasure(0);
    // The bound protects the clef and signature arrays; staves beyond it still get their distances
    // and the final call below.
    if (setup.m_bSetClefs && measure != nullptr && s < CScoreSetup::kMaxStaves) {
      const unsigned int clefId = NewChunkID(score, op);
      if (CScoreAtomOperation::ExecuteThrough(op, new COpClefIns(measure, 0, clefId))) {
        // The inserted clef is found again by its identifier, and the cast gives null if it is not
        // there, in which case its type is left alone.
        auto* clef = dynamic_cast<CClefChunk*>(measure->FindChunkByID(clefId));
        const int type = custom ? setup.m_Clefs[1] : setup.m_Clefs[s];
        if (clef != nullptr) CScoreAtomOperation::ExecuteThrough(op, new COpClefChg(clef, ClefType(type)));
      }
      // Reached only when the clef went in, so a staff without a new clef gets no key signature
      // either.
      if (!custom) {
        const unsigned int keyId = NewChunkID(score, op);
        if (CScoreAtomOperation::ExecuteThrough(op, new COpKeySignatureIns(measure, keyId)) &&
            measure->GetKeySignature() != nullptr) {
          const int k = setup.m_KeySignatures[s];
          // The sign of k chooses the kind and its size the count: 2 means two sharps, -3 three
          // flats, and 0 a signature of no accidentals, passed as flats.
          CScoreAtomOperation::ExecuteThrough(
              op, new COpKeySignatureChg(measure->GetKeySignature(), std::abs(k), k > 0 ? KEY_SHARPS : KEY_FLATS,
                                         true));
        }
      }
    }
    // Runs for every staff, with or without a clef, once its distances and signs are in place.
    staff->OnFinishLoading();
  }
  return true;
}
