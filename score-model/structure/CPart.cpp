/*
 * Keeps one part of a score: its name, header values, page templates, page images and laid-out
 * pages, around an owned grid of staves and bars that does most of the musical work. Loading
 * happens in stages: Load reads identifiers only, AssignScoreCreateManager builds a grid with a
 * slot for each, ConnectSelfTo puts the objects into their slots, and OnFinishLoading links and
 * numbers them. Clone runs these stages over a stream that Save has just filled. Edits take a
 * score operator and go to the grid or run as atoms, and changes of bar widths are followed by a
 * new layout through the owning score. Lookups by bar search the laid-out pages, so they find
 * nothing before the first layout.
 */
#include "score-model/structure/CPart.h"

#include "score-model/structure/CBracketingInfo.h"
#include "score-model/structure/CMinimalizeReformating.h"

#include "score-model/structure/CStaff.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpPartDel.h"
#include "score-model/atoms/COpPartName.h"
#include "score-model/atoms/COpPartPageTemplates.h"
#include "score-model/atoms/COpPartParam.h"
#include "score-model/atoms/COpStaffIns.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CIDRecalculator.h"
#include "score-model/structure/CPlaybackOrderGenerator.h"
#include "score-model/structure/CScore.h"
#include "operations/CScoreIdGenerator.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/elements/ILaidOutLine.h"
#include "services/CProgressInterface.h"

namespace {

// The first file version whose part records carry the title and composer
// positions.
const unsigned short kFirstPositionsVersion = 523;

}  // namespace

// The pages storage exists from the start and is never null, so the page getters work on a part
// that has no grid yet. The grid stays null until one of the CreatePart or
// AssignScoreCreateManager members makes it.
CPart::CPart(unsigned int id)
    : CScoreObject(kType, id),
      m_pScore(nullptr),
      m_pSystemManager(nullptr),
      m_pPages(new PagesStorageType),
      m_nPartIndex(0),
      m_bShowTitle(false),
      m_bShowComposer(false),
      m_nTitlePosition(0),
      m_nComposerPosition(0) {}

CPart::~CPart() {
  delete m_pPages;
  delete m_pSystemManager;
}

void CPart::CreatePart(CScore* score) {
  // The owner is set even when the score is null or has no generator. In that case the call ends
  // early and a grid made before is kept.
  m_pScore = score;
  CScoreIdGenerator* generator = score != nullptr ? score->GetIDGen() : nullptr;
  if (generator == nullptr) return;
  delete m_pSystemManager;
  m_pSystemManager = new CSystemManager(*generator);
  m_pSystemManager->CreateSystemManager(this);
}

// The caller supplies the identifiers here instead of the generator, in the same order in which
// Delete hands them to COpPartDel: staff, bar, measure, then the two barlines.
void CPart::CreatePart(CScore* score, unsigned int staffId, unsigned int barId, unsigned int measureId,
                       unsigned int openingBarlineId, unsigned int closingBarlineId) {
  m_pScore = score;
  CScoreIdGenerator* generator = score != nullptr ? score->GetIDGen() : nullptr;
  if (generator == nullptr) return;
  delete m_pSystemManager;
  m_pSystemManager = new CSystemManager(*generator);
  m_pSystemManager->CreateSystemManager(this, staffId, barId, measureId, openingBarlineId, closingBarlineId);
}

void CPart::CreatePartEmpty(CScore* score) {
  m_pScore = score;
  CScoreIdGenerator* generator = score != nullptr ? score->GetIDGen() : nullptr;
  if (generator == nullptr) return;
  delete m_pSystemManager;
  m_pSystemManager = new CSystemManager(*generator);
  // The two zeros are the numbers of staff and bar slots, the same arguments that
  // AssignScoreCreateManager fills from the load lists.
  m_pSystemManager->CreateEmptySystemManager(this, 0, 0);
}

void CPart::AssignScoreCreateManager(CScore* score) {
  m_pScore = score;
  CScoreIdGenerator* generator = score != nullptr ? score->GetIDGen() : nullptr;
  // An existing grid is kept, so a second call only changes the owner and does not lose connected
  // objects.
  if (m_pSystemManager == nullptr && generator != nullptr) AssignScoreCreateManager(*generator);
  // The owner is set again because the overload that takes a generator resets it to null.
  m_pScore = score;
}

void CPart::AssignScoreCreateManager(CScoreIdGenerator& generator) {
  m_pScore = nullptr;
  // A part that was never loaded may have fewer than two identifier lists. Empty ones are added so
  // that the indexing below stays in range, and the grid then gets 0 by 0 slots.
  if (m_LoadIDs.size() < 2) m_LoadIDs.resize(2);
  delete m_pSystemManager;
  m_pSystemManager = new CSystemManager(generator);
  // The slot counts come from the lists that Load read: 2 staff identifiers and 40 bar identifiers
  // give 2 staff slots and 40 bar slots. ConnectSelfTo later uses positions in these same lists,
  // so the lists must not change in between.
  m_pSystemManager->CreateEmptySystemManager(this, static_cast<int>(m_LoadIDs[0].size()),
                                             static_cast<int>(m_LoadIDs[1].size()));
}

CPart* CPart::Clone(CScore* target) {
  CScoreIdGenerator* generator = target != nullptr ? target->GetIDGen() : nullptr;
  if (generator == nullptr) return nullptr;
  CQVFSaver saver{CString("")};
  // Works on an unconnected part too, since Save then writes empty identifier lists. The stream
  // carries the source's own identifiers, which stay in force until the renumbering further down.
  Save(saver, false);
  CQVFLoader loader(&saver, nullptr);
  CScoreObjectList list;
  // The result is only tested after the search for the part, because a read that failed midway can
  // leave objects in the list. They belong to no grid yet and have to be disposed of through the
  // list.
  bool read = list.Load(loader);
  list.HierarchySort();
  CPart* copy = nullptr;
  for (CScoreObject* object : list)
    if (object->GetType() == kType && copy == nullptr) copy = static_cast<CPart*>(object);
  if (!read || copy == nullptr) {
    CScoreLoadCheck::Dispose(list);
    return nullptr;
  }
  copy->m_pScore = target;
  // The grid must exist before the objects are connected, as ConnectSelfTo returns at once without
  // one.
  copy->AssignScoreCreateManager(*generator);
  CScoreObjectMap byId;
  // The map goes by the identifiers read from the stream, and the part's load lists hold the same
  // ones. Connecting therefore has to be done before CIDRecalculator gives out new numbers, or no
  // slot would find its object.
  list.CreateMap(byId);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  copy->m_pSystemManager->RenumberBarlines();
  // The owner is lent for the finishing steps only, since the overload used above left it null. It
  // is taken away again before either return, so the caller gets a part that belongs to no score.
  copy->m_pScore = target;
  CScoreLoadCheck::FinishObjects(list);
  copy->m_pScore = nullptr;
  // Checked after finishing and before the target's generator is reset, so a copy that is refused
  // here leaves the generator's count as it was up to this point.
  if (!CScoreLoadCheck::IsWhole(list, copy)) {
    CScoreLoadCheck::Dispose(list);
    return nullptr;
  }
  // The generator starts its count again, so the copy's numbers are independent of those in the
  // source.
  generator->Reset();
  CIDRecalculator recalculate(generator);
  recalculate(list);
  // The staves finish after the renumbering: what they make takes the
  // identifiers after the copy's.
  copy->m_pScore = target;
  CScoreLoadCheck::FinishStaves(list);
  copy->m_pScore = nullptr;
  return copy;
}

// The two flags come back as 1 or 0 whatever was set: SetParamDirect with 7 stores true, which
// reads as 1. The positions keep their exact value. An unknown parameter reads as 0 and is ignored
// when set.
int CPart::GetParam(part_param p) const {
  switch (p) {
    case PART_SHOW_TITLE: return m_bShowTitle ? 1 : 0;
    case PART_SHOW_COMPOSER: return m_bShowComposer ? 1 : 0;
    case PART_TITLE_POSITION: return m_nTitlePosition;
    case PART_COMPOSER_POSITION: return m_nComposerPosition;
    default: return 0;
  }
}

void CPart::SetParamDirect(part_param p, int value) {
  switch (p) {
    case PART_SHOW_TITLE: m_bShowTitle = value != 0; break;
    case PART_SHOW_COMPOSER: m_bShowComposer = value != 0; break;
    case PART_TITLE_POSITION: m_nTitlePosition = value; break;
    case PART_COMPOSER_POSITION: m_nComposerPosition = value; break;
    default: break;
  }
}

IPropertiesOwner* CPart::GetDocProperties() const {
  return m_pScore != nullptr ? m_pScore->GetDocProperties() : nullptr;
}

// The range test lets callers pass an index just outside the pages. GetLastPage on a part without
// pages asks for -1 and gets null, and GetNextPage on the last page does too.
ILaidOutPage* CPart::GetPage(int i) const {
  return i >= 0 && i < GetNumberOfPages() ? (*m_pPages)[static_cast<size_t>(i)] : nullptr;
}

int CPart::GetNumOfPage(const ILaidOutPage* page) const {
  for (int i = 0; i < GetNumberOfPages(); ++i)
    if ((*m_pPages)[static_cast<size_t>(i)] == page) return i;
  return -1;
}

ILaidOutPage* CPart::GetPrevPage(const ILaidOutPage* page) const {
  int i = GetNumOfPage(page);
  return i > 0 ? GetPage(i - 1) : nullptr;
}

ILaidOutPage* CPart::GetNextPage(const ILaidOutPage* page) const {
  int i = GetNumOfPage(page);
  // The test for -1 matters: for a page that is not in this part, -1 + 1 would be 0 and the first
  // page would be returned as its successor.
  return i >= 0 ? GetPage(i + 1) : nullptr;
}

void CPart::AddPagesToRef(std::vector<ILaidOutPage*>& pages) const {
  // Appends to what the vector already holds, so the pages of several parts can be gathered in one
  // vector.
  pages.insert(pages.end(), m_pPages->begin(), m_pPages->end());
}

// Does the layout of this part directly and needs no owner. Without a grid the present pages stay
// as they are.
void CPart::RearrangePages(bool longView) {
  if (m_pSystemManager != nullptr) m_pSystemManager->ArrangeToPages(*m_pPages, m_PageTemplates, longView);
}

void CPart::RearrangePagesAfterEdit(bool longView, const CSystem* edited) {
  if (m_pSystemManager != nullptr)
    m_pSystemManager->ArrangeToPagesAfterEdit(*m_pPages, m_PageTemplates, longView, edited);
}

// Goes through the owning score, so on a part without one, such as a fresh result of Clone,
// nothing is laid out.
void CPart::RearrangePages() {
  if (m_pScore != nullptr) m_pScore->RearrangePages(this);
}

void CPart::SetupPlaybackOrder(CPlaybackOrder& order) {
  CPlaybackOrderGenerator generator(this);
  generator.Generate(order);
}

namespace {

// The first laid-out line of the pages whose bars include one that answers
// `holds`; null when none.
template <class THolds>
ILaidOutLine* FindLine(const PagesStorageType& pages, THolds holds) {
  // The word system has two meanings in this walk: the systems of a page are its laid-out lines,
  // while the systems of a line are the bars on it. Lines are visited in page order, so the first
  // match is the earliest one.
  for (ILaidOutPage* page : pages)
    for (int n = 0; n < page->GetNumOfSystems(); ++n) {
      ILaidOutLine* line = page->GetSystem(n);
      for (int k = 0; line != nullptr && k < line->GetNumOfSystems(); ++k)
        if (CSystem* bar = line->GetSystem(k); bar != nullptr && holds(bar)) return line;
    }
  return nullptr;
}

}  // namespace

ILaidOutLine* CPart::FindSystem(const CSystem* bar) const {
  return FindLine(*m_pPages, [bar](const CSystem* each) { return each == bar; });
}

ILaidOutLine* CPart::FindQVFSystemForMeasureNum(int number) const {
  return FindLine(*m_pPages, [number](const CSystem* bar) { return bar->GetNumber() == number; });
}

ILaidOutLine* CPart::FindQVFSystemForMeasureIdx(int index) const {
  return FindLine(*m_pPages, [this, index](const CSystem* bar) {
    // Compares the bar's place in the grid, counted from 0, and not the number it carries. That is
    // the difference from the search by measure number above.
    return m_pSystemManager != nullptr && m_pSystemManager->FindSystemPosition(bar) == static_cast<unsigned long>(index);
  });
}

void CPart::InvalidateContexts() {
  if (m_pScore != nullptr) m_pScore->IncrementContextStamp();
}

bool CPart::GetImageData(int page, CString& path, int& imagePage) const {
  return m_Images.GetImageData(page, path, imagePage);
}

void CPart::AssociateImage(int page, const char* path, int imagePage, const CString& folder) {
  // A null path is passed on as the empty one. The page inside the image file is counted from 1 by
  // the caller and from 0 in the store, so the first page, 1, is kept as 0.
  m_Images.SetAssociation(page, path != nullptr ? path : "", imagePage - 1, folder, CString());
}

void CPart::EnumerateImageFiles(CImgList* list) const {
  if (list == nullptr) return;
  m_Images.EnumerateImageFiles(list, m_nPartIndex);
  // Pages beyond the image slots get an empty entry, so the list covers every laid-out page. With
  // 2 slots and 5 pages, entries for the page indexes 2, 3 and 4 are added here.
  for (int i = m_Images.GetCount(); i < GetNumberOfPages(); ++i)
    list->push_back(CImgListEntry{std::string(), 0, 0, m_nPartIndex, i});
}

void CPart::ToCopy(bool toCopy) {
  m_bToCopy = toCopy ? TRUE : FALSE;
  if (m_pSystemManager != nullptr) m_pSystemManager->ToCopy(toCopy);
}

bool CPart::SelectedToCopy() {
  // The part's mark follows the grid's answer, which replaces any mark set earlier by ToCopy.
  // Without a grid the part is unmarked.
  m_bToCopy = m_pSystemManager != nullptr && m_pSystemManager->SelectedToCopy() ? TRUE : FALSE;
  return IsToCopy();
}

// The order and the byte widths of the reads must match the writes in Save exactly, because the
// record has no field names. A new field needs a change in both, with a version test here for
// older files.
bool CPart::Load(CQVFLoader& loader) {
  m_LoadIDs.Reset(2);
  m_strName = loader.GetStringMFC(CEncodingConversion::UTF8);
  m_bShowTitle = loader.GetValue(1) != 0;
  m_bShowComposer = loader.GetValue(1) != 0;
  // Older records go straight from the flags to the page templates. Reading the 8 bytes anyway
  // would shift everything after them, so the positions keep the values they already have.
  if (loader.GetVersion() >= kFirstPositionsVersion) {
    m_nTitlePosition = static_cast<int>(loader.GetValue(4));
    m_nComposerPosition = static_cast<int>(loader.GetValue(4));
  }
  m_PageTemplates.Load(loader);
  loader.LoadIDList(m_LoadIDs[0]);
  loader.LoadIDList(m_LoadIDs[1]);
  for (size_t list = 0; list < 2; ++list) {
    // A copy is sorted, because the order of the list itself says which slot belongs to which
    // identifier. Sorting puts repeats side by side: 5, 9, 5 becomes 5, 5, 9, a neighbouring pair
    // is found, and the list counts as not distinct.
    std::vector<unsigned int> ids(m_LoadIDs[list].begin(), m_LoadIDs[list].end());
    std::sort(ids.begin(), ids.end());
    m_bDistinctLoadIDs[list] = std::adjacent_find(ids.begin(), ids.end()) == ids.end();
  }
  m_Images.Load(loader);
  // A record that is cut short is noticed once, here, after all fields have been read. The fields
  // may then hold wrong values, so a false answer means the part must not be used.
  return !loader.HasReadPastEnd();
}

void CPart::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr || m_pSystemManager == nullptr || m_LoadIDs.size() < 2) return;
  // List 0 names the staves and list 1 the bars, in the order in which Save writes them. Other
  // kinds of object give -1 and are left alone.
  int list = object->GetType() == CStaff::kType ? 0 : object->GetType() == CSystem::kType ? 1 : -1;
  if (list < 0) return;
  const auto ids = m_LoadIDs[static_cast<size_t>(list)];
  // The first slot that names the object takes it. Offered from a slot of
  // a list without repeats, that is the slot: a part of some thousand
  // systems would otherwise search its list once for each of them.
  size_t offeredList = 0;
  size_t offeredAt = 0;
  int position = -1;
  // The short way needs a list without repeats, an offer from that same list, and an identifier
  // that really stands at the offered place. In the list 7, 4, 7 an object 7 offered from place 2
  // must still go to slot 0, so the repeat forces the search.
  if (m_bDistinctLoadIDs[list] && GetOfferedPlace(offeredList, offeredAt) &&
      offeredList == static_cast<size_t>(list) && offeredAt < ids.size() && ids[offeredAt] == object->GetID()) {
    position = static_cast<int>(offeredAt);
  } else {
    auto found = std::find(ids.begin(), ids.end(), object->GetID());
    if (found == ids.end()) return;
    position = static_cast<int>(found - ids.begin());
  }
  if (list == 0) {
    m_pSystemManager->SetStaff(position, static_cast<CStaff*>(object));
    // The staff is also told which grid it belongs to, so that it can reach the grid from its
    // side.
    static_cast<CStaff*>(object)->SetSystemManager(m_pSystemManager);
  } else {
    m_pSystemManager->SetSystem(position, static_cast<CSystem*>(object));
  }
}

void CPart::OnFinishLoading() {
  if (m_pSystemManager == nullptr) return;
  // Needs the slots filled by ConnectSelfTo, since the grid can only link measures and staves that
  // it already holds.
  m_pSystemManager->LinkMeasuresToStaves();
  m_pSystemManager->RenumberBarlines();
  // The load's walk finishes every measure of the part, before or after.
  m_pSystemManager->CheckTimeSignatures(CScoreLoadCheck::FinishWalk());
}

void CPart::ReleaseForDisposal() {
  // The grid has to forget its objects before it is deleted. They are destroyed one by one during
  // disposal, and a grid that still held them could destroy them a second time.
  if (m_pSystemManager != nullptr) m_pSystemManager->ReleaseForDisposal();
  delete m_pSystemManager;
  // Set to null so that the part's destructor does not delete the grid again.
  m_pSystemManager = nullptr;
}

void CPart::AddToList(CScoreObjectList& list) { AddToList(list, nullptr); }

void CPart::AddToList(CScoreObjectList& list, const std::function<void(CScoreObjectList&)>& step) {
  if (m_pSystemManager != nullptr) m_pSystemManager->AddToList(list, step);
  list.push_back(this);
  // The other overload passes an empty function, and calling an empty std::function throws, hence
  // the test.
  if (step) step(list);
}

void CPart::Save(CQVFSaver& saver, bool copyOnly) {
  saver.StartObject(GetType(), GetID());
  saver.AddStringMFC(m_strName, CEncodingConversion::UTF8);
  saver.AddValue(m_bShowTitle ? 1 : 0, 1);
  saver.AddValue(m_bShowComposer ? 1 : 0, 1);
  // Positions are written as unsigned 32-bit values and cast back by Load, so negative ones
  // survive: -1 is written as 4294967295 and reads as -1.
  saver.AddValue(static_cast<unsigned int>(m_nTitlePosition), 4);
  saver.AddValue(static_cast<unsigned int>(m_nComposerPosition), 4);
  m_PageTemplates.Save(saver);
  if (m_pSystemManager != nullptr) {
    m_pSystemManager->SaveStaffIDs(saver, copyOnly);
    m_pSystemManager->SaveSystemIDs(saver, copyOnly);
  } else {
    // Without a grid, two zero counts of two bytes each stand in for the staff and bar lists. Load
    // reads both lists unconditionally and would otherwise take the image data for counts.
    saver.AddValue(0, 2);
    saver.AddValue(0, 2);
  }
  m_Images.Save(saver);
  saver.FinishObject();
  // The staves and bars are records of their own, so they can only start once the part's record is
  // closed. The part's lists refer to them by identifier.
  if (m_pSystemManager != nullptr) {
    m_pSystemManager->SaveStaffs(saver, copyOnly);
    m_pSystemManager->SaveSystemsAndMeasures(saver, copyOnly);
  }
}

CSystem* CPart::FindSystemByID(unsigned int id) const {
  return m_pSystemManager != nullptr ? m_pSystemManager->FindSystemByID(id) : nullptr;
}

CStaff* CPart::FindStaffByID(unsigned int id) const {
  return m_pSystemManager != nullptr ? m_pSystemManager->FindStaffByID(id) : nullptr;
}

CBarlineChunk* CPart::FindBarlineByID(unsigned int id) const {
  return m_pSystemManager != nullptr ? m_pSystemManager->FindBarlineByID(id) : nullptr;
}

// Editing through the score operator.

CStaff* CPart::InsertStaffAtPos(int pos, unsigned int id, STAFF_TYPE type) {
  // A negative position means the front: -1 becomes 0 before the cast, which would otherwise turn
  // it into a huge number. From here on most members use the grid without testing it, so the part
  // must have been created or bound first.
  return m_pSystemManager->InsertNewStaff(id, type, static_cast<unsigned long>(std::max(pos, 0)));
}

void CPart::SetParam(CScoreOperator* op, part_param p, int value) {
  // With recording, the change runs as an atom that the operation can take back; otherwise the
  // same static step is applied at once. Both ways share the code in COpPartParam.
  if (CScoreAtomOperation::Records(op)) {
    CScoreAtomOperation::ExecuteThrough(op, new COpPartParam(this, p, value));
  } else {
    COpPartParam::DoIt(this, p, value);
  }
}

void CPart::SetName(CScoreOperator* op, const CString& name) {
  CScoreAtomOperation::ExecuteThrough(op, new COpPartName(this, name));
}

void CPart::SetPageTemplates(CScoreOperator* op, const CPageInfoManager& templates, bool reformat,
                             CProgressInterface* progress) {
  CMinimalizeReformating reformatting(progress, this);
  if (progress != nullptr) progress->BeginSubproces(3);
  // The preparation has to see the layout under the old templates, so it comes before the change,
  // and the reformatting comes after it.
  if (reformat) reformatting.Prepare(true);
  if (progress != nullptr) progress->Step(1);
  if (CScoreAtomOperation::Records(op)) {
    CScoreAtomOperation::ExecuteThrough(op, new COpPartPageTemplates(this, templates));
  } else {
    COpPartPageTemplates::DoIt(this, templates);
  }
  if (progress != nullptr) progress->Step(1);
  if (reformat) reformatting.Reformat(op);
  if (progress != nullptr) {
    // Each of the three stages reports one step, also when reformatting is not asked for, so the
    // total always matches the 3 announced at the start.
    progress->Step(1);
    progress->EndSubproces();
  }
}

void CPart::Repunctuate(CScoreOperator* op) {
  for (int i = 0; i < m_pSystemManager->GetNumOfSystems(); ++i)
    m_pSystemManager->GetSystemRef(static_cast<unsigned long>(i))->Punctuate(op);
}

void CPart::AddEmptyPages(CScoreOperator* op, int lineCount, int barsPerLine) {
  const int n = std::max(barsPerLine, 1);
  // A bar this wide fills a line of its own whatever the page.
  const int kWholeLine = 429496729;
  // Taken once, before anything is appended. Every new bar therefore copies the part's former last
  // bar and not the bar added just before it.
  CSystem* model = m_pSystemManager->GetLastSystem();
  if (model == nullptr) return;
  auto append = [&]() {
    return m_pSystemManager->InsertNewSystem(op, static_cast<unsigned long>(m_pSystemManager->GetNumOfSystems()),
                                             false);
  };
  for (int line = 0; line < lineCount; ++line) {
    CSystem* bar = append();
    if (bar == nullptr) break;
    bar->Resize(op, kWholeLine);
    bar->ShowAllMeasures(op);
    model->CopyPropertiesTo(bar, op, true, false);
    // The laid-out width is only known after a layout, so the first bar of each line goes through
    // one while it fills the whole line. Its width there is the room the line offers.
    RearrangePages();
    // The room is shared equally and the remainder dropped: a laid-out width of 10000 with 3 bars
    // gives 3333 for each, leaving 1 unit unused.
    const int width = bar->GetCurrentWidth() / n;
    bar->Resize(op, width);
    for (int k = 1; k < n; ++k) {
      CSystem* further = append();
      // Leaves only the current line; the outer loop then tries the next one.
      if (further == nullptr) break;
      further->Resize(op, width);
      model->CopyPropertiesTo(further, op, true, false);
    }
  }
  // The bars were narrowed after the last layout, so the pages are made once more with the final
  // widths.
  RearrangePages();
}

void CPart::SetNumMeasuresPerSystem(CScoreOperator* op, int first, int last, int n) {
  n = std::max(n, 1);
  first = std::max(first, 0);
  // After clamping, a range that lies outside the part has last below first, and the loop does not
  // run.
  last = std::min(last, m_pSystemManager->GetNumOfSystems() - 1);
  for (int i = first; i <= last;) {
    CSystem* bar = m_pSystemManager->GetSystemRef(static_cast<unsigned long>(i));
    ILaidOutLine* line = bar != nullptr ? FindSystem(bar) : nullptr;
    // A bar that no page shows has no line to measure, which ends the whole run and not just this
    // turn.
    if (line == nullptr || line->GetFirstSystem() == nullptr) break;
    // The begin zones of a line's bars (clef, key and time at its start,
    // the room after each barline) come on top of the bars' widths when it
    // is broken: n bars fill what the zones of n bars leave. A line of
    // fewer bars counts the zone the next bar would bring for each missing
    // one.
    int zones = std::max(0, line->GetBreakingWidth(nullptr) - line->GetWidth());
    const int held = line->GetNumOfSystems();
    CSystem* next = line->GetLastSystem() != nullptr ? line->GetLastSystem()->GetNextSystem() : nullptr;
    if (held > 0 && held < n && next != nullptr) {
      // What the next bar would add beyond its own width is its begin zone. If the breaking width
      // grows from 9500 to 11000 and the bar itself wants 1200, the zone is 300; a line of 3 bars
      // that should hold 5 then reserves 2 * 300 = 600 more.
      const int added =
          line->GetBreakingWidth(next) - line->GetBreakingWidth(nullptr) - next->GetFavouriteWidthWithNextConnected();
      zones += std::max(0, added) * (n - held);
    }
    // For example, a bar area of 20000 with zones of 2000 and n = 4 gives (20000 - 2000) / 4 =
    // 4500 for each bar.
    const int width = std::max(1, line->GetBarAreaWidth() - zones) / n;
    // Resizing starts at the first bar of the line and not at i, so bars before the requested
    // range change too when the range begins in the middle of a line.
    const int start = static_cast<int>(m_pSystemManager->FindSystemPosition(line->GetFirstSystem()));
    for (int k = 0; k < n && start + k < m_pSystemManager->GetNumOfSystems(); ++k)
      m_pSystemManager->GetSystemRef(static_cast<unsigned long>(start + k))->Resize(op, width);
    i += n;
    // The next turn looks up its line on the pages, and the new widths have moved the line breaks.
    // Without a layout here it would measure an outdated line. The line pointer of this turn must
    // not be used after this call.
    RearrangePages();
  }
}

void CPart::UnifyKeySignatures_BasedOnFirstStaff(CScoreOperator* op) {
  m_pSystemManager->UnifyKeySignatures_BasedOnFirstStaff(op);
}

void CPart::UnifyTimeSignatures_BasedOnFirstSystem(CScoreOperator* op) {
  m_pSystemManager->UnifyTimeSignatures_BasedOnFirstSystem(op);
}

void CPart::UnifySpaces_BasedOnSystem(CScoreOperator* op, CSystem* model) {
  m_pSystemManager->UnifySpaces_BasedOnSystem(op, model);
}

void CPart::SetupRecogPosInMeasures(int n) { m_pSystemManager->SetupRecogPosInMeasures(n); }

void CPart::RecalculateObjects() { m_pSystemManager->RecalculateLongSymbols(); }

int CPart::GetMaximalWidth() const { return m_pSystemManager->CalculateMaximalWidth(); }

void CPart::Scale(CScoreOperator* op, int percent) {
  for (int i = 0; i < m_pSystemManager->GetNumOfSystems(); ++i)
    m_pSystemManager->GetSystemRef(static_cast<unsigned long>(i))->Scale(op, percent);
  // A copy is scaled and then set through SetPageTemplates, so that the change can be recorded.
  // Scaling the member itself would leave the operation nothing to restore.
  CPageInfoManager scaled = m_PageTemplates;
  scaled.Scale(percent);
  SetPageTemplates(op, scaled, false, nullptr);
}

void CPart::SetupIdents(CScoreOperator* op, int indent) {
  for (int i = 0; i < m_pSystemManager->GetNumOfSystems(); ++i) {
    CSystem* bar = m_pSystemManager->GetSystemRef(static_cast<unsigned long>(i));
    bar->SetFavouriteSystemParam(op, SYSTEM_LEFT_INDENT, i == 0 ? indent : 0);
    bar->SetFavouriteSystemParam(op, SYSTEM_RIGHT_INDENT, 0);
  }
}

void CPart::SetupSpacing(CScoreOperator* op, int distance, int a, int b) {
  for (int i = 0; i < m_pSystemManager->GetNumOfSystems(); ++i) {
    CSystem* bar = m_pSystemManager->GetSystemRef(static_cast<unsigned long>(i));
    bar->SetFavouriteSystemParam(op, SYSTEM_DISTANCE, distance);
    for (int s = 0; s < bar->GetNumOfMeasures(); ++s) {
      CMeasure* measure = bar->GetMeasureRef(s);
      // The measure takes its three distances in one call, so the line distance is read and passed
      // back unchanged.
      if (measure != nullptr)
        measure->SetFavouriteDistances(op, a, b, measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
    }
  }
}

void CPart::SetupLineDistances(CScoreOperator* op, int d) {
  for (int i = 0; i < m_pSystemManager->GetNumOfSystems(); ++i) {
    CSystem* bar = m_pSystemManager->GetSystemRef(static_cast<unsigned long>(i));
    for (int s = 0; s < bar->GetNumOfMeasures(); ++s) {
      CMeasure* measure = bar->GetMeasureRef(s);
      // The counterpart of SetupSpacing: here the top and bottom distances are passed back
      // unchanged and only the line distance is new.
      if (measure != nullptr)
        measure->SetFavouriteDistances(op, measure->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE),
                                       measure->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE), d);
    }
  }
}

namespace {
const unsigned int IDS_UNDO_ADD_STAFF = 44112;
}

void CPart::Delete(CScoreOperator* op) {
  // After this the part holds one staff and one bar, so the deletion atom needs no more than their
  // identifiers and those of the measure and barlines to describe it.
  m_pSystemManager->RemoveAllButOne(op);
  if (CScoreAtomOperation::Records(op)) {
    // The templates are set to their present value: nothing changes in the part, but the history
    // now holds them. The name and flags are recorded in the same way, before the atom that
    // removes the part.
    SetPageTemplates(op, m_PageTemplates, false, nullptr);
    SetName(op, CString(""));
    SetParam(op, PART_SHOW_COMPOSER, 0);
    SetParam(op, PART_SHOW_TITLE, 0);
  }
  CSystem* bar = m_pSystemManager->GetFirstSystem();
  CStaff* staff = m_pSystemManager->GetStaffRef(0);
  CMeasure* measure = bar != nullptr ? bar->GetMeasureRef(0) : nullptr;
  // An object that is missing is passed to the atom as identifier 0.
  auto id = [](const CScoreObject* object) { return object != nullptr ? object->GetID() : 0u; };
  CScoreAtomOperation::ExecuteThrough(
      op, new COpPartDel(m_nPartIndex, GetID(), id(staff), id(bar), id(measure),
                         id(bar != nullptr ? bar->GetBarline(true) : nullptr),
                         id(bar != nullptr ? bar->GetBarline(false) : nullptr)));
  // The part no longer exists at this point, so only the parameter is used and no member may be
  // touched. The operation closed here is the one the caller opened.
  op->FinishOperation();
}

CStaff* CPart::CreateNewStaff(CScoreOperator* op, int position, STAFF_TYPE type, CStaff* reference) {
  op->BeginOperation(IDS_UNDO_ADD_STAFF);
  // The groups are read before the insertion, while the staff indexes are still the old ones. The
  // new staff is then added to them explicitly.
  CBracketingInfo bracketing(this);
  // The identifier is fixed before the atom is made, so that the atom and the creation of the
  // measures speak of the same staff.
  unsigned int id = m_pSystemManager->GetIDGen().GetNewID();
  CStaff* staff = nullptr;
  // If the insertion is refused, the staff stays null, the steps below are skipped and null is
  // returned, but the operation is still finished.
  if (CScoreAtomOperation::ExecuteThrough(op, new COpStaffIns(this, position, id, type)))
    staff = m_pSystemManager->CreateMeasuresForNewStaff(op, id, reference);
  if (staff != nullptr) {
    for (int i = 0; i < staff->GetNumOfMeasures(); ++i)
      if (CMeasure* measure = staff->GetMeasure(i)) measure->Show(op, false);
    bracketing.InsertStaff(staff->GetIndex(), staff, reference);
    bracketing.SetBracketing(op);
  }
  op->FinishOperation();
  return staff;
}

void CPart::CorrectBracketing(CScoreOperator* op) {
  CBracketingInfo bracketing(this);
  bracketing.Correct();
  bracketing.SetBracketing(op);
}

void CPart::DeleteSelected(CScoreOperator* op) {
  m_pSystemManager->DeleteSelected(op);
  // The selection is cleared after the command because the command works on it. The other
  // selection commands below keep the same order.
  m_pSystemManager->ClearSelection();
}

void CPart::BeamNotes(CScoreOperator* op) {
  m_pSystemManager->BeamNotes(op);
  m_pSystemManager->ClearSelection();
}

void CPart::SplitVoices(CScoreOperator* op) {
  m_pSystemManager->SplitVoices(op);
  m_pSystemManager->ClearSelection();
}

void CPart::VerticalAlignment(CScoreOperator* op) {
  m_pSystemManager->VerticalAlignment(op);
  m_pSystemManager->ClearSelection();
}

void CPart::SwapStems(CScoreOperator* op) {
  m_pSystemManager->SwapStems(op);
  m_pSystemManager->ClearSelection();
}

void CPart::HalfBeamDirection(CScoreOperator* op) {
  m_pSystemManager->HalfBeamDirection(op);
  m_pSystemManager->ClearSelection();
}

void CPart::DefaultVoices(CScoreOperator* op) {
  m_pSystemManager->DefaultVoices(op);
  m_pSystemManager->ClearSelection();
}

bool CPart::FlipStems(CScoreOperator* op) {
  const bool flipped = m_pSystemManager->FlipStems(op);
  if (flipped) m_pSystemManager->ClearSelection();
  return flipped;
}

void CPart::ClearSelection() { m_pSystemManager->ClearSelection(); }

void CPart::RemoveAllButOne(CScoreOperator* op) { m_pSystemManager->RemoveAllButOne(op); }

void CPart::UnifyKeySignatures_BasedOnFirstMeasure(CScoreOperator* op) {
  m_pSystemManager->UnifyKeySignatures_BasedOnFirstMeasure(op);
}
void CPart::UnifyClefSigns_BasedOnFirstMeasure(CScoreOperator* op, bool beginningOnly) {
  m_pSystemManager->UnifyClefSigns_BasedOnFirstMeasure(op, beginningOnly);
}
void CPart::RemoveDuplicateSignatures(CScoreOperator* op, CProgressInterface* progress) {
  m_pSystemManager->RemoveDuplicateSignatures(op, progress);
}
void CPart::RemoveUselessClefs(CScoreOperator* op, CProgressInterface* progress) {
  m_pSystemManager->RemoveUselessClefs(op, progress);
}
void CPart::UnhighlightAll() {
  // Nothing anywhere is highlighted: the walk over every symbol of the part
  // would change nothing.
  if (CScoreObject::CountHighlighted() == 0) return;
  // The count tested above covers highlighted objects everywhere, not just in this part, so this
  // walk may also run when only another part has some.
  m_pSystemManager->UnhighlightAll();
}
bool CPart::NormalizeVelocity(CScoreOperator* op, double fraction) {
  return m_pSystemManager->NormalizeVelocity(op, fraction);
}
bool CPart::ClearVelocity(CScoreOperator* op) { return m_pSystemManager->ClearVelocity(op); }
bool CPart::ClearTempo(CScoreOperator* op) { return m_pSystemManager->ClearTempo(op); }
bool CPart::NormalizeTempo(CScoreOperator* op, double fraction) { return m_pSystemManager->NormalizeTempo(op, fraction); }
void CPart::ChangeAllHearpins(CScoreOperator* op, int begin, int end, int subType) {
  m_pSystemManager->ChangeAllHearpins(op, begin, end, subType);
}
void CPart::ChangeAllSlurs(CScoreOperator* op, int value, bool flag) { m_pSystemManager->ChangeAllSlurs(op, value, flag); }
void CPart::ChangeAllCrescendos(CScoreOperator* op, int begin, int end, int subType) {
  m_pSystemManager->ChangeAllCrescendos(op, begin, end, subType);
}
void CPart::ChangeAllTrillsProp(CScoreOperator* op, int value) { m_pSystemManager->ChangeAllTrillsProp(op, value); }
void CPart::ChangeAllAccelDescelValues(CScoreOperator* op, int begin, int end, int subType) {
  m_pSystemManager->ChangeAllAccelDescelValues(op, begin, end, subType);
}
void CPart::ChangeAllDynamicSymbolsVolumes(CScoreOperator* op, int volume, int kind) {
  m_pSystemManager->ChangeAllDynamicSymbolsVolumes(op, volume, kind);
}
void CPart::ChangeAllTempos(CScoreOperator* op, int value, int kind) {
  m_pSystemManager->ChangeAllTempos(op, value, kind);
}
void CPart::ConvertMultiRestsToMeasures(CScoreOperator* op) { m_pSystemManager->ConvertMultiRestsToMeasures(op); }
void CPart::FindSelectedChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures) {
  m_pSystemManager->FindSelectedChunks(chunks, measures);
}
void CPart::FindAllChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures, int first, int last,
                          int staff) {
  m_pSystemManager->FindAllChunks(chunks, measures, first, last, staff);
}
void CPart::FindAllMeasures(std::list<CMeasure*>& measures, int first, int last, int staff) {
  m_pSystemManager->FindAllMeasures(measures, first, last, staff);
}
void CPart::GetVoiceUsage(unsigned short* bits) const { m_pSystemManager->GetVoiceUsage(bits); }

CLongChunkData* CPart::FindLongChunkByID(unsigned int id) const {
  if (m_pSystemManager == nullptr) return nullptr;
  for (int i = 0; i < m_pSystemManager->GetNumOfStaffs(); ++i) {
    CStaff* staff = m_pSystemManager->GetStaffRef(i);
    // A staff slot can be empty, for example when a load list names a staff that was never
    // connected.
    if (staff == nullptr) continue;
    if (CLongChunkData* data = staff->FindLongChunkByID(id)) return data;
  }
  return nullptr;
}
