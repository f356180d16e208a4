/*
 * Checks the text block built from a form's values against expected text, comparing whole strings.
 * One constant holds the block of an untouched form; the table rows change a few values and swap
 * just the matching lines of that constant, so a row states only its difference. The data-driven
 * test runs those rows, and two separate tests look at the framing of the lines and at how checked
 * tags are joined. Only plain values go in, so no form is needed.
 */
#include "TestEnvironment.h"
#include "userinfo/UserInfoBlock.h"

#include <QTest>

// Lets a table column carry the whole struct: QTest stores the cells by metatype and QFETCH reads
// them back the same way.
Q_DECLARE_METATYPE(hexlore::UserInfoValues)

using namespace hexlore;

namespace {

// The values of a form nobody has touched.
UserInfoValues untouched()
{
    // The mail list flag and the two survey answers keep their defaults, which the expected block
    // shows as 0 and as two labels with nothing after them.
    UserInfoValues v;
    v.company = QStringLiteral("Company");
    v.firstName = QStringLiteral("First Name");
    v.lastName = QStringLiteral("Last Name");
    v.address = QStringLiteral("Address");
    v.city = QStringLiteral("City");
    v.state = QStringLiteral("State");
    v.zip = QStringLiteral("Zip");
    v.country = QStringLiteral("Country");
    v.dayPhone = QStringLiteral("Phone With Area Code");
    v.faxPhone = QStringLiteral("Fax Phone With Area Code");
    v.email = QStringLiteral("Your InterNet E-Mail Address");
    // The order matters: the rows below address the boxes by index, and the block lists the tags
    // in this order.
    for (const char *tag : {"3.0", "4.0-16", "4.0-32"})
        v.vbVersions.append({false, QLatin1String(tag)});
    for (const char *tag : {"WIN31", "WINNT35", "WIN95", "WINNT40"})
        v.operatingSystems.append({false, QLatin1String(tag)});
    return v;
}

// Written out byte by byte on purpose: this is what the publisher parses.
const QString kUntouchedBlock = QStringLiteral(
    "\r\n"
    "=BEGIN================================\r\n"
    "COMPANY:Company\r\n"
    "FIRSTNAME:First Name\r\n"
    "LASTNAME:Last Name\r\n"
    "ADDRESS:Address\r\n"
    "CITY:City\r\n"
    "STATE:State\r\n"
    "ZIPCODE:Zip\r\n"
    "COUNTRY:Country\r\n"
    "PHONE:Phone With Area Code\r\n"
    "FAX:Fax Phone With Area Code\r\n"
    "E-MAIL:Your InterNet E-Mail Address\r\n"
    "E-MailList:0\r\n"
    "VBVerUsed:\r\n"
    "OSVerUsed:\r\n"
    "VBPROGRAMS:\r\n"
    "SUGGESTIONS:\r\n"
    "=END==================================\r\n"
    "\r\n");

// Swaps one or more whole lines of the untouched block. The line breaks on both sides are part of
// the search, so a label is not found in the middle of another line, and the assert wants exactly
// one hit, so a mistyped line cannot leave the block quietly unchanged in a build with asserts.
QString untouchedWith(const QString &line, const QString &replacement)
{
    QString block = kUntouchedBlock;
    const QString from = QStringLiteral("\r\n") + line + QStringLiteral("\r\n");
    Q_ASSERT(block.count(from) == 1);
    return block.replace(from, QStringLiteral("\r\n") + replacement + QStringLiteral("\r\n"));
}

} // namespace

class UserInfoBlockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rulersAndFraming();
    void block_data();
    void block();
    void tagListFollowsIndexOrder();
};

void UserInfoBlockTest::rulersAndFraming()
{
    const QString block = BuildUserInfoBlock(untouched());
    const QStringList lines = block.split(QStringLiteral("\r\n"));
    // Twenty lines each ended by CR LF: the split leaves one empty tail.
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.at(1).size(), 38);
    QCOMPARE(lines.at(18).size(), 38);
    QVERIFY(block.startsWith(QStringLiteral("\r\n=BEGIN")));
    QVERIFY(block.endsWith(QStringLiteral("=\r\n\r\n")));
    // No bare LF or CR anywhere.
    QCOMPARE(block.count(QLatin1Char('\n')), block.count(QStringLiteral("\r\n")));
    QCOMPARE(block.count(QLatin1Char('\r')), block.count(QStringLiteral("\r\n")));
}

void UserInfoBlockTest::block_data()
{
    QTest::addColumn<UserInfoValues>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("untouched form: placeholders, empty lists and answers")
        << untouched() << kUntouchedBlock;

    UserInfoValues all = untouched();
    for (CheckedTag &box : all.vbVersions)
        box.checked = true;
    for (CheckedTag &box : all.operatingSystems)
        box.checked = true;
    // A slash follows each checked tag, the last one included, so a full list ends in one.
    QTest::newRow("all seven boxes checked")
        << all
        << untouchedWith(QStringLiteral("VBVerUsed:\r\nOSVerUsed:"),
                         QStringLiteral("VBVerUsed:3.0/4.0-16/4.0-32/\r\n"
                                        "OSVerUsed:WIN31/WINNT35/WIN95/WINNT40/"));

    UserInfoValues some = untouched();
    some.vbVersions[0].checked = true;
    some.vbVersions[2].checked = true;
    some.operatingSystems[2].checked = true;
    QTest::newRow("some boxes checked, gaps leave nothing")
        << some
        << untouchedWith(QStringLiteral("VBVerUsed:\r\nOSVerUsed:"),
                         QStringLiteral("VBVerUsed:3.0/4.0-32/\r\nOSVerUsed:WIN95/"));

    UserInfoValues twoLines = untouched();
    twoLines.suggestions = QStringLiteral("More on API calls.\r\nAnd less on games.");
    QTest::newRow("two-line suggestion, second line unlabelled")
        << twoLines
        << untouchedWith(QStringLiteral("SUGGESTIONS:"),
                         QStringLiteral("SUGGESTIONS:More on API calls.\r\nAnd less on games."));

    UserInfoValues listed = untouched();
    listed.email = QStringLiteral("ab");
    listed.mailList = true;
    // The flag is written as given and not derived from the address: "ab" has no @, yet the line
    // reads 1.
    QTest::newRow("mail list 1 even with no @ left in the address")
        << listed
        << untouchedWith(QStringLiteral("E-MAIL:Your InterNet E-Mail Address\r\nE-MailList:0"),
                         QStringLiteral("E-MAIL:ab\r\nE-MailList:1"));

    UserInfoValues verbatim = untouched();
    verbatim.company = QStringLiteral("  Acme: Widgets=Inc  ");
    verbatim.city = QString();
    // COMPANY and CITY are not neighbours, so the second line is swapped by a plain replace on the
    // result of the first.
    QTest::newRow("values verbatim: blanks, colons and empties kept")
        << verbatim
        << untouchedWith(QStringLiteral("COMPANY:Company"),
                         QStringLiteral("COMPANY:  Acme: Widgets=Inc  "))
               .replace(QStringLiteral("\r\nCITY:City\r\n"), QStringLiteral("\r\nCITY:\r\n"));

    UserInfoValues foreign = untouched();
    foreign.firstName = QStringLiteral("Zoé");
    foreign.lastName = QStringLiteral("山田太郎");
    foreign.vbPrograms = QStringLiteral("Kassen für 5 € das Stück");
    QTest::newRow("non-ASCII text")
        << foreign
        << untouchedWith(QStringLiteral("FIRSTNAME:First Name\r\nLASTNAME:Last Name"),
                         QStringLiteral("FIRSTNAME:Zoé\r\nLASTNAME:山田太郎"))
               .replace(QStringLiteral("\r\nVBPROGRAMS:\r\n"),
                        QStringLiteral("\r\nVBPROGRAMS:Kassen für 5 € das Stück\r\n"));

    UserInfoValues full = untouched();
    // 298 letters and one CR LF make 300 characters. That CR LF comes before the one ending the
    // labelled line, hence the empty line expected ahead of SUGGESTIONS.
    full.vbPrograms = QString(298, QLatin1Char('p')) + QStringLiteral("\r\n");
    full.suggestions = QString(370, QLatin1Char('s'));
    QTest::newRow("longest survey answers, 300 and 370 characters")
        << full
        << untouchedWith(QStringLiteral("VBPROGRAMS:\r\nSUGGESTIONS:"),
                         QStringLiteral("VBPROGRAMS:") + QString(298, QLatin1Char('p')) +
                             QStringLiteral("\r\n\r\nSUGGESTIONS:") + QString(370, QLatin1Char('s')));
}

void UserInfoBlockTest::block()
{
    QFETCH(UserInfoValues, values);
    QFETCH(QString, expected);
    QCOMPARE(BuildUserInfoBlock(values), expected);
}

void UserInfoBlockTest::tagListFollowsIndexOrder()
{
    // The list is in index order whatever order the boxes were checked in,
    // and the tags come from the boxes, not from their positions.
    const QList<CheckedTag> boxes{{true, QStringLiteral("b")}, {false, QStringLiteral("x")},
                                  {true, QStringLiteral("a")}};
    QCOMPARE(CheckedTagList(boxes), QStringLiteral("b/a/"));
    QCOMPARE(CheckedTagList({}), QString());
}

HEXLORE_TEST_GUILESS_MAIN(UserInfoBlockTest)
#include "tst_UserInfoBlock.moc"
