// CStandaloneDocument: the score document of the programs that load, convert,
// print or check a score without a window (the converter, the score printer,
// the fuzz targets). It holds the score it is given (not owned), the
// identifier generator, the document's typed properties with their defaults,
// and the playback instruments that imported parts are given. It has no MIDI
// model, no autosave and no views.
#pragma once

#include "midi/model/CInstrumentList.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "services/IPropertiesOwner.h"

class CScore;

class CStandaloneDocument : public IScoreDocument {
 public:
  CStandaloneDocument();
  CStandaloneDocument(const CStandaloneDocument&) = delete;
  CStandaloneDocument& operator=(const CStandaloneDocument&) = delete;

  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  IPropertiesOwner* GetDocProperties() override { return &m_Properties; }
  IInstrumentList* GetInstrumentList() const override { return const_cast<CInstrumentList*>(&m_Instruments); }

  CScore* m_pScore = nullptr;
  CScoreIdGenerator m_Generator;
  IPropertiesOwner m_Properties;
  CInstrumentList m_Instruments;
};
