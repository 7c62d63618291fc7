// CInstrumentList: the playback instruments of one score document. It owns
// them (in order), gives new ones the document's identifiers, knows the solo
// instrument and the shared percussion instrument, and has the playback side
// give used instruments devices and channels when their use changes.
//
// Instruments reach the list through IInstrumentList (the library of the
// instruments lies below the MIDI model); the work that needs the MIDI model
// (the state in force on a track, undoable instrument changes) is done here.
#pragma once

#include <mutex>
#include <vector>

#include "score-base/midi-link/IInstrumentList.h"

class CMidi;
class CMidiInstrument;
class CMidiTrack;
class CScoreOperator;
class IScoreDocument;

class CInstrumentList : public IInstrumentList {
 public:
  explicit CInstrumentList(IScoreDocument* document);
  // Deletes every instrument.
  ~CInstrumentList() override;
  CInstrumentList(const CInstrumentList&) = delete;
  CInstrumentList& operator=(const CInstrumentList&) = delete;

  IScoreDocument* GetDocument() const { return m_pDocument; }
  // The MIDI model used without a document.
  void SetOtherMidi(CMidi* midi) { m_pOtherMidi = midi; }

  // A new instrument with the next identifier of the document's generator,
  // appended; null without a document. Making, adding and deleting
  // instruments may run on several threads at once.
  CMidiInstrument* MakeInstrument() override;
  // Appends the instrument (nothing when listed); one without an identifier
  // gets the next one of the document's generator. An instrument that was
  // solo before it had a list becomes the list's solo instrument.
  void AddInstrument(CMidiInstrument* instrument) override;
  // Deletes the instrument when it is listed.
  void DeleteInstrument(CMidiInstrument* instrument) override;
  const std::vector<CMidiInstrument*>& GetInstruments() const { return m_Instruments; }
  CMidiInstrument* GetInstrumentByID(unsigned int id) const;
  // After UpdateInstrumentAssignment, the first instrument on the channel.
  CMidiInstrument* GetInstrumentForChannel(unsigned char channel);
  // Made on first use: named by the string table, percussion, program 0,
  // transposition 0.
  CMidiInstrument* GetPercussionInstrument() override;
  // The instrument a new event of the track plays with: the staff voice's
  // (voice 0..3) on a staff track; otherwise the first on the channel
  // (0..15), inserted undoably when there is none.
  CMidiInstrument* OpGetInstrument(CScoreOperator* op, CMidiTrack* track, int channel, int program,
                                   bool percussion);
  // Removes, in one undo group, every instrument nothing uses except the
  // percussion instrument.
  void OpClearUnusedInstruments(CScoreOperator* op);
  // A new instrument in the list of the model's document, inserted
  // undoably; answers it.
  static CMidiInstrument* OpInsertInstrument(CScoreOperator* op, CMidi* midi, int program, int device,
                                             int channel, bool percussion, bool lock);

  // Instruments of staves first (by part, staff, voice), then by device
  // and channel.
  void Sort();
  // False while the engine holds one of the instruments; otherwise, when
  // any instrument's use changed since the last pass, sorts and has the
  // playback side assign devices and channels. True without a document.
  bool UpdateInstrumentAssignment();
  void ForceUpdateInstrumentAssignment();
  void InitInstrumentStates();
  // Pan, volume and program in force at the time, from the last track of
  // the model that uses each instrument.
  void ResetInstrumentStates(long time);
  void AllPedalsOff();

  // IInstrumentList.
  CMidiInstrument* GetSoloInstrument() const override { return m_pSolo; }
  void SetSoloInstrument(CMidiInstrument* instrument) override;
  int GetNumInstruments() const override { return static_cast<int>(m_Instruments.size()); }
  CMidiInstrument* GetInstrumentAt(int index) const override;
  int GetInstrumentSet() const override;
  CMidi* GetMidi() const override;
  bool FindValueInForce(const CMidiInstrument* instrument, CMidiTrack* track, long time, int type, int subtype,
                        int& value) const override;
  void OpRemoveInstrument(CScoreOperator* op, CMidiInstrument* instrument) override;
  void OpChangeProgram(CScoreOperator* op, CMidiInstrument* instrument, int program) override;
  void OpSetControlAtTime(CScoreOperator* op, CMidiInstrument* instrument, long time, int controller,
                          int value) override;

 private:
  bool Contains(const CMidiInstrument* instrument) const;
  unsigned int NewID() const;

  // Guards the membership: the page scores of a recognition run make their
  // staves' instruments in the document's list on several workers at once.
  mutable std::recursive_mutex m_Membership;
  std::vector<CMidiInstrument*> m_Instruments;  // owned
  CMidiInstrument* m_pSolo;
  CMidiInstrument* m_pPercussion;
  IScoreDocument* m_pDocument;
  CMidi* m_pOtherMidi;
};
