// CMusicXmlNumberManager: the "number" attributes of one kind of spanning
// notation (slurs, ties, tuplets, ...). Six slots, each holding the
// identifier of the spanner whose notation is open (0 = free); numbers are
// the 1-based slot positions. A seventh open spanner gets no number.
#pragma once

class CMusicXmlNumberManager {
 public:
  static const int kSlots = 6;

  CMusicXmlNumberManager() { Zero(); }

  // Stores the key in the first free slot: its number, or 0 when all are taken.
  int Assign(unsigned int key) {
    for (int i = 0; i < kSlots; ++i)
      if (m_Keys[i] == 0) {
        m_Keys[i] = key;
        return i + 1;
      }
    return 0;
  }
  // The number of the slot holding the key; 0 when none does.
  int Find(unsigned int key) const {
    for (int i = 0; i < kSlots; ++i)
      if (m_Keys[i] == key && key != 0) return i + 1;
    return 0;
  }
  // Frees the key's slot and answers its number; 0 when none holds it.
  int Remove(unsigned int key) {
    const int number = Find(key);
    if (number != 0) m_Keys[number - 1] = 0;
    return number;
  }
  void Zero() {
    for (unsigned int& key : m_Keys) key = 0;
  }

 private:
  unsigned int m_Keys[kSlots];
};
