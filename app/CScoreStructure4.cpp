/*
 * Turns open scores into new documents laid out after a tree of documents, parts, staves and
 * voices. CMapScrStrucTree::Init fills the tree from the open scores and remembers what each cell
 * stood for; CreateDocList later reads the tree, possibly rearranged, and traces each cell back to
 * its source. CreateAllDocs requests one new document per description, and CreateDocument fills it
 * through CreateScorePart and CreatePart, which copy music by clipboard. The maps and descriptions
 * hold plain document pointers and indexes, so the source scores must stay open and unchanged in
 * structure until the copying ends.
 */
#include "app/CScoreStructure4.h"

#include <algorithm>
#include <vector>

#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "editing/CClipboard.h"
#include "framework/windows/CDocTemplate.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"
#include "services/CProgressInterface.h"

// Points to the object made last; the destructor clears it only if it still refers to the object
// being destroyed.
CScoreStructure4* CScoreStructure4::m_pThis = nullptr;

namespace {

// The first voice colour preference; voices 1 to 3 follow it.
const UINT kPrefVoiceColor = 1554;
// Width of the bars that stand for an empty segment.
const int kEmptyBarWidth = 10;

// A negative index or one past the end gives the fallback, so callers can pass -1 to mean no
// entry.
template <class T>
T At(const CMyList<T>& list, int k, T fallback) {
  POSITION pos = k >= 0 ? list.FindIndex(k) : nullptr;
  return pos != nullptr ? list.GetAt(pos) : fallback;
}

// The source staff of a segment: the staff with that index among the
// non-ossia staves of the part with that index; null when gone.
CStaff* SourceStaff(COrkenna4Doc* doc, int partIndex, int staffIndex, CPart** part) {
  *part = nullptr;
  CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
  if (score == nullptr || partIndex < 0 || partIndex >= score->GetNumOfParts()) return nullptr;
  *part = score->GetPart(partIndex);
  CSystemManager* grid = *part != nullptr ? (*part)->GetSystemManager() : nullptr;
  // The part has been handed back by now even if the staff index fails. CreatePart relies on this
  // to learn how many bars to leave blank for a staff that is gone.
  if (grid == nullptr || staffIndex < 0 || staffIndex >= grid->GetNumOfNoOssiaStaffs()) return nullptr;
  return grid->GetNoOssiaStaffRef(staffIndex);
}

// A missing part or grid counts as no bars.
int BarCount(const CPart* part) {
  const CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  return grid != nullptr ? grid->GetNumOfSystems() : 0;
}

// Marks the chosen voices of one staff (and nothing else of its part) to copy.
void MarkVoices(CPart* part, CStaff* staff, const std::vector<int>& voices) {
  // The whole part is cleared first and the staff marked after it; the other way round the
  // clearing would take the new marks away.
  part->ToCopy(false);
  staff->ToCopy(true);
  for (int m = 0; m < staff->GetNumOfMeasures(); ++m)
    if (CMeasure* measure = staff->GetMeasure(m))
      measure->ToCopyVoices(voices.data(), static_cast<int>(voices.size()), true, false);
}

// Copies the chosen voices of a source staff into target from bar offset on.
void CopyStaff(CClipboard& clipboard, CPart* sourcePart, CStaff* source, const std::vector<int>& voices,
               CStaff* target, CScoreOperator* op, ClipboardData& data, int offset) {
  // A missing ossia or target staff is passed over here, which spares the loops in CreatePart a
  // test of their own.
  if (source == nullptr || target == nullptr) return;
  MarkVoices(sourcePart, source, voices);
  CSystemManager* grid = sourcePart->GetSystemManager();
  // The clipboard wants the staff's position in the grid, which is not the index among non-ossia
  // staves that the descriptions carry.
  clipboard.CopyOneStaff(sourcePart, false, static_cast<int>(grid->FindStaffPosition(source)));
  sourcePart->ToCopy(false);
  clipboard.ConvertMultiRestsToMeasures();
  clipboard.Paste(target, op, &data, offset);
}

}  // namespace

// ---------------------------------------------------------------------------
// Description records

CScore* CScrStrucPart::GetScoreAnd(int k, int* part, int* staff) const {
  // Tries segment k first and then the voices in order, taking the first whose document still has
  // a score. With k at -1 the first step finds nothing and only the voices count. When null is
  // returned, part and staff are left untouched.
  COrkenna4Doc* doc = At<COrkenna4Doc*>(m_docs, k, nullptr);
  if (doc != nullptr && doc->GetScore() != nullptr) {
    if (part != nullptr) *part = At(m_parts, k, -1);
    if (staff != nullptr) *staff = At(m_staves, k, -1);
    return doc->GetScore();
  }
  for (POSITION pos = m_voices.GetHeadPosition(); pos != nullptr;) {
    const CScrStrucVoice& v = m_voices.GetNext(pos);
    if (v.m_pDoc == nullptr || v.m_pDoc->GetScore() == nullptr) continue;
    if (part != nullptr) *part = v.m_nPart;
    if (staff != nullptr) *staff = v.m_nStaff;
    return v.m_pDoc->GetScore();
  }
  return nullptr;
}

CScore* CScrStrucPart::GetScore(int k) const { return GetScoreAnd(k, nullptr, nullptr); }

// Falls back from the part's own segment k to its staves, trying each staff's segments before its
// voices. The part index handed back belongs to the score that was found.
CScore* CScrStrucScorePart::GetScoreAnd(int k, int* part) const {
  COrkenna4Doc* doc = At<COrkenna4Doc*>(m_docs, k, nullptr);
  if (doc != nullptr && doc->GetScore() != nullptr) {
    if (part != nullptr) *part = At(m_parts, k, -1);
    return doc->GetScore();
  }
  for (POSITION pos = m_staves.GetHeadPosition(); pos != nullptr;) {
    const CScrStrucPart& p = m_staves.GetNext(pos);
    for (int s = 0; s < p.m_docs.GetCount(); ++s)
      if (CScore* score = p.GetScoreAnd(s, part, nullptr)) return score;
    // Reached when the staff has no segment entries at all; -1 then leads straight to its voices.
    if (CScore* score = p.GetScoreAnd(-1, part, nullptr)) return score;
  }
  return nullptr;
}

CScore* CScrStrucScorePart::GetScore(int k) const { return GetScoreAnd(k, nullptr); }

// ---------------------------------------------------------------------------
// The map between the tree and the documents

CMapScrStrucTree::CMapScrStrucTree(CScrStrucTree& tree) { Init(tree); }

// Makes one cell per document, part, staff and used voice in columns 0 to 3. Each cell starts with
// itself as its only source and with its parent's identifier, and the maps record which document
// or index the identifier stands for. Documents without a score and parts without a grid get no
// cell.
bool CMapScrStrucTree::Init(CScrStrucTree& tree) {
  COrkenna4App* app = GetOrkennaApp();
  CDocTemplate* templ = app != nullptr ? app->m_pScoreTemplate : nullptr;
  int row = 0;
  for (POSITION pos = templ != nullptr ? templ->GetFirstDocPosition() : nullptr; pos != nullptr;) {
    auto* doc = dynamic_cast<COrkenna4Doc*>(templ->GetNextDoc(pos));
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    if (score == nullptr) continue;
    CScrStrucElem docCell;
    docCell.m_nID = tree.Col(0).NewID();
    docCell.m_src.assign(1, docCell.m_nID);
    // A document and a part start on the row of their first staff. The row is held to kMaxRow
    // before it is narrowed to 16 bits.
    docCell.m_nRow = static_cast<int16_t>(std::min(row, int(CScrStrucTree::kMaxRow)));
    docCell.m_names.assign(1, doc->GetTitle());
    tree.Col(0).m_elems.push_back(docCell);
    m_docMap[docCell.m_nID] = doc;
    for (int p = 0; p < score->GetNumOfParts(); ++p) {
      CPart* part = score->GetPart(p);
      CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
      if (grid == nullptr) continue;
      CScrStrucElem partCell;
      partCell.m_nID = tree.Col(1).NewID();
      partCell.m_src.assign(1, partCell.m_nID);
      partCell.m_nParent = docCell.m_nID;
      partCell.m_nRow = static_cast<int16_t>(std::min(row, int(CScrStrucTree::kMaxRow)));
      partCell.m_names.assign(1, part->GetName());
      tree.Col(1).m_elems.push_back(partCell);
      // The index within the score is stored, not a count of the cells made, so it stays right
      // when an earlier part was skipped.
      m_partMap[partCell.m_nID] = p;
      const int staves = grid->GetNumOfNoOssiaStaffs();
      // One word of voice bits per staff and one to spare, so there is an element to point to even
      // for a part without staves.
      std::vector<unsigned short> usage(static_cast<size_t>(std::max(staves, 1)) + 1, 0);
      part->GetVoiceUsage(usage.data());
      for (int s = 0; s < staves; ++s) {
        CStaff* staff = grid->GetNoOssiaStaffRef(s);
        if (staff == nullptr) continue;
        CScrStrucElem staffCell;
        staffCell.m_nID = tree.Col(2).NewID();
        staffCell.m_src.assign(1, staffCell.m_nID);
        staffCell.m_nParent = partCell.m_nID;
        staffCell.m_nRow = static_cast<int16_t>(std::min(row, int(CScrStrucTree::kMaxRow)));
        staffCell.m_names.assign(1, staff->GetName());
        tree.Col(2).m_elems.push_back(staffCell);
        m_staffMap[staffCell.m_nID] = s;
        for (int v = 0; v < 4; ++v) {
          // Bit v is set when the staff uses voice v: a value of 5 gives cells for voices 0 and 2
          // only.
          if ((usage[static_cast<size_t>(s)] & (1u << v)) == 0) continue;
          CScrStrucElem voiceCell;
          voiceCell.m_nID = tree.Col(3).NewID();
          voiceCell.m_src.assign(1, voiceCell.m_nID);
          voiceCell.m_nParent = staffCell.m_nID;
          voiceCell.m_nRow = voiceCell.m_nID;
          voiceCell.m_names.assign(1, staff->GetInstrumentName(v));
          voiceCell.m_color = g_Properties.GetOwner() != nullptr
                                  ? g_Properties->GetPropertyValue_dword(kPrefVoiceColor + static_cast<UINT>(v))
                                  : 0;
          tree.Col(3).m_elems.push_back(voiceCell);
          m_voiceMap[voiceCell.m_nID] = v;
        }
        // Each staff takes four rows whether or not it uses four voices, so a document with two
        // staves puts the next document on row 8.
        row += 4;
      }
    }
  }
  // Taken once all cells are in. Ancestors searches this copy, so later moves in the tree do not
  // change where a cell came from.
  CopyTree(tree);
  return true;
}

void CMapScrStrucTree::CopyTree(CScrStrucTree& tree) { m_orgTree.CopyColumns(tree); }

// Gives -1 for an unknown identifier, which SourceStaff later turns into a missing staff.
int CMapScrStrucTree::Lookup(const std::map<int, int>& map, int id) const {
  const auto it = map.find(id);
  return it != map.end() ? it->second : -1;
}

COrkenna4Doc* CMapScrStrucTree::DocOf(int docId) const {
  const auto it = m_docMap.find(docId);
  return it != m_docMap.end() ? it->second : nullptr;
}

// Climbs the original tree from a cell and writes the identifier of its ancestor in each column
// before col, so a voice fills parents[2], [1] and [0] with staff, part and document. It returns
// false only for a negative or unknown id; if the climb ends early the result is still true and
// the remaining entries stay -1.
bool CMapScrStrucTree::Ancestors(int col, int id, int* parents) const {
  for (int c = 0; c < col; ++c) parents[c] = -1;
  if (id < 0) return false;
  CScrStrucPos cell(col, m_orgTree.Col(col).FindIdx(id));
  if (cell.idx < 0) return false;
  for (int c = col - 1; c >= 0; --c) {
    CScrStrucPos parent;
    if (!m_orgTree.FindParent(parent, cell)) return true;
    parents[c] = m_orgTree.Elem(parent).m_nID;
    cell = parent;
  }
  return true;
}

// Children are found by scanning the whole next column for the parent's identifier, so their order
// in the description is their order in the column. The indexes count only the children of one
// parent and start again at 0 for the next.
bool CMapScrStrucTree::CreateDocList(CScrStrucTree& tree, CMyList<CScrStrucDoc>& list) {
  for (int d = 0; d < tree.Col(0).GetSize(); ++d) {
    const CScrStrucElem& docCell = tree.Col(0)[d];
    CScrStrucDoc doc;
    doc.m_nIndex = d;
    int partIndex = 0;
    for (int p = 0; p < tree.Col(1).GetSize(); ++p) {
      const CScrStrucElem& partCell = tree.Col(1)[p];
      if (partCell.m_nParent != docCell.m_nID) continue;
      CScrStrucScorePart sp;
      sp.m_nIndex = partIndex++;
      // A cell joined from several others has several sources, which become the segments in order.
      // A source without an origin still gets an entry, -1 and null, so that position k means the
      // same segment in both lists.
      for (int16_t s : partCell.m_src) {
        int up[4];
        if (!Ancestors(1, s, up)) {
          sp.m_parts.AddTail(-1);
          sp.m_docs.AddTail(static_cast<COrkenna4Doc*>(nullptr));
          continue;
        }
        sp.m_parts.AddTail(Lookup(m_partMap, s));
        sp.m_docs.AddTail(DocOf(up[0]));
      }
      sp.m_strName = partCell.JoinedNames();
      int staffIndex = 0;
      for (int st = 0; st < tree.Col(2).GetSize(); ++st) {
        const CScrStrucElem& staffCell = tree.Col(2)[st];
        if (staffCell.m_nParent != partCell.m_nID) continue;
        CScrStrucPart part;
        part.m_nIndex = staffIndex++;
        // The three lists grow together here as well. CreatePart reads document, part and staff of
        // segment k by the same index, and a skipped entry would pair a staff with the wrong
        // document.
        for (int16_t s : staffCell.m_src) {
          int up[4];
          if (!Ancestors(2, s, up)) {
            part.m_staves.AddTail(-1);
            part.m_parts.AddTail(-1);
            part.m_docs.AddTail(static_cast<COrkenna4Doc*>(nullptr));
            continue;
          }
          part.m_staves.AddTail(Lookup(m_staffMap, s));
          part.m_parts.AddTail(Lookup(m_partMap, up[1]));
          part.m_docs.AddTail(DocOf(up[0]));
        }
        int voiceIndex = 0;
        for (int v = 0; v < tree.Col(3).GetSize(); ++v) {
          const CScrStrucElem& voiceCell = tree.Col(3)[v];
          if (voiceCell.m_nParent != staffCell.m_nID) continue;
          CScrStrucVoice voice;
          voice.m_nIndex = voiceIndex++;
          // A voice padded at the front by a join takes its origin from its
          // first segment that has one.
          int origin = -1;
          for (int16_t s : voiceCell.m_src)
            if (s >= 0) {
              origin = s;
              break;
            }
          // Four entries are enough for the deepest column. With origin still at -1, Ancestors
          // returns false and the voice keeps its default values.
          int up[4];
          if (Ancestors(3, origin, up)) {
            voice.m_nVoice = Lookup(m_voiceMap, origin);
            voice.m_nStaff = Lookup(m_staffMap, up[2]);
            voice.m_nPart = Lookup(m_partMap, up[1]);
            voice.m_pDoc = DocOf(up[0]);
          }
          part.m_voices.AddTail(voice);
        }
        // The staff is appended only once its segments and voices are complete, because the list
        // holds its own element and later changes to the local would not reach it.
        sp.m_staves.AddTail(part);
      }
      doc.m_scoreParts.AddTail(sp);
    }
    list.AddTail(doc);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Building the documents

CScoreStructure4::CScoreStructure4() { m_pThis = this; }

CScoreStructure4::~CScoreStructure4() {
  if (m_pThis == this) m_pThis = nullptr;
}

CScore* CScoreStructure4::GetScore() const { return m_pDoc != nullptr ? m_pDoc->GetScore() : nullptr; }

bool CScoreStructure4::CreateAllDocs(CMyList<CScrStrucDoc>& list) {
  COrkenna4App* app = GetOrkennaApp();
  if (app == nullptr) return true;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    // The description must be in place before OnFileNew, since CreateDocument works from m_desc.
    // Clearing m_pDoc keeps GetScore from answering with the document made before.
    m_desc = list.GetNext(pos);
    m_pDoc = nullptr;
    app->m_nRequestFlags |= kRequestScoreStructure;
    app->OnFileNew();
    // A document that failed before reading the request leaves it set.
    app->m_nRequestFlags &= ~unsigned(kRequestScoreStructure);
  }
  return true;
}

// A plain function that the progress runner can call; data carries the object whose
// CreateDocumentProc does the work.
int __CScoreStructure4_CreateDocument(CProgressInterface* progress, void* data) {
  auto* self = static_cast<CScoreStructure4*>(data);
  return self != nullptr && self->CreateDocumentProc(progress) ? 1 : 0;
}

// m_pDoc is set before the run because CreateDocumentProc takes no document and reads it from
// there. A document without a score gives 0 and nothing is built.
int CScoreStructure4::CreateDocument(COrkenna4Doc* doc) {
  if (doc == nullptr || doc->GetScore() == nullptr) return 0;
  m_pDoc = doc;
  CProgressInterface progress(__CScoreStructure4_CreateDocument, this, true);
  return progress.Run();
}

bool CScoreStructure4::CreateDocumentProc(CProgressInterface* progress) {
  // At least one step is announced, even for a description without parts.
  if (progress != nullptr) progress->BeginSubproces(std::max(m_desc.m_scoreParts.GetCount(), 1));
  for (POSITION pos = m_desc.m_scoreParts.GetHeadPosition(); pos != nullptr;) {
    CreateScorePart(m_pDoc, m_desc.m_scoreParts.GetNext(pos), progress);
    if (progress != nullptr) progress->Step(1);
  }
  if (progress != nullptr) progress->EndSubproces();
  return true;
}

// Adds one part to the new score and builds its staves one after another in the same grid. A
// missing score is passed over and still counts as success.
bool CScoreStructure4::CreateScorePart(COrkenna4Doc* doc, CScrStrucScorePart& sp, CProgressInterface* progress) {
  CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
  if (score == nullptr) return true;
  auto* part = new CPart(doc->GetIDGen()->GetNewID());
  part->CreatePartEmpty(score);
  score->AddPart(part);
  if (progress != nullptr) progress->BeginSubproces(std::max(sp.m_staves.GetCount(), 1));
  int table[256];
  // The map starts with each number standing for itself, so an entry that AddNonExistVoices does
  // not change keeps its number. CreatePart uses the table to translate template indexes of the
  // source.
  for (int i = 0; i < 256; ++i) table[i] = i;
  for (POSITION pos = sp.m_staves.GetHeadPosition(); pos != nullptr;) {
    CScrStrucPart& p = sp.m_staves.GetNext(pos);
    // If segment 0 is only padding, GetScore falls back to the document of one of the voices. The
    // source's voices are added before CreatePart runs, since the copied staves refer to them.
    if (CScore* source = p.GetScore(0)) score->GetVoices().AddNonExistVoices(&source->GetVoices(), table);
    CreatePart(part, doc, p, progress, table);
    part->SetNameDirect(sp.m_strName);
    if (progress != nullptr) progress->Step(1);
  }
  CScoreOperator op(doc, nullptr, doc->GetIDGen());
  op.BeginOperation(0);
  // Done once all staves are in the part, in an operation of its own, because each CreatePart call
  // has already finished the one it opened.
  part->CorrectBracketing(&op);
  if (CSystemManager* grid = part->GetSystemManager()) grid->SetupClefsKeysInFirstHiddenMeasures(&op);
  op.FinishOperation();
  if (progress != nullptr) progress->EndSubproces();
  return true;
}

// Builds one main staff with its ossias from the segments, pasting them end to end along the bars.
// The staves are made first, then each segment is either copied at offset or left as hidden bars.
// All changes to the new part run under the one operation op.
bool CScoreStructure4::CreatePart(CPart* part, COrkenna4Doc* doc, CScrStrucPart& p, CProgressInterface* progress,
                                  int* templateMap) {
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  if (grid == nullptr || doc == nullptr) return true;
  CScoreOperator op(doc, nullptr, doc->GetIDGen());
  op.BeginOperation(0);
  const int segments = p.m_docs.GetCount();
  // The most ossias above and below any source staff.
  int above = 0;
  int below = 0;
  // A first segment with one ossia above and a second with two give two staves above; the segment
  // with fewer simply leaves the spare staff without its music.
  for (int k = 0; k < segments; ++k) {
    CPart* sourcePart = nullptr;
    if (CStaff* source = SourceStaff(At<COrkenna4Doc*>(p.m_docs, k, nullptr), At(p.m_parts, k, -1),
                                     At(p.m_staves, k, -1), &sourcePart)) {
      above = std::max(above, source->GetTopOssiasCount());
      below = std::max(below, source->GetBottomOssiasCount());
    }
  }
  // The staves: ossias above, the main staff, ossias below, all bars shown.
  std::vector<CStaff*> made;
  auto append = [&](STAFF_TYPE type) {
    // New staves always go in at the end of the grid, so the order of the calls below is the order
    // from top to bottom.
    const unsigned long at = static_cast<unsigned long>(grid->GetNumOfStaffs());
    CStaff* staff = grid->InsertNewStaff(static_cast<unsigned int>(doc->GetIDGen()->GetNewID()), type, at);
    if (staff == nullptr) return static_cast<CStaff*>(nullptr);
    // The grid may already have bars from a staff built earlier, and the new staff needs a measure
    // in each of them.
    grid->CreateMissingMeasures(grid->FindStaffPosition(staff));
    staff->ShowAll(&op);
    made.push_back(staff);
    return staff;
  };
  std::vector<CStaff*> tops;
  std::vector<CStaff*> bottoms;
  for (int i = 0; i < above; ++i) tops.push_back(append(STAFF_TYPE(1)));
  CStaff* main = append(STAFF_TYPE(0));
  for (int i = 0; i < below; ++i) bottoms.push_back(append(STAFF_TYPE(2)));
  grid->LinkMeasuresToStaves();
  std::vector<int> voices;
  for (POSITION pos = p.m_voices.GetHeadPosition(); pos != nullptr;) {
    // Voices without an origin carry a number outside 0 to 3 and are dropped, and a repeated
    // number is taken once. The resulting set applies to each segment of the staff.
    const int v = p.m_voices.GetNext(pos).m_nVoice;
    if (v >= 0 && v < 4 && std::find(voices.begin(), voices.end(), v) == voices.end()) voices.push_back(v);
  }
  // The bar where the next segment begins. Segments of 16 and 8 bars are pasted at 0 and 16 and
  // leave offset at 24.
  int offset = 0;
  bool firstSegment = true;
  for (int k = 0; k < segments && main != nullptr; ++k) {
    COrkenna4Doc* sourceDoc = At<COrkenna4Doc*>(p.m_docs, k, nullptr);
    CPart* sourcePart = nullptr;
    CStaff* source = SourceStaff(sourceDoc, At(p.m_parts, k, -1), At(p.m_staves, k, -1), &sourcePart);
    if (source == nullptr || voices.empty()) {
      // No music here: hidden bars keep the time line of the other segments.
      int target = offset == 0 ? 1 : offset;
      // A known part leaves room for its own length: at offset 8 a part of 12 bars moves the
      // target to 20. With no part, a first segment takes one bar and a later one adds none.
      if (sourcePart != nullptr) target = offset + std::max(BarCount(sourcePart), 1);
      // Only bars that the grid lacks are added; an earlier staff may have brought them in
      // already.
      while (grid->GetNumOfSystems() < target)
        grid->InsertNewSystem(static_cast<unsigned long>(grid->GetNumOfSystems()), kEmptyBarWidth, BarlineType(1));
      for (int m = offset; m < target; ++m)
        if (CMeasure* measure = main->GetMeasure(m)) measure->Show(&op, false);
      offset = target;
      continue;
    }
    if (progress != nullptr) progress->BeginSubproces(5);
    // The source part takes the new part's page setup while it is copied, so
    // that the copied bars are laid out as they will be; the source's own
    // operation is cancelled afterwards, which gives its setup back.
    CScoreOperator* sourceOp = sourceDoc->GetOperator();
    CScore* sourceScore = sourceDoc->GetScore();
    // Kept by value, so that it survives the change of setup and can be put back after the cancel.
    const CPageInfoManager sourceTemplates = sourcePart->GetPageTemplates();
    // Without an operator on the source document the setup is not swapped, but the copy still goes
    // ahead.
    if (sourceOp != nullptr) {
      sourceOp->BeginOperation(0);
      sourcePart->SetPageTemplates(sourceOp, part->GetPageTemplates(), true, progress);
    }
    if (progress != nullptr) progress->Step(1);
    // The pages are arranged after the setup has changed and before the copy, so that the
    // clipboard takes the bars in their new layout.
    sourceScore->RearrangePages(nullptr);
    CClipboard clipboard;
    clipboard.SetShowDialog(false);
    MarkVoices(sourcePart, source, voices);
    if (progress != nullptr) progress->Step(1);
    clipboard.CopyOneStaff(sourcePart, false,
                           static_cast<int>(sourcePart->GetSystemManager()->FindStaffPosition(source)));
    // The copy is in the clipboard, so the marks come off the source again.
    sourcePart->ToCopy(false);
    clipboard.ConvertMultiRestsToMeasures();
    if (progress != nullptr) progress->Step(1);
    if (sourceOp != nullptr) sourceOp->CancelOperation();
    // The cancelled operation takes back what it recorded; the part's own
    // copy of the page setup is put back as well, so that the source is
    // left exactly as it was.
    sourcePart->SetPageTemplatesDirect(sourceTemplates);
    sourceScore->RearrangePages(nullptr);
    sourceScore->RearrangePages(nullptr);
    if (progress != nullptr) progress->Step(1);
    ClipboardData data;
    data.flags[ClipboardData::kWholeBars] = true;
    // Bar widths come only from the first segment that has music.
    data.flags[ClipboardData::kBarWidths] = firstSegment;
    for (int i = 0; i < ClipboardData::kTemplates; ++i) data.templateMap[i] = templateMap[i];
    // The main staff must be pasted before the ossias, because CopyStaff fills the same clipboard
    // anew for each of them.
    clipboard.Paste(main, &op, &data, offset);
    for (int i = 0; i < source->GetTopOssiasCount() && i < static_cast<int>(tops.size()); ++i)
      CopyStaff(clipboard, sourcePart, source->GetTopOssia(i), voices, tops[static_cast<size_t>(i)], &op, data,
                offset);
    for (int i = 0; i < source->GetBottomOssiasCount() && i < static_cast<int>(bottoms.size()); ++i)
      CopyStaff(clipboard, sourcePart, source->GetBottomOssia(i), voices, bottoms[static_cast<size_t>(i)], &op,
                data, offset);
    // The main staff takes its template from the first segment with music, translated through the
    // map to the new score's numbering. Padding segments leave firstSegment set, and an index
    // outside the table leaves the staff's own template in place.
    if (firstSegment) {
      const int from = source->GetTemplateIndex();
      if (from >= 0 && from < ClipboardData::kTemplates) main->SetTemplateIndex(&op, templateMap[from]);
      firstSegment = false;
    }
    if (progress != nullptr) {
      progress->Step(1);
      progress->EndSubproces();
    }
    // Advances by the whole length of the source part, so the next segment starts after its last
    // bar.
    offset += BarCount(sourcePart);
  }
  op.FinishOperation();
  return true;
}
