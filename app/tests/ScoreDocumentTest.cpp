// The score document as the undo engine reaches it: its own undo manager
// counts every stored, undone and redone action towards the next autosave
// copy, but only while the document has a score.
#include <gtest/gtest.h>

#include "app/COrkenna4Doc.h"
#include "framework/windows/CCmdUI.h"
#include "midi/model/CMidiRandomStyle.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "operations/COperation.h"
#include "score-model/structure/CScore.h"
#include "services/DocumentProperties.h"

namespace {

// An action that always succeeds and inverts into another of its kind.
class CNoteAction : public COperation {
 public:
  COperation* CreateInverted() override { return new CNoteAction; }
  bool Execute() override { return true; }
};

// A document with an empty score of its own: the count looks only at
// whether there is one.
class CDocumentWithScore : public COrkenna4Doc {
 public:
  CDocumentWithScore() {
    m_pScore = new CScore;
    m_pScore->CreateScoreEmpty(this);
  }
};

TEST(ScoreDocument, EveryStoredUndoneAndRedoneActionCountsOneAutosaveEdit) {
  CDocumentWithScore doc;
  EXPECT_EQ(doc.GetUndoManager()->GetDocument(), &doc);
  doc.GetUndoManager()->AddOperation(new CNoteAction);
  doc.GetUndoManager()->AddOperation(new CNoteAction);
  EXPECT_TRUE(doc.GetUndoManager()->Undo());
  EXPECT_TRUE(doc.GetUndoManager()->Redo());
  EXPECT_EQ(doc.GetAutoSave().GetEditCount(), 4);
  EXPECT_FALSE(doc.IsModified());
}

TEST(ScoreDocument, WithoutAScoreNothingCounts) {
  COrkenna4Doc doc;
  EXPECT_FALSE(doc.HasScore());
  doc.GetUndoManager()->AddOperation(new CNoteAction);
  EXPECT_TRUE(doc.GetUndoManager()->Undo());
  EXPECT_EQ(doc.GetAutoSave().GetEditCount(), 0);
  doc.SetModifiedFlag();
  EXPECT_TRUE(doc.IsModified());
}

}  // namespace

TEST(ScoreDocument, MakesItsMidiMirrorAndInstrumentListWithItself) {
  COrkenna4Doc doc;
  ASSERT_NE(doc.GetMidi(), nullptr);
  EXPECT_EQ(doc.GetMidi()->GetDocument(), &doc);
  ASSERT_NE(doc.GetInstrumentList(), nullptr);
  EXPECT_EQ(doc.GetMidi()->GetInstrumentList(), doc.GetInstrumentList());
  // Instruments take the document's identifiers, shared with the MIDI model.
  unsigned int first = doc.GetInstrumentList()->MakeInstrument()->GetID();
  EXPECT_EQ(doc.GetIDGen()->GetNewID(), first + 1);
}

namespace {

// A document with its playback settings.
class CDocumentWithSettings : public COrkenna4Doc {
 public:
  CDocumentWithSettings() { BuildDocumentProperties(&m_Settings); }
  IPropertiesOwner* GetDocProperties() override { return &m_Settings; }
  IPropertiesOwner m_Settings;
};

}  // namespace

// What an update handler gave its command.
struct RecordedCmdUI : CCmdUI {
  void Enable(BOOL on) override { m_bOn = on != FALSE; }
  void SetCheck(int check) override { m_nCheck = check; }
  bool m_bOn = false;
  int m_nCheck = -1;
};

TEST(ScoreDocument, TheStyleCommandsToggleTheirSettingAndTheModelsStyle) {
  CDocumentWithSettings doc;
  CMidiStylesGroup& styles = doc.GetMidi()->GetStyles();
  struct Command {
    void (COrkenna4Doc::*toggle)();
    void (COrkenna4Doc::*update)(CCmdUI*);
    UINT setting;
    MidiGroupType style;
  } commands[] = {
      {&COrkenna4Doc::OnOptionsSwingPlayback, &COrkenna4Doc::OnUpdateOptionsSwingPlayback, 8322, MIDI_GROUP_SWING},
      {&COrkenna4Doc::OnRandomizer, &COrkenna4Doc::OnUpdateRandomizer, 8323, MIDI_GROUP_RANDOM},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.setting);
    for (bool on : {true, false}) {
      (doc.*c.toggle)();
      EXPECT_EQ(doc.m_Settings.GetPropertyValue_bool(c.setting), on);
      EXPECT_EQ(styles.GetStyle(c.style) != nullptr, on);
      RecordedCmdUI ui;
      (doc.*c.update)(&ui);
      EXPECT_EQ(ui.m_nCheck, on ? 1 : 0);
      EXPECT_EQ(ui.m_bOn, doc.HasScore());
    }
  }
}

TEST(ScoreDocument, PlaybackStylesFollowTheSettings) {
  CDocumentWithSettings doc;
  CMidiStylesGroup& styles = doc.GetMidi()->GetStyles();
  doc.UpdateMidiStyles();
  EXPECT_TRUE(styles.GetStyles().empty());

  doc.m_Settings.SetPropertyValue_bool(8322, true);
  doc.m_Settings.SetPropertyValue_bool(8323, true);
  doc.UpdateMidiStyles();
  doc.UpdateMidiStyles();  // switched on twice: still one of each
  ASSERT_EQ(styles.GetStyles().size(), 2u);
  ASSERT_NE(styles.GetStyle(MIDI_GROUP_SWING), nullptr);
  auto* random = dynamic_cast<CMidiRandomStyle*>(styles.GetStyle(MIDI_GROUP_RANDOM));
  ASSERT_NE(random, nullptr);
  EXPECT_EQ(random->GetTimeRange(), 5u);
  EXPECT_EQ(random->GetVelocityRange(), 15u);

  // New ranges go into the style already there.
  doc.m_Settings.SetPropertyValue_int(8324, 20);
  doc.m_Settings.SetPropertyValue_int(8326, 40);
  doc.UpdateMidiStyles();
  EXPECT_EQ(styles.GetStyle(MIDI_GROUP_RANDOM), random);
  EXPECT_EQ(random->GetTimeRange(), 20u);
  EXPECT_EQ(random->GetVelocityRange(), 40u);

  doc.m_Settings.SetPropertyValue_bool(8322, false);
  doc.UpdateMidiStyles();
  EXPECT_EQ(styles.GetStyle(MIDI_GROUP_SWING), nullptr);
  EXPECT_NE(styles.GetStyle(MIDI_GROUP_RANDOM), nullptr);
  doc.m_Settings.SetPropertyValue_bool(8323, false);
  doc.UpdateMidiStyles();
  EXPECT_TRUE(styles.GetStyles().empty());
}
