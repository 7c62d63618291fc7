// Ground-truth page documents: for each page of a scanned score the rotation
// of its image and the rectangles of the symbols on it, each with its kind.
// Documents are read from and written to a CR LF text file (version 4) and
// can be merged, subtracted and compared page by page. Nothing in the
// recognition pipeline reads or writes them. Errors are std::runtime_error
// with the messages below; a number out of range for its field raises
// boost::bad_lexical_cast.
#pragma once

#include <istream>
#include <list>
#include <ostream>
#include <string>
#include <vector>

namespace docdata {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  Rect() = default;
  Rect(int ax, int ay, int w, int h) : x(ax), y(ay), width(w), height(h) {}
  bool operator==(const Rect&) const = default;
};

struct Symbol {
  // The kinds 0 to 303, named by getName.
  enum Type : int { Unknown = 0, LastType = 303 };

  Type type = Unknown;
  Rect rect;

  Symbol() = default;
  Symbol(Type t, const Rect& r) : type(t), rect(r) {}
  bool operator==(const Symbol&) const = default;

  // The name of a kind; "unknown index" outside 0 to 303.
  static std::string getName(int value);
};

struct Page {
  // Kept and copied with the page, never filled, read or written here.
  std::vector<std::vector<Rect>> rectLists;
  std::list<Symbol> symbols;  // in file order
  unsigned number = 0;
  double rotationAngle = 0.0;
  int rotationX = 0;
  int rotationY = 0;

  Page() = default;
  Page(unsigned n, double angle) : number(n), rotationAngle(angle) {}

  // Appends copies of other's symbols. Pages of different rotation angles
  // raise "Pages has different rotation angles" before anything changes;
  // so do -= and difference.
  Page& operator+=(const Page& other);
  // Removes every symbol equal to one of other's.
  Page& operator-=(const Page& other);
  // removeSymbol(s, ignoreType) for each symbol s of other.
  void difference(const Page& other, bool ignoreType);
  // Removes every symbol at exactly s's rectangle and, unless ignoreType,
  // of s's kind.
  void removeSymbol(const Symbol& s, bool ignoreType);
};

class DocData {
 public:
  DocData() = default;
  virtual ~DocData() = default;

  std::list<Page>& pages() { return m_pages; }
  const std::list<Page>& pages() const { return m_pages; }

  // The first page of that number; null when there is none.
  const Page* getPage(unsigned number) const;
  // The first page of that number; a new Page(number, 0.0) appended when
  // there is none.
  Page& getPage(unsigned number);

  // Page by page: getPage(its number) op that page.
  DocData& operator+=(const DocData& other);
  DocData& operator-=(const DocData& other);
  void difference(const DocData& other, bool ignoreType);

  // Writes the document (see save(std::ostream&)). A file that cannot be
  // opened raises "Cannot write " followed by the path.
  void save(const char* path) const;
  // "version=4", then per page "page=N rotationPoint=(X Y) rotationAngle=A"
  // and one "x y width height type" line per symbol, every line ended by CR LF.
  void save(std::ostream& out) const;
  // Appends the pages of the file; a file that cannot be opened raises
  // "Cannot read " followed by the path.
  void load(const char* path);
  // Reads the whole stream and appends its pages after those already held.
  // Records are found anywhere in the text, other text is passed over; every
  // integer may carry a sign and the angle may be written in exponent form.
  // A load that fails part-way keeps the pages read before the failing record.
  void load(std::istream& in);

  // The narrow form of a wide string under the current C locale; raises
  // "wide to multi byte string conversion failed".
  static std::string toMultiByte(const std::wstring& text);

 private:
  std::list<Page> m_pages;
};

}  // namespace docdata
