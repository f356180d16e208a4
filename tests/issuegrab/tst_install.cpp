/*
 * Runs the install step on real files in a temporary directory, then compares both the target's
 * content and the complete directory listing. InstallIssue is tried with a part that exists and
 * with one that doesn't, and RemoveOtherParts with two parts side by side. Each test makes its own
 * directory, so no state passes between them.
 */
#include "Installer.h"
#include "PartFile.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace hexlore::issuegrab;

namespace {

// The file is closed when this returns, so the data is on its way to disk before the code under
// test opens or renames it.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

// The marker text keeps an absent file distinct from an empty one when contents are compared.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class InstallTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesLeavingNothingBehind_data();
    void replacesLeavingNothingBehind();
    void failureLeavesTheIssueAlone();
    void otherPartsGoThePartKept();
};

void InstallTest::replacesLeavingNothingBehind_data()
{
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("staleBackup");
    QTest::newRow("first download") << false << false;
    QTest::newRow("over an earlier issue") << true << false;
    // A start killed between keeping the backup and the rename left it.
    QTest::newRow("backup left by a killed start") << true << true;
}

void InstallTest::replacesLeavingNothingBehind()
{
    QFETCH(bool, previous);
    QFETCH(bool, staleBackup);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("hxlr32.bch"));
    const QString part = PartFilePath(target, QStringLiteral("00112233445566778899"));
    if (previous)
        writeFile(target, "old issue");
    // The stale backup lies exactly where its name is derived from the target, so installing has
    // to cope with it and also clear it away.
    if (staleBackup)
        writeFile(target + QStringLiteral(".previous"), "old issue");
    writeFile(part, "new issue");

    const Failure failure = InstallIssue(part, target);
    QCOMPARE(failure.status, kExitOk);
    QCOMPARE(readFile(target), QByteArray("new issue"));
    // Hidden files are listed too, so a leftover part or backup fails the test whatever its name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("hxlr32.bch")});
}

void InstallTest::failureLeavesTheIssueAlone()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("hxlr32.bch"));
    writeFile(target, "old issue");
    // The part is gone (a cleaner removed it): the rename cannot happen.
    const Failure failure =
        InstallIssue(dir.filePath(QStringLiteral("hxlr32.bch.part-0011223344556677")), target);
    QCOMPARE(failure.status, kExitDisk);
    // The message has to name the directory, so the reader can tell where the failure happened.
    QVERIFY2(failure.text.contains(dir.path()), qPrintable(failure.text));
    QCOMPARE(readFile(target), QByteArray("old issue"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("hxlr32.bch")});
}

void InstallTest::otherPartsGoThePartKept()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("hxlr32.bch"));
    const QString keep = PartFilePath(target, QStringLiteral("aaaaaaaaaaaaaaaaaaaa"));
    const QString other = PartFilePath(target, QStringLiteral("bbbbbbbbbbbbbbbbbbbb"));
    // All four files hold the same byte, so only their names can decide which one goes.
    for (const QString &path : {target, keep, other, dir.filePath(QStringLiteral("notes.db"))})
        writeFile(path, "x");
    RemoveOtherParts(target, keep);
    QStringList expected{QStringLiteral("hxlr32.bch"), QFileInfo(keep).fileName(),
                         QStringLiteral("notes.db")};
    // The listing is sorted by name, so the expected names are sorted as well before the
    // comparison.
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

HEXLORE_TEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"
