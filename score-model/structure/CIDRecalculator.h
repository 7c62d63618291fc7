// CIDRecalculator: gives every object of a batch that arrived from outside
// the document (a file, an in-memory copy, the clipboard, recognised pages) a
// fresh identifier from the receiving document's generator, in list order.
// It runs after every reference between the objects has been turned into a
// pointer (ConnectSelf), so no table of old and new identifiers is needed.
#pragma once

class CScoreIdGenerator;
class CScoreObjectList;

class CIDRecalculator {
 public:
  explicit CIDRecalculator(CScoreIdGenerator* generator) : m_pGenerator(generator) {}

  // Afterwards the objects carry consecutive identifiers of the generator's
  // numbering, and the generator's counter equals the highest of them.
  void operator()(CScoreObjectList& objects);
  // Takes from the generator the run of identifiers that operator() would
  // hand out (its counter then equals the run's last) and answers its first
  // in `first`: the objects take them one each, in list order, null entries
  // aside. A load that walks its objects anyway hands them out on that walk.
  // False without a generator: the objects keep their identifiers.
  bool TakeRun(const CScoreObjectList& objects, unsigned int& first);

 private:
  CScoreIdGenerator* m_pGenerator;  // not owned
};
