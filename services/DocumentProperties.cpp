#include "services/DocumentProperties.h"

#include "services/CPropertyItem.h"
#include "services/IPropertiesOwner.h"

namespace {

// The common items start from the application's profile on either owner; a
// document's own items start from their defaults.
const bool kFromProfile = true;
const bool kFromDefault = false;

// Text sizes in percent: a file brings in at most ten times the normal size
// (and at least one percent), so that the fonts made from them keep their
// heights inside an int.
void Percent(CPropertyItem* item) {
  if (auto* number = dynamic_cast<CPropertyItem_int*>(item)) number->SetRange(1, 1000);
}

// The number of the first bar: bar numbers add a part's bars (at most
// 100,000) to it, which stays inside an int with it held here.
void FirstBarNumber(CPropertyItem* item) {
  if (auto* number = dynamic_cast<CPropertyItem_int*>(item)) number->SetRange(-100000, 100000);
}

}  // namespace

void CommonProperties(IPropertiesOwner* o) {
  // Staff names, barlines and bar numbers, lyrics, stems, errors.
  o->CreatePage(53002);
  o->CreateGroup(53003, CRect(0, 0, 500, 50));
  o->CreateItem_int(8240, kFromProfile, 5);     // staff names
  o->CreateGroup(53010, CRect(0, 55, 250, 155));
  o->CreateItem_bool(8241, kFromProfile, true);
  FirstBarNumber(o->CreateItem_int(8242, kFromProfile, 1));  // number of the first bar
  o->CreateItem_int(8243, kFromProfile, 2);     // measure numbers, 0 none
  o->CreateGroup(53022, CRect(255, 55, 500, 105));
  o->CreateItem_int(8254, kFromProfile, 0);     // size of clef changes
  o->CreateGroup(54033, CRect(0, 160, 250, 210));
  o->CreateItem_int(8247, kFromProfile, 0);     // lyrics: 0 shown, 1 hidden
  o->CreateGroup(54037, CRect(255, 160, 500, 210));
  o->CreateItem_int(8248, kFromProfile, 0);     // stems
  o->CreateGroup(54053, CRect(0, 270, 500, 365));
  o->CreateItem_bool(8251, kFromProfile, true);
  o->CreateItem_bool(8252, kFromProfile, true);  // errors marked in measures
  o->CreateItem_bool(8253, kFromProfile, true);  // automatic tuplets

  // Tuplets and voices.
  o->CreatePage(53001);
  o->CreateGroup(54001, CRect(0, 0, 250, 80));
  o->CreateItem_int(8208, kFromProfile, 0);     // tuplet style
  o->CreateItem_bool(8209, kFromProfile, false);
  o->CreateGroup(54070, CRect(0, 90, 250, 160));
  o->CreateItem_string(8213, kFromProfile, "Times New Roman", false);  // tuplet-number face
  Percent(o->CreateItem_int(8214, kFromProfile, 100));  // its size in percent
  o->CreateGroup(54003, CRect(260, 0, 500, 50));
  o->CreateItem_bool(8225, kFromProfile, true);  // voices may overlap
  o->CreateGroup(54002, CRect(260, 60, 500, 110));
  o->CreateItem_int(8224, kFromProfile, 0);

  // Page numbers.
  o->CreatePage(54019);
  o->CreateGroup(54019, CRect(0, 0, 350, 140));
  o->CreateItem_int(8244, kFromProfile, 2);     // which pages: 0 all, 1 all but the first, 2 none
  o->CreateItem_int(8245, kFromProfile, 2);     // where across the page
  o->CreateItem_int(8246, kFromProfile, 1);     // 0 top margin, 1 bottom margin
  o->CreateItem_int(8300, kFromProfile, 1);     // number of the first page
}

void BuildDocumentProperties(IPropertiesOwner* o) {
  o->InitializeProperties(false);
  CString caption;
  caption.LoadString(54016);
  o->SetPropertiesDialogCaption(caption);

  // Text fonts: face, bold, italic, underline, size in percent per row.
  struct FontRow {
    UINT firstId;  // the face; bold, italic, underline and size follow
    const char* face;
    bool bold;
    bool italic;
  };
  static const FontRow kRows[] = {
      {8256, "Times New Roman", true, true},  {8262, "Times New Roman", true, true},
      {8268, "Times New Roman", true, true},  {8274, "Times New Roman", true, true},
      {8280, "Times New Roman", true, true},  {8286, "Times New Roman", false, true},
      {8293, "Arial", false, false},
  };
  o->CreatePage(54005);
  o->CreateGroup(54005, CRect(0, 0, 500, 260));
  for (const FontRow& row : kRows) {
    o->CreateItem_string(row.firstId, kFromDefault, row.face, false);
    o->CreateItem_bool(row.firstId + 1, kFromDefault, row.bold);
    o->CreateItem_bool(row.firstId + 2, kFromDefault, row.italic);
    o->CreateItem_bool(row.firstId + 3, kFromDefault, false);
    Percent(o->CreateItem_int(row.firstId + 4, kFromDefault, 100));
  }
  o->CreateItem_command(8292, 33212);  // the text styles dialog

  // Chord symbols.
  o->CreatePage(53000);
  o->CreateGroup(53027, CRect(0, 0, 500, 100));
  o->CreateItem_int(8194, kFromDefault, 0);       // 0 name and diagram, 2 name, 3 nothing
  o->CreateItem_bool(8196, kFromDefault, true);   // chord naming
  Percent(o->CreateItem_int(8203, kFromDefault, 100));  // diagram scale in percent
  o->CreateGroup(53028, CRect(0, 110, 500, 180));
  o->CreateItem_string(8197, kFromDefault, "Times New Roman", false);
  o->CreateItem_dword(8193, kFromDefault, 0x000000);
  o->CreateItem_bool(8200, kFromDefault, false);  // bold
  o->CreateItem_bool(8198, kFromDefault, false);  // italic
  Percent(o->CreateItem_int(8201, kFromDefault, 100));  // size in percent

  CommonProperties(o);

  // Playback.
  o->CreatePage(53017);
  o->CreateGroup(53018, CRect(0, 0, 500, 50));
  o->CreateItem_int(8320, kFromDefault, 1);       // grace notes in time
  o->CreateGroup(61607, CRect(0, 55, 500, 105));
  o->CreateItem_int(8321, kFromDefault, 0);       // 1: bars do not lock to their time signature
  o->CreateGroup(61610, CRect(0, 110, 500, 160));
  o->CreateItem_bool(8322, kFromDefault, false);  // swing
  o->CreateGroup(61612, CRect(0, 165, 500, 260));
  o->CreateItem_bool(8323, kFromDefault, false);  // randomizer
  o->CreateItem_int(8324, kFromDefault, 5);
  o->CreateItem_int(8326, kFromDefault, 15);
}

void BuildDocumentHiddenProperties(IPropertiesOwner* o) {
  o->InitializeHiddenProperties(false);
  // Keeps 8243 while measure numbers are switched off.
  o->CreateItem_int(8299, kFromDefault, 2);
}
