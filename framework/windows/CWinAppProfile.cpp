// The application's profile: sections of values in the preferences domain
// "com." + registry key + "." + application name. Every call works through a
// short-lived CMacPreferences, so nothing is cached between calls and every
// write reaches the settings file at once.
#include "framework/foundation/CMacPreferences.h"
#include "framework/windows/CWinApp.h"

namespace {

// The profile exists once both the registry key and the application's name
// are set.
bool HasProfile(const CWinApp* app) {
  return !app->m_strRegistryKey.IsEmpty() && app->m_pszAppName && app->m_pszAppName[0];
}

}  // namespace

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
  m_strRegistryKey.Empty();
  if (lpszRegistryKey) m_strRegistryKey = lpszRegistryKey;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  CString key;
  key.LoadString(nIDRegistryKey);
  m_strRegistryKey = key;
}

int CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  if (!HasProfile(this)) return nDefault;
  CMacPreferences prefs(m_strRegistryKey, m_pszAppName, nullptr);
  return prefs.GetInt(lpszSection, lpszEntry, nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  if (!HasProfile(this)) return FALSE;
  CMacPreferences prefs(m_strRegistryKey, m_pszAppName, nullptr);
  return prefs.SetInt(lpszSection, lpszEntry, nValue) ? TRUE : FALSE;
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  if (!HasProfile(this)) return CString(lpszDefault);
  CMacPreferences prefs(m_strRegistryKey, m_pszAppName, nullptr);
  return prefs.GetString(lpszSection, lpszEntry, lpszDefault);
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  if (!HasProfile(this)) return FALSE;
  CMacPreferences prefs(m_strRegistryKey, m_pszAppName, nullptr);
  // A null entry removes the whole section, a null value the entry.
  if (!lpszEntry) return prefs.RemoveDictionary(lpszSection) ? TRUE : FALSE;
  if (!lpszValue) return prefs.RemoveKey(lpszSection, lpszEntry) ? TRUE : FALSE;
  return prefs.SetString(lpszSection, lpszEntry, lpszValue) ? TRUE : FALSE;
}

BOOL CWinApp::GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
  if (ppData) *ppData = nullptr;
  if (pBytes) *pBytes = 0;
  if (!HasProfile(this)) return FALSE;
  CMacPreferences prefs(m_strRegistryKey, m_pszAppName, nullptr);
  return prefs.GetBinary(lpszSection, lpszEntry, ppData, pBytes) ? TRUE : FALSE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes) {
  if (!HasProfile(this)) return FALSE;
  CMacPreferences prefs(m_strRegistryKey, m_pszAppName, nullptr);
  return prefs.SetBinary(lpszSection, lpszEntry, pData, nBytes) ? TRUE : FALSE;
}
