/*
 * Assigns drum patterns to ranges of score bars and keeps those ranges gapless and free of
 * overlap. Edits change the entries roughly, sort them where needed and leave the repair to
 * CorrectEnds, which cuts overlaps, merges neighbours, has AddSilents fill the gaps and finally
 * resets the enumeration. The selection is an index, not an iterator, so it survives an edit but
 * may then denote a different entry. The score record stores names and ranges only; the events
 * come from the pattern files when entries are added.
 */
#include "score-base/midi-link/CDrumPatternList.h"

#include <iterator>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"

namespace {

// Records up to this version hold one pattern name instead of the list.
const unsigned short kLastSingleNameVersion = 295;
// The editor's last bar for an entry that runs to the end.
const unsigned long kEditorLastBar = 998;

}  // namespace

CDrumPatternList::CDrumPatternList() : m_nSelected(-1) { m_Enumeration = m_Entries.end(); }

CDrumPatternList::CDrumPatternList(const CDrumPatternList& other)
    : m_Entries(other.m_Entries), m_nSelected(other.m_nSelected) {
  // An iterator copied from the other list would still walk that list, so the copy starts at its
  // own end.
  m_Enumeration = m_Entries.end();
}

CDrumPatternList& CDrumPatternList::operator=(const CDrumPatternList& other) {
  if (this == &other) return *this;
  m_Entries = other.m_Entries;
  m_nSelected = other.m_nSelected;
  m_Enumeration = m_Entries.end();
  return *this;
}

void CDrumPatternList::ResetPositions() {
  // An edit may have erased the entry the enumeration stood on. From the end GetNext returns false
  // until an enumeration is started again.
  m_Enumeration = m_Entries.end();
  // With 3 entries left a selected index of 4 becomes 2; with none left it becomes -1, which means
  // no selection.
  if (m_nSelected >= GetCount()) m_nSelected = GetCount() - 1;
}

// Enumeration.

void CDrumPatternList::BeginEnumeration() { m_Enumeration = m_Entries.begin(); }

void CDrumPatternList::SetEnumerationAtMeasure(unsigned long bar) {
  for (m_Enumeration = m_Entries.begin(); m_Enumeration != m_Entries.end(); ++m_Enumeration)
    if (m_Enumeration->GetBeginBar() <= bar && bar <= m_Enumeration->GetEndBar()) return;
}

bool CDrumPatternList::GetNext(CDrumData*& entry) {
  if (m_Enumeration == m_Entries.end()) return false;
  // Hands out a pointer into the list, so changes made through it bypass CorrectEnds.
  entry = &*m_Enumeration++;
  return true;
}

CDrumData* CDrumPatternList::GetAtMeasure(unsigned long bar) {
  for (CDrumData& entry : m_Entries)
    if (entry.GetBeginBar() <= bar && bar <= entry.GetEndBar()) return &entry;
  return nullptr;
}

// Selection.

void CDrumPatternList::SetSelected(int index) {
  if (index < 0 || m_Entries.empty()) {
    m_nSelected = -1;
    return;
  }
  m_nSelected = index < GetCount() ? index : GetCount() - 1;
}

CDrumPatternList::Entries::iterator CDrumPatternList::SelectedPosition() {
  if (m_nSelected < 0 || m_nSelected >= GetCount()) return m_Entries.end();
  // Walks the list from the front, as a list has no direct access by index.
  return std::next(m_Entries.begin(), m_nSelected);
}

CDrumData* CDrumPatternList::GetSelected() {
  auto it = SelectedPosition();
  return it == m_Entries.end() ? nullptr : &*it;
}

bool CDrumPatternList::IsSelectedFirst() const { return m_nSelected == 0 && !m_Entries.empty(); }

bool CDrumPatternList::IsSelectedLast() const { return m_nSelected < 0 || m_nSelected == GetCount() - 1; }

CDrumData* CDrumPatternList::GetNextToSelected() {
  auto it = SelectedPosition();
  if (it == m_Entries.end() || std::next(it) == m_Entries.end()) return nullptr;
  return &*std::next(it);
}

CDrumData* CDrumPatternList::GetPrevToSelected() {
  auto it = SelectedPosition();
  if (it == m_Entries.end() || it == m_Entries.begin()) return nullptr;
  return &*std::prev(it);
}

// Editing.

void CDrumPatternList::Append(const CString& name, unsigned long beginBar, unsigned long endBar) {
  CDrumData entry;
  // The result is not needed: an entry whose file is missing still keeps its name and range, only
  // without events.
  entry.Load(name);
  entry.SetBeginBar(static_cast<unsigned int>(beginBar));
  entry.SetEndBar(static_cast<unsigned int>(endBar));
  m_Entries.push_back(entry);
  // The sort is stable, so a new entry with the same begin bar lands behind the old one.
  // CorrectEnds then cuts the old one to an end before its begin and drops it, and the new one
  // replaces it.
  m_Entries.sort();
  // For a named pattern the silent entries go first; otherwise a silent entry at bar 8 would cut a
  // pattern running from bar 4 to the end down to bar 7. A silent entry being added has to stay,
  // so nothing is removed for it.
  CorrectEnds(!name.IsEmpty());
}

void CDrumPatternList::Add(const CString& name, unsigned long beginBar) { Append(name, beginBar, CDrumData::kToEnd); }

void CDrumPatternList::Add(const CString& name) {
  Add(name, m_Entries.empty() ? 0 : m_Entries.back().GetBeginBar() + 1ul);
}

void CDrumPatternList::Add(const CString& name, unsigned long beginBar, unsigned long endBar) {
  // For beginBar 4 the last entry now ends at bar 3, so Append finds no overlap between the two.
  if (!m_Entries.empty()) m_Entries.back().SetEndBar(static_cast<unsigned int>(beginBar - 1));
  Append(name, beginBar, endBar);
}

void CDrumPatternList::RemoveSelected() {
  auto it = SelectedPosition();
  if (it == m_Entries.end()) return;
  // Removing the silence at the end of the score lets the entry before it run on to the end,
  // instead of the same silence being filled in again.
  if (it->IsSilent() && it->GetEndBar() == CDrumData::kToEnd && it != m_Entries.begin())
    std::prev(it)->SetEndBar(CDrumData::kToEnd);
  it->Remove();
  CorrectEnds(true);
}

void CDrumPatternList::RemoveAll() {
  m_Entries.clear();
  CorrectEnds(true);
}

bool CDrumPatternList::SwapSelectedWithPrev() {
  auto it = SelectedPosition();
  if (it == m_Entries.end() || it == m_Entries.begin()) return false;
  auto prev = std::prev(it);
  unsigned int begin = it->GetBeginBar(), end = it->GetEndBar();
  it->SetBeginBar(prev->GetBeginBar());
  it->SetEndBar(prev->GetEndBar());
  prev->SetBeginBar(begin);
  prev->SetEndBar(end);
  m_Entries.sort();
  // Silent entries are kept, so a pattern can trade places with a silent neighbour. The selected
  // index is not moved along: after a plain swap it denotes the neighbour, and a caller that
  // follows the moved entry has to select it anew.
  CorrectEnds(false);
  return true;
}

bool CDrumPatternList::SwapSelectedWithNext() {
  auto it = SelectedPosition();
  if (it == m_Entries.end() || std::next(it) == m_Entries.end()) return false;
  auto next = std::next(it);
  unsigned int begin = it->GetBeginBar(), end = it->GetEndBar();
  it->SetBeginBar(next->GetBeginBar());
  it->SetEndBar(next->GetEndBar());
  next->SetBeginBar(begin);
  next->SetEndBar(end);
  m_Entries.sort();
  CorrectEnds(false);
  return true;
}

unsigned long CDrumPatternList::GetMinBeginMeasureForSelected() {
  auto it = SelectedPosition();
  if (it == m_Entries.end() || it == m_Entries.begin()) return 0;
  while (it != m_Entries.begin()) {
    --it;
    if (it == m_Entries.begin()) return 0;
    // Leaves the previous named entry at least its first bar: if that one begins at bar 4, the
    // selected entry may begin at 5. Silent entries in between may be overrun.
    if (!it->IsSilent()) return it->GetBeginBar() + 1ul;
  }
  return 0;
}

unsigned long CDrumPatternList::GetMaxEndMeasureForSelected() {
  auto it = SelectedPosition();
  if (it == m_Entries.end()) return kEditorLastBar;
  if (it->GetEndBar() == CDrumData::kToEnd) return kEditorLastBar;
  unsigned long selectedEnd = it->GetEndBar();
  for (++it; it != m_Entries.end(); ++it) {
    if (it->GetEndBar() == CDrumData::kToEnd) return kEditorLastBar;
    // Leaves the next named entry its last bar: if that one covers bars 8 to 15, the selected
    // entry may end at 14.
    if (!it->IsSilent()) return it->GetEndBar() - 1ul;
  }
  return selectedEnd;
}

bool CDrumPatternList::IsUsefull() {
  for (CDrumData& entry : m_Entries) {
    // Entries are loaded on demand. A named entry whose file gives no events is tried again on the
    // next call.
    if (!entry.IsSilent() && !entry.IsUsefull()) entry.Load(true);
    if (entry.IsUsefull()) return true;
  }
  return false;
}

int CDrumPatternList::GetNumOfNonSilentTracks() const {
  int count = 0;
  for (const CDrumData& entry : m_Entries)
    if (!entry.IsSilent()) ++count;
  return count;
}

bool CDrumPatternList::AddSilents() {
  // New entries are gathered apart so that the loop over neighbours sees only the old ones. The
  // entries must be sorted and free of overlap: with 4 to 7 and 10 to the end, silence is added
  // for 0 to 3 and 8 to 9.
  Entries silents;
  auto silent = [&silents](unsigned long begin, unsigned long end) {
    CDrumData entry;
    entry.SetBeginBar(static_cast<unsigned int>(begin));
    entry.SetEndBar(static_cast<unsigned int>(end));
    silents.push_back(entry);
  };
  if (m_Entries.empty()) {
    silent(0, CDrumData::kToEnd);
  } else {
    if (m_Entries.front().GetBeginBar() > 0) silent(0, m_Entries.front().GetBeginBar() - 1ul);
    for (auto it = m_Entries.begin(); std::next(it) != m_Entries.end(); ++it) {
      auto next = std::next(it);
      if (it->GetEndBar() != next->GetBeginBar() - 1u) silent(it->GetEndBar() + 1ul, next->GetBeginBar() - 1ul);
    }
    if (m_Entries.back().GetEndBar() != CDrumData::kToEnd) silent(m_Entries.back().GetEndBar() + 1ul, CDrumData::kToEnd);
  }
  bool added = !silents.empty();
  m_Entries.splice(m_Entries.end(), silents);
  m_Entries.sort();
  return added;
}

void CDrumPatternList::CorrectEnds(bool removeSilents) {
  // Repeats until a pass changes nothing, because a cut or a merge can create new neighbours.
  // Silent entries are dropped after a change, since AddSilents builds them anew from the final
  // ranges.
  for (;;) {
    if (removeSilents) m_Entries.remove_if([](const CDrumData& entry) { return entry.IsSilent(); });
    bool changed = false;
    for (auto it = m_Entries.begin(); it != m_Entries.end() && std::next(it) != m_Entries.end(); ++it) {
      auto next = std::next(it);
      // The later entry wins an overlap: 0 to the end followed by 4 to the end becomes 0 to 3.
      if (it->GetEndBar() >= next->GetBeginBar()) {
        it->SetEndBar(next->GetBeginBar() - 1u);
        changed = true;
      }
      if (it->GetName() == next->GetName() && it->GetEndBar() + 1u == next->GetBeginBar()) {
        // The two merge: the later entry takes the range, the earlier one
        // is left with an end before its begin and goes below.
        next->SetBeginBar(it->GetBeginBar());
        it->SetEndBar(it->GetBeginBar() - 1u);
        changed = true;
      }
    }
    // The comparison in IncorrectEnds is signed, so an end wrapped below bar 0 counts as -1 and
    // the entry goes.
    m_Entries.remove_if([](const CDrumData& entry) { return entry.IncorrectEnds(); });
    if (!changed) break;
    removeSilents = true;
  }
  AddSilents();
  ResetPositions();
}

// The score record.

void CDrumPatternList::Save(CQVFSaver& saver) const {
  saver.AddValue(static_cast<unsigned int>(GetNumOfNonSilentTracks()), 2);
  for (const CDrumData& entry : m_Entries) {
    // Must skip the same entries that the count above leaves out, or Load would read the record
    // out of step.
    if (entry.IsSilent()) continue;
    saver.AddValue(entry.GetBeginBar(), 4);
    saver.AddValue(entry.GetEndBar(), 4);
    saver.AddStringMFC(entry.GetName(), CEncodingConversion::UTF8);
  }
}

void CDrumPatternList::Load(CQVFLoader& loader) {
  RemoveAll();
  if (loader.GetVersion() <= kLastSingleNameVersion) {
    CString name = loader.GetStringMFC(CEncodingConversion::UTF8);
    if (!name.IsEmpty()) Add(name);
    return;
  }
  unsigned int count = loader.GetValue(2);
  for (unsigned int i = 0; i < count && !loader.HasReadPastEnd(); ++i) {
    unsigned long begin = loader.GetValue(4);
    unsigned long end = loader.GetValue(4);
    CString name = loader.GetStringMFC(CEncodingConversion::UTF8);
    // An entry cut short by the end of the data is not added; the entries before it stay.
    if (loader.HasReadPastEnd()) break;
    Add(name, begin, end);
  }
}
