// CMidiInstrument: the sound that MIDI channel events play with: a General
// MIDI program on one channel of one output device, with volume, pan,
// transposition, mute and solo. A staff keeps one per voice and writes them
// into its record; the document's instrument list owns the instruments it
// holds (a staff releases only those that no list holds).
//
// Values of the staff's instrument template are marked, not copied: a stored
// transposition of 100 and a stored program of 255 mean "the template's";
// the Get... members resolve them. Volume and pan count as the instrument's
// own (fixed) only once set.
//
// Upward the instrument reaches its staff through IInstrumentStaff, its list
// through IInstrumentList and the playback side through the output handed
// over with SetOutput; without them it keeps its values to itself.
#pragma once

#include "framework/foundation/CString.h"
#include "score-base/midi-link/CMidiObject.h"

class CMidi;
class CMidiTrack;
class CScoreOperator;
class CStaff;
class IInstrumentList;
class IInstrumentStaff;
class IMidiInstrumentOutput;

class CMidiInstrument : public CMidiObject {
 public:
  static constexpr int kTemplateTransposition = 100;
  static constexpr unsigned char kTemplateProgram = 255;

  // Identifier none, no list; device 0, channel 0, unlocked, the template's
  // program and transposition, volume 100 and pan 64 (not its own).
  CMidiInstrument();
  CMidiInstrument(unsigned int id, IInstrumentList* list);
  // A staff whose voice slot holds this instrument forgets it.
  ~CMidiInstrument() override;
  CMidiInstrument(const CMidiInstrument&) = delete;
  CMidiInstrument& operator=(const CMidiInstrument&) = delete;

  // The playback side of every instrument (null: none).
  static void SetOutput(IMidiInstrumentOutput* output);
  static IMidiInstrumentOutput* GetOutput();

  // A new instrument with the same identifier and no list, carrying the
  // resolved program, percussion, name and transposition as its own, and
  // the voice, device, channel and lock; not pan, volume, mute or the staff.
  CMidiInstrument* Clone() const;
  // The stored program, channel, device, transposition, lock and percussion.
  void CopyInfoFrom(const CMidiInstrument* other);

  IInstrumentList* GetList() const { return m_pList; }
  void SetList(IInstrumentList* list) { m_pList = list; }
  // The MIDI model of the list's document; null without.
  CMidi* GetMidi() const;

  // Use counts, kept by the events that play with the instrument.
  int GetUseCount() const { return m_nUseCount; }
  void SetUseCount(int count) { m_nUseCount = count; }
  int GetNoteUseCount() const { return m_nNoteUseCount; }
  void SetNoteUseCount(int count) { m_nNoteUseCount = count; }
  bool IsAssignmentChanged() const { return m_bAssignmentChanged; }
  void SetAssignmentChanged(bool changed) { m_bAssignmentChanged = changed; }

  int GetDevice() const { return m_nDevice; }
  void SetDevice(int device) { m_nDevice = device; }
  unsigned char GetChannel() const { return m_nChannel; }
  void SetChannel(unsigned char channel) { m_nChannel = channel; }
  bool GetLock() const { return m_bLock; }
  void SetLock(bool lock) { m_bLock = lock; }
  void SetPercussion(bool percussion) { m_bPercussion = percussion; }
  void SetBasicInstrument(unsigned char program) { m_nBasicInstrument = program; }
  // The stored values: 255 and 100 when the template's apply.
  unsigned char GetStoredBasicInstrument() const { return m_nBasicInstrument; }
  int GetStoredTransposition() const { return m_nTransposition; }
  bool HasSpecialInstrument() const { return m_nBasicInstrument != kTemplateProgram; }
  bool HasSpecialTransposition() const { return m_nTransposition != kTemplateTransposition; }
  // Not linked, or the staff has a name of its own.
  bool HasSpecialName() const;

  // The staff voice the instrument serves (voice -1: none).
  CStaff* GetCorrespondingScoreStaff(int* voice = nullptr) const;
  // Nothing when both are unchanged; with a staff the instrument is
  // registered in its voice slot. A staff passes itself (CStaff is an
  // IInstrumentStaff).
  void SetCorrespondingScoreStaff(IInstrumentStaff* staff, int voice);
  // The voice when linked to a staff, else the channel.
  int GetVoiceOrChannel() const;

  // Resolved values.
  unsigned char GetBasicInstrument() const;
  unsigned char GetCurrentInstrument() const;
  int GetTransposition() const;
  bool GetPercussion() const;
  CString GetName() const;
  // Stores the own name; a linked staff with another name takes it too.
  void SetName(const CString& name);
  // The General MIDI name of the current program in the list's name set;
  // empty for a percussion instrument or one without a list.
  CString GetMidiInstrumentName() const;
  // The colour the views show for the instrument (0x00BBGGRR).
  unsigned long GetColor() const;

  // Values that reach the playback side (each stored first).
  int GetPan() const { return m_nPan; }
  void SetPan(int pan);
  bool IsPanFixed() const { return m_bPanFixed; }
  int GetVolume() const { return m_nVolume; }
  void SetVolume(int volume);
  bool IsVolumeFixed() const { return m_bVolumeFixed; }
  // Stores 100 when the value equals the staff template's.
  void SetTransposition(int transposition);
  // 255 (or above): the basic program is in force again.
  void SetCurrentInstrument(unsigned char program);
  // Takes program, pan, volume and transposition from the manager's state
  // of the instrument's device and channel.
  void UpdateFromDevice();
  // Engine command 129 with the flags 4 (pan fixed), 2 (volume fixed), 128
  // (muted).
  void SetTimerFlags();
  // Resets the channel and sends program, transposition, pan, volume and
  // the timer flags (only with playback).
  void InitInstrumentState();
  void AllNotesOff();
  void AllPedalsOff();

  // Mute and solo. With a solo instrument in the list every instrument on
  // another device and channel reads muted. Without a list the solo flag is
  // the instrument's own until a list takes the instrument.
  bool GetMute() const;
  // The flag goes to every instrument of the list on the same device and
  // channel.
  void SetMute(bool mute);
  bool GetSolo() const;
  void SetSolo(bool solo);
  // The solo flag the instrument keeps while it has no list.
  bool GetOwnSolo() const { return m_bSolo; }
  // True for a null other; else the same channel and device.
  bool IsSameDevChan(const CMidiInstrument* other) const;

  // The state at a playback start: what the track's last program change,
  // volume or pan controller of this instrument at or before time says;
  // the defaults (the basic program, 100, 64) without one.
  void ResetCurrentInstrument(CMidiTrack* track, long time);
  void ResetVolume(CMidiTrack* track, long time);
  void ResetPan(CMidiTrack* track, long time);

  // Undoable changes, carried out through the list.
  void OpRemove(CScoreOperator* op);
  // Nothing when the program is in force already.
  void OpChangeInstrument(CScoreOperator* op, int program);
  // Sets the controller of every track that uses the instrument at the time,
  // inserting a controller event where none is.
  void OpSetControlAtTime(CScoreOperator* op, long time, int controller, int value);

 private:
  unsigned long ChannelWord(int status, int data1, int data2) const;

  IInstrumentList* m_pList;
  int m_nUseCount;
  int m_nNoteUseCount;
  bool m_bAssignmentChanged;
  IInstrumentStaff* m_pStaff;
  int m_nVoice;
  unsigned char m_nBasicInstrument;
  unsigned char m_nCurrentInstrument;
  unsigned char m_nChannel;
  int m_nDevice;
  bool m_bLock;
  bool m_bPercussion;
  int m_nTransposition;
  int m_nPan;
  int m_nVolume;
  bool m_bMute;
  bool m_bSolo;
  bool m_bPanFixed;
  bool m_bVolumeFixed;
  CString m_strName;
};
