// The preferences store: persistent settings by domain.
//
// Each preferences domain (a reverse-domain name such as "com.Acme.Tool") is
// one property-list file; its top level is a dictionary from keys to values.
// The current user's files live in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), the files shared by all users in the
// first folder of $XDG_CONFIG_DIRS (else /etc/xdg), usually read-only.
//
// Every change rewrites the domain's file at once and atomically: the new
// contents go to a temporary file in the same folder, which then replaces the
// old file by renaming, so a crash or a full disk leaves either the old or the
// new file, never a half-written one. A domain file reached through a
// symbolic link is rewritten where the link leads, and the link stays. The
// temporaries of writes that were killed are removed by the next write. A
// file that cannot be parsed (damaged, or nested too deeply) reads as an
// empty domain; the next change keeps it beside itself as
// "<file>.damaged" (or "<file>.damaged-2" and on), says so on the standard
// error, and writes a fresh file in its place. Every read looks at the file,
// so a value written by one process is seen by the next read in any other;
// the dictionary parsed from it is kept and serves the following reads while
// the file is unchanged, so that the many settings read at start-up parse
// the file once.
#pragma once

#include <string>

#include "platform/prefs/PropertyList.h"

namespace plat {

// Whose settings: the current user's or those shared by all users.
enum class PrefUser { Current, Any };
// For which machine: any (the usual case) or only the one running now.
enum class PrefHost { Any, Current };

class Preferences {
 public:
  // A domain names a file: it must be non-empty, free of '/' and control
  // characters, and neither "." nor "..".
  static bool IsValidDomain(const std::string& domain);

  // The file holding a domain's settings, or empty for an invalid domain or
  // when no configuration folder can be found.
  static std::string FilePath(const std::string& domain, PrefUser user, PrefHost host);

  // The value stored under key; false when the domain, its file or the key
  // is missing.
  static bool CopyValue(const std::string& key, const std::string& domain, PrefUser user,
                        PrefHost host, PListValue& out);

  // Stores value under key (a null value removes the key) and rewrites the
  // domain's file. False when the file cannot be written (the old file is
  // then left as it was) or when a text in the value cannot be stored.
  static bool SetValue(const std::string& key, const PListValue* value, const std::string& domain,
                       PrefUser user, PrefHost host);

  // Changes reach the file as they are made; this only says whether the
  // domain can be stored at all.
  static bool Synchronize(const std::string& domain, PrefUser user, PrefHost host);

  // Reads a whole domain (an empty dictionary for a missing or damaged file).
  static PListValue ReadDomain(const std::string& domain, PrefUser user, PrefHost host);
};

}  // namespace plat
