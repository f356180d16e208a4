// The User Information text block with fuzzed form values: the rulers and the
// labelled lines are where they belong, and every value is there verbatim,
// whatever it holds (line breaks, rulers, labels, lone surrogates).
#include "FuzzCheck.h"
#include "userinfo/UserInfoBlock.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

using namespace hexlore;

namespace {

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

QString ExpectedTagList(const QList<CheckedTag> &boxes)
{
    QString list;
    for (const CheckedTag &box : boxes) {
        if (box.checked)
            list += box.tag + QStringLiteral("/");
    }
    return list;
}

} // namespace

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

    const QString versions = CheckedTagList(v.vbVersions);
    const QString systems = CheckedTagList(v.operatingSystems);
    FUZZ_CHECK(versions == ExpectedTagList(v.vbVersions), fuzz::Show(versions));
    FUZZ_CHECK(systems == ExpectedTagList(v.operatingSystems), fuzz::Show(systems));

    const QString block = BuildUserInfoBlock(v);
    const QString crlf = QStringLiteral("\r\n");
    const QString begin = QStringLiteral("=BEGIN") + QString(32, u'=');
    const QString end = QStringLiteral("=END") + QString(34, u'=');
    FUZZ_CHECK(block.startsWith(crlf + begin + crlf), fuzz::Show(block.left(80)));
    FUZZ_CHECK(block.endsWith(crlf + end + crlf + crlf), fuzz::Show(block.right(80)));

    // Walk the block line by line in the form's order: each label followed by
    // its value exactly as given and a CR LF, nothing between them.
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
        {"VBVerUsed:", versions},
        {"OSVerUsed:", systems},
        {"VBPROGRAMS:", v.vbPrograms},
        {"SUGGESTIONS:", v.suggestions},
    };
    qsizetype at = (crlf + begin + crlf).size();
    for (const auto &[label, value] : lines) {
        const QString expected = QLatin1String(label) + value + crlf;
        FUZZ_CHECK(QStringView(block).mid(at).startsWith(expected),
                   QStringLiteral("at ") + QLatin1String(label) + QStringLiteral(" found ") +
                       fuzz::Show(block.mid(at, expected.size())) + QStringLiteral(", expected ") +
                       fuzz::Show(expected));
        at += expected.size();
    }
    FUZZ_CHECK(block.mid(at) == end + crlf + crlf, fuzz::Show(block.mid(at)));
    return 0;
}
