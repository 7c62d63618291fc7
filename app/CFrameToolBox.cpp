/*
 * Describes six tool bars as tables, builds a tool box from such a table and paints its buttons as
 * plain faces with a short text. CreateFromDescription turns the rows into buttons and separators
 * and then makes the window. When a button is painted, DrawImage receives an image identifier and
 * looks up its label and state in a map built once from the same tables, the label list and a few
 * alternate images. Identifiers missing from that map go to the base class. A new button therefore
 * needs a table row and, to show more than a question mark, an entry in the label list.
 */
#include "app/CFrameToolBox.h"

#include <map>
#include <string>
#include <utility>

#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/foundation/WinGdi.h"

namespace {

// Zero command: a separator.
const CFrameToolBox::Button kSep = {0, 0, 0, 0, 0};

// The short label each command's button shows.
const std::map<UINT, const char*>& Labels() {
  // The key is the command, so a command on several bars reads the same on each: 57600 is "New" on
  // the main bar and on the navigator. The map is built at the first call and then kept.
  static const std::map<UINT, const char*> kLabels = {
      // main tool bar
      {57600, "New"}, {57601, "Open"}, {57603, "Save"}, {57607, "Print"}, {57635, "Cut"}, {57634, "Copy"},
      {57637, "Paste"}, {57643, "Undo"}, {34110, "v"}, {57644, "Redo"}, {34111, "v"}, {32867, "Scan"},
      {32863, "Read"}, {375, "Zoom"}, {33207, "Hand"}, {32928, "Reset"}, {57651, "Tile"}, {32807, "<Pg"},
      {32808, "Pg>"}, {32872, "Mixer"}, {32810, "Synth"}, {32925, "XML"},
      // score tool bar
      {33186, "Arrow"}, {32855, "Select"}, {32834, "Insert"}, {32836, "Erase"}, {33189, "Color"}, {32839, "V1"},
      {32851, "Trans"}, {63505, "Punct"}, {63506, "Beams"}, {16529, "Text"}, {16530, "Lyric"}, {16531, "Chord"},
      {33159, "Hidden"}, {22464, "Prog"}, {33174, "Drums"}, {32988, "Veloc"}, {32989, "Tempo"},
      // MIDI tool bar
      {33134, "Karaoke"}, {33133, "Overv"}, {33131, "Roll"}, {33132, "Events"}, {32924, "Shuttle"},
      {22442, "Rec"}, {33176, "RecNew"}, {32883, "Kit"}, {22460, "DelTrk"},
      // image tool bar
      {32805, "Crop"}, {374, "Level"}, {371, "Select"}, {32771, "Invert"}, {365, "DelPg"}, {373, "Pen"},
      {372, "Line"}, {33194, "Width"}, {33173, "Ink"}, {142, "Rot+"}, {143, "Rot-"}, {34107, "B/W"},
      // navigator
      {32914, "Browse"}, {32853, "Unify"}, {32819, "Lines"}, {32820, "Struct"}, {32818, "Setup"},
      {34109, "Preview"}, {32913, "Record"}, {22411, "MIDI"}, {34103, "CD"},
      // print preview
      {33199, "Close"},
  };
  return kLabels;
}

// The other images of the score tool bar's colour-mode and voice buttons.
struct Alternate {
  // Same order as in Button: up, over, grey, down.
  UINT up, over, grey, down;
  const char* label;
};
// These identifiers stand in no bar's table. Without these rows PictureOf would not find them and
// DrawImage would hand them to the base class.
const Alternate kAlternates[] = {
    {649, 651, 650, 648, "Plain"}, {633, 635, 634, 632, "V2"}, {637, 639, 638, 636, "V3"},
    {641, 643, 642, 640, "V4"},
};

// What one image identifier stands for. The label points at a string literal, so it stays valid
// for the whole run and nobody frees it.
struct Picture {
  const char* label;
  int state;
};

const std::map<UINT, Picture>& Pictures() {
  // The map is filled on first use, which lets it call the table functions without depending on
  // the order in which static objects are set up.
  static const std::map<UINT, Picture> kPictures = [] {
    std::map<UINT, Picture> pictures;
    // One button gives four entries, one for each state. emplace keeps the first entry when an
    // identifier comes again, as with 673 to 676, used by 34110 and 34111, and 852 to 855, on both
    // the score and MIDI bars. Their labels agree, so it does not matter which row came first.
    auto add = [&](UINT up, UINT over, UINT grey, UINT down, const char* label) {
      pictures.emplace(up, Picture{label, CQZToolBoxBtn::kNormal});
      pictures.emplace(over, Picture{label, CQZToolBoxBtn::kHover});
      pictures.emplace(grey, Picture{label, CQZToolBoxBtn::kDisabled});
      pictures.emplace(down, Picture{label, CQZToolBoxBtn::kPressed});
    };
    for (const CFrameToolBox::BarDescription* bar :
         {&CFrameToolBox::MainToolBar(), &CFrameToolBox::ScoreToolBar(), &CFrameToolBox::MidiToolBar(),
          &CFrameToolBox::ImageToolBar(), &CFrameToolBox::Navigator(), &CFrameToolBox::PrintPreviewToolBar()})
      for (const CFrameToolBox::Button& b : bar->buttons) {
        // Separators have no images; adding them would enter identifier 0 as a picture.
        if (b.command == 0) continue;
        auto it = Labels().find(b.command);
        // A command without a label still gets its pictures, marked "?", so the button stays
        // visible.
        add(b.up, b.over, b.grey, b.down, it != Labels().end() ? it->second : "?");
      }
    for (const Alternate& a : kAlternates) add(a.up, a.over, a.grey, a.down, a.label);
    return pictures;
  }();
  return kPictures;
}

}  // namespace

// A row reads command, up, over, grey, down, which is not numeric order: 57600 has 513, 515, 514,
// 512. Nor can the four be worked out from a base number, as 32925 with 856, 859, 858, 857 shows.
// Undo and redo are 30 wide and the "v" button beside each is 10, so a pair fills the 40 of a
// normal button.
const CFrameToolBox::BarDescription& CFrameToolBox::MainToolBar() {
  static const BarDescription kBar = {
      500, 65, CPoint(70, 0), CSize(40, 40), 0,
      {{57600, 513, 515, 514, 512}, {57601, 521, 523, 522, 520}, {57603, 549, 551, 550, 548},
       {57607, 533, 535, 534, 532}, {57635, 509, 511, 510, 508}, {57634, 505, 507, 506, 504},
       {57637, 525, 527, 526, 524}, {57643, 565, 567, 566, 564, 30, 40}, {34110, 674, 676, 675, 673, 10, 40},
       {57644, 541, 543, 542, 540, 30, 40}, {34111, 674, 676, 675, 673, 10, 40}, {32867, 553, 555, 554, 552},
       {32863, 537, 539, 538, 536}, {375, 561, 563, 562, 560}, {33207, 609, 611, 610, 608},
       {32928, 545, 547, 546, 544}, {57651, 557, 559, 558, 556}, {32807, 529, 531, 530, 528},
       {32808, 517, 519, 518, 516}, kSep, {32872, 617, 619, 618, 616}, {32810, 849, 851, 850, 848},
       {32925, 856, 859, 858, 857}}};
  return kBar;
}

const CFrameToolBox::BarDescription& CFrameToolBox::ScoreToolBar() {
  static const BarDescription kBar = {
      502, 66, CPoint(70, 45), CSize(40, 40), 0,
      {{33186, 621, 623, 622, 620}, {32855, 625, 627, 626, 624}, {32834, 613, 615, 614, 612},
       {32836, 601, 603, 602, 600}, kSep, {33189, 645, 647, 646, 644}, {32839, 629, 631, 630, 628}, kSep,
       {32851, 678, 680, 679, 677}, {63505, 597, 599, 598, 596}, {63506, 593, 595, 594, 592}, kSep,
       {16529, 585, 587, 586, 584}, {16530, 577, 579, 578, 576}, kSep, {16531, 569, 571, 570, 568},
       {33159, 573, 575, 574, 572}, kSep, {22464, 853, 855, 854, 852}, kSep, {33174, 605, 607, 606, 604},
       {32988, 589, 591, 590, 588}, {32989, 581, 583, 582, 580}, kSep}};
  return kBar;
}

// Opens at the same default position as the score and image bars. The row for 22464 repeats the
// one in the score bar, images included.
const CFrameToolBox::BarDescription& CFrameToolBox::MidiToolBar() {
  static const BarDescription kBar = {
      503, 113, CPoint(70, 45), CSize(40, 40), 0,
      {{33134, 686, 688, 687, 685}, {33133, 694, 696, 695, 693}, {33131, 698, 700, 699, 697},
       {33132, 690, 692, 691, 689}, kSep, {32924, 714, 716, 715, 713}, kSep, {22442, 706, 708, 707, 705},
       {33176, 710, 712, 711, 709}, {32883, 702, 704, 703, 701}, {22460, 682, 684, 683, 681}, kSep,
       {22464, 853, 855, 854, 852}, kSep}};
  return kBar;
}

const CFrameToolBox::BarDescription& CFrameToolBox::ImageToolBar() {
  static const BarDescription kBar = {
      504, 67, CPoint(70, 45), CSize(40, 40), 0,
      {{32805, 810, 812, 811, 809}, {374, 774, 776, 775, 773}, {371, 798, 800, 799, 797},
       {32771, 790, 792, 791, 789}, kSep, {365, 770, 772, 771, 769}, kSep, {373, 786, 788, 787, 785},
       {372, 794, 796, 795, 793}, {33194, 778, 780, 779, 777}, {33173, 782, 784, 783, 781},
       {142, 802, 804, 803, 801}, {143, 806, 808, 807, 805}, kSep, {34107, 766, 768, 767, 765}, kSep}};
  return kBar;
}

// Commands shared with other bars have images of their own here, such as 745 to 748 for 57600,
// because an image identifier leads to one label and state.
const CFrameToolBox::BarDescription& CFrameToolBox::Navigator() {
  // One column: the navigator stands at the left edge.
  static const BarDescription kBar = {
      505, 64, CPoint(70, 90), CSize(41, 46), 1,
      {{32914, 730, 732, 731, 729}, {32867, 742, 744, 743, 741}, {32863, 734, 736, 735, 733},
       {32853, 758, 760, 759, 757}, {32819, 871, 873, 872, 870}, {32820, 867, 869, 868, 866},
       {32818, 750, 752, 751, 749}, {34109, 814, 816, 815, 813}, {57600, 746, 748, 747, 745},
       {32913, 738, 740, 739, 737}, {33134, 722, 724, 723, 721}, {22411, 726, 728, 727, 725},
       {57651, 754, 756, 755, 753}, {34103, 718, 720, 719, 717}}};
  return kBar;
}

// The buttons are wide and low, 67 by 21. The "over" image of 33199 is 846, outside the run of its
// neighbours.
const CFrameToolBox::BarDescription& CFrameToolBox::PrintPreviewToolBar() {
  static const BarDescription kBar = {507, 367, CPoint(70, 0), CSize(67, 21), 0,
                             {{57607, 818, 820, 819, 817}, {33207, 822, 824, 823, 821}, {375, 826, 828, 827, 825},
                              {32818, 830, 832, 831, 829}, {33199, 834, 846, 835, 833}}};
  return kBar;
}

BOOL CFrameToolBox::CreateFromDescription(CFrameWnd* frame, DWORD style, const BarDescription& bar) {
  // Size and columns are set before any button is added, since a row without its own size relies
  // on the tool box's button size. With 0 columns the value the tool box already has is kept.
  m_btnSize = bar.buttonSize;
  if (bar.columns > 0) m_nColumns = bar.columns;
  m_defaultPos = bar.defaultPos;
  // The buttons go in before the window exists, because the window is sized to them. A width of 0
  // alone decides that the standard size applies; cy is not looked at then.
  for (const Button& b : bar.buttons) {
    if (b.command == 0)
      AddSeparator();
    else if (b.cx > 0)
      AddButton(b.command, b.up, b.over, b.grey, b.down, CSize(b.cx, b.cy));
    else
      AddButton(b.command, b.up, b.over, b.grey, b.down);
  }
  // The window takes its caption from the title string and is sized to the
  // buttons laid out; the tool box then answers to its own identifier.
  if (!CQZToolBox::Create(frame, style, bar.title)) return FALSE;
  m_nToolBoxID = bar.id;
  return TRUE;
}

// The first control with the identifier decides: if it is not a button the result is null and the
// search does not go on.
CQZToolBoxBtn* CFrameToolBox::GetButton(UINT command) const {
  for (CQZToolBoxCtrl* c : m_controls)
    if (c->GetID() == int(command)) return dynamic_cast<CQZToolBoxBtn*>(c);
  return nullptr;
}

// On failure label and state are left as the caller set them.
bool CFrameToolBox::PictureOf(UINT imageId, const char*& label, int& state) {
  auto it = Pictures().find(imageId);
  if (it == Pictures().end()) return false;
  label = it->second.label;
  state = it->second.state;
  return true;
}

void CFrameToolBox::DrawImage(CDC* pDC, UINT imageId, const CRect& rect) {
  const char* label = nullptr;
  int state = CQZToolBoxBtn::kNormal;
  if (!PictureOf(imageId, label, state)) {
    CQZToolBox::DrawImage(pDC, imageId, rect);
    return;
  }
  // The face: sunken while pressed (or checked), lighter under the mouse.
  const bool pressed = state == CQZToolBoxBtn::kPressed;
  pDC->FillSolidRect(&rect, pressed                              ? RGB(190, 190, 190)
                            : state == CQZToolBoxBtn::kHover ? RGB(236, 236, 236)
                                                             : RGB(222, 222, 222));
  // Draw3dRect takes the top and left colour first. Dark there and light below makes the face look
  // sunken; the reverse makes it look raised.
  if (pressed)
    pDC->Draw3dRect(&rect, RGB(120, 120, 120), RGB(255, 255, 255));
  else
    pDC->Draw3dRect(&rect, RGB(255, 255, 255), RGB(130, 130, 130));
  CFont font;
  // The size is in tenths of a point: 8 points normally and 7 on buttons narrower than 30, such as
  // the 10 pixel wide "v".
  font.CreatePointFont(rect.Width() < 30 ? 70 : 80, "Sans", pDC);
  CFont* oldFont = pDC->SelectObject(&font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(state == CQZToolBoxBtn::kDisabled ? RGB(165, 165, 165) : RGB(30, 30, 30));
  CRect text = rect;
  // Keeps the label off the one pixel edge drawn above.
  text.DeflateRect(1, 1);
  pDC->DrawText(label, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The old font goes back before the local font is destroyed, as a font must not be deleted while
  // a device context still has it selected.
  pDC->SelectObject(oldFont);
}
