/*
 * Runs the number and text conversions against tables of rows. Each method ending in _data fills
 * the columns, and the method of the same name without that ending runs once per row and fetches
 * them by column name. The readers differ in strictness, so one text can have different results:
 * "12abc" is no number for StrictToInt32 but 12 for WindowMetric. No state passes from row to row.
 */
#include "TestEnvironment.h"
#include "core/Conversions.h"

#include <QtTest>

using namespace hexlore;

class TestConversions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundHalfEven_data();
    void roundHalfEven();
    void strictInt32_data();
    void strictInt32();
    void flag_data();
    void flag();
    void windowMetric_data();
    void windowMetric();
    void metricText_data();
    void metricText();
};

// A value halfway between two whole numbers goes to the even one: 2.5 lies between 2 and 3 and
// gives 2, while 3.5 gives 4. The sign does not change the choice.
void TestConversions::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("2.5 down") << 2.5 << 2.0;
    QTest::newRow("3.5 up") << 3.5 << 4.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("-3.5") << -3.5 << -4.0;
    QTest::newRow("2.4") << 2.4 << 2.0;
    QTest::newRow("2.6") << 2.6 << 3.0;
    // The result may be 0.0 or -0.0, since the two compare equal.
    QTest::newRow("-0.4") << -0.4 << 0.0;
}

void TestConversions::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
}

void TestConversions::strictInt32_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("1200") << "1200" << true << 1200;
    QTest::newRow("1107.5 to even 1108") << "1107.5" << true << 1108;
    QTest::newRow("1108.5 to even 1108") << "1108.5" << true << 1108;
    QTest::newRow("blanks around") << " 129 " << true << 129;
    QTest::newRow("negative") << "-7" << true << -7;
    QTest::newRow("exponent") << "1.2e3" << true << 1200;
    // This is the top of the qint32 range. One more gives no value instead of wrapping round to a
    // negative number.
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("text") << "abc" << false << 0;
    QTest::newRow("trailing text") << "12abc" << false << 0;
    QTest::newRow("infinity") << "inf" << false << 0;
    QTest::newRow("nan") << "nan" << false << 0;
    // 1e-400 is too small for a double and counts as 0, but 1e400 is too large for one and gives
    // no value.
    QTest::newRow("underflow reads as 0") << "1e-400" << true << 0;
    QTest::newRow("overflow") << "1e400" << false << 0;
}

void TestConversions::strictInt32()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::optional<qint32> result = StrictToInt32(text);
    // A mismatch ends the row here, so the result is read only when it holds a value. The 0 in the
    // invalid rows is filler that is not compared.
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(*result, value);
}

void TestConversions::flag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("set");
    QTest::newRow("0") << "0" << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0.0") << "0.0" << false;
    // 0.25 would round to 0, so this row shows that the flag is judged on the unrounded number.
    QTest::newRow("fraction") << "0.25" << true;
    QTest::newRow("negative") << "-1" << true;
    // Stored text that is not a number reads as 0 instead of ending the program.
    QTest::newRow("empty reads as 0") << "" << false;
    QTest::newRow("word reads as 0") << "yes" << false;
    QTest::newRow("garbage reads as 0") << "\x01\x02" << false;
    QTest::newRow("underflow is 0") << "1741e-446" << false;
}

void TestConversions::flag()
{
    QFETCH(QString, text);
    QFETCH(bool, set);
    QCOMPARE(FlagIsSet(text), set);
}

// The number at the start of the text counts and the rest is ignored. A text without one reads as
// 0, which is still a valid result.
void TestConversions::windowMetric_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "1860" << true << 1860;
    QTest::newRow("12abc leading number") << "12abc" << true << 12;
    QTest::newRow("empty is 0") << "" << true << 0;
    QTest::newRow("text is 0") << "abc" << true << 0;
    QTest::newRow("lone dot is 0") << "." << true << 0;
    QTest::newRow("negative") << "-45" << true << -45;
    QTest::newRow("half to even down") << "12.5" << true << 12;
    QTest::newRow("half to even up") << "13.5" << true << 14;
    QTest::newRow("leading blanks") << "  300" << true << 300;
    QTest::newRow("exponent") << "1e3" << true << 1000;
    // An exponent needs digits, so the "e" is dropped and the 5 before it stands.
    QTest::newRow("dangling exponent ignored") << "5e" << true << 5;
    QTest::newRow("decimal comma stops the number") << "12,7" << true << 12;
    QTest::newRow("largest") << "32767" << true << 32767;
    QTest::newRow("smallest") << "-32768" << true << -32768;
    // The range is checked after rounding: 32767.4 is above the limit but rounds to 32767, which
    // fits.
    QTest::newRow("rounds into range") << "32767.4" << true << 32767;
    // Outside 16 bits the value counts as absent rather than ending the program.
    QTest::newRow("too large") << "32768" << false << 0;
    QTest::newRow("too small") << "-32769" << false << 0;
    QTest::newRow("huge exponent") << "1e400" << false << 0;
    QTest::newRow("underflow is 0") << "1e-400" << true << 0;
    // Four hundred zeros after the point put the 1 at 1e-401, so the value underflows although the
    // text has no exponent.
    QTest::newRow("tiny fraction without exponent") << ("0." + QString(400, u'0') + "1") << true << 0;
}

void TestConversions::windowMetric()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::optional<qint16> result = WindowMetric(text);
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(int(*result), value);
}

void TestConversions::metricText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole twips") << 1860.0f << "1860";
    QTest::newRow("negative") << -45.0f << "-45";
    QTest::newRow("fraction") << 12.5f << "12.5";
    // The usual six significant digits would turn this into 1.23457e+06, so the text needs at
    // least seven.
    QTest::newRow("seven digits") << 1234567.0f << "1234567";
    QTest::newRow("zero") << 0.0f << "0";
}

void TestConversions::metricText()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    // The reading back below is for whole numbers only: 12.5 becomes 12 as a qint16, differs from
    // the original and is left out.
    QCOMPARE(MetricText(value), text);
    // What is written reads back as the same whole number.
    if (value == float(qint16(value)))
        QCOMPARE(int(*WindowMetric(text)), int(value));
}

HEXLORE_TEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
