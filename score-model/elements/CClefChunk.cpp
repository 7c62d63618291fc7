/*
 * Converts between staff steps and letter pitches, supplies key-signature steps and string
 * pitches, and edits, moves, pastes, loads and saves a clef. Table lookups by clef type pass
 * through TableType, so a stored type outside 1 to 11 stays in the file yet never indexes past a
 * table. Setters that take an operator issue an atom when it records and otherwise write the field
 * at once. The lists of referring measures and governed events mirror pointers held by those
 * objects; the destructor walks the lists to clear the pointers, so listed objects must still be
 * alive then, unless ReleaseForDisposal has emptied the lists first.
 */
#include "score-model/elements/CClefChunk.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpClefChg.h"
#include "score-model/atoms/COpClefDel.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/atoms/COpClefTabStringPitch.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/CVeBaseChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"

namespace {

// Type code of the neighbours, besides other clefs, that CanBeMovedTo keeps a clef clear of.
const unsigned long kVert = MakeTypeCode("vert");
// The first file version whose clef records carry the tablature tuning.
const unsigned short kTuningVersion = 585;
// The undo name of deleting a clef.
const unsigned int kRemoveClefName = 44071;

// Base T of the letter-pitch conversion, by table type 1 to 11 (index 0
// unused: type 0 reads as treble).
const int kBaseT[12] = {32766, 32766, 32778, 32770, 32772, 32774, 32759, 32773, 32771, 32785, 0, 0};
// The palette command of each table type.
const unsigned int kCommands[12] = {16447, 16447, 16448, 16449, 16450, 16451,
                                    16452, 16453, 16454, 16455, 16553, 16447};

// Key-signature accidental steps by table type (rows 1 to 11), sharps then
// flats.
const int kKeyPitches[11][2][7] = {
    {{32776, 32773, 32777, 32774, 32771, 32775, 32772}, {32772, 32775, 32771, 32774, 32770, 32773, 32769}},
    {{32774, 32771, 32775, 32772, 32769, 32773, 32770}, {32770, 32773, 32769, 32772, 32768, 32771, 32767}},
    {{32773, 32770, 32774, 32771, 32775, 32772, 32776}, {32776, 32772, 32775, 32771, 32774, 32770, 32773}},
    {{32775, 32772, 32776, 32773, 32777, 32774, 32771}, {32771, 32774, 32770, 32773, 32769, 32772, 32768}},
    {{32770, 32774, 32771, 32775, 32772, 32776, 32773}, {32773, 32776, 32772, 32775, 32771, 32774, 32770}},
    {{32776, 32773, 32777, 32774, 32771, 32775, 32772}, {32772, 32775, 32771, 32774, 32770, 32773, 32769}},
    {{32776, 32773, 32777, 32774, 32771, 32775, 32772}, {32772, 32775, 32771, 32774, 32770, 32773, 32769}},
    {{32774, 32771, 32775, 32772, 32769, 32773, 32770}, {32770, 32773, 32769, 32772, 32768, 32771, 32767}},
    {{32774, 32771, 32775, 32772, 32769, 32773, 32770}, {32770, 32773, 32769, 32772, 32768, 32771, 32767}},
    {{32768, 32768, 32768, 32768, 32768, 32768, 32768}, {32768, 32768, 32768, 32768, 32768, 32768, 32768}},
    {{32768, 32768, 32768, 32768, 32768, 32768, 32768}, {32768, 32768, 32768, 32768, 32768, 32768, 32768}},
};

const int kStandardTuning[6] = {52, 57, 62, 67, 71, 76};

// The bar index of a measure's bar; -1 without one.
int BarIndex(const CMeasure* measure) {
  // The -1 makes a measure without a system sort ahead of bar 0 in the reference lists.
  return measure != nullptr && measure->GetSystem() != nullptr ? measure->GetSystem()->GetIndex() : -1;
}

}  // namespace

CClefChunk::CClefChunk(unsigned int id) : CMeasureChunk(id, kType), m_nClefType(CLEF_TREBLE) {}

// A listed measure or event is changed only if it still points to this clef; one that has since
// taken another clef keeps it.
CClefChunk::~CClefChunk() {
  // Each call takes the measure off the list it walks: work on copies.
  for (CMeasure* measure : std::list<CMeasure*>(m_Measures[0]))
    if (measure->GetBeginingClef() == this) measure->SetBeginingClefDirect(nullptr);
  for (CMeasure* measure : std::list<CMeasure*>(m_Measures[1]))
    if (measure->GetEndingClef() == this) measure->SetEndingClefDirect(nullptr);
  for (CVeBaseChunk* event : std::list<CVeBaseChunk*>(m_VEs))
    if (event->GetOwnClef() == this) event->SetClef(nullptr);
}

// Tables.

ClefType CClefChunk::TableType(ClefType type) {
  return type >= CLEF_TREBLE && type <= CLEF_TABLATURE ? type : CLEF_TREBLE;
}

// The rows start at type 1, hence the - 1. Treble sharps begin at 32776, which
// GetLetterPitchForStaffPitch turns into 32776 - 32766 + 35 = 45, and 45 mod 7 = 3 is F.
// Percussion and tablature rows hold 32768 throughout.
const int* CClefChunk::GetKeyPitches(ClefType type, bool flats) { return kKeyPitches[TableType(type) - 1][flats ? 1 : 0]; }

int CClefChunk::GetStandardMidiPitchForTabulatureString(int lineCount, int string) {
  if (string < 0 || string > 5) return 0;
  // String 0 gives 52 on six lines and 40 on five.
  return kStandardTuning[string] - (lineCount == 6 ? 0 : 12);
}

CClefChunk* CClefChunk::InsertClef(CScoreOperator* op, CMeasure* measure, int logicalPos, unsigned int id) {
  if (measure == nullptr) return nullptr;
  if (!CScoreAtomOperation::ExecuteThrough(op, new COpClefIns(measure, logicalPos, id))) return nullptr;
  // The atom hands back no clef, so the new one is looked up by the identifier it was given; the
  // answer is also null when that lookup finds no clef.
  return dynamic_cast<CClefChunk*>(measure->FindChunkByID(id));
}

// Pitch.

int CClefChunk::GetLetterPitchForStaffPitch(int staffPitch) const {
  // For staff step 32768, treble gives 32768 - 32766 + 35 = 37 (37 mod 7 = 2, an E), and bass
  // gives 32768 - 32778 + 35 = 25 (25 mod 7 = 4, a G).
  return staffPitch - kBaseT[TableType(m_nClefType)] + 35;
}

int CClefChunk::GetStaffPitchForLetterPitch(int letter, int octaveIndex) const {
  // The double modulo brings a negative letter into 0 to 6 as well (-1 becomes 6), but the octave
  // is not adjusted for the wrap. In treble, letter 2 in octave 5 gives 2 + 32766 + 35 - 35 =
  // 32768.
  return ((letter % 7) + 7) % 7 + kBaseT[TableType(m_nClefType)] + 7 * octaveIndex - 35;
}

// Multiplying before dividing keeps the precision; the result is cut to a whole number: unit 5
// gives 17, or 8 when small.
int CClefChunk::GetWidth(int unit, bool small) { return small ? 7 * unit / 4 : 7 * unit / 2; }

// Type and tuning.

void CClefChunk::SetClefType(CScoreOperator* op, ClefType type) {
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpClefChg(this, type));
  else
    m_nClefType = type;
}

int CClefChunk::GetMidiPitchForTabulatureString(int string) const {
  if (string >= 0 && string < static_cast<int>(m_Tuning.size())) return m_Tuning[string];
  // A clef outside any measure counts as having five lines, so string 0 without a tuning entry
  // sounds 40.
  int lines = GetMeasure() != nullptr ? GetMeasure()->GetFavouriteMeasureParam(MEASURE_NUM_LINES) : 5;
  return GetStandardMidiPitchForTabulatureString(lines, string);
}

void CClefChunk::SetMidiPitchForTabulatureStringDirect(int string, int pitch) {
  if (string < 0) return;
  // The zeros filled in count as entries: setting string 2 on an empty tuning leaves strings 0 and
  // 1 at pitch 0, no longer at the standard tuning.
  if (static_cast<int>(m_Tuning.size()) <= string) m_Tuning.resize(static_cast<size_t>(string) + 1, 0);
  m_Tuning[string] = pitch;
}

void CClefChunk::SetMidiPitchForTabulatureString(CScoreOperator* op, int string, int pitch) {
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpClefTabStringPitch(this, string, pitch));
  else
    SetMidiPitchForTabulatureStringDirect(string, pitch);
}

// References.

void CClefChunk::AddReferencedMeasure(CMeasure* measure, bool ending) {
  if (measure == nullptr) return;
  std::list<CMeasure*>& list = m_Measures[ending ? 1 : 0];
  const int bar = BarIndex(measure);
  // The two ends are tried first, so measures arriving in bar order need no search. This relies on
  // the list being sorted already; after bar indices change, SortMeasures must restore the order.
  if (list.empty() || bar > BarIndex(list.back())) {
    list.push_back(measure);
  } else if (bar < BarIndex(list.front())) {
    list.push_front(measure);
  } else {
    // With bars 3, 5 and 8 listed, bar 6 goes in before 8, while a second bar 8 finds no later
    // entry and is dropped.
    auto it = std::find_if(list.begin(), list.end(), [bar](CMeasure* m) { return BarIndex(m) > bar; });
    if (it != list.end()) list.insert(it, measure);
  }
}

void CClefChunk::RemoveMeasureReference(CMeasure* measure, bool ending) { m_Measures[ending ? 1 : 0].remove(measure); }

void CClefChunk::SortMeasures() {
  for (std::list<CMeasure*>& list : m_Measures)
    list.sort([](CMeasure* a, CMeasure* b) { return BarIndex(a) < BarIndex(b); });
}

void CClefChunk::AddGovernedEvent(CVeBaseChunk* event) {
  // An event is listed once however often it is added.
  if (event != nullptr && std::find(m_VEs.begin(), m_VEs.end(), event) == m_VEs.end()) m_VEs.push_back(event);
}

void CClefChunk::RemoveGovernedEvent(CVeBaseChunk* event) { m_VEs.remove(event); }

// With the lists empty, the destructor follows no pointer to a measure or event that may already
// be destroyed.
void CClefChunk::ReleaseForDisposal() {
  for (std::list<CMeasure*>& list : m_Measures) list.clear();
  m_VEs.clear();
  SetMeasureDirect(nullptr);
}

// Chunk surface.

bool CClefChunk::SelectedToCopy() {
  ToCopy(true);
  return IsSelected();
}

// The fields must be read in the order and widths SaveContents writes. Files older than the tuning
// field leave the tuning empty, so strings sound the standard tuning.
bool CClefChunk::Load(CQVFLoader& loader) {
  CMeasureChunk::Load(loader);
  // The type is kept as stored; the tables read an unknown one as treble.
  m_nClefType = static_cast<ClefType>(loader.GetValue(1));
  SetHiddenDirect(loader.GetValue(1) != 0);
  m_Tuning.clear();
  if (loader.GetVersion() >= kTuningVersion) {
    unsigned int count = loader.GetValue(1);
    // The end-of-data test stops a cut-off record from filling the tuning up to its stated count.
    for (unsigned int i = 0; i < count && !loader.HasReadPastEnd(); ++i)
      m_Tuning.push_back(static_cast<int>(loader.GetValue(1)));
  }
  return !loader.HasReadPastEnd();
}

void CClefChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMeasureChunk::SaveContents(saver, flag);
  saver.AddValue(static_cast<unsigned int>(m_nClefType) & 0xFF, 1);
  saver.AddValue(IsHidden() ? 1 : 0, 1);
  // The count has one byte: a longer tuning cannot be written.
  if (m_Tuning.size() > 0xFF) {
    saver.MarkFailed(IDS_SAVE_COUNT_OVERFLOW);
    // A zero count keeps the record body readable in form even though the save is marked as
    // failed.
    saver.AddValue(0, 1);
    return;
  }
  saver.AddValue(static_cast<unsigned int>(m_Tuning.size()), 1);
  for (int pitch : m_Tuning) saver.AddValue(static_cast<unsigned int>(pitch) & 0xFF, 1);
}

bool CClefChunk::InsertSelfToMeasure(CMeasure* measure) {
  // The former referrers are not told: their pointers to this clef stay as they are.
  for (std::list<CMeasure*>& list : m_Measures) list.clear();
  m_VEs.clear();
  return CMeasureChunk::InsertSelfToMeasure(measure);
}

bool CClefChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if (m_nClefType == CLEF_PERCUSSION || m_nClefType == CLEF_TABLATURE) return false;
  // These are the commands of types 1 to 9 in kCommands; the percussion command 16553 lies
  // outside.
  const bool clefCommand = command >= 16447 && command <= 16455;
  if (flags & 1) return true;
  if ((operation & 16) && clefCommand) return true;
  if ((operation & 64) && (command == 0 || clefCommand)) return true;
  if (operation & 0x100) return true;
  // Command 0 with operation bit 16 needs bit 0x10000 too, so 0x10010 passes and 16 alone does
  // not.
  return (operation & 16) && (operation & 0x10000) && command == 0;
}

unsigned int CClefChunk::GetMainCommand(CStaffRect*) { return kCommands[TableType(m_nClefType)]; }

bool CClefChunk::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return COpClefDel::DoIt(this);
  op->BeginOperation(kRemoveClefName);
  bool removed;
  if (CScoreAtomOperation::Records(op)) {
    // These atoms must come before the deletion: undo runs backwards, so the clef is put back
    // first and then regains its tuning, hidden flag and type.
    SetClefType(op, CLEF_TREBLE);
    SetHidden(op, false);
    // A copy, because the atoms write to m_Tuning while the loop runs.
    const std::vector<int> tuning = m_Tuning;
    for (size_t i = 0; i < tuning.size(); ++i) SetMidiPitchForTabulatureString(op, static_cast<int>(i), tuning[i]);
    removed = CScoreAtomOperation::ExecuteThrough(op, new COpClefDel(this));
  } else {
    removed = COpClefDel::DoIt(this);
  }
  // The clef may be gone by now, so only op and locals are used from here on.
  op->FinishOperation();
  return removed;
}

void CClefChunk::MoveTo(CScoreOperator* op, int pos) {
  // A clef already at position 0 passes its target on unchanged; one at 500 dragged to -20 lands
  // on 1.
  if (GetLogicalPos() != 0 && pos < 1) pos = 1;
  CMeasureChunk::MoveTo(op, pos);
}

bool CClefChunk::CanBeMovedTo(int pos, int* limit) {
  CMeasure* measure = GetMeasure();
  if (measure == nullptr) return true;
  const int head = measure->GetNoteheadWidthInLogicalUnits_Current();
  // A notehead width of 1000 gives a clearance of 1250.
  const int w = head + head / 4;
  auto refuse = [limit](int at) {
    if (limit != nullptr) *limit = at;
    return false;
  };
  // Only neighbours in the direction of travel are checked. With that clearance and the next event
  // at 10000, position 8750 is allowed, while 9000 is refused with limit 8750. On success limit is
  // left untouched.
  if (pos >= GetLogicalPos()) {
    for (unsigned long type : {kVert, kType}) {
      CMeasureChunk* next = measure->GetNextChunk(this, type);
      if (next != nullptr && pos > next->GetLogicalPos() - w) return refuse(next->GetLogicalPos() - w);
    }
    return true;
  }
  for (unsigned long type : {kVert, kType}) {
    CMeasureChunk* previous = measure->GetPrevChunk(this, type);
    if (previous != nullptr && pos < previous->GetLogicalPos() + w) return refuse(previous->GetLogicalPos() + w);
  }
  return true;
}

bool CClefChunk::HasSelected(unsigned long) { return IsSelected(); }

void CClefChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*, ClipboardData*,
                                 int offset) {
  // The clipboard's flags and the paste association map belong to the
  // editor's clipboard, which the score model does not see: every clef of
  // the copy is pasted.
  if (measure == nullptr || op == nullptr) return;
  int pos = offset + GetLogicalPos();
  // Position 32768 itself still belongs to the measure. Offset 40000 plus own position 30000 makes
  // 70000, which becomes 37232 and then 4464, two measures further on; if the measures run out
  // first, nothing is pasted.
  while (pos > QVF_LOGICAL_WIDTH) {
    pos -= QVF_LOGICAL_WIDTH;
    measure = measure->GetNextMeasure();
    if (measure == nullptr) return;
  }
  const unsigned int id = op->GetNewID();
  if (!CScoreAtomOperation::ExecuteThrough(op, new COpClefIns(measure, pos, id))) return;
  auto* copy = dynamic_cast<CClefChunk*>(measure->FindChunkByID(id));
  if (copy == nullptr) return;
  // The inserted clef starts as treble without a tuning, so type and strings follow as separate
  // steps through the same operator.
  CScoreAtomOperation::ExecuteThrough(op, new COpClefChg(copy, m_nClefType));
  for (size_t i = 0; i < m_Tuning.size(); ++i) copy->SetMidiPitchForTabulatureString(op, static_cast<int>(i), m_Tuning[i]);
}
