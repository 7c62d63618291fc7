/*
 * Stores a styled text at a place in a measure, lays it out, draws it and carries its edits
 * through undoable actions. Content changes go through SetData, which the style methods and Remove
 * also use, so that one place decides between a direct store and a change atom. RecalculateSize
 * must run before CalculateChunkRectangles gives a useful hit area, because the rectangle is built
 * from the stored width and height. Styles are looked up through the measure's score, so a text
 * outside a score has none.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CTextChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-drawing/CTextDataDrawer.h"
#include "score-model/atoms/COpMeasureChunkIns.h"
#include "score-model/atoms/COpTextChangeData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/ClipboardData.h"

namespace {

const unsigned int kTextCommand = 16529;
// The colour flag a text adds: it is drawn in its style's colour.
const unsigned long kDrawInGivenColour = 0x40;
const int kToolInsert = 0x10;
const int kToolDelete = 0x40;
const int kToolAny = 0x100;

using score_atom_steps::Records;

// The score's text styles, through the measure; null without a score.
CETextStyleMgr* Styles(const CMeasure* measure) {
  CScore* score = measure != nullptr ? measure->GetScore() : nullptr;
  return score != nullptr ? &score->GetTextStyles() : nullptr;
}

}  // namespace

CTextChunk::CTextChunk(unsigned int id)
    : CMeasureSimplePosChunk(id, kType, TEXT_DEFAULT_PITCHEX), m_nWidth(-1), m_nHeight(-1), m_bEditing(false) {}

CTextChunk* CTextChunk::Create(CScoreOperator* op, CMeasure* measure, int logicalPos) {
  if (op == nullptr || measure == nullptr) return nullptr;
  const unsigned int id = op->GetNewID();
  // Both branches insert by identifier and return no pointer that is used, so the new chunk is
  // looked up afterwards; a failed insertion shows up as null there.
  if (Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpMeasureChunkIns(measure, kType, logicalPos, id, 0));
  else
    COpMeasureChunkIns::DoIt(kType, id, measure, logicalPos, 0);
  return dynamic_cast<CTextChunk*>(measure->FindChunkByID(id));
}

bool CTextChunk::Load(CQVFLoader& loader) {
  CMeasureSimplePosChunk::Load(loader);
  m_Text.LoadSelf(loader);
  return !loader.HasReadPastEnd();
}

void CTextChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMeasureSimplePosChunk::SaveContents(saver, flag);
  m_Text.SaveSelf(saver);
}

// Content.

void CTextChunk::SetData(CScoreOperator* op, const CTextData& data) {
  // Without an operator there is no action to open and nothing to undo; the content is simply
  // replaced.
  if (op == nullptr) {
    m_Text = data;
    return;
  }
  op->BeginOperation(IDS_UNDO_TEXT);
  if (Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpTextChangeData(this, data));
  else
    m_Text = data;
  op->FinishOperation();
}

void CTextChunk::SetTextStyle(CScoreOperator* op, int style) {
  // Leaving early when the style is unchanged keeps an empty step out of the undo list.
  if (m_Text.GetStyle() == style) return;
  CTextData copy = m_Text;
  copy.SetStyle(style);
  SetData(op, copy);
}

void CTextChunk::RemoveTextStyle(CScoreOperator* op, int style) {
  if (m_Text.GetStyle() != style) return;
  // The edit is made on a copy because the change atom needs the new content while m_Text still
  // holds the old one.
  CTextData copy = m_Text;
  copy.SetStyle(0);
  SetData(op, copy);
}

void CTextChunk::RecalculateSize(CDC* dc) {
  // The measure's score supplies the styles, so the stored size goes stale when the text, its
  // style or that style's definition changes, and this must be run again.
  CTextDataDrawer drawer(dc, &m_Text, Styles(GetMeasure()), 100.0, false);
  m_nHeight = drawer.GetTextHeight();
  m_nWidth = drawer.GetTextWidthFast();
}

// Editing.

bool CTextChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  if (op == nullptr) return CMeasureSimplePosChunk::Remove(op, rect);
  op->BeginOperation(IDS_UNDO_DELETE_TEXT);
  // The deletion re-creates an empty text: recording the content here lets
  // undo give it back.
  if (Records(op)) SetData(op, m_Text);
  const bool removed = CMeasureSimplePosChunk::Remove(op, rect);
  op->FinishOperation();
  return removed;
}

unsigned int CTextChunk::GetMainCommand(CStaffRect*) { return kTextCommand; }

bool CTextChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if (flags & 1) return true;
  if ((operation & kToolInsert) && command == kTextCommand) return true;
  // Unlike inserting, which needs the text command itself, this tool bit accepts the text whatever
  // the command is.
  if (operation & kToolAny) return true;
  return (operation & kToolDelete) && (command == kTextCommand || command == 0);
}

void CTextChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map,
                                 ClipboardData* data, int offset) {
  if (op == nullptr || measure == nullptr) return;
  const unsigned int id = op->GetNewID();
  CScoreAtomOperation::ExecuteThrough(op, new COpMeasureChunkIns(measure, kType, GetLogicalPos() + offset, id, 0));
  auto* copy = dynamic_cast<CTextChunk*>(measure->FindChunkByID(id));
  if (copy == nullptr) return;
  // The map is keyed by the source's identifier, so other pasted objects can find the copy that
  // stands for it.
  if (map != nullptr) map->insert(GetID(), copy);
  CTextData content = m_Text;
  int style = m_Text.GetStyle();
  const std::multimap<int, int>* merged = data != nullptr ? data->m_pTextStylesMerged : nullptr;
  // The default iterator is a mere placeholder for a missing map; the null test on the next line
  // comes first, so it is not compared.
  const auto translated = merged != nullptr ? merged->find(style) : std::multimap<int, int>::const_iterator();
  if (merged != nullptr && translated != merged->end()) {
    style = translated->second;
  } else {
    // No translation for the style: the lines are kept, in the same style
    // when the target score has it.
    const CETextStyleMgr* styles = Styles(measure);
    // A target score with 5 styles has indices 0 to 4, so a source style 7 becomes 0 while style 3
    // is kept.
    if (styles != nullptr && (style < 0 || style >= styles->GetSize())) style = 0;
  }
  content.SetStyle(style);
  CScoreAtomOperation::ExecuteThrough(op, new COpTextChangeData(copy, content));
  std::multimap<int, int>* used = data != nullptr ? data->m_pTextStylesUsed : nullptr;
  // The map is a multimap and would accept the same key twice, so the style is looked up before it
  // is noted as used.
  if (used != nullptr && used->find(style) == used->end()) used->insert({style, 1});
  copy->SetBasePitchEx(op, GetPitchEx());
}

// Layout and drawing.

void CTextChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int dx, int unit, std::list<int>& rects,
                                          unsigned long) {
  if (pool == nullptr || GetMeasure() == nullptr) return;
  const int x = GetMeasure()->LogicalToScreen(GetLogicalPos()) + dx;
  const int pitchEx = GetPitchEx();
  // Converts the height from screen units to pitchEx, where 512 equals one unit: height 40 at unit
  // 10 gives 40 * 512 / 10 = 2048. It is subtracted below because pitchEx grows upwards. A unit of
  // 0 gives no depth instead of a division by zero.
  const int depth = unit != 0 ? m_nHeight * 512 / unit : 0;
  const int index = pool->GetNew();
  pool->GetAt(index)->Set(this, x, pitchEx, x + m_nWidth, pitchEx - depth, x);
  rects.push_back(index);
}

void CTextChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  if (dc == nullptr || rect == nullptr || m_bEditing) return;
  const CETextStyleMgr* styles = Styles(GetMeasure());
  unsigned long colour = 0;
  if (styles != nullptr && styles->GetSize() > 0) {
    const int style = m_Text.GetStyle();
    // A style index outside the list borrows the colour of style 0; with no styles at all the
    // colour stays 0.
    colour = (*styles)[style >= 0 && style < styles->GetSize() ? style : 0].crColor;
  }
  // The colour set here is undone by RestoreColor after the text is drawn, so an early return must
  // not be put between them.
  dc->SetDefaultColor(flags | kDrawInGivenColour, -1, colour);
  dc->DrawTextData(rect->GetRect().left, GetPitchEx(), &m_Text);
  dc->RestoreColor(1);
}
