// COrkenna4Doc: the score document, as the score model and the operations see
// it (IScoreDocument): its score (null when it has none), its MIDI mirror,
// its playback instruments, its undo manager, its identifier generator, its
// autosave counter, its palette state and its modified flag. The undo
// manager belongs to the document and counts its edits for autosave. The
// document makes its MIDI mirror and its instrument list with itself and
// deletes them with itself (the mirror first: its events still name the
// list's instruments).
#pragma once

#include "app/CAutoSave.h"
#include "score-base/palette-state/CPalSavedState.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiRandomStyle.h"
#include "midi/model/CStyleSwing.h"
#include "services/IPropertiesOwner.h"
#include "framework/foundation/WinTypes.h"
#include "operations/CUndoManager.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"

class CScore;

class COrkenna4Doc : public IScoreDocument {
 public:
  COrkenna4Doc() : m_pScore(nullptr), m_pMidi(new CMidi), m_Instruments(this), m_bModified(FALSE) {
    m_UndoManager.SetDocument(this);
    m_pMidi->CreateMidi(this);
  }
  ~COrkenna4Doc() override {
    delete m_pMidi;
    m_pMidi = nullptr;
  }
  COrkenna4Doc(const COrkenna4Doc&) = delete;
  COrkenna4Doc& operator=(const COrkenna4Doc&) = delete;

  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return m_pMidi; }
  CInstrumentList* GetInstrumentList() const override { return const_cast<CInstrumentList*>(&m_Instruments); }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL modified = TRUE) override { m_bModified = modified; }
  void ActionAutoSave() override { m_AutoSave.ActionAutoSave(); }
  // The palettes as this document left them, travelling in its file.
  CPalSavedState* GetPaletteState() override { return &m_PaletteState; }

  CUndoManager* GetUndoManager() { return &m_UndoManager; }
  CScoreIdGenerator* GetIDGen() override { return &m_IdGenerator; }
  CAutoSave& GetAutoSave() { return m_AutoSave; }
  BOOL IsModified() const { return m_bModified; }

  // The MIDI playback styles from the document's playback settings: swing
  // (8322) and the random style (8323) with its time and velocity ranges
  // (8324, 8326). A style switched on is added once (the random style's
  // ranges are updated when it is there); one switched off goes. Without
  // settings both count as off.
  void UpdateMidiStyles() {
    if (m_pMidi == nullptr) return;
    IPropertiesOwner* settings = GetDocProperties();
    const bool swing = settings != nullptr && settings->GetPropertyValue_bool(kSwingProperty);
    const bool random = settings != nullptr && settings->GetPropertyValue_bool(kRandomProperty);
    CMidiStylesGroup& styles = m_pMidi->GetStyles();
    if (!swing)
      m_pMidi->RemoveStyle(MIDI_GROUP_SWING);
    else if (styles.GetStyle(MIDI_GROUP_SWING) == nullptr)
      m_pMidi->AddStyle(new CStyleSwing);
    if (!random) {
      m_pMidi->RemoveStyle(MIDI_GROUP_RANDOM);
      return;
    }
    const auto timeRange = static_cast<unsigned int>(settings->GetPropertyValue_int(kRandomTimeProperty));
    const auto velocityRange = static_cast<unsigned int>(settings->GetPropertyValue_int(kRandomVelocityProperty));
    if (auto* style = dynamic_cast<CMidiRandomStyle*>(styles.GetStyle(MIDI_GROUP_RANDOM))) {
      style->SetTimeRange(timeRange);
      style->SetVelocityRange(velocityRange);
      m_pMidi->OnStyleChanged();
    } else {
      m_pMidi->AddStyle(new CMidiRandomStyle(timeRange, velocityRange));
    }
  }

 protected:
  static const unsigned int kSwingProperty = 8322;
  static const unsigned int kRandomProperty = 8323;
  static const unsigned int kRandomTimeProperty = 8324;
  static const unsigned int kRandomVelocityProperty = 8326;

  CScore* m_pScore;
  CMidi* m_pMidi;
  CInstrumentList m_Instruments;
  CUndoManager m_UndoManager;
  CScoreIdGenerator m_IdGenerator;
  CAutoSave m_AutoSave;
  CPalSavedState m_PaletteState;
  BOOL m_bModified;
};
