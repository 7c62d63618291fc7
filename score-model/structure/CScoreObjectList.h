// CScoreObjectList: a list of score objects that carries them through loading,
// part copies, the clipboard and the merging of recognised pages. It does not
// own the objects: destroying the list frees its storage only. The objects
// stand in one array: a load walks tens of thousands of them several times,
// and an array walks without a pointer chase or an allocation per entry.
#pragma once

#include <cstddef>
#include <vector>

#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CScoreObjectMap.h"

class CQVFLoader;

class CScoreObjectList : public std::vector<CScoreObject*> {
 public:
  // The object factory: reads records from the loader's cursor to the end of
  // its data, creates an object of the class that each type code names with
  // the record's identifier, lets it read its body and appends it. Records
  // of unknown type codes are skipped. The record length alone decides where
  // the next record begins.
  //
  // True when the end of the data was reached. False for a damaged stream:
  // a record length of 0, a frame cut short by the end of the data, a record
  // whose length runs past the end, or any read past the end (in a body, or
  // before the call). The objects created before that stay in the list; the
  // caller decides their fate.
  //
  // With notes, it also notes what the steps after it would otherwise walk
  // the objects again for (a large score's load reads hundreds of thousands
  // of objects, each a cache miss of its own once they are all made): the
  // highest identifier of the objects it appends, and where the objects of
  // one type code stand in the list.
  struct LoadNotes {
    unsigned long notedType = 0;  // the type code whose objects' places are noted
    std::vector<size_t> places;   // in list order
    unsigned int highestID = 0;
  };
  bool Load(CQVFLoader& loader, LoadNotes* notes = nullptr);

  // Empties the map and enters every object under its identifier, in list
  // order: of two objects with one identifier, the later stays.
  void CreateMap(CScoreObjectMap& map);
  // The same, told the highest identifier of the list's objects instead of
  // walking them for it.
  void CreateMap(CScoreObjectMap& map, unsigned int highest);
  // The same lookup as places in this list, which must not change while
  // `places` is in use.
  void CreatePlaces(CScoreObjectPlaces& places, unsigned int highest) const;

  // Sorts the list by the rank of each object's type code (containers before
  // their content); objects of one rank keep their order.
  void HierarchySort();
};
