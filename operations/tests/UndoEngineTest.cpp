// The operation engine with atoms of the tests' own over a small model of
// numbered values: groups and nesting, cancelling, joining the steps of a
// drag, inverting, the undo and redo history and its drop-down lists, and
// operators without an undo manager.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "framework/windows/CListBox.h"
#include "operations/CAtomOperation.h"
#include "operations/CMultiOperation.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "platform/windows/Application.h"
#include "platform/windows/Window.h"

namespace {

// The model: objects by identifier, each holding one value. Atoms find their
// object by identifier at every execution, as the real atoms find theirs by
// identifier paths.
std::map<unsigned int, int> g_Model;

const unsigned int kJoinValue = 5;
// How many times a group asked an entry whether it joins a new atom.
int g_JoinQuestions = 0;

// Sets the value of one object; joins the steps of one drag.
class CSetValueAtom : public CAtomOperation {
 public:
  CSetValueAtom(unsigned int id, int newValue, bool joinable = false)
      : m_nID(id), m_nOld(g_Model.count(id) ? g_Model[id] : 0), m_nNew(newValue) {
    if (joinable) m_nJoinKind = kJoinValue;
  }
  CSetValueAtom(unsigned int id, int oldValue, int newValue, unsigned int joinKind)
      : m_nID(id), m_nOld(oldValue), m_nNew(newValue) {
    m_nJoinKind = joinKind;
  }

  static void DoIt(unsigned int id, int value) { g_Model[id] = value; }

  bool Execute() override {
    if (!g_Model.count(m_nID)) return false;
    DoIt(m_nID, m_nNew);
    return true;
  }
  COperation* CreateInverted() override {
    return new CSetValueAtom(m_nID, m_nNew, m_nOld, m_nJoinKind);
  }
  void SetDocument(IScoreDocument* document) override { m_pDocument = document; }
  void SetScore(CScore* score) override { m_pScore = score; }
  bool IsTheSameKind(CAtomOperation* other) override {
    auto* same = dynamic_cast<CSetValueAtom*>(other);
    return CAtomOperation::IsTheSameKind(other) && same != nullptr && same->m_nID == m_nID;
  }
  // Atoms join only on the same object: its identifier is part of the key.
  size_t GetJoinKey() const override { return m_nJoinKind * 1000003u + m_nID; }
  bool IsJoinableWith(COperation* newer) override {
    ++g_JoinQuestions;
    auto* atom = dynamic_cast<CSetValueAtom*>(newer);
    return atom != nullptr && IsTheSameKind(atom) && atom->m_nOld == m_nNew;
  }
  bool JoinWith(COperation* newer) override {
    m_nNew = static_cast<CSetValueAtom*>(newer)->m_nNew;
    delete newer;
    return true;
  }

  unsigned int m_nID;
  int m_nOld;
  int m_nNew;
  IScoreDocument* m_pDocument = nullptr;
  CScore* m_pScore = nullptr;
};

// Inserts an object under a given identifier, or deletes it keeping what
// re-creates it: the two invert into each other.
class CObjectAtom : public CAtomOperation {
 public:
  CObjectAtom(bool insert, unsigned int id, int value) : m_bInsert(insert), m_nID(id), m_nValue(value) {}
  static CObjectAtom* Delete(unsigned int id) { return new CObjectAtom(false, id, g_Model[id]); }

  bool Execute() override {
    if (m_bInsert) {
      if (g_Model.count(m_nID)) return false;
      g_Model[m_nID] = m_nValue;
    } else {
      if (!g_Model.count(m_nID)) return false;
      g_Model.erase(m_nID);
    }
    return true;
  }
  COperation* CreateInverted() override { return new CObjectAtom(!m_bInsert, m_nID, m_nValue); }
  void SetDocument(IScoreDocument*) override {}

  bool m_bInsert;
  unsigned int m_nID;
  int m_nValue;
};

// The document as the operations see it, holding its undo manager and
// identifier generator as the application's document does. Only a document
// with a score counts edits for autosave.
class TestDocument : public IScoreDocument {
 public:
  explicit TestDocument(bool withScore = false) {
    if (withScore) m_pScore = reinterpret_cast<CScore*>(&m_nScoreStandIn);
    m_UndoManager.SetDocument(this);
  }

  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL modified = TRUE) override { m_bModified = modified; }
  void ActionAutoSave() override { ++m_nEdits; }

  BOOL IsModified() const { return m_bModified; }
  int GetEditCount() const { return m_nEdits; }
  CUndoManager* GetUndoManager() { return &m_UndoManager; }
  CScoreIdGenerator* GetIDGen() override { return &m_IdGenerator; }

 private:
  int m_nScoreStandIn = 0;
  CScore* m_pScore = nullptr;
  BOOL m_bModified = FALSE;
  int m_nEdits = 0;
  CUndoManager m_UndoManager;
  CScoreIdGenerator m_IdGenerator;
};

class UndoEngine : public ::testing::Test {
 protected:
  void SetUp() override { g_Model = {{1, 10}, {2, 20}, {3, 30}}; }

  // One action of one atom setting object id to value.
  void Act(CScoreOperator& op, unsigned int nameId, unsigned int id, int value) {
    op.BeginOperation(nameId);
    EXPECT_TRUE(op.ExecuteAtom(new CSetValueAtom(id, value)));
    op.FinishOperation();
  }

  TestDocument doc{true};
  CScoreOperator op{&doc, doc.GetUndoManager(), doc.GetIDGen()};
  CUndoManager& undo = *doc.GetUndoManager();
};

TEST_F(UndoEngine, NestedOperationsMakeOneGroupNamedByTheOutermost) {
  op.BeginOperation(44010);
  op.BeginOperation(44020);
  auto* atom = new CSetValueAtom(1, 11);
  EXPECT_TRUE(op.ExecuteAtom(atom));
  EXPECT_EQ(atom->m_pDocument, &doc);
  EXPECT_EQ(g_Model[1], 11);  // changed at once, before the group closes
  op.FinishOperation();
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(undo.GetUndoStackLength(), 0);
  op.FinishOperation();
  EXPECT_EQ(op.GetDepth(), 0);
  ASSERT_EQ(undo.GetUndoStackLength(), 1);
  EXPECT_EQ(undo.GetLastOperation()->GetNameID(), 44010u);
  EXPECT_EQ(static_cast<CMultiOperation*>(undo.GetLastOperation())->GetOperations().size(), 1u);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.GetEditCount(), 1);

  // An empty action stores nothing and leaves the document alone.
  doc.SetModifiedFlag(FALSE);
  op.BeginOperation(44030);
  op.FinishOperation();
  op.FinishOperation();  // unbalanced: ignored
  EXPECT_EQ(undo.GetUndoStackLength(), 1);
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(UndoEngine, AtomsOutsideAnOperationOrFailingAreNotKept) {
  CSetValueAtom outside(1, 99);
  EXPECT_FALSE(op.ExecuteAtom(&outside));
  EXPECT_EQ(g_Model[1], 10);

  op.BeginOperation(44010);
  CSetValueAtom missing(77, 1);  // no such object: the caller keeps the atom
  EXPECT_FALSE(op.ExecuteAtom(&missing));
  EXPECT_TRUE(op.ExecuteAtom(new CSetValueAtom(2, 21)));
  op.FinishOperation();
  EXPECT_EQ(static_cast<CMultiOperation*>(undo.GetLastOperation())->GetOperations().size(), 1u);
  EXPECT_EQ(g_Model.count(77), 0u);
}

TEST_F(UndoEngine, CancelRevertsTheOpenGroupAtAnyDepth) {
  op.BeginOperation(44010);
  op.BeginOperation(0);
  op.ExecuteAtom(new CSetValueAtom(1, 11));
  op.ExecuteAtom(new CSetValueAtom(1, 12));
  op.ExecuteAtom(new CSetValueAtom(2, 22));
  op.CancelOperation();
  EXPECT_EQ(g_Model, (std::map<unsigned int, int>{{1, 10}, {2, 20}, {3, 30}}));
  EXPECT_EQ(op.GetDepth(), 0);
  EXPECT_EQ(op.GetCurrentOperation(), nullptr);
  EXPECT_EQ(undo.GetUndoStackLength(), 0);
  op.CancelOperation();  // nothing open: nothing happens
}

TEST_F(UndoEngine, UndoRedoAndANewActionDropTheRedoSide) {
  Act(op, 44001, 1, 11);
  Act(op, 44002, 1, 12);
  Act(op, 44003, 2, 21);
  EXPECT_TRUE(undo.Undo());
  EXPECT_TRUE(undo.Undo());
  EXPECT_EQ(g_Model[1], 11);
  EXPECT_EQ(g_Model[2], 20);
  EXPECT_TRUE(undo.Redo());
  EXPECT_EQ(g_Model[1], 12);
  EXPECT_TRUE(undo.Undo());
  EXPECT_EQ(undo.GetRedoStackLength(), 2);

  Act(op, 44004, 3, 31);
  EXPECT_EQ(undo.GetUndoStackLength(), 2);
  EXPECT_EQ(undo.GetRedoStackLength(), 0);
  EXPECT_FALSE(undo.CanRedo());
  EXPECT_FALSE(undo.Redo());
  EXPECT_EQ(undo.GetLastOperation()->GetNameID(), 44004u);

  EXPECT_TRUE(undo.Undo());
  EXPECT_TRUE(undo.Undo());  // the cursor goes before the first group
  EXPECT_EQ(g_Model[1], 10);
  EXPECT_FALSE(undo.CanUndo());
  EXPECT_FALSE(undo.Undo());
  EXPECT_TRUE(undo.CanRedo());
  EXPECT_EQ(undo.GetRedoStackLength(), 2);
  EXPECT_EQ(undo.GetLastOperation(), nullptr);
  EXPECT_TRUE(undo.Redo());
  EXPECT_EQ(g_Model[1], 11);
  // Each stored, undone and redone action counted one autosave edit.
  EXPECT_EQ(doc.GetEditCount(), 4 + 5 + 2);
}

TEST_F(UndoEngine, TheNewestGroupJoinsOnlyTheGroupJustBeforeIt) {
  Act(op, 44001, 1, 11);
  const COperation* first = undo.GetLastOperation();
  Act(op, 44002, 2, 21);
  const COperation* second = undo.GetLastOperation();
  Act(op, 44003, 1, 12);
  EXPECT_FALSE(undo.JoinLastInto(first)) << "not adjacent";
  EXPECT_FALSE(undo.JoinLastInto(nullptr));
  EXPECT_FALSE(undo.JoinLastInto(undo.GetLastOperation())) << "not itself";
  ASSERT_TRUE(undo.JoinLastInto(second));
  EXPECT_EQ(undo.GetUndoStackLength(), 2);
  EXPECT_EQ(undo.GetLastOperation(), second);
  EXPECT_EQ(undo.GetLastOperation()->GetNameID(), 44002u);
  // One undo takes both changes back; redo makes both again.
  ASSERT_TRUE(undo.Undo());
  EXPECT_EQ(g_Model[1], 11);
  EXPECT_EQ(g_Model[2], 20);
  ASSERT_TRUE(undo.Redo());
  EXPECT_EQ(g_Model[1], 12);
  EXPECT_EQ(g_Model[2], 21);
  // With a redo side the newest group is not the last one: nothing joins.
  ASSERT_TRUE(undo.Undo());
  Act(op, 44004, 3, 31);
  ASSERT_TRUE(undo.Undo());
  EXPECT_FALSE(undo.JoinLastInto(first));
  EXPECT_EQ(undo.GetUndoStackLength(), 1);
}

TEST_F(UndoEngine, UndoingADeletionBringsTheObjectBackUnderItsIdentifier) {
  Act(op, 44001, 3, 33);
  op.BeginOperation(44002);
  // A remover records what restores the values first, then the deletion.
  op.ExecuteAtom(new CSetValueAtom(3, 30));
  op.ExecuteAtom(CObjectAtom::Delete(3));
  op.FinishOperation();
  EXPECT_EQ(g_Model.count(3), 0u);
  undo.Undo();
  EXPECT_EQ(g_Model[3], 33);
  undo.Undo();  // the older group finds the object again by identifier
  EXPECT_EQ(g_Model[3], 30);
  undo.Redo();
  undo.Redo();
  EXPECT_EQ(g_Model.count(3), 0u);
}

TEST_F(UndoEngine, StepsOfOneDragJoin) {
  op.BeginOperation(44050);
  op.ExecuteAtom(new CSetValueAtom(1, 11, true));
  op.ExecuteAtom(new CSetValueAtom(2, 21, true));  // another object between
  op.ExecuteAtom(new CSetValueAtom(1, 12, true));
  op.ExecuteAtom(new CSetValueAtom(1, 13, true));
  g_Model[1] = 50;  // changed behind the drag's back
  op.ExecuteAtom(new CSetValueAtom(1, 14, true));
  op.FinishOperation();

  auto* group = static_cast<CMultiOperation*>(undo.GetLastOperation());
  std::vector<CSetValueAtom*> atoms;
  for (COperation* entry : group->GetOperations()) atoms.push_back(static_cast<CSetValueAtom*>(entry));
  ASSERT_EQ(atoms.size(), 3u);
  EXPECT_EQ(atoms[0]->m_nID, 1u);
  EXPECT_EQ(atoms[0]->m_nOld, 10);
  EXPECT_EQ(atoms[0]->m_nNew, 13);
  EXPECT_EQ(atoms[2]->m_nOld, 50);  // appended, not joined

  undo.Undo();
  EXPECT_EQ(g_Model[1], 10);
  EXPECT_EQ(g_Model[2], 20);
}

// A long action (respacing a whole score) records many joinable atoms on
// different objects: a new atom is compared only with the atoms of its own
// object, not with every atom before it.
TEST_F(UndoEngine, ANewAtomIsComparedOnlyWithTheAtomsOfItsObject) {
  const unsigned int kObjects = 2000;
  for (unsigned int id = 100; id < 100 + kObjects; ++id) g_Model[id] = 0;
  g_JoinQuestions = 0;
  op.BeginOperation(44050);
  for (unsigned int id = 100; id < 100 + kObjects; ++id) op.ExecuteAtom(new CSetValueAtom(id, 1, true));
  EXPECT_EQ(g_JoinQuestions, 0);
  // The second step of the first object's drag still joins its first.
  op.ExecuteAtom(new CSetValueAtom(100, 2, true));
  EXPECT_EQ(g_JoinQuestions, 1);
  op.FinishOperation();
  auto* group = static_cast<CMultiOperation*>(undo.GetLastOperation());
  EXPECT_EQ(group->GetOperations().size(), kObjects);
  EXPECT_EQ(static_cast<CSetValueAtom*>(group->GetOperations().front())->m_nNew, 2);
  undo.Undo();
  EXPECT_EQ(g_Model[100], 0);
  EXPECT_EQ(g_Model[100 + kObjects - 1], 0);
}

TEST_F(UndoEngine, InverseOfAGroup) {
  CMultiOperation group(CString("Move"));
  group.AddOperation(new CSetValueAtom(1, 10, 11, 0));
  group.AddOperation(new CSetValueAtom(2, 20, 21, 0));
  COperation* inverted = group.CreateInverted();
  EXPECT_EQ(CString(inverted->GetName()), CString("Move - inverted"));
  EXPECT_EQ(inverted->GetNameID(), 0u);
  auto& entries = static_cast<CMultiOperation*>(inverted)->GetOperations();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(static_cast<CSetValueAtom*>(entries.front())->m_nID, 2u);
  EXPECT_EQ(static_cast<CSetValueAtom*>(entries.front())->m_nNew, 20);
  EXPECT_EQ(static_cast<CSetValueAtom*>(group.GetOperations().front())->m_nID, 1u);

  // Entries whose target is gone are skipped; the others still run.
  g_Model.erase(2);
  g_Model[1] = 11;
  EXPECT_TRUE(inverted->Execute());
  EXPECT_EQ(g_Model[1], 10);
  delete inverted;
}

TEST_F(UndoEngine, DropDownListsShowAtMostAThousandNamesNewestFirst) {
  for (unsigned int i = 0; i < 1200; ++i) Act(op, 44000 + i, 1, static_cast<int>(i));
  std::vector<unsigned int> names = undo.GetContentsList(ID_EDIT_UNDO);
  ASSERT_EQ(names.size(), 1000u);
  EXPECT_EQ(names.front(), 45199u);
  EXPECT_EQ(names.back(), 44200u);
  EXPECT_EQ(undo.GetUndoStackLength(), 1200);
  EXPECT_TRUE(undo.GetContentsList(ID_EDIT_REDO).empty());

  for (int i = 0; i < 3; ++i) undo.Undo();
  EXPECT_EQ(undo.GetContentsList(ID_EDIT_REDO), (std::vector<unsigned int>{45197, 45198, 45199}));
  EXPECT_EQ(undo.GetContentsList(ID_EDIT_UNDO).front(), 45196u);
  EXPECT_TRUE(undo.GetContentsList(33212).empty());
}

TEST(ScoreOperator, WithoutUndoManagerAtomsChangeTheModelAndNothingIsKept) {
  g_Model = {{1, 10}};
  TestDocument doc;
  CScoreOperator op(&doc, nullptr, nullptr);
  op.BeginOperation(0);
  EXPECT_TRUE(op.ExecuteAtom(new CSetValueAtom(1, 11)));
  op.FinishOperation();
  EXPECT_EQ(g_Model[1], 11);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetUndoManager()->GetUndoStackLength(), 0);
  // Its own generator hands out identifiers from 1.
  EXPECT_EQ(op.GetNewID(), 1u);
  EXPECT_EQ(op.GetNewID(), 2u);
  EXPECT_EQ(doc.GetIDGen()->GetLastID(), 0u);

  // A score of its own goes to every atom it executes.
  int pageScore = 0;
  op.SetScore(reinterpret_cast<CScore*>(&pageScore));
  op.BeginOperation(0);
  auto* atom = new CSetValueAtom(1, 12);
  op.ExecuteAtom(atom);
  EXPECT_EQ(atom->m_pScore, reinterpret_cast<CScore*>(&pageScore));
  op.FinishOperation();

  // A history without a score document counts no autosave edits.
  TestDocument noScore;
  CScoreOperator recorder(&noScore, noScore.GetUndoManager(), noScore.GetIDGen());
  recorder.BeginOperation(44181);
  recorder.ExecuteAtom(new CSetValueAtom(1, 13));
  recorder.FinishOperation();
  EXPECT_EQ(noScore.GetUndoManager()->GetUndoStackLength(), 1);
  EXPECT_EQ(noScore.GetEditCount(), 0);
  EXPECT_EQ(recorder.GetNewID(), 1u);
  EXPECT_EQ(noScore.GetIDGen()->GetLastID(), 1u);
}

}  // namespace

// The drop-down's list box holds the names' texts, the next undo first.
TEST_F(UndoEngine, TheDropDownListBoxShowsTheNamesTexts) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  plat::Window* window = plat::Window::create(plat::Window::kModalWindow, 0, plat::makeRect(0, 0, 200, 200));
  ASSERT_NE(window, nullptr);
  CWnd host;
  ASSERT_TRUE(host.Attach(HandleOf(window->handle())));
  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD, CRect(0, 0, 150, 150), &host, 1));
  list.AddString("stale");
  Act(op, 61440, 1, 11);  // "Open"
  Act(op, 57345, 2, 21);  // "Ready"
  undo.UpdateContentsList(&list, ID_EDIT_UNDO);
  ASSERT_EQ(list.GetCount(), 2);
  CString first, second;
  list.GetText(0, first);
  list.GetText(1, second);
  EXPECT_EQ(first, CString("Ready"));
  EXPECT_EQ(second, CString("Open"));
  undo.UpdateContentsList(&list, ID_EDIT_REDO);
  EXPECT_EQ(list.GetCount(), 0);
  undo.Undo();
  undo.UpdateContentsList(&list, ID_EDIT_REDO);
  ASSERT_EQ(list.GetCount(), 1);
  list.GetText(0, first);
  EXPECT_EQ(first, CString("Ready"));
  undo.UpdateContentsList(&list, 1);
  EXPECT_EQ(list.GetCount(), 0);
  list.DestroyWindow();
  host.m_children.clear();
  host.Detach();
  window->dispose();
}
