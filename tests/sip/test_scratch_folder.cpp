#include "platform/sip/ScratchFolder.h"

#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using platform::sip::ScratchFolder;

namespace {

// The temporary and runtime folders of this test point into a folder of its own.
class ScratchFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(m_root.path() + "/tmp");
        QDir().mkpath(m_root.path() + "/run");
        QFile::setPermissions(m_root.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_oldTmp = qgetenv("TMPDIR");
        m_oldRun = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(m_root.path() + "/tmp"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_root.path() + "/run"));
    }
    void TearDown() override
    {
        qputenv("TMPDIR", m_oldTmp);
        qputenv("XDG_RUNTIME_DIR", m_oldRun);
    }
    QStringList folders(const char* sub) const
    {
        return QDir(m_root.path() + "/" + sub).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    TempFolder m_root;
    QByteArray m_oldTmp, m_oldRun;
};

} // namespace

TEST_F(ScratchFolders, ARunThatDiedWithoutShutDownLeavesNothingForTheNextStart)
{
    // A run that makes both folders and ends without any clean-up (as a crash or a kill would).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* work = new ScratchFolder(ScratchFolder::Place::Runtime);
        auto* play = new ScratchFolder(ScratchFolder::Place::Temporary);
        ::_exit(work->isValid() && play->isValid() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(folders("run").size(), 1);
    ASSERT_EQ(folders("tmp").size(), 1);

    // This run's own folders and folders of other programs stay.
    ScratchFolder mine(ScratchFolder::Place::Runtime);
    ASSERT_TRUE(mine.isValid());
    QDir().mkpath(m_root.path() + "/tmp/orvanto-other");
    EXPECT_EQ(ScratchFolder::removeLeftovers(), 2);
    EXPECT_EQ(folders("run"), QStringList{QFileInfo(mine.path()).fileName()});
    EXPECT_EQ(folders("tmp"), QStringList{"orvanto-other"});

    // A folder goes with its object.
    const QString path = mine.path();
    { ScratchFolder gone(ScratchFolder::Place::Temporary); }
    EXPECT_EQ(folders("tmp"), QStringList{"orvanto-other"});
    EXPECT_TRUE(QFileInfo::exists(path));
}
