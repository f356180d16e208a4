// How close the terms of a query stand, from their places in a text (word
// numbers): the measure the search ranks by within "title first". A window
// may hold three words beyond the terms themselves.
#include "search/SearchProximity.h"

#include <QTest>

using SearchProximity::Closeness;
using SearchProximity::Span;
using Places = QList<QList<Span>>;

// Gives SearchProximity::measure one list of word spans for each query term, then checks the
// closeness it returns and the starting word it writes through its second argument. measure_data
// builds the table and Qt Test runs measure once per row. Declaring the two types to Qt's
// meta-type system lets them serve as table columns.
Q_DECLARE_METATYPE(Places)
Q_DECLARE_METATYPE(Closeness)

class SearchProximityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measure_data();
    void measure();
};

void SearchProximityTest::measure_data()
{
    QTest::addColumn<Places>("places");
    QTest::addColumn<Closeness>("closeness");
    QTest::addColumn<int>("start"); // where the snippet should show

    QTest::newRow("a single term anywhere") << Places{{{7, 8}, {30, 31}}} << Closeness::Phrase << 7;
    QTest::newRow("word after word, in order")
            << Places{{{4, 5}}, {{5, 6}}, {{6, 7}}} << Closeness::Phrase << 4;
    // The end of a span is exclusive: {10, 12} covers words 10 and 11, so a term at 12 follows
    // with no gap.
    QTest::newRow("a quoted phrase of two words, then a word")
            << Places{{{10, 12}}, {{12, 13}}} << Closeness::Phrase << 10;
    QTest::newRow("the phrase at the second place of the first term")
            << Places{{{0, 1}, {50, 51}}, {{20, 21}, {51, 52}}} << Closeness::Phrase << 50;
    QTest::newRow("in order, three words between")
            << Places{{{0, 1}}, {{4, 5}}} << Closeness::InOrder << 0;
    // Words 1 to 4 lie between, one more than the window holds.
    QTest::newRow("in order, four words between")
            << Places{{{0, 1}}, {{5, 6}}} << Closeness::Apart << 0;
    QTest::newRow("the other order, side by side")
            << Places{{{5, 6}}, {{4, 5}}} << Closeness::Near << 4;
    QTest::newRow("the other order, three words between")
            << Places{{{4, 5}}, {{0, 1}}} << Closeness::Near << 0;
    QTest::newRow("the other order, four words between")
            << Places{{{5, 6}}, {{0, 1}}} << Closeness::Apart << 0;
    // The in-order pair 0 and 40 is too wide; 61 and 60 touch in reverse, so 60 wins over the
    // earlier place.
    QTest::newRow("in order far apart, together the other way later")
            << Places{{{0, 1}, {61, 62}}, {{40, 41}, {60, 61}}} << Closeness::Near << 60;
    QTest::newRow("a term missing") << Places{{{0, 1}}, {}} << Closeness::Missing << 0;
}

void SearchProximityTest::measure()
{
    QFETCH(Places, places);
    QFETCH(Closeness, closeness);
    QFETCH(int, start);
    // No row expects -2, so a start left unwritten fails, even when a term is missing.
    int found = -2;
    QCOMPARE(SearchProximity::measure(places, &found), closeness);
    QCOMPARE(found, start);
}

QTEST_APPLESS_MAIN(SearchProximityTest)
#include "tst_SearchProximity.moc"
