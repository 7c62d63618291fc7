// The score-structure builder. CMapScrStrucTree fills the editor's tree
// from the open score documents and remembers which part, staff and voice of
// which document every initial cell stands for; after the user has edited
// the tree it turns it into a list of document descriptions.
// CScoreStructure4 then creates one new score document per description and
// fills it by copying the music of the source staves, segment after segment,
// through a private score clipboard.
//
// The main frame's score-structure command drives the run: the editor and
// the map over its tree, the dialog, CreateDocList, then CreateAllDocs with
// the application's creating-documents flag set. Main thread only, but for
// CreateDocumentProc, which runs as a progress job while the main thread
// shows the progress display.
#pragma once

#include <map>

#include "framework/foundation/CList.h"
#include "framework/foundation/CString.h"
#include "ui/CScrStrucTree.h"

class COrkenna4Doc;
class CPart;
class CProgressInterface;
class CScore;

// A CList of records that copies element by element.
template <class T>
class CMyList : public CList<T> {
 public:
  CMyList() = default;
  CMyList(const CMyList& other) : CList<T>() { CopyFrom(other); }
  CMyList& operator=(const CMyList& other) {
    if (this != &other) {
      this->RemoveAll();
      CopyFrom(other);
    }
    return *this;
  }

 private:
  void CopyFrom(const CMyList& other) {
    for (POSITION pos = other.GetHeadPosition(); pos != nullptr;) this->AddTail(other.GetNext(pos));
  }
};

// One voice of a new staff and where it comes from.
struct CScrStrucVoice {
  int m_nIndex = -1;       // index within its staff record
  int m_nVoice = -1;       // source voice number, 0 to 3
  int m_nStaff = -1;       // source staff index among the part's non-ossia staves
  int m_nPart = -1;        // source part index
  COrkenna4Doc* m_pDoc = nullptr;
};

// One new staff: per segment the source staff, part and document (-1, -1
// and null for an empty segment).
struct CScrStrucPart {
  int m_nIndex = -1;
  CMyList<int> m_staves;
  CMyList<int> m_parts;
  CMyList<COrkenna4Doc*> m_docs;
  CMyList<CScrStrucVoice> m_voices;

  // The score of segment k with its part and staff indexes; when the segment
  // has no document, the first score found through the voice records; null
  // when none.
  CScore* GetScore(int k) const;
  CScore* GetScoreAnd(int k, int* part, int* staff) const;
};

// One new score part: per segment the source part and document.
struct CScrStrucScorePart {
  int m_nIndex = -1;
  CMyList<int> m_parts;
  CMyList<COrkenna4Doc*> m_docs;
  CMyList<CScrStrucPart> m_staves;
  CString m_strName;

  CScore* GetScore(int k) const;
  CScore* GetScoreAnd(int k, int* part) const;
};

// One new document.
struct CScrStrucDoc {
  int m_nIndex = -1;  // its document cell
  CMyList<CScrStrucScorePart> m_scoreParts;
};

class CMapScrStrucTree {
 public:
  explicit CMapScrStrucTree(CScrStrucTree& tree);
  // Fills the tree from the open score documents and keeps a copy of it.
  bool Init(CScrStrucTree& tree);
  void CopyTree(CScrStrucTree& tree);
  // One description per document cell of the (edited, sorted) tree.
  bool CreateDocList(CScrStrucTree& tree, CMyList<CScrStrucDoc>& list);

  std::map<int, int> m_voiceMap;  // voice cell -> voice number in its staff
  std::map<int, int> m_staffMap;  // staff cell -> index among the part's non-ossia staves
  std::map<int, int> m_partMap;   // score-part cell -> index in its score
  std::map<int, COrkenna4Doc*> m_docMap;
  CScrStrucTree m_orgTree;

 private:
  // The initial cell of column col with identifier id and its ancestors'
  // identifiers (-1 where missing).
  bool Ancestors(int col, int id, int* parents) const;
  COrkenna4Doc* DocOf(int docId) const;
  int Lookup(const std::map<int, int>& map, int id) const;
};

class CScoreStructure4 {
 public:
  CScoreStructure4();
  virtual ~CScoreStructure4();
  CScoreStructure4(const CScoreStructure4&) = delete;
  CScoreStructure4& operator=(const CScoreStructure4&) = delete;

  // A new document per description, made through the application's new-file
  // command with the score-structure request set.
  bool CreateAllDocs(CMyList<CScrStrucDoc>& list);
  // Fills the new document from the current description as a progress job;
  // 0 when doc is null or has no score.
  int CreateDocument(COrkenna4Doc* doc);
  CScore* GetScore() const;

  bool CreateDocumentProc(CProgressInterface* progress);
  bool CreateScorePart(COrkenna4Doc* doc, CScrStrucScorePart& sp, CProgressInterface* progress);
  bool CreatePart(CPart* part, COrkenna4Doc* doc, CScrStrucPart& p, CProgressInterface* progress, int* templateMap);

  CScrStrucDoc m_desc;
  COrkenna4Doc* m_pDoc = nullptr;
  // The one live builder; the new document reaches it through this.
  static CScoreStructure4* m_pThis;
};

int __CScoreStructure4_CreateDocument(CProgressInterface* progress, void* data);
