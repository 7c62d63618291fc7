/*
 * Keeps a tempo mark as a note value, dots and a count per minute, and converts it to quarter
 * notes per minute for callers that need a plain tempo. Edits go through ChangeData, which either
 * records an undo atom or calls SetData directly; SetData also refreshes the MIDI twin. Loading
 * fills the fields without that refresh. Moving the mark to a MIDI time is left to a helper that
 * works on any measure chunk.
 */
#include "score-model/elements/CTempoMarkChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpMeasureChunkIns.h"
#include "score-model/atoms/COpTempoMarkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/structure/CMeasure.h"

namespace {

const unsigned int kTempoMarkCommand = 16528;
const unsigned int IDS_UNDO_DELETE_TEMPO_MARK = 44097;
const unsigned int IDS_UNDO_TEMPO_MARK = 44116;
// The first file version that stores the display flag.
const unsigned short kDisplayFlagVersion = 522;
// A power of two, so halving stays exact: the shortest value GetAbsBaseTime accepts, 13 halvings
// down, still has 2 units.
const long long kQuarterTempoUnits = 16384;
// The rectangle: eight units wide, six staff steps high.
const int kRectUnits = 8;
const int kRectHeight = 1536;

}  // namespace

CTempoMarkChunk::CTempoMarkChunk(unsigned int id)
    : CMeasureSimplePosChunk(id, kType, PITCHEX_FREE_SYMBOL_DEFAULT),
      m_nDuration(QVF_QUARTER),
      m_nDots(0),
      m_nValue(120),
      m_bDisplay(true) {}

CTempoMarkChunk* CTempoMarkChunk::Create(CScoreOperator* op, CMeasure* measure, int logicalPos, unsigned int id) {
  if (op == nullptr || measure == nullptr) return nullptr;
  op->BeginOperation(0);
  CScoreAtomOperation::ExecuteThrough(op, new COpMeasureChunkIns(measure, kType, logicalPos, id, 0));
  op->FinishOperation();
  // Looked up by identifier after the insertion, so the result is null if no tempo mark with that
  // identifier is in the measure.
  return dynamic_cast<CTempoMarkChunk*>(measure->FindChunkByID(id));
}

// Smaller duration codes mean longer values. A half note gives 32768 and a dotted quarter 16384 +
// 8192 = 24576. Code 0 and codes outside the handled range count as a quarter.
long long CTempoMarkChunk::GetAbsBaseTime(int duration, int dots) {
  if (duration == QVF_QUARTER && dots == 0) return kQuarterTempoUnits;
  if (duration == 0) duration = QVF_QUARTER;
  long long base = kQuarterTempoUnits;
  if (duration > QVF_QUARTER && duration - QVF_QUARTER < 14)
    base = kQuarterTempoUnits >> (duration - QVF_QUARTER);
  else if (duration >= 1 && duration < QVF_QUARTER)
    base = kQuarterTempoUnits << (QVF_QUARTER - duration);
  long long sum = 0;
  // Dot number k adds the base halved k times; the cap keeps the shift below the width of the
  // type.
  for (int k = 1; k <= dots && k < 40; ++k) sum += base >> k;
  return base + sum;
}

// Changes the mark without an undo step. The twin is refreshed last so that it reads the new
// values, and may be absent.
void CTempoMarkChunk::SetData(QVF_DURATION duration, int dots, int value, bool display) {
  m_nDuration = duration;
  m_nDots = dots;
  m_nValue = value;
  m_bDisplay = display;
  if (CMidiSyncObject* twin = GetMidiTwinEvent()) twin->RefreshFromScore();
}

void CTempoMarkChunk::GetData(QVF_DURATION& duration, int& dots, int& value) const {
  duration = static_cast<QVF_DURATION>(m_nDuration);
  dots = m_nDots;
  value = m_nValue;
}

// The display flag is passed on unchanged, since callers can alter only the note value, dots and
// count here.
void CTempoMarkChunk::ChangeData(CScoreOperator* op, QVF_DURATION duration, int dots, int value) {
  if (!CScoreAtomOperation::Records(op)) {
    SetData(duration, dots, value, m_bDisplay);
    return;
  }
  op->BeginOperation(IDS_UNDO_TEMPO_MARK);
  CScoreAtomOperation::ExecuteThrough(op, new COpTempoMarkData(this, duration, dots, value, m_bDisplay));
  op->FinishOperation();
}

// Packs a fraction of a whole note, denominator in the upper 32 bits and numerator in the lower.
// Code 4 with one dot goes from 1/4 to 3/8.
unsigned long long CTempoMarkChunk::GetNIFFNoteDuration() const {
  const int duration = m_nDuration == 0 ? QVF_QUARTER : m_nDuration;
  // A breve is two wholes: 2/1.
  unsigned long long numerator = duration >= 2 ? 1 : 2;
  unsigned long long denominator = duration >= 2 ? 1ULL << (duration - 2) : 1;
  for (int k = 0; k < m_nDots && k < 30; ++k) {
    denominator *= 2;
    numerator = 2 * numerator + 1;
  }
  return (denominator << 32) | (numerator & 0xFFFFFFFFULL);
}

// A dotted quarter at 60 gives 60 * 24576 / 16384 = 90.
long CTempoMarkChunk::GetBPM() {
  return static_cast<long>(m_nValue * GetAbsBaseTime(m_nDuration, m_nDots) / GetAbsBaseTime(QVF_QUARTER, 0));
}

// The inverse of GetBPM, keeping the note value and dots. Division drops the fraction: 100 on a
// dotted quarter stores 66, which GetBPM reports as 99.
void CTempoMarkChunk::OpSetBPM(CScoreOperator* op, long bpm) {
  const long long base = GetAbsBaseTime(m_nDuration, m_nDots);
  const int value = static_cast<int>(bpm * GetAbsBaseTime(QVF_QUARTER, 0) / (base > 0 ? base : 1));
  ChangeData(op, static_cast<QVF_DURATION>(m_nDuration), m_nDots, value);
}

unsigned int CTempoMarkChunk::GetMidiTimePos() { return GetTimePosFromPosition(); }

void CTempoMarkChunk::OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, unsigned long timePos) {
  MoveTempoSymbolToMidiTime(this, op, bar, timePos);
}

bool CTempoMarkChunk::Load(CQVFLoader& loader) {
  CMeasureSimplePosChunk::Load(loader);
  m_nDuration = static_cast<int>(loader.GetValue(1));
  m_nDots = static_cast<int>(loader.GetValue(1));
  m_nValue = static_cast<int>(loader.GetValue(2));
  SetHiddenDirect(loader.GetValue(1) != 0);
  // Older files lack this byte, so the constructor's true stays in force.
  if (loader.GetVersion() >= kDisplayFlagVersion) m_bDisplay = loader.GetValue(1) != 0;
  return !loader.HasReadPastEnd();
}

void CTempoMarkChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMeasureSimplePosChunk::SaveContents(saver, flag);
  saver.AddValue(static_cast<unsigned int>(m_nDuration), 1);
  saver.AddValue(static_cast<unsigned int>(m_nDots), 1);
  // Two bytes are stored, so only counts from 0 to 65535 survive saving and loading.
  saver.AddValue(static_cast<unsigned int>(m_nValue) & 0xFFFF, 2);
  saver.AddValue(IsHidden() ? 1 : 0, 1);
  saver.AddValue(m_bDisplay ? 1 : 0, 1);
}

void CTempoMarkChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  if (dc == nullptr || rect == nullptr) return;
  dc->SetDefaultColor(flags, -1, 0);
  dc->DrawTempoMark(rect->GetAnchorX(), GetPitchEx(), m_nDuration == 0 ? QVF_QUARTER : m_nDuration, m_nDots,
                    m_nValue);
  dc->RestoreColor(1);
}

// The data and hidden state are set before the base class removes the mark, all within one outer
// operation. The unchanged data still yields an atom when the operator records.
bool CTempoMarkChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  if (op == nullptr) return false;
  op->BeginOperation(IDS_UNDO_DELETE_TEMPO_MARK);
  ChangeData(op, static_cast<QVF_DURATION>(m_nDuration), m_nDots, m_nValue);
  SetHidden(op, false);
  CMeasureSimplePosChunk::Remove(op, rect);
  op->FinishOperation();
  return true;
}

void CTempoMarkChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit,
                                               std::list<int>& rects, unsigned long) {
  // A mark that is not displayed gets no rectangle. With sx 200 and unit 10 the rectangle runs
  // from 195 to 280.
  if (pool == nullptr || !m_bDisplay || GetMeasure() == nullptr) return;
  const int sx = GetMeasure()->LogicalToScreen(GetLogicalPos()) + x;
  const int index = pool->GetNew();
  pool->GetAt(index)->Set(this, sx - unit / 2, GetPitchEx(), sx + kRectUnits * unit, GetPitchEx() + kRectHeight, sx);
  rects.push_back(index);
}

unsigned int CTempoMarkChunk::GetMainCommand(CStaffRect*) { return kTempoMarkCommand; }

// Bit 0 of flags accepts everything. Either bit of the 0x100 pair is enough, whereas the last case
// needs both of its bits and no command.
bool CTempoMarkChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if (flags & 1) return true;
  if ((operation & 0x40) && (command == 0 || command == 16562 || (command >= 16518 && command <= 16528))) return true;
  if (operation & (0x100 | 0x100000)) return true;
  return (operation & 0x10) && (operation & 0x10000) && command == 0;
}

// The change of measure comes first, because the x position must be computed in the measure the
// chunk ends up in. A null bar keeps it in its present one.
void MoveTempoSymbolToMidiTime(CMeasureChunk* chunk, CScoreOperator* op, CMidiSystem* bar, unsigned long timePos) {
  if (chunk->GetMeasure() == nullptr || (bar != nullptr && !chunk->MoveToMeasureOfMidiBar(op, bar))) return;
  const int x = chunk->GetMeasure()->GetXPosForTimePos(timePos);
  if (x == chunk->GetLogicalPos()) return;
  // Starts as x, so the move still has a usable target if CanBeMovedTo refuses without proposing
  // another.
  int alternative = x;
  chunk->MoveTo(op, chunk->CanBeMovedTo(x, &alternative) ? x : alternative);
}
