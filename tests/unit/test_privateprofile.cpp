/*
 * Tests PrivateProfile, an INI reader and writer that follows the lookup rules of the Windows
 * private-profile functions. Section and key names are matched case-insensitively after trimming,
 * and only the first matching section and key count. Comment lines and lines without '=' are not
 * keys, and a missing file reads as the defaults. Reads use fixture files from the source tree,
 * while writes use copies in a fresh temporary folder and compare the whole file afterwards. A
 * write must rewrite only its own line and replace the file by rename, which the tests follow
 * through inode numbers and folder listings. A refused write must leave content and inode alone
 * and name the path in errorString.
 */
#include "platform/privateprofile.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QString fixture(const char *name)
{
    // ORVANE_FIXTURES must expand to a string literal, because it is joined to "/ini/" at compile
    // time.
    return QStringLiteral(ORVANE_FIXTURES "/ini/") + QString::fromLatin1(name);
}

struct stat statusOf(const QString &path)
{
    // Zeroed, so a path that stat cannot read yields inode 0 instead of indeterminate bytes.
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

ino_t inodeOf(const QString &path)
{
    return statusOf(path).st_ino;
}

class PrivateProfileTest : public ::testing::Test
{
protected:
    // An ASSERT in SetUp stops the test when no temporary folder could be made, before any path
    // under it is used.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.filePath(u"Softconfig.ini"_s); }

    // The fixture copied to path(), so that writes never reach the source tree.
    QString copy(const char *name) const
    {
        EXPECT_TRUE(QFile::copy(fixture(name), path()));
        // Owner read and write are set so the write tests can change the copy whatever mode the
        // fixture file has.
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path();
    }

    QStringList folderEntries() const
    {
        // Hidden and system entries are listed too, so a leftover replacement file would show up
        // beside the INI file.
        return QDir(m_dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

struct ReadCase
{
    const char *fixture;
    const char *section;
    const char *key;
    const char *expected; // "<default>" when the default must come back
};

void PrintTo(const ReadCase &row, std::ostream *os)
{
    *os << row.fixture << " [" << row.section << "] " << row.key;
}

class PrivateProfileRead : public PrivateProfileTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(PrivateProfileRead, FindsTheValueTheWindowsFunctionsWouldReturn)
{
    const ReadCase &row = GetParam();
    const PrivateProfile ini(fixture(row.fixture));
    const QString value = ini.readString(
            QString::fromUtf8(row.section), QString::fromUtf8(row.key), u"<default>"_s);
    EXPECT_EQ(value.toStdString(), row.expected);
}

// The bom.ini value must come back without the byte-order mark. Commented-out keys and ";UserCode"
// are never keys. In duplicates.ini, PayMoney sits only in the second [Config] and is not found.
// Names given with blanks are trimmed, and a value keeps every '=' after the first. A key is only
// looked up in its own section.
INSTANTIATE_TEST_SUITE_P(
        Fixtures,
        PrivateProfileRead,
        ::testing::Values(
                ReadCase{"bom.ini", "Config", "UserCode", "\xE6\x94\xB6\xE9\x93\xB6\xE5\x91\x98"},
                ReadCase{"crlf.ini", "Config", "UserCode", "anna"},
                ReadCase{"crlf.ini", "ClientShow", "Com", "3"},
                ReadCase{"comments.ini", "Config", "UserCode", "anna"},
                ReadCase{"comments.ini", "Config", "PayMoney", "<default>"},
                ReadCase{"comments.ini", "Config", ";UserCode", "<default>"},
                ReadCase{"duplicates.ini", "Config", "UserCode", "first"},
                ReadCase{"duplicates.ini", "Config", "PayMoney", "<default>"},
                ReadCase{"mixedcase.ini", "config", "usercode", "anna"},
                ReadCase{"mixedcase.ini", "ClientShow", "Com", "3"},
                ReadCase{"blanks.ini", "Config", "UserCode", "anna maria"},
                ReadCase{"blanks.ini", " Config ", " PayMoney ", "12"},
                ReadCase{"equals.ini", "Config", "Pass", "a=b==c"},
                ReadCase{"noeol.ini", "Config", "UserCode", "anna"},
                ReadCase{"notkeys.ini", "Config", "PayMoney", "<default>"},
                ReadCase{"notkeys.ini", "Config", "UserCode", "<default>"},
                ReadCase{"notkeys.ini", "Config", "AuthCode", "<default>"},
                ReadCase{"twosections.ini", "Missing", "UserCode", "<default>"},
                ReadCase{"twosections.ini", "ClientShow", "UserCode", "<default>"},
                ReadCase{"no-such-file.ini", "Config", "UserCode", "<default>"}));

TEST_F(PrivateProfileTest, AnEmptyValueIsReturnedRatherThanTheDefault)
{
    // An empty value is still a found value, so "x" must not come back.
    writeBytes(path(), "[Config]\nPass=\n");
    EXPECT_EQ(PrivateProfile(path()).readString(u"Config"_s, u"Pass"_s, u"x"_s), QString());
}

TEST_F(PrivateProfileTest, ReadingAMissingFileCreatesNothing)
{
    // Reading a file that does not exist must not create it, nor any other entry in the folder.
    const PrivateProfile ini(path());
    EXPECT_EQ(ini.readString(u"Config"_s, u"UserCode"_s, u"boss"_s), u"boss"_s);
    EXPECT_EQ(ini.readInteger(u"ClientShow"_s, u"Com"_s, 2), 2);
    EXPECT_TRUE(folderEntries().isEmpty());
}

struct IntegerCase
{
    const char *value;
    int expected; // the default is 42
};

void PrintTo(const IntegerCase &row, std::ostream *os)
{
    *os << '"' << row.value << '"';
}

class PrivateProfileInteger : public PrivateProfileTest,
                              public ::testing::WithParamInterface<IntegerCase>
{
};

// A value is accepted only when it is blank-trimmed decimal digits with an optional sign that fit
// in 32 bits. Anything else, including the empty string, returns the default 42.
TEST_P(PrivateProfileInteger, AcceptsOnlyA32BitDecimalInteger)
{
    writeBytes(path(), std::string("[ClientShow]\nCom=") + GetParam().value + "\n");
    EXPECT_EQ(PrivateProfile(path()).readInteger(u"ClientShow"_s, u"Com"_s, 42),
              GetParam().expected)
            << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values,
                         PrivateProfileInteger,
                         ::testing::Values(IntegerCase{"3", 3},
                                           IntegerCase{"0", 0},
                                           IntegerCase{"  -7\t", -7},
                                           IntegerCase{"+5", 5},
                                           IntegerCase{"2147483647", 2147483647},
                                           IntegerCase{"-2147483648", -2147483647 - 1},
                                           IntegerCase{"2147483648", 42},
                                           IntegerCase{"-2147483649", 42},
                                           IntegerCase{"12abc", 42},
                                           IntegerCase{"1 2", 42},
                                           IntegerCase{"0x10", 42},
                                           IntegerCase{"1.5", 42},
                                           IntegerCase{"COM3", 42},
                                           IntegerCase{"", 42}));

struct WriteCase
{
    const char *fixture; // nullptr: no file yet
    const char *section;
    const char *key;
    const char *value;
    const char *expected; // the whole file afterwards
};

void PrintTo(const WriteCase &row, std::ostream *os)
{
    *os << (row.fixture ? row.fixture : "no file") << " [" << row.section << "] " << row.key << '='
        << ::testing::PrintToString(std::string(row.value));
}

class PrivateProfileWrite : public PrivateProfileTest,
                            public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(PrivateProfileWrite, ChangesOnlyItsOwnLine)
{
    const WriteCase &row = GetParam();
    if (row.fixture)
        copy(row.fixture);
    PrivateProfile ini(path());
    const QString section = QString::fromUtf8(row.section);
    const QString key = QString::fromUtf8(row.key);
    const QString value = QString::fromUtf8(row.value);

    // The read-back is compared with the value after trimming, because readString trims what it
    // finds.
    ASSERT_TRUE(ini.writeString(section, key, value)) << ini.errorString().toStdString();
    EXPECT_TRUE(ini.errorString().isEmpty());
    EXPECT_EQ(contents(path()), row.expected);
    EXPECT_EQ(ini.readString(section, key, u"<default>"_s), value.trimmed());
}

// A new file gets CRLF line ends, and a new section goes at the end with the file's own line
// ending. A new key goes after the section's last non-blank line. A rewritten key keeps its
// indentation, name case and the blanks around '='. A final line without a newline keeps that
// form, and a key appended after it adds the missing newline. Only the first of duplicate keys or
// sections changes. Comments and other lines come through unchanged.
const WriteCase writeCases[] = {
        {nullptr, "Config", "UserCode", "anna", "[Config]\r\nUserCode=anna\r\n"},
        {"comments.ini",
         "Config",
         "UserCode",
         "bob",
         "; Softconfig of counter 1\n[Config]\n;UserCode=old\n; PayMoney=99\nUserCode=bob\n"
         "; set by the installer\n\n; the pole display\n[ClientShow]\nCom=3\n"},
        {"comments.ini",
         "Config",
         "PayMoney",
         "12.50",
         "; Softconfig of counter 1\n[Config]\n;UserCode=old\n; PayMoney=99\nUserCode=anna\n"
         "; set by the installer\nPayMoney=12.50\n\n; the pole display\n[ClientShow]\nCom=3\n"},
        {"twosections.ini",
         "Config",
         "Pass",
         "secret",
         "[Config]\nUserCode=anna\nPass=secret\n\n[ClientShow]\nCom=3\n"},
        {"twosections.ini",
         "ClientShow",
         "Device",
         "/dev/ttyUSB0",
         "[Config]\nUserCode=anna\n\n[ClientShow]\nCom=3\nDevice=/dev/ttyUSB0\n"},
        {"twosections.ini",
         "Config",
         "Pass",
         "[Evil]",
         "[Config]\nUserCode=anna\nPass=[Evil]\n\n[ClientShow]\nCom=3\n"},
        {"noeol.ini", "ClientShow", "Com", "3", "[Config]\nUserCode=anna\n\n[ClientShow]\nCom=3\n"},
        {"noeol.ini", "Config", "Pass", "x", "[Config]\nUserCode=anna\nPass=x\n"},
        {"noeol.ini", "Config", "UserCode", "bob", "[Config]\nUserCode=bob"},
        {"bom.ini",
         "Config",
         "Pass",
         "\xE5\xAF\x86",
         "\xEF\xBB\xBF[Config]\nUserCode=\xE6\x94\xB6\xE9\x93\xB6\xE5\x91\x98\nPass="
         "\xE5\xAF\x86\n"},
        {"crlf.ini",
         "Config",
         "PayMoney",
         "3",
         "; counter 1\r\n[Config]\r\nUserCode=anna\r\nPayMoney=3\r\n\r\n[ClientShow]\r\nCom=3\r\n"},
        {"crlf.ini",
         "Deployment",
         "StartURL",
         "http://shop/",
         "; counter 1\r\n[Config]\r\nUserCode=anna\r\n\r\n[ClientShow]\r\nCom=3\r\n\r\n"
         "[Deployment]\r\nStartURL=http://shop/\r\n"},
        {"mixedcase.ini",
         "Config",
         "UserCode",
         "bob",
         "[CONFIG]\nUSERCODE=bob\n[clientshow]\ncOm=3\n"},
        {"blanks.ini",
         "config",
         "usercode",
         "bob",
         "  [  Config  ]  \n\tUserCode  =  bob\nPayMoney=\t12\t\n"},
        {"blanks.ini",
         "Config",
         "PayMoney",
         "",
         "  [  Config  ]  \n\tUserCode  =  anna maria  \nPayMoney=\n"},
        {"equals.ini", "Config", "Pass", "", "[Config]\nPass=\n"},
        {"equals.ini", "Config", "Pass", "x=y", "[Config]\nPass=x=y\n"},
        {"duplicates.ini",
         "Config",
         "UserCode",
         "new",
         "[Config]\nUserCode=new\nUserCode=second\n[ClientShow]\nCom=3\n"
         "[Config]\nUserCode=third\nPayMoney=12\n"},
        {"duplicates.ini",
         "Config",
         "PayMoney",
         "5",
         "[Config]\nUserCode=first\nUserCode=second\nPayMoney=5\n[ClientShow]\nCom=3\n"
         "[Config]\nUserCode=third\nPayMoney=12\n"},
        {"notkeys.ini",
         "Config",
         "UserCode",
         "anna",
         "PayMoney=7\n[Config]\nUserCode\nAuthCode 99\nUserCode=anna\n"},
        {"gbk-comment.ini",
         "Config",
         "UserCode",
         "bob",
         "; \xC7\xB0\xCC\xA8 counter\n[Config]\nUserCode=bob\n"},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, PrivateProfileWrite, ::testing::ValuesIn(writeCases));

TEST_F(PrivateProfileTest, LongAndNonAsciiValuesRoundTripUncut)
{
    // 5000 characters and characters outside the Basic Multilingual Plane must come back uncut and
    // unchanged.
    const QString longValue(5000, u'7');
    const QString text = u"收银台 \u00e9 \U0001F600"_s;
    PrivateProfile ini(path());
    ASSERT_TRUE(ini.writeString(u"Config"_s, u"Pass"_s, longValue));
    ASSERT_TRUE(ini.writeString(u"Config"_s, u"UserCode"_s, text));
    EXPECT_EQ(ini.readString(u"Config"_s, u"Pass"_s, {}), longValue);
    EXPECT_EQ(ini.readString(u"Config"_s, u"UserCode"_s, {}), text);
}

struct RefusedEntryCase
{
    const char *section;
    const char *key;
    const char *value;
};

void PrintTo(const RefusedEntryCase &row, std::ostream *os)
{
    *os << ::testing::PrintToString(std::string(row.section)) << ' '
        << ::testing::PrintToString(std::string(row.key)) << ' '
        << ::testing::PrintToString(std::string(row.value));
}

class PrivateProfileRefusedEntry : public PrivateProfileTest,
                                   public ::testing::WithParamInterface<RefusedEntryCase>
{
};

// Such an entry would not read back as written, or would add a line, key or section of its own.
TEST_P(PrivateProfileRefusedEntry, LeavesTheFileUntouched)
{
    const RefusedEntryCase &row = GetParam();
    copy("twosections.ini");
    const std::string before = contents(path());
    // An unchanged inode shows that no replacement file was renamed over the original.
    const ino_t inode = inodeOf(path());
    PrivateProfile ini(path());

    EXPECT_FALSE(ini.writeString(QString::fromUtf8(row.section),
                                 QString::fromUtf8(row.key),
                                 QString::fromUtf8(row.value)));
    EXPECT_TRUE(ini.errorString().contains(path())) << ini.errorString().toStdString();
    EXPECT_EQ(contents(path()), before);
    EXPECT_EQ(inodeOf(path()), inode);
    EXPECT_EQ(ini.readString(u"ClientShow"_s, u"Com"_s, {}), u"3"_s);
}

// Each entry has a line break, or a key holding '=', a leading ';', brackets or only blanks, or an
// empty section. Any of these would read back differently or add lines of its own.
INSTANTIATE_TEST_SUITE_P(Entries,
                         PrivateProfileRefusedEntry,
                         ::testing::Values(RefusedEntryCase{"Config", "Pass", "x\n[ClientShow]"},
                                           RefusedEntryCase{"Config", "Pass", "x\r\nCom=9"},
                                           RefusedEntryCase{"Config", "Pass", "x\rCom=9"},
                                           RefusedEntryCase{"Config", "Com=9\nPass", "x"},
                                           RefusedEntryCase{"Config]\n[ClientShow", "Com", "9"},
                                           RefusedEntryCase{"Config", "Com=9", "x"},
                                           RefusedEntryCase{"Config", ";Pass", "x"},
                                           RefusedEntryCase{"Config", "[ClientShow]", "x"},
                                           RefusedEntryCase{"Config", "  ", "x"},
                                           RefusedEntryCase{"", "Pass", "x"}));

// Refusals that hold for root too, where file and folder permissions do not stop a write.
TEST_F(PrivateProfileTest, RefusesWhenTheFolderIsMissing)
{
    // The missing folder must not be created, and nothing else may appear in the temporary folder.
    PrivateProfile ini(m_dir.filePath(u"missing/Softconfig.ini"_s));
    EXPECT_FALSE(ini.writeString(u"Config"_s, u"UserCode"_s, u"anna"_s));
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(PrivateProfileTest, RefusesWhenTheFolderIsAFile)
{
    // The path's folder is an ordinary file. The write must fail and leave that file's content as
    // it was.
    writeBytes(m_dir.filePath(u"folder"_s), "not a folder");
    PrivateProfile ini(m_dir.filePath(u"folder/Softconfig.ini"_s));
    EXPECT_FALSE(ini.writeString(u"Config"_s, u"UserCode"_s, u"anna"_s));
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_EQ(contents(m_dir.filePath(u"folder"_s)), "not a folder");
}

TEST_F(PrivateProfileTest, RefusesWhenTheFileIsAFolder)
{
    // The INI path is a directory. The write fails, the directory stays, and reads still return
    // the default.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"Softconfig.ini"_s));
    PrivateProfile ini(path());
    EXPECT_FALSE(ini.writeString(u"Config"_s, u"UserCode"_s, u"anna"_s));
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_EQ(ini.readString(u"Config"_s, u"UserCode"_s, u"boss"_s), u"boss"_s);
}

// A name of 255 bytes can exist, but the replacement cannot be named beside it: the rename
// fails after the new text has been written, and the old file must survive whole.
TEST_F(PrivateProfileTest, AFailedReplacementKeepsTheOldFile)
{
    // 251 'a's plus ".ini" make a name of exactly 255 bytes.
    const QString longPath = m_dir.filePath(QString(251, u'a') + u".ini"_s);
    ASSERT_TRUE(QFile::copy(fixture("twosections.ini"), longPath));
    const std::string before = contents(longPath);
    PrivateProfile ini(longPath);

    EXPECT_FALSE(ini.writeString(u"Config"_s, u"UserCode"_s, u"bob"_s));
    EXPECT_TRUE(ini.errorString().contains(longPath)) << ini.errorString().toStdString();
    EXPECT_EQ(contents(longPath), before);
    // The listing holds only the original name, so no partly written replacement is left behind
    // after the failed rename.
    EXPECT_EQ(folderEntries(), QStringList{QFileInfo(longPath).fileName()});
}

TEST_F(PrivateProfileTest, AWriteReplacesTheFileByRenameAndKeepsItsPermissions)
{
    copy("comments.ini");
    // Mode 0640 differs from the 0600 that copy() sets, so finding 0640 afterwards shows the write
    // carried the old mode over to the new file.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    const ino_t before = inodeOf(path());
    PrivateProfile ini(path());

    ASSERT_TRUE(ini.writeString(u"Config"_s, u"UserCode"_s, u"bob"_s));
    // A different inode shows the file was replaced by rename rather than rewritten in place, and
    // the listing shows no leftover file.
    EXPECT_NE(inodeOf(path()), before);
    EXPECT_EQ(folderEntries(), QStringList{u"Softconfig.ini"_s});
    EXPECT_EQ(statusOf(path()).st_mode & 07777, 0640u);
}

} // namespace
