/*
 * Gives a derived operation its defaults: join kind 0, no joining, a join key equal to the join
 * kind, and no cached pointers to forget.
 */
#include "operations/COperation.h"

COperation::COperation() : m_nNameID(0), m_nJoinKind(0) {}

COperation::COperation(const CString& name) : m_strName(name), m_nNameID(0), m_nJoinKind(0) {}

COperation::COperation(const unsigned int& nameId) : m_nNameID(nameId), m_nJoinKind(0) {}

COperation::~COperation() = default;

bool COperation::IsJoinableWith(COperation*) { return false; }

bool COperation::JoinWith(COperation*) { return false; }

size_t COperation::GetJoinKey() const { return m_nJoinKind; }

void COperation::InvalidatePointers() {}
