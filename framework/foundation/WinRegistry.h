// The Win32 registry functions over the preferences store.
//
// A key handle is a heap CMacPreferences for one domain and one section,
// opened below HKEY_CURRENT_USER (the current user's settings) or
// HKEY_LOCAL_MACHINE (the settings shared by all users). A key path is
// "Software\company\application[\section]": the first component is skipped,
// company and application make the domain "com.company.application", and
// the section is everything after the third backslash ("Default" when there
// is none). Keys do not nest.
//
// Values are read through RegQueryValueExA. Creating keys, setting values,
// enumerating and deleting keys are not available here and fail with
// ERROR_OPEN_FAILED: settings are written through the application's profile
// functions, which use the store directly.
#pragma once

#include "framework/foundation/WinTypes.h"

typedef DWORD REGSAM;
typedef HKEY* PHKEY;

struct _SECURITY_ATTRIBUTES;
struct _FILETIME;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
#define HKEY_PERFORMANCE_DATA ((HKEY)(ULONG_PTR)0x80000004u)
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)0x80000005u)
#define HKEY_DYN_DATA ((HKEY)(ULONG_PTR)0x80000006u)
#define HKEY_PERFORMANCE_TEXT ((HKEY)(ULONG_PTR)0x80000050u)
#define HKEY_PERFORMANCE_NLSTEXT ((HKEY)(ULONG_PTR)0x80000060u)

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_QWORD 11

// Access rights (accepted and ignored).
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

// Result codes of the registry functions.
#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_OPEN_FAILED
#define ERROR_OPEN_FAILED 110L
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259L
#endif
#ifndef ERROR_BADKEY
#define ERROR_BADKEY 1010L
#endif
#ifndef ERROR_NOT_FOUND
#define ERROR_NOT_FOUND 1168L
#endif

// Opens a key: ERROR_SUCCESS and a new handle in *phkResult, or
// ERROR_OPEN_FAILED.
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                   PHKEY phkResult);

// Reads a value of an open key. ERROR_INVALID_HANDLE for a null or
// predefined handle, ERROR_INVALID_PARAMETER for a missing name or a buffer
// without a size, ERROR_NOT_FOUND when the value is missing, ERROR_MORE_DATA
// (with the size needed in *lpcbData) when the buffer is too small.
// Texts come as REG_SZ with their terminating zero, byte blocks as
// REG_BINARY, numbers as REG_DWORD (4 bytes) or REG_QWORD (8 bytes).
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData);

// Closes a key: ERROR_SUCCESS, or ERROR_INVALID_HANDLE for a null handle.
// Closing a predefined root does nothing and succeeds.
LONG RegCloseKey(HKEY hKey);

// Not available: ERROR_OPEN_FAILED.
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, _SECURITY_ATTRIBUTES* lpSecurityAttributes,
                     PHKEY phkResult, LPDWORD lpdwDisposition);
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                    const BYTE* lpData, DWORD cbData);
LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                   LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                   _FILETIME* lpftLastWriteTime);
LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
