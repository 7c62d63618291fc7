// What the atom and editing tests share: a score in a document with an undo
// history and a score operator, and the round-trip check of one edit: done
// as one action it changes the saved bytes; undo gives back the bytes of
// before, redo the bytes of after, and a second undo those of before again.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "file-formats/native/CQVFSaver.h"
#include "operations/CAtomOperation.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "operations/IScoreDocument.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"

// Where two saved scores first differ, for failure messages; empty when
// they are equal.
inline std::string Difference(const std::vector<char>& expected, const std::vector<char>& actual) {
  if (expected == actual) return "";
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return "the bytes differ from offset " + std::to_string(at) + " (lengths " + std::to_string(expected.size()) +
         " and " + std::to_string(actual.size()) + ")";
}

// Gives every staff of the score the track-name chunk that mirrors its name,
// as naming it or choosing its template does and as loading a staff without
// one does; a score built for a test has none of its own.
inline void GiveStavesTheirNameChunks(CScore& score) {
  for (int p = 0; p < score.GetNumOfParts(); ++p) {
    CSystemManager* grid = score.GetPart(p)->GetSystemManager();
    for (int s = 0; grid != nullptr && s < grid->GetNumOfStaffs(); ++s)
      if (CStaff* staff = grid->GetStaffRef(s)) staff->UpdateNameChunk(nullptr);
  }
}

// A document that answers its score, so that the operator hands the score
// to every atom.
class EditTestDocument : public IScoreDocument {
 public:
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL modified) override { m_bModified = modified != FALSE; }
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  IPropertiesOwner* GetDocProperties() override { return m_pProperties; }

  CScore* m_pScore = nullptr;
  IPropertiesOwner* m_pProperties = nullptr;  // not owned; none by default
  bool m_bModified = false;
  CScoreIdGenerator m_Generator;
};

// A score of one part (one staff, one bar) with its undo history and
// operator.
class EditBench {
 public:
  EditBench() : m_Operator(&m_Document, &m_Undo, &m_Document.m_Generator) {
    m_Document.m_pScore = &m_Score;
    m_Undo.SetDocument(&m_Document);
    m_Score.CreateScoreEmpty(&m_Document);
    AddPart();
  }
  EditBench(const EditBench&) = delete;
  EditBench& operator=(const EditBench&) = delete;

  // Appends a part with the smallest grid.
  CPart* AddPart() {
    auto* part = new CPart(m_Document.m_Generator.GetNewID());
    part->CreatePart(&m_Score);
    m_Score.AddPart(part);
    return part;
  }
  CPart* Part(int i = 0) const { return m_Score.GetPart(i); }
  CSystemManager* Grid(int i = 0) const { return Part(i)->GetSystemManager(); }

  // The score's saved bytes.
  std::vector<char> Bytes() {
    CQVFSaver saver{CString("")};
    m_Score.Save(saver, false);
    char* data = nullptr;
    int length = saver.CopyBuffer(data);
    std::vector<char> bytes(data, data + (length > 0 ? length : 0));
    delete[] data;
    return bytes;
  }

  // Runs edit as one named action.
  void Do(const std::function<void(CScoreOperator&)>& edit) {
    m_Operator.BeginOperation(1);
    edit(m_Operator);
    m_Operator.FinishOperation();
  }

  // The round trip of one edit (see the header); what names the case in
  // failure messages.
  void ExpectRoundTrip(const std::string& what, const std::function<void(CScoreOperator&)>& edit) {
    SCOPED_TRACE(what);
    std::vector<char> before = Bytes();
    int undoable = m_Undo.GetUndoStackLength();
    Do(edit);
    std::vector<char> after = Bytes();
    EXPECT_TRUE(before != after) << "the edit changed nothing";
    ASSERT_EQ(undoable + 1, m_Undo.GetUndoStackLength()) << "the edit left no undoable action";
    ASSERT_TRUE(m_Undo.Undo());
    EXPECT_EQ("", Difference(before, Bytes())) << "undo";
    ASSERT_TRUE(m_Undo.Redo());
    EXPECT_EQ("", Difference(after, Bytes())) << "redo";
    ASSERT_TRUE(m_Undo.Undo());
    EXPECT_EQ("", Difference(before, Bytes())) << "second undo";
    ASSERT_TRUE(m_Undo.Redo());
  }

  // The same for one atom, which must execute.
  void ExpectAtomRoundTrip(const std::string& what, const std::function<CAtomOperation*()>& make) {
    ExpectRoundTrip(what, [&](CScoreOperator& op) {
      CAtomOperation* atom = make();
      if (!op.ExecuteAtom(atom)) {
        delete atom;
        ADD_FAILURE() << "the atom did not execute";
      }
    });
  }

  EditTestDocument m_Document;
  CScore m_Score;
  CUndoManager m_Undo;
  CScoreOperator m_Operator;
};
