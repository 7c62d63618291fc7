// The part's share of turning recognised pages into a finished score: taking
// over the next page's part, and the part's own post-recognition pass with
// the instruments its staves get by their number.
#include "framework/foundation/AfxMessageBox.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"

namespace {

// The name and abbreviation of the n-th staff of a recognised part with an
// unusual number of staves.
const unsigned int IDS_RECOGNISED_STAFF_NAME = 63524;
const unsigned int IDS_RECOGNISED_STAFF_ABBR = 63525;
// The settings holding the instrument templates of recognised parts by
// their number of staves: 1872 for one staff, 1873-1874 for two, 1875-1877
// for three, 1878-1881 for four.
const unsigned int kFirstRecognisedTemplateProperty = 1872;
// The instrument templates of recognised tablature: six strings, and any
// other number.
const int kSixStringTemplate = 9;
const int kOtherTablatureTemplate = 13;

CString Numbered(unsigned int id, int n) {
  CString number;
  number.Format("%d", n);
  CString text;
  AfxFormatString1(text, id, number.GetString());
  return text;
}

}  // namespace

void CPart::AddDataFromPart(CPart* other, bool merge) {
  if (other == nullptr || other == this) return;
  other->m_pSystemManager->SetupRecogPosInMeasures(m_Images.GetCount());
  m_Images.AddDataFrom(&other->m_Images);
  m_PageTemplates.AddDataFrom(&other->m_PageTemplates);
  m_pSystemManager->AddDataFromSystemManager(other->m_pSystemManager, merge);
}

void CPart::PostRecognitionSetupPianoParts(CScoreOperator& op) {
  CSystemManager* grid = m_pSystemManager;
  const int n = grid->GetNumOfNoOssiaStaffs();
  bool piano = false;
  for (int k = 0; k + 1 < n; ++k) {
    CStaff* upper = grid->GetNoOssiaStaffRef(k);
    CStaff* lower = grid->GetNoOssiaStaffRef(k + 1);
    if (upper->GetTemplateIndex() != 0 || lower->GetTemplateIndex() != 1) continue;
    grid->SetPianoPan(&op, upper, lower);
    piano = true;
  }
  if (piano && n == 2) grid->SetPianoGrandStaff(&op);
}

void CPart::PostRecogRecalculation(ILyricDictionary* dictionary, CProgressInterface* progress) {
  CScoreOperator op(m_pScore != nullptr ? m_pScore->GetDocument() : nullptr, nullptr,
                    m_pScore != nullptr ? m_pScore->GetIDGen() : &m_pSystemManager->GetIDGen());
  op.BeginOperation(0);
  CSystemManager* grid = m_pSystemManager;
  grid->PostRecogRecalculation(&op, dictionary, progress);

  const int n = grid->GetNumOfNoOssiaStaffs();
  if (n >= 1 && n <= 4) {
    // The settings of n staves start after those of 1 .. n-1 staves.
    const unsigned int first = kFirstRecognisedTemplateProperty + static_cast<unsigned int>(n * (n - 1) / 2);
    for (int j = 0; j < n; ++j)
      grid->GetNoOssiaStaffRef(j)->SetTemplateIndex(
          &op, g_Properties->GetPropertyValue_int(first + static_cast<unsigned int>(j)));
    if (n >= 2) PostRecognitionSetupPianoParts(op);
  } else {
    for (int j = 0; j < n; ++j)
      grid->GetNoOssiaStaffRef(j)->SetNameAndNameAbbr(&op, Numbered(IDS_RECOGNISED_STAFF_NAME, j + 1),
                                                      Numbered(IDS_RECOGNISED_STAFF_ABBR, j + 1));
  }
  grid->PostRecogJoinOssias();
  for (int j = 0; j < n; ++j) {
    CStaff* staff = grid->GetNoOssiaStaffRef(j);
    if (!staff->IsTabulature()) continue;
    staff->SetNameAndNameAbbr(&op, CString(""), CString(""));
    const CMeasure* first = staff->GetMeasure(0);
    const bool six = first != nullptr && first->GetFavouriteMeasureParam(MEASURE_NUM_LINES) == 6;
    staff->SetTemplateIndex(&op, six ? kSixStringTemplate : kOtherTablatureTemplate);
  }
  grid->ReorderVoices(&op);
  op.FinishOperation();
}
