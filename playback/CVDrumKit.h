// CVDrumKit: the virtual drum kit, which lets the computer keyboard play
// percussion notes. It is a single object for the whole application: the
// first GetInstance makes it and DeleteInstance (at exit) deletes it. A kit
// made directly registers itself as the instance too; a kit that goes
// leaves the registration only when it names that kit.
//
// This holds the kit's single-instance bookkeeping; the keys, their
// settings and the notes they play come with the recording side of the
// playback subsystem. Main thread only.
#pragma once

class CVDrumKit {
 public:
  // Registers the new kit as the single instance.
  CVDrumKit();
  // Clears the registration when it names this kit.
  virtual ~CVDrumKit();

  CVDrumKit(const CVDrumKit&) = delete;
  CVDrumKit& operator=(const CVDrumKit&) = delete;

  // The single kit, made on first use.
  static CVDrumKit* GetInstance();
  // Deletes the kit when there is one.
  static void DeleteInstance();

 private:
  static CVDrumKit* m_pInstance;
};
