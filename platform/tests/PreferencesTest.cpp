// The preferences store: files per domain, atomic rewrites, damaged files,
// and files read and written by other processes.
#include "platform/prefs/Preferences.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/FileSystem.h"
#include "platform/prefs/PropertyList.h"
#include "platform/tests/SaveFaults.h"
#include "platform/tests/ScopedSettingsFolder.h"
#include "platform/tests/Unprivileged.h"

namespace {
namespace ORKENNA_TEST_FILE {

using plat::PListValue;
using plat::Preferences;
using plat::PrefHost;
using plat::PrefUser;

namespace {

const char kDomain[] = "com.Acme.Tool";

// Every test runs with HOME and the configuration folders in a fresh
// temporary folder, so that no test touches the real user's settings.
class PreferencesStore : public ::testing::Test {
 public:
  // Runs a program with an argument vector (no shell) and returns its exit
  // status, or -1 when it could not be run.
  static int Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) dup2(devnull, 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 protected:
  std::string File() const { return Preferences::FilePath(kDomain, PrefUser::Current, PrefHost::Any); }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void Spit(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }

  static PListValue SampleSection() {
    PListValue section;
    section.set("n", PListValue::makeInteger(-42));
    section.set("t", PListValue::makeString("a&b<c>\r\n\xC3\xBC"));
    section.set("b", PListValue::makeData({0, 1, 255}));
    return section;
  }

  ScopedSettingsFolder m_settings;
  const std::string& m_dir = m_settings.Home();
};

TEST_F(PreferencesStore, FileLivesInConfigFolderAndRoundTrips) {
  EXPECT_EQ(File(), m_dir + "/config/com.Acme.Tool.plist");
  PListValue section = SampleSection();
  ASSERT_TRUE(Preferences::SetValue("Section", &section, kDomain, PrefUser::Current, PrefHost::Any));
  ASSERT_TRUE(Preferences::Synchronize(kDomain, PrefUser::Current, PrefHost::Any));

  PListValue back;
  ASSERT_TRUE(Preferences::CopyValue("Section", kDomain, PrefUser::Current, PrefHost::Any, back));
  ASSERT_TRUE(back.isDictionary());
  ASSERT_NE(back.find("n"), nullptr);
  EXPECT_EQ(back.find("n")->integer(), -42);
  EXPECT_EQ(back.find("t")->text(), "a&b<c>\r\n\xC3\xBC");
  EXPECT_EQ(back.find("b")->data(), (std::vector<uint8_t>{0, 1, 255}));
  EXPECT_FALSE(Preferences::CopyValue("Other", kDomain, PrefUser::Current, PrefHost::Any, back));

  // Removing the key leaves an empty domain file; no temporary files stay.
  ASSERT_TRUE(Preferences::SetValue("Section", nullptr, kDomain, PrefUser::Current, PrefHost::Any));
  EXPECT_EQ(Preferences::ReadDomain(kDomain, PrefUser::Current, PrefHost::Any).count(), 0u);
  EXPECT_EQ(Names(m_dir + "/config"), std::vector<std::string>{"com.Acme.Tool.plist"});
}

TEST_F(PreferencesStore, RefusesDomainsAndTextsItCannotStore) {
  PListValue v = PListValue::makeInteger(1);
  for (const char* domain : {"", ".", "..", "../escape", "a/b"}) {
    EXPECT_EQ(Preferences::FilePath(domain, PrefUser::Current, PrefHost::Any), "") << domain;
    EXPECT_FALSE(Preferences::SetValue("k", &v, domain, PrefUser::Current, PrefHost::Any)) << domain;
  }
  EXPECT_TRUE(Names(m_dir).empty());

  // A control character or a byte that is not UTF-8 cannot travel in the
  // file: the write fails and the stored file stays as it was.
  ASSERT_TRUE(Preferences::SetValue("k", &v, kDomain, PrefUser::Current, PrefHost::Any));
  std::string before = Slurp(File());
  PListValue bad = PListValue::makeString("x\x01y");
  EXPECT_FALSE(Preferences::SetValue("k", &bad, kDomain, PrefUser::Current, PrefHost::Any));
  PListValue latin = PListValue::makeString("caf\xE9");
  EXPECT_FALSE(Preferences::SetValue("k", &latin, kDomain, PrefUser::Current, PrefHost::Any));
  EXPECT_FALSE(Preferences::SetValue("bad\x02key", &v, kDomain, PrefUser::Current, PrefHost::Any));
  EXPECT_EQ(Slurp(File()), before);
}

TEST_F(PreferencesStore, DamagedFilesReadAsEmptyAndAreReplacedOnWrite) {
  const std::vector<std::string> damaged = {
      "",
      "garbage \x01\x02",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>S</key><dict><key>n</key>",
      "<plist><dict><key>S</key><integer>12x</integer></dict></plist>",
      "<plist><dict><key>S</key><data>@@@</data></dict></plist>",
      "<plist><dict><integer>1</integer></dict></plist>",
      "<plist><array/></plist>",
      // Entity declarations are refused outright.
      "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
      "<plist><dict><key>S</key><string>&b;</string></dict></plist>",
  };
  PListValue v = PListValue::makeInteger(7);
  int n = 0;
  for (const std::string& text : damaged) {
    ASSERT_TRUE(Preferences::SetValue("Keep", &v, kDomain, PrefUser::Current, PrefHost::Any));
    Spit(File(), text);
    EXPECT_EQ(Preferences::ReadDomain(kDomain, PrefUser::Current, PrefHost::Any).count(), 0u) << text;
    PListValue out;
    EXPECT_FALSE(Preferences::CopyValue("S", kDomain, PrefUser::Current, PrefHost::Any, out));
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Preferences::SetValue("S", &v, kDomain, PrefUser::Current, PrefHost::Any));
    const std::string log = ::testing::internal::GetCapturedStderr();
    PListValue dict = Preferences::ReadDomain(kDomain, PrefUser::Current, PrefHost::Any);
    EXPECT_EQ(dict.count(), 1u);
    ASSERT_NE(dict.find("S"), nullptr);
    // The damaged file is kept beside the fresh one, each under a name of
    // its own, and the log says where.
    const std::string aside = File() + ".damaged" + (++n > 1 ? "-" + std::to_string(n) : "");
    EXPECT_EQ(Slurp(aside), text);
    EXPECT_NE(log.find(aside), std::string::npos) << log;
  }
}

// A domain file reached through a link is rewritten where the link leads.
TEST_F(PreferencesStore, ALinkedDomainFileIsWrittenWhereTheLinkLeads) {
  const std::string elsewhere = m_dir + "/elsewhere.plist";
  mkdir(m_settings.ConfigFolder().c_str(), 0700);
  PListValue v = PListValue::makeInteger(1);
  ASSERT_TRUE(Preferences::SetValue("k", &v, kDomain, PrefUser::Current, PrefHost::Any));
  ASSERT_EQ(rename(File().c_str(), elsewhere.c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), File().c_str()), 0);
  PListValue w = PListValue::makeInteger(2);
  ASSERT_TRUE(Preferences::SetValue("k", &w, kDomain, PrefUser::Current, PrefHost::Any));
  struct stat st;
  ASSERT_EQ(lstat(File().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  PListValue back;
  ASSERT_TRUE(Preferences::CopyValue("k", kDomain, PrefUser::Current, PrefHost::Any, back));
  EXPECT_EQ(back.integer(), 2);
  EXPECT_NE(Slurp(elsewhere).find("<integer>2</integer>"), std::string::npos);
  EXPECT_EQ(Names(m_settings.ConfigFolder()), std::vector<std::string>{"com.Acme.Tool.plist"});
}

// The faults of the save-fault table, for a settings domain: the domain's
// file is the one the table names, its folder the configuration folder.
TEST(SaveFaults, SettingsDomain) {
  save_faults::Writer writer;
  writer.name = "com.Acme.Tool.plist";
  writer.writesInPlace = false;  // a folder that refuses new files refuses the write
  writer.save = [](const std::string& path, int version) {
    const size_t slash = path.rfind('/');
    std::string domain = path.substr(slash + 1);
    domain.resize(domain.size() - 6);  // less ".plist"
    setenv("XDG_CONFIG_HOME", path.substr(0, slash).c_str(), 1);
    PListValue value = PListValue::makeString(std::string(version == 0 ? 20000 : 15000, version == 0 ? 'o' : 'n'));
    return Preferences::SetValue("k", &value, domain, PrefUser::Current, PrefHost::Any);
  };
  ScopedSettingsFolder settings;  // puts XDG_CONFIG_HOME back afterwards
  save_faults::RunTable(writer);
}

// A file that is there but cannot be read must not be replaced by one that
// lacks its values. Permissions bind only without privileges: as the
// superuser the check runs in a child that has dropped them.
TEST_F(PreferencesStore, UnreadableFileIsNotOverwritten) {
  PListValue v = PListValue::makeInteger(1);
  ASSERT_TRUE(Preferences::SetValue("k", &v, kDomain, PrefUser::Current, PrefHost::Any));
  const std::string before = Slurp(File());
  ASSERT_EQ(chmod(File().c_str(), 0), 0);
  EXPECT_TRUE(RunWithoutPrivileges({m_dir, m_settings.ConfigFolder(), File()}, [&] {
    ASSERT_NE(access(File().c_str(), R_OK), 0) << "the file must be unreadable here";
    PListValue w = PListValue::makeInteger(2);
    EXPECT_FALSE(Preferences::SetValue("other", &w, kDomain, PrefUser::Current, PrefHost::Any));
  }));
  ASSERT_EQ(chmod(File().c_str(), 0600), 0);
  EXPECT_EQ(Slurp(File()), before);
}

// Nesting deeper than any settings file has is damage: such a file reads as
// empty and the next write replaces it, however deep it goes (no recursion
// that the depth could exhaust, in reading, writing or freeing).
TEST_F(PreferencesStore, DeeplyNestedFilesAreDamaged) {
  auto nested = [](size_t depth) {
    std::string text = "<plist><dict><key>Deep</key>";
    for (size_t i = 1; i < depth; ++i) text += "<array>";
    text += "<integer>1</integer>";
    for (size_t i = 1; i < depth; ++i) text += "</array>";
    return text + "</dict></plist>";
  };
  PListValue root;
  EXPECT_TRUE(plat::ParsePropertyList(nested(plat::kPropertyListMaximumDepth), root));
  std::string xml;
  EXPECT_TRUE(plat::WritePropertyList(root, xml));
  EXPECT_FALSE(plat::ParsePropertyList(nested(plat::kPropertyListMaximumDepth + 1), root));

  // Too deep a file is refused as damaged, and kept aside as one before the
  // fresh file replaces it.
  PListValue v = PListValue::makeInteger(5);
  for (size_t depth : {40000u, 600000u}) {
    SCOPED_TRACE(depth);
    mkdir(m_settings.ConfigFolder().c_str(), 0700);
    Spit(File(), nested(depth));
    EXPECT_EQ(Preferences::ReadDomain(kDomain, PrefUser::Current, PrefHost::Any).count(), 0u);
    ASSERT_TRUE(Preferences::SetValue("k", &v, kDomain, PrefUser::Current, PrefHost::Any));
    PListValue dict = Preferences::ReadDomain(kDomain, PrefUser::Current, PrefHost::Any);
    EXPECT_EQ(dict.count(), 1u);
    EXPECT_TRUE(Slurp(File() + (depth == 40000u ? ".damaged" : ".damaged-2")) == nested(depth));
  }

  // A tree built deeper still is freed without recursion, and not written.
  PListValue deep = PListValue::makeArray();
  for (int i = 0; i < 200000; ++i) {
    PListValue outer = PListValue::makeArray();
    outer.append(std::move(deep));
    deep = std::move(outer);
  }
  EXPECT_FALSE(plat::WritePropertyList(deep, xml));
}

// The new file reaches the disk before it replaces the old one, and the
// folder after the rename, so that a power loss leaves one or the other.
std::vector<std::string> g_syncs;
std::string g_syncedFile;

void RecordSync(bool folder, const char* path) {
  std::ifstream in(g_syncedFile, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  const bool replaced = contents.str().find("second") != std::string::npos;
  g_syncs.push_back(std::string(folder ? "folder " + std::string(path) : "file") +
                    (replaced ? " after" : " before"));
}

TEST_F(PreferencesStore, WritesReachTheDiskBeforeAndAfterTheRename) {
  PListValue v = PListValue::makeString("first");
  ASSERT_TRUE(Preferences::SetValue("k", &v, kDomain, PrefUser::Current, PrefHost::Any));
  g_syncs.clear();
  g_syncedFile = File();
  plat::SetDiskSyncObserver(RecordSync);
  v = PListValue::makeString("second");
  EXPECT_TRUE(Preferences::SetValue("k", &v, kDomain, PrefUser::Current, PrefHost::Any));
  plat::SetDiskSyncObserver(nullptr);
  EXPECT_EQ(g_syncs, (std::vector<std::string>{"file before", "folder " + m_settings.ConfigFolder() + " after"}));
}

TEST_F(PreferencesStore, KeepsValuesOfKindsItDoesNotWrite) {
  mkdir((m_dir + "/config").c_str(), 0700);
  Spit(File(),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<!DOCTYPE plist PUBLIC \"-//X//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
       "<plist version=\"1.0\"><dict><key>Other</key><dict><key>r</key><real>2.5</real>"
       "<key>y</key><true/><key>a</key><array><integer>1</integer><string>s</string></array>"
       "<key>d</key><date>2001-01-01T00:00:00Z</date></dict></dict></plist>");
  PListValue v = PListValue::makeInteger(3);
  ASSERT_TRUE(Preferences::SetValue("Mine", &v, kDomain, PrefUser::Current, PrefHost::Any));
  PListValue other;
  ASSERT_TRUE(Preferences::CopyValue("Other", kDomain, PrefUser::Current, PrefHost::Any, other));
  EXPECT_EQ(other.find("r")->real(), 2.5);
  EXPECT_TRUE(other.find("y")->boolean());
  ASSERT_EQ(other.find("a")->elements().size(), 2u);
  EXPECT_EQ(other.find("a")->elements()[1].text(), "s");
  EXPECT_EQ(other.find("d")->text(), "2001-01-01T00:00:00Z");
}

// Reads after the first are served from the dictionary parsed then, but
// never past a change of the file: one rewritten in place with a text of
// the same size a moment later, one replaced, and one removed.
TEST_F(PreferencesStore, ReadsFollowEveryChangeOfTheFile) {
  PListValue value = PListValue::makeString("aaaa");
  ASSERT_TRUE(Preferences::SetValue("Key", &value, kDomain, PrefUser::Current, PrefHost::Any));
  PListValue back;
  ASSERT_TRUE(Preferences::CopyValue("Key", kDomain, PrefUser::Current, PrefHost::Any, back));
  EXPECT_EQ(back.text(), "aaaa");

  std::string text = Slurp(File());
  size_t at = text.find("aaaa");
  ASSERT_NE(at, std::string::npos);
  struct stat before {};
  ASSERT_EQ(stat(File().c_str(), &before), 0);
  text.replace(at, 4, "bbbb");
  Spit(File(), text);
  struct stat after {};
  ASSERT_EQ(stat(File().c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_TRUE(Preferences::CopyValue("Key", kDomain, PrefUser::Current, PrefHost::Any, back));
  EXPECT_EQ(back.text(), "bbbb");

  text.replace(at, 4, "cccc");
  const std::string other = File() + ".new";
  Spit(other, text);
  ASSERT_EQ(rename(other.c_str(), File().c_str()), 0);
  ASSERT_TRUE(Preferences::CopyValue("Key", kDomain, PrefUser::Current, PrefHost::Any, back));
  EXPECT_EQ(back.text(), "cccc");
  EXPECT_EQ(Preferences::ReadDomain(kDomain, PrefUser::Current, PrefHost::Any).count(), 1u);

  ASSERT_EQ(unlink(File().c_str()), 0);
  EXPECT_FALSE(Preferences::CopyValue("Key", kDomain, PrefUser::Current, PrefHost::Any, back));
  EXPECT_EQ(Preferences::ReadDomain(kDomain, PrefUser::Current, PrefHost::Any).count(), 0u);
}

// A second process (this test program again, running only the child test)
// reads what this one wrote and writes a value back.
TEST_F(PreferencesStore, ValuesPersistAcrossProcesses) {
  PListValue section = SampleSection();
  ASSERT_TRUE(Preferences::SetValue("Section", &section, kDomain, PrefUser::Current, PrefHost::Any));
  setenv("ORKENNA_PREFS_CHILD", "1", 1);
  int status = Run({"/proc/self/exe", "--gtest_filter=PreferencesChild.ReadsAndWrites"});
  unsetenv("ORKENNA_PREFS_CHILD");
  ASSERT_EQ(status, 0);
  PListValue back;
  ASSERT_TRUE(Preferences::CopyValue("FromChild", kDomain, PrefUser::Current, PrefHost::Any, back));
  EXPECT_EQ(back.text(), "hello");
}

TEST(PreferencesChild, ReadsAndWrites) {
  if (!std::getenv("ORKENNA_PREFS_CHILD")) GTEST_SKIP() << "run by ValuesPersistAcrossProcesses";
  PListValue back;
  ASSERT_TRUE(Preferences::CopyValue("Section", kDomain, PrefUser::Current, PrefHost::Any, back));
  EXPECT_EQ(back.find("n")->integer(), -42);
  EXPECT_EQ(back.find("t")->text(), "a&b<c>\r\n\xC3\xBC");
  EXPECT_EQ(back.find("b")->data(), (std::vector<uint8_t>{0, 1, 255}));
  PListValue reply = PListValue::makeString("hello");
  EXPECT_TRUE(Preferences::SetValue("FromChild", &reply, kDomain, PrefUser::Current, PrefHost::Any));
}

// An independent property-list reader and writer agrees with the store.
TEST_F(PreferencesStore, AgreesWithAnIndependentPropertyListReader) {
  const std::string python = "/usr/bin/python3";
  if (access(python.c_str(), X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
  PListValue section = SampleSection();
  ASSERT_TRUE(Preferences::SetValue("Section", &section, kDomain, PrefUser::Current, PrefHost::Any));
  const std::string check =
      "import plistlib, sys\n"
      "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
      "s = d['Section']\n"
      "ok = s == {'n': -42, 't': 'a&b<c>\\r\\n\\u00fc', 'b': bytes([0, 1, 255])}\n"
      "d['FromPython'] = {'i': 2**31 - 1, 's': 'x\\ny', 'd': b'\\x00\\x10', 'f': False}\n"
      "plistlib.dump(d, open(sys.argv[1], 'wb'))\n"
      "sys.exit(0 if ok else 3)\n";
  ASSERT_EQ(Run({python, "-c", check, File()}), 0);
  PListValue fromPython;
  ASSERT_TRUE(Preferences::CopyValue("FromPython", kDomain, PrefUser::Current, PrefHost::Any, fromPython));
  EXPECT_EQ(fromPython.find("i")->integer(), 2147483647);
  EXPECT_EQ(fromPython.find("s")->text(), "x\ny");
  EXPECT_EQ(fromPython.find("d")->data(), (std::vector<uint8_t>{0, 0x10}));
  EXPECT_EQ(fromPython.find("f")->kind(), PListValue::Kind::Boolean);
  // The other writer puts a carriage return into the file literally, which
  // XML reads back as a line feed; everything else survives its rewrite.
  PListValue back;
  ASSERT_TRUE(Preferences::CopyValue("Section", kDomain, PrefUser::Current, PrefHost::Any, back));
  EXPECT_EQ(back.find("n")->integer(), -42);
  EXPECT_EQ(back.find("b")->data(), (std::vector<uint8_t>{0, 1, 255}));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
