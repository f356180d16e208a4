/*
 * Pins down the exact wording shown to the reader and the rules behind it: rounding of sizes, the
 * estimate of time left, the check of a Content-Range value and the naming of part files. The
 * functions are called directly with fixed values, with no network or files involved, so a change
 * of wording or rounding fails here first.
 */
#include "IssueText.h"
#include "PartFile.h"
#include "TestEnvironment.h"

#include <QTest>

using namespace hexlore::issuegrab;

class IssueTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowTexts();
    void sizes_data();
    void sizes();
    void progress_data();
    void progress();
    void rangeContinues_data();
    void rangeContinues();
    void partFileBesideTarget();
};

void IssueTextTest::windowTexts()
{
    // As the reader is promised them.
    QCOMPARE(CheckingText(), QStringLiteral("Checking for a new issue\u2026"));
    QCOMPARE(IssueLine(7, 4, 2'300'000), QStringLiteral("Volume 7, Number 4, 2.3 MB"));
    QCOMPARE(ReadyText(7, 4), QStringLiteral("Volume 7, Number 4 is ready to read."));
    QCOMPARE(LatestText(7, 3), QStringLiteral("You have the latest issue (Volume 7, Number 3)."));
}

void IssueTextTest::sizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes") << qint64(999) << "999 bytes";
    // Units are powers of 1000, and 215.499 rounds down to 215.
    QTest::newRow("kilobytes round") << qint64(215'499) << "215 KB";
    // Rounded to whole kilobytes this would read 1000 KB, so it moves up to the next unit.
    QTest::newRow("just under a megabyte") << qint64(999'999) << "1.0 MB";
    QTest::newRow("megabytes, one decimal") << qint64(2'349'999) << "2.3 MB";
    // This is 50 times 1024 times 1024, which would read 50.0 if units were powers of 1024.
    QTest::newRow("large") << qint64(52'428'800) << "52.4 MB";
    QTest::newRow("gigabytes") << qint64(10'000'000'000) << "10.0 GB";
}

void IssueTextTest::sizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(SizeText(bytes), text);
}

void IssueTextTest::progress_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    // With a rate of zero there is nothing to divide by, so speed and time left are both dropped.
    QTest::newRow("no rate yet") << qint64(0) << qint64(2'300'000) << 0.0
                                 << "0 bytes of 2.3 MB";
    // 1,100,000 bytes remain, which at 850,000 a second takes about 1.3 seconds. The time is
    // rounded up to 2.
    QTest::newRow("seconds") << qint64(1'200'000) << qint64(2'300'000) << 850'000.0
                             << "1.2 MB of 2.3 MB, 850 KB/s, 2 s left";
    // 50,000,000 bytes at 100,000 a second take 500 seconds, or 8.3 minutes, rounded up to 9.
    QTest::newRow("minutes") << qint64(0) << qint64(50'000'000) << 100'000.0
                             << "0 bytes of 50.0 MB, 100 KB/s, 9 min left";
    // Nothing remains, yet the text still shows one second, the least it gives once a rate is
    // known.
    QTest::newRow("done") << qint64(2'300'000) << qint64(2'300'000) << 850'000.0
                          << "2.3 MB of 2.3 MB, 850 KB/s, 1 s left";
}

void IssueTextTest::progress()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(double, rate);
    QFETCH(QString, text);
    QCOMPARE(ProgressText(received, total, rate), text);
}

void IssueTextTest::rangeContinues_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("continues");
    // The part holds 1000 bytes of a 5000-byte file.
    QTest::newRow("the rest") << QByteArray("bytes 1000-4999/5000") << true;
    QTest::newRow("case and blanks") << QByteArray(" Bytes 1000-4999/5000 ") << true;
    QTest::newRow("another start") << QByteArray("bytes 0-4999/5000") << false;
    QTest::newRow("short end") << QByteArray("bytes 1000-3999/5000") << false;
    // The range is consistent in itself and starts in the right place, but its total differs from
    // the expected 5000.
    QTest::newRow("another file") << QByteArray("bytes 1000-5999/6000") << false;
    QTest::newRow("unknown length") << QByteArray("bytes 1000-4999/*") << false;
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("other unit") << QByteArray("items 1000-4999/5000") << false;
    // Twenty nines exceed what 64 bits can hold, so the number must be refused, not wrapped or cut
    // to fit.
    QTest::newRow("overflowing number") << QByteArray("bytes 1000-99999999999999999999/5000")
                                        << false;
}

void IssueTextTest::rangeContinues()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, continues);
    QCOMPARE(RangeContinues(header, 1000, 5000), continues);
}

void IssueTextTest::partFileBesideTarget()
{
    // The part sits in the target's own directory. Its suffix is the given text in lower case, cut
    // from 20 characters to the first 16, so the trailing "ffff" is gone.
    const QString part = PartFilePath(QStringLiteral("/data/Brindlecote/hxlr32.bch"),
                                      QStringLiteral("ABCDEF0123456789ffff"));
    QCOMPARE(part, QStringLiteral("/data/Brindlecote/hxlr32.bch.part-abcdef0123456789"));
}

HEXLORE_TEST_GUILESS_MAIN(IssueTextTest)
#include "tst_texts.moc"
