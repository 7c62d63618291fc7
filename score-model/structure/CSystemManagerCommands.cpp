// CSystemManager: the part-wide commands of the score window, handed on to
// every staff or every bar of the grid in order; the voice tables; the
// selection searches; the piano settings.
#include <vector>

#include "operations/CScoreOperator.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CProgressInterface.h"

namespace {

// Runs edits and queries over the whole part by forwarding them to the staffs in m_Staffs and the
// bars in m_Systems, which do the actual work. The helpers Each and Any carry the plain
// forwarding, skip null entries and keep list order; the edits hand the caller's operator through
// unchanged. A few methods decide something themselves: BeamNotes picks between unbeaming and
// beaming, VerticalAlignment chooses by the number of selected positions, and BarRange turns a
// caller's limits into indexes for the two Find methods that take a range. The voice table filled
// by GetVoiceUsage has the layout that RemoveVoice reads, so the two must agree on its size and
// meaning.
const unsigned long kStem = MakeTypeCode("stem");
const unsigned long kTablatureStem = MakeTypeCode("tstm");

// The voice tables cover the first hundred staves.
const int kVoiceTableStaves = 100;

// Calls call on every staff (bar) in order; a copy of the list is walked.
template <class T, class Call>
void Each(const std::vector<T*>& items, Call call) {
  // The copy lets a call add or remove entries of the member list without breaking the loop. It
  // copies pointers only, so a call must not delete an item that is still to be visited, and items
  // added meanwhile are not visited.
  for (T* item : std::vector<T*>(items))
    if (item != nullptr) call(item);
}

// The same, answering whether any call answered true (every one is made).
template <class T, class Call>
bool Any(const std::vector<T*>& items, Call call) {
  bool any = false;
  // The call stands left of the || on purpose: with the operands swapped, the first true would
  // short-circuit and the remaining staffs would be left unedited. With answers true, false, false
  // all three staffs are still processed and the result is true.
  Each(items, [&](T* item) { any = call(item) || any; });
  return any;
}

}  // namespace

// Staves.

bool CSystemManager::NormalizeVelocity(CScoreOperator* op, double fraction) {
  return Any(m_Staffs, [&](CStaff* s) { return s->NormalizeVelocity(op, fraction); });
}

bool CSystemManager::NormalizeTempo(CScoreOperator* op, double fraction) {
  return Any(m_Staffs, [&](CStaff* s) { return s->NormalizeTempo(op, fraction); });
}

bool CSystemManager::ClearVelocity(CScoreOperator* op) {
  return Any(m_Staffs, [&](CStaff* s) { return s->ClearVelocity(op); });
}

bool CSystemManager::ClearTempo(CScoreOperator* op) {
  return Any(m_Staffs, [&](CStaff* s) { return s->ClearTempo(op); });
}

void CSystemManager::ChangeAllHearpins(CScoreOperator* op, int begin, int end, int subType) {
  Each(m_Staffs, [&](CStaff* s) { s->ChangeAllHearpins(op, begin, end, subType); });
}

void CSystemManager::ChangeAllCrescendos(CScoreOperator* op, int begin, int end, int subType) {
  Each(m_Staffs, [&](CStaff* s) { s->ChangeAllCrescendos(op, begin, end, subType); });
}

void CSystemManager::ChangeAllAccelDescelValues(CScoreOperator* op, int begin, int end, int subType) {
  Each(m_Staffs, [&](CStaff* s) { s->ChangeAllAccelDescelValues(op, begin, end, subType); });
}

void CSystemManager::ChangeAllSlurs(CScoreOperator* op, int value, bool flag) {
  Each(m_Staffs, [&](CStaff* s) { s->ChangeAllSlurs(op, value, flag); });
}

void CSystemManager::ChangeAllTrillsProp(CScoreOperator* op, int value) {
  Each(m_Staffs, [&](CStaff* s) { s->ChangeAllTrillsProp(op, value); });
}

void CSystemManager::ChangeAllDynamicSymbolsVolumes(CScoreOperator* op, int volume, int kind) {
  Each(m_Staffs, [&](CStaff* s) { s->ChangeAllDynamicSymbolsVolumes(op, volume, kind); });
}

void CSystemManager::ChangeAllTempos(CScoreOperator* op, int value, int kind) {
  Each(m_Staffs, [&](CStaff* s) { s->ChangeAllTempos(op, value, kind); });
}

void CSystemManager::ChangeAllArpeggioProperties(CScoreOperator* op, unsigned char value) {
  Each(m_Staffs, [&](CStaff* s) { s->ChangeAllArpeggioProperties(op, value); });
}

void CSystemManager::ChangeAllStemsProperty(CScoreOperator* op, StemParamType type, int value, bool stems,
                                            bool rests) {
  Each(m_Staffs, [&](CStaff* s) { s->ChangeAllStemsProperty(op, type, value, stems, rests); });
}

void CSystemManager::ChangeAllTupletsText(CScoreOperator* op, int a, int b, const CString& text) {
  Each(m_Staffs, [&](CStaff* s) { s->ChangeAllTupletsText(op, a, b, text); });
}

void CSystemManager::CorrectLongSymbols(CScoreOperator* op) {
  Each(m_Staffs, [&](CStaff* s) { s->CorrectLongSymbols(op); });
}

void CSystemManager::SetupDistancesInHiddenMeasures(CScoreOperator* op) {
  Each(m_Staffs, [&](CStaff* s) { s->SetupDistancesInHiddenMeasures(op); });
}

void CSystemManager::SetupClefsKeysInFirstHiddenMeasures(CScoreOperator* op) {
  Each(m_Staffs, [&](CStaff* s) { s->SetupClefKeyInFirstHiddenMeasure(op); });
}

void CSystemManager::RecalculateAllVEs() {
  Each(m_Staffs, [](CStaff* s) { s->RecalculateAllVEs(); });
}

void CSystemManager::RemoveDuplicateSignatures(CScoreOperator* op, CProgressInterface* progress) {
  // The progress object is optional, and without it the same work runs silently. The subprocess is
  // opened with the staff count because each staff handled below advances it by one step, and it
  // must be closed after the last.
  if (progress != nullptr) progress->BeginSubproces(GetNumOfStaffs());
  Each(m_Staffs, [&](CStaff* s) {
    s->RemoveDuplicateSignatures(op);
    if (progress != nullptr) progress->Step(1);
  });
  if (progress != nullptr) progress->EndSubproces();
}

void CSystemManager::RemoveUselessClefs(CScoreOperator* op, CProgressInterface* progress) {
  if (progress != nullptr) progress->BeginSubproces(GetNumOfStaffs());
  Each(m_Staffs, [&](CStaff* s) {
    s->RemoveUselessClefs(op);
    if (progress != nullptr) progress->Step(1);
  });
  if (progress != nullptr) progress->EndSubproces();
}

void CSystemManager::AutoTuplets(CScoreOperator* op, const CDurString& pattern, int a, int b,
                                 const std::string& text) {
  Each(m_Staffs, [&](CStaff* s) { s->AutoTuplets(op, pattern, a, b, text); });
}

void CSystemManager::RenumberStaffTemplateIndexes(CScoreOperator* op, const int* map) {
  if (map == nullptr) return;
  Each(m_Staffs, [&](CStaff* s) {
    // The map is indexed by the old template index and gives the new one, so it needs an entry for
    // every non-negative index in use; its length cannot be checked here. Negative indexes are
    // left alone and unchanged ones cause no edit. Each staff is read and written once, so swaps
    // do not chain: with the map 0, 2, 1 a staff at 1 goes to 2 and a staff at 2 goes to 1.
    int index = s->GetTemplateIndex();
    if (index >= 0 && map[index] != index) s->SetTemplateIndex(op, map[index]);
  });
}

void CSystemManager::UnifyKeySignatures_BasedOnFirstMeasure(CScoreOperator* op) {
  Each(m_Staffs, [&](CStaff* s) { s->UnifyKeySignatures_BasedOnFirstMeasure(op); });
}

void CSystemManager::UnifyClefSigns_BasedOnFirstMeasure(CScoreOperator* op, bool beginningOnly) {
  Each(m_Staffs, [&](CStaff* s) { s->UnifyClefSigns_BasedOnFirstMeasure(op, beginningOnly); });
}

void CSystemManager::SetFavouriteMeasureDistancesForStaff(CScoreOperator* op, unsigned int staffId, int top,
                                                          int bottom, int line) {
  // An id that matches no staff makes this a silent no-op.
  if (CStaff* staff = FindStaffByID(staffId)) staff->SetFavouriteMeasureDistances(op, top, bottom, line);
}

void CSystemManager::SetPianoPan(CScoreOperator* op, CStaff* a, CStaff* b) {
  // The order of the arguments matters, since the two staffs get different values. Either may be
  // null, and the other is still set.
  if (a != nullptr) a->SetPan(op, 114);
  if (b != nullptr) b->SetPan(op, 14);
}

// Bars.

void CSystemManager::SetupTimePositions() {
  Each(m_Systems, [](CSystem* bar) { bar->SetupTimePositions(); });
}

int CSystemManager::CalculateNumVEsWithSelection() const {
  int count = 0;
  for (const CSystem* bar : m_Systems)
    if (bar != nullptr) count += bar->CalculateNumVEsWithSelection();
  return count;
}

void CSystemManager::UnhighlightAll() {
  // Bars and staffs each have their own highlight clearing, so both lists have to be walked.
  Each(m_Systems, [](CSystem* bar) { bar->UnhighlightAll(); });
  Each(m_Staffs, [](CStaff* s) { s->UnhighlightAll(); });
}

void CSystemManager::RemoveIncompleteSymbols(CScoreOperator* op) {
  // Here too both lists take part, the bars first and the staffs once all bars are done.
  Each(m_Systems, [&](CSystem* bar) { bar->RemoveIncompleteSymbols(op); });
  Each(m_Staffs, [&](CStaff* s) { s->RemoveIncompleteSymbols(op); });
}

void CSystemManager::RemoveTextStyle(CScoreOperator* op, int style) {
  Each(m_Systems, [&](CSystem* bar) { bar->RemoveTextStyle(op, style); });
}

void CSystemManager::SetTextStyleToSelectedTexts(CScoreOperator* op, int style) {
  Each(m_Systems, [&](CSystem* bar) { bar->SetTextStyleToSelectedTexts(op, style); });
}

void CSystemManager::RenumberTextStylesInChunks(CScoreOperator* op, std::multimap<int, int>* map) {
  Each(m_Systems, [&](CSystem* bar) { bar->RenumberTextStylesInChunks(op, map); });
}

// Beams and voices of the selection.

void CSystemManager::BeamNotes(CScoreOperator* op) {
  Each(m_Staffs, [&](CStaff* s) {
    // A staff with neither kind of stem selected is left entirely alone, including the cleanup at
    // the end of this block.
    if (!s->HasSelected(kStem) && !s->HasSelected(kTablatureStem)) return;
    // A selection on one beam is unbeamed; any other is beamed anew, the
    // normal notes first, then the grace notes.
    if (!s->UnBeamNotes(op))
      for (bool grace : {false, true})
        for (int voice = 0; voice < STAFF_VOICES; ++voice) s->BeamNotes(op, voice, grace);
    // The cleanup runs on both paths, after unbeaming as well as after beaming, and has to come
    // last because either path can change which notes still share a beam.
    s->UnBeamSingleNotes(op);
    s->RemoveUnusedLongs(op);
  });
}

void CSystemManager::DefaultVoices(CScoreOperator* op) {
  Each(m_Staffs, [&](CStaff* s) { s->DefaultVoices(op); });
}

void CSystemManager::SplitVoices(CScoreOperator* op) {
  Each(m_Staffs, [&](CStaff* s) { s->SplitVoices(op); });
}

bool CSystemManager::FlipStems(CScoreOperator* op) {
  return Any(m_Staffs, [&](CStaff* s) { return s->FlipStems(op); });
}

void CSystemManager::SetNoteheadsInSelected(CScoreOperator* op, int shape) {
  Each(m_Staffs, [&](CStaff* s) { s->SetNoteheadsInSelected(op, shape); });
}

void CSystemManager::InsertArticulationToSelectedStems(CScoreOperator* op, int type, bool above) {
  Each(m_Staffs, [&](CStaff* s) { s->InsertArticulationToSelectedStems(op, type, above); });
}

void CSystemManager::DeleteSelectedArticulations(CScoreOperator* op) {
  Each(m_Staffs, [&](CStaff* s) { s->DeleteSelectedArticulations(op); });
}

void CSystemManager::HalfBeamDirection(CScoreOperator* op) {
  Each(m_Staffs, [&](CStaff* s) { s->HalfBeamDirection(op); });
}

void CSystemManager::SwapStems(CScoreOperator* op) {
  Each(m_Staffs, [&](CStaff* s) { s->SwapStems(op); });
}

void CSystemManager::VerticalAlignment(CScoreOperator* op) {
  // The count is taken once over all bars before anything changes, and that one result decides for
  // every staff. None selected does nothing, exactly one splits, and two or more join; a count of
  // 3 therefore joins on all staffs.
  int selected = CalculateNumVEsWithSelection();
  if (selected == 0) return;
  if (selected == 1)
    Each(m_Staffs, [&](CStaff* s) { s->VerticalAlignment_split(op); });
  else
    Each(m_Staffs, [&](CStaff* s) { s->VerticalAlignment_join(op); });
}

// Selection searches.

void CSystemManager::BarRange(int first, int last, int& from, int& to) const {
  // A limit of -1 means open on that side, and the results are then clamped to the grid. With 8
  // bars, -1 and -1 give 0 to 7, while 5 and 20 give 5 to 7. An empty grid gives 0 to -1, and a
  // start past the end stays above the last index; in both cases the callers' loops run zero
  // times, so no separate check is needed.
  from = first == -1 ? 0 : first;
  to = last == -1 ? GetNumOfSystems() - 1 : last;
  if (from < 0) from = 0;
  if (to > GetNumOfSystems() - 1) to = GetNumOfSystems() - 1;
}

void CSystemManager::FindAllMeasures(std::list<CMeasure*>& measures, int first, int last, int staff) {
  int from = 0;
  int to = 0;
  // Both ends are inclusive. The list is not cleared here, so whatever the caller already holds in
  // it stays, and the bars are asked from left to right.
  BarRange(first, last, from, to);
  for (int i = from; i <= to; ++i)
    if (CSystem* bar = GetSystemRef(static_cast<unsigned long>(i))) bar->FindAllMeasures(measures, staff);
}

void CSystemManager::FindAllChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures, int first, int last,
                                   int staff) {
  int from = 0;
  int to = 0;
  BarRange(first, last, from, to);
  for (int i = from; i <= to; ++i)
    if (CSystem* bar = GetSystemRef(static_cast<unsigned long>(i))) bar->FindAllChunks(chunks, measures, staff);
}

void CSystemManager::FindSelectedChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures) {
  Each(m_Systems, [&](CSystem* bar) { bar->FindSelectedChunks(chunks, measures); });
}

// Voices.

void CSystemManager::GetVoiceUsage(int (*usage)[STAFF_VOICES]) const {
  // The caller's table must have kVoiceTableStaves rows, since all of them are cleared whatever
  // the number of staffs. With 3 staffs, rows 3 to 99 stay zero, as does the row of a null staff.
  for (int i = 0; i < kVoiceTableStaves; ++i)
    for (int v = 0; v < STAFF_VOICES; ++v) usage[i][v] = 0;
  for (int i = 0; i < GetNumOfStaffs() && i < kVoiceTableStaves; ++i)
    if (const CStaff* staff = m_Staffs[static_cast<size_t>(i)])
      for (int v = 0; v < STAFF_VOICES; ++v) usage[i][v] = staff->ContainsVoice(v) ? 1 : 0;
}

void CSystemManager::RemoveVoice(CScoreOperator* op, int (*usage)[STAFF_VOICES]) {
  // A zero means remove, not keep: a row beginning 1, 0, 1 deletes voice 1 of that staff and
  // leaves voices 0 and 2. The table must therefore be fully filled before this call, as a blank
  // one would remove every voice. Staffs beyond the table are not touched.
  for (int i = 0; i < GetNumOfStaffs() && i < kVoiceTableStaves; ++i)
    if (CStaff* staff = m_Staffs[static_cast<size_t>(i)])
      for (int v = 0; v < STAFF_VOICES; ++v)
        if (usage[i][v] == 0) staff->RemoveVoice(op, nullptr, nullptr, v);
}

void CSystemManager::ReorderVoices(CScoreOperator* op) {
  // Each laid-out measure of the first bar reorders its whole staff.
  for (CMeasure* measure = GetFirstMeasure(true); measure != nullptr;
       measure = measure->GetDownMeasure(true))
    measure->ReorderVoices(op, false, false);
}

void CSystemManager::GetVoiceUsage(unsigned short* bits) const {
  // Words are counted separately from staffs, because a staff that is null or of a non-zero type
  // takes up no word. With staff types 0, 1, 0 the third staff is written to word 1, not word 2.
  // The caller must supply one word for each staff of type 0; the limit of the other voice table
  // does not apply here.
  int word = 0;
  for (const CStaff* staff : m_Staffs) {
    if (staff == nullptr || staff->GetStaffType() != 0) continue;
    for (int v = 0; v < STAFF_VOICES; ++v) {
      // Voice v owns bit v, so a staff using just voices 0 and 1 gets 3 in its voice bits. Bits of
      // absent voices are cleared explicitly, so old contents do not leak through, while bits
      // above the last voice keep their value.
      auto bit = static_cast<unsigned short>(1u << v);
      if (staff->ContainsVoice(v))
        bits[word] = static_cast<unsigned short>(bits[word] | bit);
      else
        bits[word] = static_cast<unsigned short>(bits[word] & ~bit);
    }
    ++word;
  }
}
