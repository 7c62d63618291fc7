// CExistanceMap: how many objects of each kind (four-character type code) a
// bar holds. Reading a kind that is not there answers 0 (and enters it).
#pragma once

#include <map>

class CExistanceMap : public std::map<unsigned long, int> {};
