// The table of the object factory: which class a record's type code names
// and how the class is constructed from the record's identifier. Each class
// that has a record in the native stream joins the table where it is built
// (RegisterRecordTypes in CScoreObjectFactory.cpp).
#pragma once

class CScoreObject;

class CScoreObjectFactory {
 public:
  // Creates an empty object of the class for the type code, to be filled by
  // its Load.
  typedef CScoreObject* (*CreateFunction)(unsigned long type, unsigned int id);

  // Enters or replaces the class of a type code.
  static void Register(unsigned long type, CreateFunction create);
  // A new object of the type code's class with the identifier; null for a
  // type code that names no class.
  static CScoreObject* Create(unsigned long type, unsigned int id);
  static bool IsKnown(unsigned long type);
};
