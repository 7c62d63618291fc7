#include "services/ApplicationProperties.h"

#include "framework/foundation/Win32Keyboard.h"

#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"
#include "services/PathUtils.h"

namespace {

const bool kFromProfile = true;
// Recognition settings start from their defaults on every run; a change is
// still written to the profile.
const bool kFromDefault = false;

void Bool(IPropertiesOwner* o, UINT id, bool value, bool fromProfile = kFromProfile) {
  o->CreateItem_bool(id, fromProfile, value);
}
void Int(IPropertiesOwner* o, UINT id, int value, bool fromProfile = kFromProfile) {
  o->CreateItem_int(id, fromProfile, value);
}
void Colour(IPropertiesOwner* o, UINT id, DWORD colour) { o->CreateItem_dword(id, kFromProfile, colour); }
void Dword(IPropertiesOwner* o, UINT id, DWORD value) { o->CreateItem_dword(id, kFromProfile, value); }
void Text(IPropertiesOwner* o, UINT id, const CString& value, bool emptyMeansDefault = false) {
  o->CreateItem_string(id, kFromProfile, value, emptyMeansDefault);
}

}  // namespace

DWORD DefaultDrumKitKey(int note) {
  // The characters of the virtual drum kit's default keys, as Win32 key scans.
  struct Key {
    int note;
    char ch;
  };
  static const Key kKeys[] = {
      {35, 'z'}, {36, 'x'}, {38, 'c'}, {40, 'v'}, {41, 'a'}, {42, 'n'}, {44, 'm'}, {45, 's'},
      {46, ','}, {48, 'd'}, {49, 'j'}, {51, 'h'}, {54, 'b'}, {63, 'g'}, {64, 'f'}, {81, 'k'},
  };
  for (const Key& k : kKeys)
    if (k.note == note) return static_cast<DWORD>(static_cast<WORD>(VkKeyScanA(k.ch)));
  return 0;
}

void BuildApplicationProperties(IPropertiesOwner* o) {
  o->InitializeProperties(true);
  CString caption;
  caption.LoadString(54017);
  o->SetPropertiesDialogCaption(caption);

  // General behaviour of windows and palettes, and what follows recognition.
  o->CreatePage(50002);
  o->CreateGroup(51003, CRect(0, 0, 500, 70));
  Bool(o, 64, true);    // recycle palette windows
  Bool(o, 68, true);    // palettes follow the active document
  o->CreateGroup(53017, CRect(0, 80, 500, 130));
  Bool(o, 83, true);    // open the console and the instrument editor with a document
  o->CreateGroup(52029, CRect(0, 140, 500, 230));
  Bool(o, 65, true);    // active staff highlighted
  Bool(o, 66, false);   // page margins drawn
  Bool(o, 73, true);    // set when the overlay pane closes
  o->CreateGroup(52035, CRect(0, 240, 500, 310));
  Bool(o, 67, true);    // start-up command
  o->CreateGroup(54050, CRect(0, 320, 500, 430));
  Bool(o, 8249, true);  // first dialog after recognition
  Bool(o, 8250, true);  // second dialog after recognition
  Bool(o, 530, true);   // unify the score after recognition
  Bool(o, 532, false);  // recognise guitar chord lines

  // Pages of new page layouts.
  o->CreatePage(50028);
  o->CreateGroup(50029, CRect(0, 0, 500, 80));
  Int(o, 50, 0);        // page type
  Int(o, 51, 0);        // page orientation
  o->CreateGroup(50066, CRect(0, 90, 500, 170));
  Bool(o, 52, true);    // centre the score on the page

  // Units and zoom.
  o->CreatePage(50000);
  o->CreateGroup(51000, CRect(0, 0, 500, 50));
  Int(o, 48, 0);        // measuring unit: 0 inches, 1 centimetres
  o->CreateGroup(51001, CRect(0, 50, 500, 160));
  o->CreateItem_double(49, kFromProfile, 4.3);  // length from which views compute their zoom

  o->CreatePage(52046);
  o->CreateGroup(52046, CRect(0, 0, 500, 70));
  Bool(o, 72, true);
  Int(o, 70, 4);        // seconds until tablature note entry ends

  // Drawing colours.
  o->CreatePage(50001);
  o->CreateGroup(51002, CRect(0, 0, 500, 308));
  Colour(o, 1552, 0x000000);
  Colour(o, 1553, 0xFFAAFF);
  Colour(o, 1554, 0x000000);
  Colour(o, 1555, 0x0000CC);
  Colour(o, 1556, 0x00CC00);
  Colour(o, 1557, 0xCC0000);
  Colour(o, 1558, 0x999999);
  Colour(o, 1569, 0x808080);
  Colour(o, 1570, 0x804000);
  Colour(o, 1559, 0x999999);
  Colour(o, 1560, 0x9999FF);
  Colour(o, 1562, 0x99FF99);
  Colour(o, 1563, 0xFF9999);
  Colour(o, 1564, 0x408080);
  Colour(o, 1568, 0xF9EDD7);
  Colour(o, 1565, 0x00FFFF);
  Colour(o, 1567, 0xFFD639);
  Colour(o, 1566, 0xFFFFFF);
  Colour(o, 1561, 0xC0FFFF);
  o->CreateGroup(52042, CRect(0, 320, 500, 370));
  Bool(o, 1539, false);

  // Instruments given to recognised staves, and MIDI channel colours.
  o->CreatePage(50005);
  o->CreateGroup(12001, CRect(0, 0, 500, 150));
  Int(o, 1872, 9);
  Int(o, 1873, 0);
  Int(o, 1874, 1);
  Int(o, 1875, 21);
  Int(o, 1876, 0);
  Int(o, 1877, 1);
  Int(o, 1878, 66);
  Int(o, 1879, 67);
  Int(o, 1880, 0);
  Int(o, 1881, 1);
  o->CreateGroup(51005, CRect(0, 160, 500, 392));
  static const DWORD kChannelColours[16] = {
      0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x0080FF,
      0x808080, 0x000080, 0x008000, 0x800000, 0x808000, 0x800080, 0x008080, 0xC0C0C0,
  };
  for (UINT channel = 1; channel <= 16; ++channel)
    Colour(o, 1284 + channel - 1, kChannelColours[channel - 1]);

  // Karaoke view.
  o->CreatePage(51007);
  o->CreateGroup(51008, CRect(0, 0, 500, 130));
  Colour(o, 1445, 0xFFFFFF);
  Colour(o, 1446, 0x8000FF);
  Colour(o, 1447, 0x800040);
  Int(o, 1453, 0);
  o->CreateGroup(51012, CRect(0, 140, 500, 245));
  Bool(o, 1448, false);  // dashes and underlines
  Int(o, 1449, 0);       // scroll mode
  Int(o, 1451, 0);       // ball frequency
  Int(o, 1452, 2);       // text size

  // Autosave.
  o->CreatePage(50020);
  o->CreateGroup(50021, CRect(0, 0, 500, 120));
  Int(o, 112, 2);        // 0 by time, 1 by edits, 2 both, 3 never
  Int(o, 116, 10);       // minutes
  Int(o, 118, 30);       // edits

  // Editing dialogs.
  o->CreatePage(50004);
  o->CreateGroup(51004, CRect(0, 0, 500, 70));
  Int(o, 769, 0);
  Bool(o, 770, true);
  Bool(o, 539, true);
  o->CreateGroup(50003, CRect(0, 80, 500, 190));
  Bool(o, 80, true);
  Bool(o, 1061, true);
  Bool(o, 1063, true);
  o->CreateGroup(50007, CRect(0, 200, 500, 270));
  Int(o, 1442, 1);       // answer when saving as a MIDI file
  Bool(o, 1443, true);   // ask when saving as a MIDI file
  o->CreateGroup(50027, CRect(0, 280, 500, 330));
  Bool(o, 81, true);

  // Scanning.
  o->CreatePage(50037);
  o->CreateGroup(50037, CRect(0, 0, 500, 70));
  o->CreateItem_command(217, 32868);  // choose the scanner
  Bool(o, 1808, false);

  o->CreatePage(50062);
  o->CreateGroup(50004, CRect(0, 0, 500, 60));
  Bool(o, 2034, true);
  Bool(o, 2036, true);

  CommonProperties(o);
}

void BuildApplicationHiddenProperties(IPropertiesOwner* o, const CString& pluginListDefault) {
  o->InitializeHiddenProperties(true);

  Bool(o, 82, true);     // ask whether to show the quick reference guide
  Bool(o, 96, true);     // associate dialog
  Text(o, 147, "");      // custom instrument-names file
  Dword(o, 160, 3);      // voice display flags
  Int(o, 177, 0);        // kind of file last chosen when opening
  Int(o, 193, 0);
  Int(o, 194, 1);
  Int(o, 195, 1);
  Dword(o, 196, 0xCC0020);
  Dword(o, 197, 0);
  Dword(o, 208, 0x000196);  // scanning flags
  Int(o, 209, 350);
  Int(o, 210, -25);
  Bool(o, 215, true);
  Int(o, 216, 8);        // pixel depth of scanning
  Int(o, 224, 0);        // score type last chosen for a new score
  Int(o, 225, 2);        // the custom score type's settings
  Int(o, 226, 3);
  Int(o, 230, 4);
  Int(o, 227, 317);
  Int(o, 228, 400);
  Int(o, 229, 50);
  Int(o, 264, 0);        // recognition procedure
  Text(o, 265, "");      // score file last opened or saved

  // Folders of the open and save dialogs.
  CString documents = GetDocumentsDir();
  CString images;
  images.LoadString(63539);
  Text(o, 266, documents);
  Text(o, 267, documents);
  Text(o, 268, documents);
  Text(o, 269, documents + images);

  // Recognition settings.
  Int(o, 513, 6, kFromDefault);  // tablature strings
  Bool(o, 515, true, kFromDefault);
  Bool(o, 516, false, kFromDefault);  // lyric lines
  Bool(o, 517, true, kFromDefault);   // slurs and ties
  Bool(o, 520, false, kFromDefault);
  Bool(o, 522, true, kFromDefault);   // dynamics
  Bool(o, 523, false, kFromDefault);  // articulations on stems
  Int(o, 524, 0, kFromDefault);
  Int(o, 525, 1, kFromDefault);
  Int(o, 526, 0, kFromDefault);
  Bool(o, 529, false, kFromDefault);
  Bool(o, 531, false, kFromDefault);  // tablature numbers
  Bool(o, 533, true, kFromDefault);   // tuplets
  Bool(o, 534, false, kFromDefault);  // text lines
  Bool(o, 535, false, kFromDefault);  // guitar frets and chord lines
  Bool(o, 544, false);
  Bool(o, 545, true);
  Bool(o, 546, true);
  Bool(o, 547, false, kFromDefault);

  // Stored page-type settings.
  static const int kPageType[6] = {6, 1, 2, 0, 0, 1};
  for (UINT i = 0; i < 6; ++i) Int(o, 784 + i, kPageType[i]);

  // Playback of spanners, dynamics, tempo words and articulations.
  Int(o, 1023, 40);
  Int(o, 1024, 90);
  Int(o, 1025, 40);
  Int(o, 1026, 110);
  Int(o, 1027, 25);
  Int(o, 1028, 40);
  Int(o, 1029, 110);
  Int(o, 1030, 8);
  static const int kDynamicsVelocity[16] = {0,   0,   0,   45,  55,  65, 75,  85,
                                            95,  105, 115, 110, 110, 35, 125, 80};
  for (UINT i = 0; i < 16; ++i) Int(o, 1031 + i, kDynamicsVelocity[i]);
  static const int kAccelerando[6] = {100, 150, 100, 35, 100, 50};
  for (UINT i = 0; i < 6; ++i) Int(o, 1047 + i, kAccelerando[i]);
  for (UINT t = 1; t <= 8; ++t) Int(o, 1052 + t, static_cast<int>(30 * t));  // tempo words 1 to 8
  Int(o, 1062, 32);
  Int(o, 1064, 30);
  Int(o, 1065, 25);
  Int(o, 1066, 50);
  Int(o, 1068, 50);
  Int(o, 1067, 0);       // tempo word 9

  // MIDI console and views.
  Int(o, 1280, 100);
  Int(o, 1281, 100);
  Int(o, 1282, 0);
  Int(o, 1283, 1);

  // Keys of the virtual drum kit, drum note = identifier - 1301.
  for (int note = 0; note < 128; ++note) Dword(o, 1301 + note, DefaultDrumKitKey(note));

  // Recording and metronome.
  Bool(o, 1429, true);
  Bool(o, 1430, false);
  Bool(o, 1431, true);
  Bool(o, 1432, true);
  Bool(o, 1433, true);
  Int(o, 1434, 42);
  Int(o, 1435, 42);
  Int(o, 1436, 120);
  Int(o, 1437, 90);
  Int(o, 1438, 0);
  Int(o, 1439, 9);
  Bool(o, 1440, false);
  Int(o, 1441, 2);
  Bool(o, 1444, false);

  Int(o, 1536, 0);
  Int(o, 1537, 0);       // counter of the autosave file names
  Bool(o, 1809, true);

  // The instrument plug-ins, one per line.
  CString plugins = pluginListDefault;
  if (!plugins.IsEmpty() && plugins[plugins.GetLength() - 1] != '\n') plugins += '\n';
  Text(o, 1824, plugins, true);
  Bool(o, 1825, false);
}
