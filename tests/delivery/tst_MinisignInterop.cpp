// Both directions with the real minisign program (Debian package minisign):
// it verifies what we sign, reads the secret keys we write, and we accept its
// keys (minisign -G -W) and its signatures, prehashed and legacy.
#include "delivery/IssueStamp.h"
#include "delivery/Minisign.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace hexlore::delivery;

namespace {

// Both signing directions put this text in the trusted comment. The last test parses it back and
// expects number 4, so the two change together.
const QString kStamp = QStringLiteral("hexlore volume=7 number=4 date=2026-12-01");
const QByteArray kFeed = QByteArrayLiteral("<?xml version=\"1.0\"?>\n<rss version=\"2.0\"/>\n");

// An exit code of -1 stands for a run that timed out or crashed, so a check for 0 fails on it.
struct Run {
    int exitCode = -1;
    QByteArray output;
};

Run minisign(const QStringList &arguments, const QString &workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    // Error messages land in the same output as normal text, so a failed check can print all that
    // minisign said.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStandardPaths::findExecutable(QStringLiteral("minisign")), arguments);
    // With its input closed, a program that asks for something reads end of file instead of
    // blocking until the timeout.
    p.closeWriteChannel();
    // On a timeout the local QProcess is destroyed on return, which kills the program.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as a failure, as does the -1 that write returns on an error.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestMinisignInterop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void minisignVerifiesOurSignature();
    void minisignSignsWithOurKey();
    void weAcceptMinisignKeysAndSignatures_data();
    void weAcceptMinisignKeysAndSignatures();

private:
    // Shared by the first two tests, which use different file names in it. It is also minisign's
    // working directory, so its arguments can be bare names.
    QTemporaryDir m_dir;
};

void TestMinisignInterop::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("minisign")).isEmpty(),
             "minisign is not installed (Debian package minisign)");
    QVERIFY(m_dir.isValid());
}

void TestMinisignInterop::minisignVerifiesOurSignature()
{
    const KeyPair pair = generateKeyPair();
    QVERIFY(writeFile(m_dir.filePath("hexlore.pub"), publicKeyFileText(pair.publicKey)));
    QVERIFY(writeFile(m_dir.filePath("feed.xml"), kFeed));
    // The name matters: without -x, minisign looks for the signature in the name given to -m plus
    // ".minisig".
    QVERIFY(writeFile(m_dir.filePath("feed.xml.minisig"),
                      signData(pair.secretKey, kFeed, kStamp, QStringLiteral("feed"))));
    const Run run = minisign({"-V", "-p", "hexlore.pub", "-m", "feed.xml"}, m_dir.path());
    QVERIFY2(run.exitCode == 0, run.output.constData());
    QVERIFY2(run.output.contains("Trusted comment: " + kStamp.toUtf8()), run.output.constData());

    // And it refuses the same signature over other data.
    QVERIFY(writeFile(m_dir.filePath("feed.xml"), kFeed + " "));
    const Run tampered = minisign({"-V", "-p", "hexlore.pub", "-m", "feed.xml"}, m_dir.path());
    QVERIFY2(tampered.exitCode != 0, tampered.output.constData());
}

void TestMinisignInterop::minisignSignsWithOurKey()
{
    const KeyPair pair = generateKeyPair();
    QVERIFY(writeFile(m_dir.filePath("ours.key"), secretKeyFileText(pair.secretKey)));
    QVERIFY(writeFile(m_dir.filePath("data"), kFeed));
    // No output name is given, so the signature goes to data.minisig, which is read back below.
    const Run run = minisign({"-S", "-s", "ours.key", "-m", "data", "-t", kStamp}, m_dir.path());
    QVERIFY2(run.exitCode == 0, run.output.constData());
    QString error;
    const auto comment =
        verifySignature(pair.publicKey, kFeed, readFile(m_dir.filePath("data.minisig")), &error);
    QVERIFY2(comment, qPrintable(error));
    // On success the result holds the trusted comment, which must come back unchanged from what -t
    // was given.
    QCOMPARE(*comment, kStamp);
}

void TestMinisignInterop::weAcceptMinisignKeysAndSignatures_data()
{
    QTest::addColumn<QStringList>("signOptions");
    QTest::newRow("prehashed (default)") << QStringList();
    // With -l minisign signs the data itself instead of its BLAKE2b hash.
    QTest::newRow("legacy") << QStringList{QStringLiteral("-l")};
}

void TestMinisignInterop::weAcceptMinisignKeysAndSignatures()
{
    QFETCH(QStringList, signOptions);
    // Each row generates m.pub and m.key anew, so each gets a folder of its own.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // -W leaves the secret key without a password, so no later step has to ask for one.
    Run run = minisign({"-G", "-W", "-p", "m.pub", "-s", "m.key"}, dir.path());
    QVERIFY2(run.exitCode == 0, run.output.constData());
    QVERIFY(writeFile(dir.filePath("feed.xml"), kFeed));
    run = minisign(QStringList{"-S", "-s", "m.key", "-m", "feed.xml", "-t", kStamp} + signOptions,
                   dir.path());
    QVERIFY2(run.exitCode == 0, run.output.constData());

    QString error;
    const auto pub = readPublicKeyFile(dir.filePath("m.pub"), &error);
    QVERIFY2(pub, qPrintable(error));
    const auto sec = readSecretKeyFile(dir.filePath("m.key"), &error);
    QVERIFY2(sec, qPrintable(error));
    // The public half worked out from the secret key file must match the separate public key file.
    // The key id is compared on its own, since equal key bytes say nothing about it.
    QCOMPARE(publicKeyOf(*sec).key, pub->key);
    QCOMPARE(sec->keyId, pub->keyId);

    const QByteArray sig = readFile(dir.filePath("feed.xml.minisig"));
    const auto comment = verifySignature(*pub, kFeed, sig, &error);
    QVERIFY2(comment, qPrintable(error));
    QCOMPARE(*comment, kStamp);
    const auto stamp = parseStamp(*comment);
    QVERIFY(stamp);
    QCOMPARE(stamp->number, 4);
    QVERIFY(!verifySignature(*pub, kFeed + " ", sig, &error));

    // A signature made with minisign's key verifies with our reading of it.
    QVERIFY(!verifySignature(generateKeyPair().publicKey, kFeed, sig, &error));
    // The opposite direction: signData uses the secret key minisign wrote, and the public key from
    // minisign's own file checks the result.
    const QByteArray ours = signData(*sec, kFeed, kStamp, QStringLiteral("again"));
    QVERIFY(verifySignature(*pub, kFeed, ours, &error));
}

HEXLORE_TEST_GUILESS_MAIN(TestMinisignInterop)
#include "tst_MinisignInterop.moc"
