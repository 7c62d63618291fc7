// The dialog layout: one XML file per layout name among the application's
// resources ("d180.xml" holds the layout "d180"), read with expat. A layout
// holds windows, each named by a decimal ID; a window's controls become
// views of the window with the control's kind as ViewID signature and its
// dialog-control ID as ViewID number (see resources/README.md):
//
//   <layout>
//     <window name="180" title="Note" width="360" height="140">
//       (class="document" makes a document window)
//       <control kind="STTC" id="100" frame="20 16 320 40" text="..."/>
//       <control kind="GBox" id="101" frame="...">  (controls inside it)
//       </control>
//     </window>
//   </layout>
//
// Control attributes: kind (four characters), id, frame "x y width height"
// relative to the enclosing control, text, value, min, max, style (the
// control's Win32 style word, decimal). Main thread only.
#pragma once

#include <memory>
#include <string>

namespace plat {

class Window;
struct XmlElement;

class DialogNib {
 public:
  using Node = XmlElement;
  ~DialogNib();

  // The layout file "<name>.xml" among the resources; null when it is
  // missing or not well-formed.
  static std::unique_ptr<DialogNib> open(const std::string& name);
  static std::unique_ptr<DialogNib> fromText(const std::string& xml);

  // A new hidden window built from the window of that name: a resizable
  // document window with close, zoom and collapse boxes for class="document",
  // else a modal-class window; null when the layout has no such window or
  // there is no display.
  Window* createWindow(const std::string& windowName) const;

 private:
  DialogNib() = default;
  std::unique_ptr<Node> m_root;
};

}  // namespace plat
