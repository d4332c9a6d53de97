/*
 * Tests the startup helpers: the fixed engine switch list, detecting an engine subprocess from its
 * arguments, checking for engine resource and locale files, and deleting a directory tree. Each
 * test builds its own temporary folders, so the tests do not depend on each other. The
 * working-directory test changes the process-wide current path and puts it back before it checks
 * anything.
 */
#include "app/engineswitches.h"
#include "platform/directorytree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(EngineSwitches, AreTheFixedListInOrderWithDashesAdded)
{
    // The whole list is compared exactly, so order and spelling count. The doubled escape puts two
    // backslash characters into the path.
    const QStringList expected = {
            QStringLiteral("--ppapi-flash-path=plugins\\\\pepflashplayer32.dll"),
            QStringLiteral("--ppapi-flash-version=28.0.0.137"),
            QStringLiteral("--ppapi-out-of-process"),
            QStringLiteral("--allow-outdated-plugins"),
            QStringLiteral("--enable-accelerated-plugins"),
            QStringLiteral("--enable-gpu-plugin"),
            QStringLiteral("--enable-fast-unload"),
            QStringLiteral("--enable-media-stream=enable-media-stream"),
            QStringLiteral("--enable-usermedia-screen-capturing"),
            QStringLiteral("--enable-smooth-scrolling"),
            QStringLiteral("--disable-client-side-phishing-detection"),
            QStringLiteral("--safebrowsing-disable-auto-update"),
            QStringLiteral("--safebrowsing-disable-download-protection"),
    };
    EXPECT_EQ(engineSwitchArguments(), expected);
}

TEST(ProcessRole, IsASubprocessExactlyWhenTypeIsGiven)
{
    EXPECT_TRUE(isEngineSubprocess({QStringLiteral("orvane"), QStringLiteral("--type=renderer")}));
    // An uppercase switch name must also count, so the check ignores case.
    EXPECT_TRUE(
            isEngineSubprocess({QStringLiteral("orvane"), QStringLiteral("--TYPE=GPU-Process")}));
    EXPECT_FALSE(isEngineSubprocess({QStringLiteral("orvane")}));
    // A similar but different name must not match, so the check looks at the whole switch name,
    // not a loose prefix.
    EXPECT_FALSE(isEngineSubprocess({QStringLiteral("orvane"), QStringLiteral("--typo=renderer")}));
}

TEST(EngineFiles, AreFoundWhereTheEngineLooksWhateverTheWorkingDirectory)
{
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    // Running from an empty folder shows that the file lookup does not resolve against the current
    // directory.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QStringList missing = missingEngineFiles(engineResourcesDir(), engineLocalesDir());
    // The directory is restored straight after the call, so later tests run from where they
    // started.
    QDir::setCurrent(previous);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}

TEST(EngineFiles, MissingOnesAreListed)
{
    QTemporaryDir resources;
    QTemporaryDir locales;
    QFile pack(resources.filePath(QStringLiteral("qtwebengine_resources.pak")));
    // Opening for writing creates an empty file, and an empty file still counts as present.
    ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
    const QStringList missing = missingEngineFiles(resources.path(), locales.path());
    // Every other expected file in both folders must be reported, each as a full path.
    EXPECT_EQ(missing.size(), 3 + 53);
    EXPECT_FALSE(missing.contains(pack.fileName()));
    EXPECT_TRUE(missing.contains(
            resources.filePath(QStringLiteral("qtwebengine_devtools_resources.pak"))));
    EXPECT_TRUE(missing.contains(locales.filePath(QStringLiteral("en-US.pak"))));
}

TEST(DiskCacheDeletion, RemovesTheTreeButNeverFollowsLinks)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    // The nested layout leaves a sibling file in the parent, to show deletion stops at the given
    // root.
    ASSERT_TRUE(dir.mkpath(QStringLiteral("Cache/Cache/nested/deeper")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("outside")));
    const auto touch = [&](const QString &name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    };
    touch(QStringLiteral("Cache/Cache/index"));
    // A dot-file checks that hidden entries are removed too; one left behind would keep the folder
    // from going away.
    touch(QStringLiteral("Cache/Cache/.hidden"));
    touch(QStringLiteral("Cache/Cache/nested/deeper/data"));
    touch(QStringLiteral("Cache/Cookies"));
    touch(QStringLiteral("outside/keep"));
    // Both links point outside the tree, so following either one would delete outside/keep.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside")),
                            dir.filePath(QStringLiteral("Cache/Cache/link-to-folder"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside/keep")),
                            dir.filePath(QStringLiteral("Cache/Cache/nested/link-to-file"))));

    EXPECT_TRUE(DeleteDirectoryTree(dir.filePath(QStringLiteral("Cache/Cache"))));

    EXPECT_FALSE(dir.exists(QStringLiteral("Cache/Cache")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Cache/Cookies"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("outside/keep"))));
    // A path that does not exist counts as success.
    EXPECT_TRUE(DeleteDirectoryTree(dir.filePath(QStringLiteral("missing"))));
}
