#include "services/ApplicationProperties.h"

#include "framework/foundation/Win32Keyboard.h"

#include "services/CPMGenerator.h"
#include "services/DocumentProperties.h"
#include "services/SWndDescr.h"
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

CPMGenerator* G(IPropertiesOwner* o) { return o->GetGenerator(); }

CString Loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// A check box in a group, at row y of the group's items.
void Check(IPropertiesOwner* o, UINT id, bool value, UINT label, int y) {
  Bool(o, id, value);
  G(o)->ItemCheck(label, CRect(0, y, 480, y + 20), PROPERTY_LINK_BOUND);
}

// A drop-down list of entries with its label at its left.
void List(IPropertiesOwner* o, UINT id, int value, UINT label, std::list<UINT> entries, int y,
          int labelWidth = 150) {
  Int(o, id, value);
  G(o)->ItemStatic(label, CRect(0, y + 3, labelWidth, y + 21), 0, 0, 0);
  G(o)->ItemCombo(&entries, CRect(labelWidth + 10, y, labelWidth + 200, y + 24), PROPERTY_LINK_BOUND, false);
}

// A number field with its spin control, its label at its left.
void Spin(IPropertiesOwner* o, UINT id, int value, UINT label, int minimum, int maximum, int y, int x = 0,
          int labelWidth = 250) {
  Int(o, id, value);
  G(o)->ItemStatic(label, CRect(x, y + 5, x + labelWidth, y + 23), 0, 0, 0);
  G(o)->ItemEdit(CRect(x + labelWidth + 10, y, x + labelWidth + 90, y + 28), PROPERTY_LINK_BOUND, WND_SPIN,
                 minimum, maximum, nullptr, CString());
}

// A colour: its label, the button that opens the colour dialog, and a
// swatch of the working colour, on one line from x.
void ColourRow(IPropertiesOwner* o, UINT id, DWORD colour, const CString& label, int x, int y) {
  Colour(o, id, colour);
  G(o)->ItemStatic(label, CRect(x, y + 4, x + 116, y + 22), 0, 0, 0);
  G(o)->ItemButton(52004, CRect(x + 118, y, x + 210, y + 24), PROPERTY_LINK_BOUND);
  G(o)->ItemStatic(CString(), CRect(x + 213, y + 2, x + 239, y + 22), PROPERTY_LINK_AUXILIARY, 0, 0);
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

void BuildApplicationProperties(IPropertiesOwner* o, const std::list<CString>& instrumentNames) {
  o->InitializeProperties(true);
  CString caption;
  caption.LoadString(54017);
  o->SetPropertiesDialogCaption(caption);

  // General behaviour of windows and palettes, and what follows recognition.
  o->CreatePage(50002);
  o->CreateGroup(51003, CRect(0, 0, 500, 70));
  Check(o, 64, true, 52019, 0);     // recycle palette windows
  Check(o, 68, true, 52044, 24);    // palettes follow the active document
  o->CreateGroup(53017, CRect(0, 80, 500, 130));
  Check(o, 83, true, 64219, 0);     // open the console and the instrument editor with a document
  o->CreateGroup(52029, CRect(0, 140, 500, 230));
  Check(o, 65, true, 52030, 0);     // active staff highlighted
  Check(o, 66, false, 52032, 22);   // page margins drawn
  Check(o, 73, true, 22503, 44);    // set when the overlay pane closes
  o->CreateGroup(52035, CRect(0, 240, 500, 310));
  Check(o, 67, true, 52036, 0);     // start-up command
  o->CreateGroup(54050, CRect(0, 320, 500, 430));
  Check(o, 8249, true, 54052, 0);   // first dialog after recognition
  Check(o, 8250, true, 54051, 20);  // second dialog after recognition
  Check(o, 530, true, 54067, 40);   // unify the score after recognition
  Check(o, 532, false, 54069, 60);  // recognise guitar chord lines

  // Pages of new page layouts.
  o->CreatePage(50028);
  o->CreateGroup(50029, CRect(0, 0, 500, 80));
  List(o, 50, 0, 52040, {46008, 46007, 46009}, 0);  // page type
  List(o, 51, 0, 52041, {46005, 46006}, 26);        // page orientation
  o->CreateGroup(50066, CRect(0, 90, 500, 170));
  Check(o, 52, true, 50067, 0);     // centre the score on the page

  // Units and zoom.
  o->CreatePage(50000);
  o->CreateGroup(51000, CRect(0, 0, 500, 50));
  List(o, 48, 0, 52002, {52000, 52001}, 0);  // measuring unit: 0 inches, 1 centimetres
  o->CreateGroup(51001, CRect(0, 50, 500, 160));
  // The length from which views compute their zoom, below a separator.
  o->CreateItem_double(49, kFromProfile, 4.3);
  G(o)->ItemStatic(CString(), CRect(0, 0, 480, 3), PROPERTY_LINK_AUXILIARY, 1, 0x000000);
  G(o)->ItemStatic(52003, CRect(0, 17, 250, 37), 0, 0, 0);
  G(o)->ItemEdit(CRect(260, 12, 340, 38), PROPERTY_LINK_BOUND, WND_NONE, 0, 0, nullptr, CString());

  o->CreatePage(52046);
  o->CreateGroup(52046, CRect(0, 0, 500, 70));
  Check(o, 72, true, 52047, 0);
  Spin(o, 70, 4, 52048, 0, 60, 22);  // seconds until tablature note entry ends

  // Drawing colours, in two columns.
  o->CreatePage(50001);
  o->CreateGroup(51002, CRect(0, 0, 500, 308));
  struct Row {
    UINT id;
    DWORD colour;
    UINT label;
  };
  static const Row kLeft[] = {{1552, 0x000000, 52005}, {1553, 0xFFAAFF, 52006}, {1554, 0x000000, 52007},
                              {1555, 0x0000CC, 52008}, {1556, 0x00CC00, 52009}, {1557, 0xCC0000, 52010},
                              {1558, 0x999999, 52011}, {1569, 0x808080, 52033}, {1570, 0x804000, 64224}};
  static const Row kRight[] = {{1559, 0x999999, 52012}, {1560, 0x9999FF, 52013}, {1562, 0x99FF99, 52014},
                               {1563, 0xFF9999, 52015}, {1564, 0x408080, 52016}, {1568, 0xF9EDD7, 52031},
                               {1565, 0x00FFFF, 52017}, {1567, 0xFFD639, 52027}, {1566, 0xFFFFFF, 52018},
                               {1561, 0xC0FFFF, 52028}};
  int y = 0;
  for (const Row& r : kLeft) ColourRow(o, r.id, r.colour, Loaded(r.label), 0, (y += 28) - 28);
  y = 0;
  for (const Row& r : kRight) ColourRow(o, r.id, r.colour, Loaded(r.label), 242, (y += 28) - 28);
  o->CreateGroup(52042, CRect(0, 320, 500, 370));
  Check(o, 1539, false, 52043, 0);

  // Instruments given to recognised staves (a grid of lists: a row per
  // number of staves, a column per staff), and MIDI channel colours.
  o->CreatePage(50005);
  o->CreateGroup(12001, CRect(0, 0, 500, 150));
  struct Cell {
    UINT id;
    int value;
    int row;
    int column;
  };
  static const Cell kCells[] = {{1872, 9, 0, 0},  {1873, 0, 1, 0},  {1874, 1, 1, 1},  {1875, 21, 2, 0},
                                {1876, 0, 2, 1},  {1877, 1, 2, 2},  {1878, 66, 3, 0}, {1879, 67, 3, 1},
                                {1880, 0, 3, 2},  {1881, 1, 3, 3}};
  for (const Cell& c : kCells) {
    Int(o, c.id, c.value);
    const int x = 96 + 96 * c.column, top = 20 + 25 * c.row;
    if (c.id == 1872) {
      // The headings ride on the first cell's item.
      G(o)->ItemStatic(12002, CRect(0, 0, 90, 18), 0, 0, 0);
      for (int col = 0; col < 4; ++col)
        G(o)->ItemStatic(UINT(12003 + col), CRect(96 + 96 * col, 0, 186 + 96 * col, 18), 0, 0, 0);
    }
    if (c.column == 0) G(o)->ItemStatic(UINT(12007 + c.row), CRect(0, top + 3, 90, top + 21), 0, 0, 0);
    G(o)->ItemCombo(&instrumentNames, CRect(x, top, x + 92, top + 24), PROPERTY_LINK_BOUND, false);
  }
  o->CreateGroup(51005, CRect(0, 160, 500, 392));
  static const DWORD kChannelColours[16] = {
      0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x0080FF,
      0x808080, 0x000080, 0x008000, 0x800000, 0x808000, 0x800080, 0x008080, 0xC0C0C0,
  };
  CString channelLabel;
  channelLabel.LoadString(51006);
  for (UINT channel = 1; channel <= 16; ++channel) {
    CString label;
    label.Format(channelLabel, int(channel));
    const int column = channel <= 8 ? 0 : 1;
    ColourRow(o, 1284 + channel - 1, kChannelColours[channel - 1], label, column * 242,
              int((channel - 1) % 8) * 25);
  }

  // Karaoke view.
  o->CreatePage(51007);
  o->CreateGroup(51008, CRect(0, 0, 500, 130));
  ColourRow(o, 1445, 0xFFFFFF, Loaded(51009), 0, 0);
  ColourRow(o, 1446, 0x8000FF, Loaded(51010), 0, 27);
  ColourRow(o, 1447, 0x800040, Loaded(51011), 0, 54);
  List(o, 1453, 0, 51016, {51017, 51018}, 81);
  o->CreateGroup(51012, CRect(0, 140, 500, 245));
  Check(o, 1448, false, 51013, 0);  // dashes and underlines
  Int(o, 1449, 0);                  // scroll mode
  G(o)->ItemRadio(51015, CRect(0, 22, 200, 42), PROPERTY_LINK_BOUND, 0);
  G(o)->ItemRadio(51014, CRect(210, 22, 420, 42), PROPERTY_LINK_BOUND, 1);
  List(o, 1451, 0, 54064, {54056, 54057, 54058}, 46);  // ball frequency
  List(o, 1452, 2, 54065, {54059, 54060, 54061, 54062, 54063}, 46, 250);  // text size

  // Autosave: the mode's buttons 112 to 115, the interval and the number
  // of edits, each with its spin control.
  o->CreatePage(50020);
  o->CreateGroup(50021, CRect(0, 0, 500, 120));
  Int(o, 112, 2);  // 0 by time, 1 by edits, 2 both, 3 never
  G(o)->ItemRadio(50022, CRect(0, 0, 220, 20), PROPERTY_LINK_BOUND, 0);
  G(o)->ItemRadio(50030, CRect(0, 22, 220, 42), PROPERTY_LINK_BOUND, 1);
  G(o)->ItemRadio(50025, CRect(0, 44, 220, 64), PROPERTY_LINK_BOUND, 2);
  G(o)->ItemRadio(50026, CRect(0, 66, 220, 86), PROPERTY_LINK_BOUND, 3);
  Spin(o, 116, 10, 50023, 1, 100, 0, 230, 160);   // minutes
  Spin(o, 118, 30, 50024, 1, 100, 34, 230, 160);  // edits

  // Editing dialogs.
  o->CreatePage(50004);
  o->CreateGroup(51004, CRect(0, 0, 500, 70));
  List(o, 769, 0, 52023, {52020, 52021, 52022}, 0, 250);
  Check(o, 770, true, 52024, 26);
  Bool(o, 539, true);  // kept by the systems dialog, not shown
  o->CreateGroup(50003, CRect(0, 80, 500, 190));
  Check(o, 80, true, 52025, 0);
  Check(o, 1061, true, 52026, 24);
  Check(o, 1063, true, 50006, 48);
  o->CreateGroup(50007, CRect(0, 200, 500, 270));
  List(o, 1442, 1, 50008, {50010, 50011}, 24);  // answer when saving as a MIDI file
  Check(o, 1443, true, 50009, 0);               // ask when saving as a MIDI file
  o->CreateGroup(50027, CRect(0, 280, 500, 330));
  Check(o, 81, true, 52034, 0);

  // Scanning.
  o->CreatePage(50037);
  o->CreateGroup(50037, CRect(0, 0, 500, 70));
  o->CreateItem_command(217, 32868);  // choose the scanner
  G(o)->ItemButton(50068, CRect(0, 0, 160, 24), PROPERTY_LINK_BOUND);
  Check(o, 1808, false, 50038, 28);

  o->CreatePage(50062);
  o->CreateGroup(50004, CRect(0, 0, 500, 60));
  Check(o, 2034, true, 50063, 0);
  Check(o, 2036, true, 50065, 20);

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
