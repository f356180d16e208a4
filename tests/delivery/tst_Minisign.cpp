// Keys and signatures in minisign's formats, without the minisign program
// (tst_MinisignInterop runs the real one).
#include "delivery/Minisign.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace hexlore::delivery;

namespace {

const QString kStamp = QStringLiteral("hexlore volume=7 number=4 date=2026-12-01");

// Takes the array by value, so the caller's data stays intact. For m_data at index 3 the 's'
// (0x73) becomes 'r' (0x72).
QByteArray flipBit(QByteArray data, qsizetype at)
{
    data[at] = char(data.at(at) ^ 0x01);
    return data;
}

// Replaces line `index` of a minisig text.
QByteArray withLine(const QByteArray &text, int index, const QByteArray &line)
{
    // The text ends in a newline, so split() yields an empty last element, and join() uses it to
    // put that newline back. The index must name an existing line.
    QList<QByteArray> lines = text.split('\n');
    lines[index] = line;
    return lines.join('\n');
}

// Decodes line `index`, lets `change` alter the bytes, encodes it back.
template <typename F>
QByteArray withDecodedLine(const QByteArray &text, int index, F change)
{
    // The changed bytes are encoded again as valid base64, so a refusal comes from the bytes
    // themselves and not from the encoding. The callback may also change the length.
    QByteArray blob = QByteArray::fromBase64(text.split('\n').at(index));
    change(blob);
    return withLine(text, index, blob.toBase64());
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure. The file is closed when f goes out of scope.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// The layout tests fix byte positions in keys and signatures, and the refusal tests use those
// positions to damage one field at a time. The _data methods sign with the same m_pair that the
// test methods verify with.
class TestMinisign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyFilesRoundTrip();
    void keyFileLayout();
    void signatureLayout();
    void verify_data();
    void verify();
    void malformedSignature_data();
    void malformedSignature();
    void secretKeyRefused_data();
    void secretKeyRefused();
    void publicKeyRefused_data();
    void publicKeyRefused();
    void multiLineCommentRefused();

private:
    // Made once with the test object and shared by the tests, so a signature from a _data method
    // still fits the key when its rows run.
    KeyPair m_pair = generateKeyPair();
    QByteArray m_data = QByteArrayLiteral("<rss version=\"2.0\"/>\n");
};

void TestMinisign::keyFilesRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("k.pub"), publicKeyFileText(m_pair.publicKey)));
    QVERIFY(writeFile(dir.filePath("k.key"), secretKeyFileText(m_pair.secretKey)));
    QString error;
    const auto pub = readPublicKeyFile(dir.filePath("k.pub"), &error);
    QVERIFY2(pub, qPrintable(error));
    QCOMPARE(pub->keyId, m_pair.publicKey.keyId);
    QCOMPARE(pub->key, m_pair.publicKey.key);
    const auto sec = readSecretKeyFile(dir.filePath("k.key"), &error);
    QVERIFY2(sec, qPrintable(error));
    QCOMPARE(sec->keyId, m_pair.secretKey.keyId);
    QCOMPARE(sec->key, m_pair.secretKey.key);
    // The public half can be worked out from the secret key alone and must match the one generated
    // with it.
    QCOMPARE(publicKeyOf(*sec).key, m_pair.publicKey.key);

    // The base64 line alone, as the reader's settings carry it.
    const QByteArray line = publicKeyFileText(m_pair.publicKey).split('\n').at(1);
    const auto fromLine = parsePublicKey(line, &error);
    QVERIFY2(fromLine, qPrintable(error));
    QCOMPARE(fromLine->key, m_pair.publicKey.key);
}

void TestMinisign::keyFileLayout()
{
    const QList<QByteArray> pub = publicKeyFileText(m_pair.publicKey).split('\n');
    QCOMPARE(pub.size(), 3); // two lines and the final newline
    // minisign names the key by its id read as a little-endian number.
    QByteArray reversed = m_pair.publicKey.keyId;
    // The id is stored lowest byte first, so bytes 01 02 ... 08 are shown in the comment as 08 ...
    // 02 01.
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(pub.at(0), "untrusted comment: minisign public key " + reversed.toHex().toUpper());
    const QByteArray blob = QByteArray::fromBase64(pub.at(1));
    // 2 bytes of algorithm, 8 of key id and 32 of key make 42.
    QCOMPARE(blob.size(), 42);
    QCOMPARE(blob.left(2), "Ed");
    QCOMPARE(blob.mid(2, 8), m_pair.publicKey.keyId);

    const QList<QByteArray> sec = secretKeyFileText(m_pair.secretKey).split('\n');
    QVERIFY(sec.at(0).startsWith("untrusted comment: "));
    const QByteArray sk = QByteArray::fromBase64(sec.at(1));
    // The key id starts at 54. With its 8 bytes, 64 bytes of key and 32 of checksum that gives 54
    // + 104 = 158.
    QCOMPARE(sk.size(), 158);
    // The length of 6 is given because the text contains zero bytes, at which a plain string
    // literal would end.
    QCOMPARE(sk.left(6), QByteArray("Ed\0\0B2", 6)); // no password
    QCOMPARE(sk.mid(54, 8), m_pair.secretKey.keyId);
    QVERIFY(sk.right(32) != QByteArray(32, '\0')); // the checksum is filled in
}

void TestMinisign::signatureLayout()
{
    const QByteArray sig = signData(m_pair.secretKey, m_data, kStamp, QStringLiteral("feed"));
    const QList<QByteArray> lines = sig.split('\n');
    // Four lines of content, and an empty element after the final newline.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), "untrusted comment: feed");
    QCOMPARE(QByteArray::fromBase64(lines.at(1)).left(2), "ED"); // prehashed
    // 2 bytes of algorithm, 8 of key id and 64 of signature. The fourth line holds a bare 64-byte
    // signature with no such header.
    QCOMPARE(QByteArray::fromBase64(lines.at(1)).size(), 74);
    QCOMPARE(lines.at(2), "trusted comment: " + kStamp.toUtf8());
    QCOMPARE(QByteArray::fromBase64(lines.at(3)).size(), 64);
    QCOMPARE(lines.at(4), "");
}

void TestMinisign::verify_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("otherKey");
    QTest::addColumn<QString>("expectedError");

    const QByteArray sig = signData(m_pair.secretKey, m_data, kStamp, QStringLiteral("feed"));
    QTest::newRow("intact") << m_data << sig << false << QString();
    // No signature covers the untrusted comment, so changing it does no harm to verification.
    QTest::newRow("untrusted comment changed")
        << m_data << withLine(sig, 0, "untrusted comment: anything at all") << false << QString();
    // The carriage returns must also be gone from the returned comment, since verify() compares it
    // with kStamp.
    QTest::newRow("CRLF line ends") << m_data << QByteArray(sig).replace("\n", "\r\n") << false
                                    << QString();
    QTest::newRow("data changed") << flipBit(m_data, 3) << sig << false
                                  << "does not match the data";
    QTest::newRow("data truncated") << m_data.chopped(1) << sig << false
                                    << "does not match the data";
    // The data and its signature still match here. Only the global signature, which covers the
    // trusted comment, can reveal the change.
    QTest::newRow("trusted comment changed")
        << m_data << withLine(sig, 2, "trusted comment: hexlore volume=7 number=9 date=2026-12-01")
        << false << "trusted comment has been changed";
    QTest::newRow("global signature changed")
        << m_data << withDecodedLine(sig, 3, [](QByteArray &b) { b[10] = char(b[10] ^ 4); })
        << false << "trusted comment has been changed";
    // Byte 40 lies past the 10 bytes of algorithm and key id, so it hits the signature itself. The
    // global signature covers these bytes too, yet the data mismatch is the one to be reported.
    QTest::newRow("signature changed")
        << m_data << withDecodedLine(sig, 1, [](QByteArray &b) { b[40] = char(b[40] ^ 4); })
        << false << "does not match the data";
    // Turns "ED" into "Ed", which means a signature over the data itself and not over its hash.
    // The algorithm is known, so the check runs and fails on the data.
    QTest::newRow("prehashed flag dropped")
        << m_data << withDecodedLine(sig, 1, [](QByteArray &b) { b[1] = 'd'; }) << false
        << "does not match the data";
    QTest::newRow("wrong key") << m_data << sig << true << "not with the expected key";
    // Byte 2 is the first of the key id. The key is unchanged, but the id no longer matches it,
    // and that is reported before any data mismatch.
    QTest::newRow("key id changed")
        << m_data << withDecodedLine(sig, 1, [](QByteArray &b) { b[2] = char(b[2] ^ 1); })
        << false << "not with the expected key";
}

void TestMinisign::verify()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, signature);
    QFETCH(bool, otherKey);
    QFETCH(QString, expectedError);
    const PublicKey key = otherKey ? generateKeyPair().publicKey : m_pair.publicKey;
    QString error;
    const auto comment = verifySignature(key, data, signature, &error);
    // An empty expectedError marks a row that must verify. The result is then the trusted comment,
    // without its prefix.
    if (expectedError.isEmpty()) {
        QVERIFY2(comment, qPrintable(error));
        QCOMPARE(*comment, kStamp);
    } else {
        QVERIFY(!comment);
        QVERIFY2(error.contains(expectedError), qPrintable(error));
    }
}

void TestMinisign::malformedSignature_data()
{
    QTest::addColumn<QByteArray>("signature");
    const QByteArray sig = signData(m_pair.secretKey, m_data, kStamp, QStringLiteral("feed"));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("three lines") << sig.split('\n').mid(0, 3).join('\n');
    QTest::newRow("no untrusted prefix") << withLine(sig, 0, "comment: x");
    QTest::newRow("no trusted prefix") << withLine(sig, 2, "hexlore volume=7 number=4");
    // QByteArray::fromBase64() skips such characters by default, which would leave no bytes at all
    // here.
    QTest::newRow("signature not base64") << withLine(sig, 1, "!!!!");
    QTest::newRow("signature short")
        << withDecodedLine(sig, 1, [](QByteArray &b) { b.chop(1); });
    QTest::newRow("global signature long")
        << withDecodedLine(sig, 3, [](QByteArray &b) { b.append('x'); });
    QTest::newRow("unknown algorithm")
        << withDecodedLine(sig, 1, [](QByteArray &b) { b[0] = 'X'; });
    // The signature already ends in a newline, so "more" becomes a line of its own after the
    // fourth.
    QTest::newRow("a fifth line") << sig + "more\n";
    // The surplus is about a million line ends with no other content, so even empty lines may not
    // pile up without limit.
    QTest::newRow("huge") << sig + QByteArray(1 << 20, '\n');
}

void TestMinisign::malformedSignature()
{
    QFETCH(QByteArray, signature);
    QString error;
    QVERIFY(!verifySignature(m_pair.publicKey, m_data, signature, &error));
    QVERIFY(!error.isEmpty());
}

void TestMinisign::secretKeyRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expectedError");
    const QByteArray good = secretKeyFileText(m_pair.secretKey);
    const auto changed = [&](auto change) { return withDecodedLine(good, 1, change); };
    // Bytes 2 and 3 name the way the key is protected. They are zero in a key without a password,
    // and "Sc" stands for scrypt.
    QTest::newRow("password-protected") << changed([](QByteArray &b) { b.replace(2, 2, "Sc"); })
                                        << "protected by a password";
    QTest::newRow("unknown protection")
        << changed([](QByteArray &b) { b.replace(2, 2, "Zz"); }) << "unknown key protection";
    QTest::newRow("checksum wrong")
        << changed([](QByteArray &b) { b[b.size() - 1] = char(b.back() ^ 1); }) << "damaged";
    QTest::newRow("secret half changed, checksum zero") << changed([](QByteArray &b) {
        // The key starts at byte 62, after the id at 54, so byte 70 lies in its first 32 bytes,
        // the secret half. The public half behind it then no longer belongs to it.
        b[70] = char(b[70] ^ 1);
        // The expected message is about the halves and not about damage, so a checksum of all
        // zeros must not end the check early. The comparison of the halves has to catch the
        // change.
        b.replace(b.size() - 32, 32, QByteArray(32, '\0'));
    }) << "halves disagree";
    QTest::newRow("public key file") << publicKeyFileText(m_pair.publicKey)
                                     << "not a minisign secret key";
    // Unlike a public key, a secret key is not accepted as its base64 line alone.
    QTest::newRow("no comment line") << good.split('\n').at(1) << "not a minisign secret key";
}

void TestMinisign::secretKeyRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expectedError);
    QString error;
    QVERIFY(!parseSecretKeyFileText(text, &error));
    QVERIFY2(error.contains(expectedError), qPrintable(error));
}

void TestMinisign::publicKeyRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    const QByteArray good = publicKeyFileText(m_pair.publicKey).split('\n').at(1);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not base64") << QByteArray("RWT*notbase64*");
    // Decoded, cut from 42 to 41 bytes and encoded again, so the base64 is valid and only the
    // length is wrong.
    QTest::newRow("short") << QByteArray::fromBase64(good).chopped(1).toBase64();
    QTest::newRow("other algorithm") << ("Xx" + QByteArray::fromBase64(good).mid(2)).toBase64();
}

void TestMinisign::publicKeyRefused()
{
    QFETCH(QByteArray, line);
    QString error;
    QVERIFY(!parsePublicKey(line, &error));
    QVERIFY(!error.isEmpty());
}

void TestMinisign::multiLineCommentRefused()
{
    QString error;
    // A line break in a comment would add a line to a format that counts its lines. signData()
    // refuses it by returning an empty result.
    QVERIFY(signData(m_pair.secretKey, m_data, kStamp + QStringLiteral("\ntrusted comment: x"),
                     QStringLiteral("feed"), &error)
                .isEmpty());
    QVERIFY(error.contains(QStringLiteral("single lines")));
    // The untrusted comment follows the same rule. The error argument may be left out.
    QVERIFY(signData(m_pair.secretKey, m_data, kStamp, QStringLiteral("a\nb")).isEmpty());
}

HEXLORE_TEST_GUILESS_MAIN(TestMinisign)
#include "tst_Minisign.moc"
