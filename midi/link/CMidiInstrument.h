// CMidiInstrument: the sound a staff voice plays with: a General MIDI program
// on one channel of one output device, with volume, pan, transposition, mute
// and solo. A staff keeps one per voice and writes them into its record.
//
// Values of the staff's instrument template are marked, not copied: a
// transposition of 100 and a program of 255 mean "the template's". Volume
// and pan count as the instrument's own only once set.
//
// Here is what the staff and its record need; the MIDI model adds the
// instrument list, playback and the engine's state.
#pragma once

class CStaff;

class CMidiInstrument {
 public:
  static const int kTemplateTransposition = 100;
  static const unsigned char kTemplateProgram = 255;

  // Device 0, channel 0, unlocked, the template's program and
  // transposition, volume 100 and pan 64 (not its own), not muted, no solo,
  // no staff.
  CMidiInstrument();
  CMidiInstrument(const CMidiInstrument&) = delete;
  CMidiInstrument& operator=(const CMidiInstrument&) = delete;

  int GetDevice() const { return m_nDevice; }
  void SetDevice(int device) { m_nDevice = device; }
  unsigned char GetChannel() const { return m_nChannel; }
  void SetChannel(unsigned char channel) { m_nChannel = channel; }
  bool GetLock() const { return m_bLock; }
  void SetLock(bool lock) { m_bLock = lock; }
  // The stored transposition: 100 when the template's applies.
  int GetTransposition() const { return m_nTransposition; }
  void SetTransposition(int transposition) { m_nTransposition = transposition; }
  bool HasSpecialTransposition() const { return m_nTransposition != kTemplateTransposition; }
  // The stored program: 255 when the template's applies.
  unsigned char GetStoredBasicInstrument() const { return m_nBasicInstrument; }
  void SetBasicInstrument(unsigned char program) { m_nBasicInstrument = program; }
  bool HasSpecialInstrument() const { return m_nBasicInstrument != kTemplateProgram; }
  int GetVolume() const { return m_nVolume; }
  // Makes the volume the instrument's own.
  void SetVolume(int volume);
  bool IsVolumeFixed() const { return m_bVolumeFixed; }
  int GetPan() const { return m_nPan; }
  // Makes the pan the instrument's own.
  void SetPan(int pan);
  bool IsPanFixed() const { return m_bPanFixed; }
  bool GetMute() const { return m_bMute; }
  void SetMute(bool mute) { m_bMute = mute; }
  bool GetSolo() const { return m_bSolo; }
  void SetSolo(bool solo) { m_bSolo = solo; }

  // The staff voice the instrument serves (voice -1: none). The staff keeps
  // its own side of the link.
  CStaff* GetCorrespondingScoreStaff(int* voice = nullptr) const;
  void SetCorrespondingScoreStaff(CStaff* staff, int voice);

 private:
  CStaff* m_pStaff;
  int m_nVoice;
  unsigned char m_nBasicInstrument;
  unsigned char m_nChannel;
  int m_nDevice;
  bool m_bLock;
  int m_nTransposition;
  int m_nPan;
  int m_nVolume;
  bool m_bMute;
  bool m_bSolo;
  bool m_bPanFixed;
  bool m_bVolumeFixed;
};
