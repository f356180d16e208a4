// The User Information text block with fuzzed form values: the rulers and the
// labelled lines are where they belong, and every value is there verbatim,
// whatever it holds (line breaks, rulers, labels, lone surrogates).
//
// What the block must look like is written out here line by line, with its
// labels and rulers as literal text, and the block is walked against it; the
// two survey lists are walked box by box. Nothing of the code that writes the
// block is used to say what it should hold. Two blocks written out in full
// are checked once at start, so that the walk itself is held to literal text.
#include "FuzzCheck.h"
#include "userinfo/UserInfoBlock.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

using namespace hexlore;

namespace {

// 38 characters each: "=BEGIN" and 32 "=", "=END" and 34 "=".
constexpr char kBegin[] = "=BEGIN================================";
constexpr char kEnd[] = "=END==================================";
static_assert(sizeof kBegin - 1 == 38 && sizeof kEnd - 1 == 38);

QString TakeText(FuzzedDataProvider &provider)
{
    // Mostly UTF-8; sometimes raw UTF-16 so lone surrogates reach the block too.
    const bool utf16 = provider.ConsumeBool();
    const std::string bytes = provider.ConsumeRandomLengthString(400);
    if (!utf16)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
    return QString::fromStdU16String(units);
}

QList<CheckedTag> TakeBoxes(FuzzedDataProvider &provider)
{
    QList<CheckedTag> boxes;
    const int count = provider.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i) {
        CheckedTag box;
        box.checked = provider.ConsumeBool();
        box.tag = TakeText(provider);
        boxes.append(box);
    }
    return boxes;
}

// Steps over `expected` at `at` in `text`, or stops with what stands there.
void Expect(const QString &text, qsizetype &at, const QString &expected, const QString &where)
{
    FUZZ_CHECK(QStringView(text).mid(at).startsWith(expected),
               QStringLiteral("at ") + where + QStringLiteral(" found ") +
                   fuzz::Show(text.mid(at, expected.size())) + QStringLiteral(", expected ") +
                   fuzz::Show(expected));
    at += expected.size();
}

// A survey list: the tag of each checked box and a "/", in the boxes' order;
// an unchecked box leaves no trace.
void ExpectList(const QString &text, qsizetype &at, const QList<CheckedTag> &boxes,
                const QString &where)
{
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        if (boxes[i].checked)
            Expect(text, at, boxes[i].tag + QLatin1Char('/'), where + QStringLiteral(" box %1").arg(i));
    }
}

// The whole block for the given values, line by line in the form's order.
void ExpectBlock(const QString &block, const UserInfoValues &v)
{
    const QString crlf = QStringLiteral("\r\n");
    qsizetype at = 0;
    Expect(block, at, crlf, QStringLiteral("the empty first line"));
    Expect(block, at, QLatin1String(kBegin) + crlf, QStringLiteral("the BEGIN ruler"));
    const std::pair<const char *, QString> lines[] = {
        {"COMPANY:", v.company},
        {"FIRSTNAME:", v.firstName},
        {"LASTNAME:", v.lastName},
        {"ADDRESS:", v.address},
        {"CITY:", v.city},
        {"STATE:", v.state},
        {"ZIPCODE:", v.zip},
        {"COUNTRY:", v.country},
        {"PHONE:", v.dayPhone},
        {"FAX:", v.faxPhone},
        {"E-MAIL:", v.email},
        {"E-MailList:", v.mailList ? QStringLiteral("1") : QStringLiteral("0")},
    };
    for (const auto &[label, value] : lines)
        Expect(block, at, QLatin1String(label) + value + crlf, QLatin1String(label));
    Expect(block, at, QStringLiteral("VBVerUsed:"), QStringLiteral("VBVerUsed:"));
    ExpectList(block, at, v.vbVersions, QStringLiteral("VBVerUsed:"));
    Expect(block, at, crlf, QStringLiteral("the end of VBVerUsed:"));
    Expect(block, at, QStringLiteral("OSVerUsed:"), QStringLiteral("OSVerUsed:"));
    ExpectList(block, at, v.operatingSystems, QStringLiteral("OSVerUsed:"));
    Expect(block, at, crlf, QStringLiteral("the end of OSVerUsed:"));
    Expect(block, at, QStringLiteral("VBPROGRAMS:") + v.vbPrograms + crlf, QStringLiteral("VBPROGRAMS:"));
    Expect(block, at, QStringLiteral("SUGGESTIONS:") + v.suggestions + crlf, QStringLiteral("SUGGESTIONS:"));
    Expect(block, at, QLatin1String(kEnd) + crlf, QStringLiteral("the END ruler"));
    Expect(block, at, crlf, QStringLiteral("the empty last line"));
    FUZZ_CHECK(at == block.size(), QStringLiteral("after the block: ") + fuzz::Show(block.mid(at)));
}

QList<CheckedTag> Boxes(std::initializer_list<std::pair<bool, const char *>> boxes)
{
    QList<CheckedTag> list;
    for (const auto &[checked, tag] : boxes)
        list.append({checked, QString::fromUtf8(tag)});
    return list;
}

// Two blocks written out in full: one filled in (a two-line address and
// suggestion, blanks around a value, some boxes checked), one left empty.
void CheckKnownBlocks()
{
    UserInfoValues filled;
    filled.company = QStringLiteral("Acme Ltd");
    filled.firstName = QStringLiteral("Ada");
    filled.lastName = QStringLiteral("Lovelace");
    filled.address = QStringLiteral("12 High Street\r\nFlat 3");
    filled.city = QStringLiteral("Zürich");
    filled.zip = QStringLiteral(" LS1 4AB ");
    filled.country = QStringLiteral("UK");
    filled.dayPhone = QStringLiteral("0113 496 0000");
    filled.email = QStringLiteral("ada@example.org");
    filled.mailList = true;
    filled.vbVersions = Boxes({{true, "3.0"}, {false, "4.0-16"}, {true, "4.0-32"}});
    filled.operatingSystems = Boxes({{true, "WIN31"}, {true, "WINNT35"}, {true, "WIN95"}, {true, "WINNT40"}});
    filled.suggestions = QStringLiteral("More examples\r\nand a map");
    const QString filledBlock = QStringLiteral("\r\n"
                                               "=BEGIN================================\r\n"
                                               "COMPANY:Acme Ltd\r\n"
                                               "FIRSTNAME:Ada\r\n"
                                               "LASTNAME:Lovelace\r\n"
                                               "ADDRESS:12 High Street\r\n"
                                               "Flat 3\r\n"
                                               "CITY:Zürich\r\n"
                                               "STATE:\r\n"
                                               "ZIPCODE: LS1 4AB \r\n"
                                               "COUNTRY:UK\r\n"
                                               "PHONE:0113 496 0000\r\n"
                                               "FAX:\r\n"
                                               "E-MAIL:ada@example.org\r\n"
                                               "E-MailList:1\r\n"
                                               "VBVerUsed:3.0/4.0-32/\r\n"
                                               "OSVerUsed:WIN31/WINNT35/WIN95/WINNT40/\r\n"
                                               "VBPROGRAMS:\r\n"
                                               "SUGGESTIONS:More examples\r\n"
                                               "and a map\r\n"
                                               "=END==================================\r\n"
                                               "\r\n");

    UserInfoValues empty;
    empty.vbVersions = Boxes({{false, "3.0"}, {false, "4.0-16"}, {false, "4.0-32"}});
    empty.operatingSystems = Boxes({{false, "WIN31"}, {false, "WINNT35"}, {false, "WIN95"}, {false, "WINNT40"}});
    const QString emptyBlock = QStringLiteral("\r\n"
                                              "=BEGIN================================\r\n"
                                              "COMPANY:\r\n"
                                              "FIRSTNAME:\r\n"
                                              "LASTNAME:\r\n"
                                              "ADDRESS:\r\n"
                                              "CITY:\r\n"
                                              "STATE:\r\n"
                                              "ZIPCODE:\r\n"
                                              "COUNTRY:\r\n"
                                              "PHONE:\r\n"
                                              "FAX:\r\n"
                                              "E-MAIL:\r\n"
                                              "E-MailList:0\r\n"
                                              "VBVerUsed:\r\n"
                                              "OSVerUsed:\r\n"
                                              "VBPROGRAMS:\r\n"
                                              "SUGGESTIONS:\r\n"
                                              "=END==================================\r\n"
                                              "\r\n");

    const std::pair<const UserInfoValues *, QString> known[] = {{&filled, filledBlock}, {&empty, emptyBlock}};
    for (const auto &[values, text] : known) {
        const QString built = BuildUserInfoBlock(*values);
        FUZZ_CHECK(built == text, fuzz::Show(built) + QStringLiteral(" built, expected ") + fuzz::Show(text));
        // The walk below holds fuzzed blocks to the same layout as this text.
        ExpectBlock(text, *values);
    }
    qsizetype at = 0;
    const QString versions = CheckedTagList(filled.vbVersions);
    FUZZ_CHECK(versions == QStringLiteral("3.0/4.0-32/"), fuzz::Show(versions));
    ExpectList(versions, at, filled.vbVersions, QStringLiteral("the version list"));
    FUZZ_CHECK(at == versions.size(), fuzz::Show(versions));
    FUZZ_CHECK(CheckedTagList(empty.operatingSystems).isEmpty(), fuzz::Show(CheckedTagList(empty.operatingSystems)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    CheckKnownBlocks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    UserInfoValues v;
    for (QString *field : {&v.company, &v.firstName, &v.lastName, &v.address, &v.city, &v.state,
                           &v.zip, &v.country, &v.dayPhone, &v.faxPhone, &v.email})
        *field = TakeText(provider);
    v.mailList = provider.ConsumeBool();
    v.vbVersions = TakeBoxes(provider);
    v.operatingSystems = TakeBoxes(provider);
    v.vbPrograms = TakeText(provider);
    v.suggestions = TakeText(provider);

    // Each list on its own: the checked tags with their "/" and nothing else.
    const QString versions = CheckedTagList(v.vbVersions);
    const QString systems = CheckedTagList(v.operatingSystems);
    qsizetype at = 0;
    ExpectList(versions, at, v.vbVersions, QStringLiteral("the version list"));
    FUZZ_CHECK(at == versions.size(), fuzz::Show(versions));
    at = 0;
    ExpectList(systems, at, v.operatingSystems, QStringLiteral("the system list"));
    FUZZ_CHECK(at == systems.size(), fuzz::Show(systems));

    const QString block = BuildUserInfoBlock(v);
    const QString crlf = QStringLiteral("\r\n");
    FUZZ_CHECK(block.startsWith(crlf + QLatin1String(kBegin) + crlf), fuzz::Show(block.left(80)));
    FUZZ_CHECK(block.endsWith(crlf + QLatin1String(kEnd) + crlf + crlf), fuzz::Show(block.right(80)));

    // Walk the block line by line in the form's order: each label followed by
    // its value exactly as given and a CR LF, nothing between them.
    ExpectBlock(block, v);
    return 0;
}
