// The signature reader (and the key readers) on arbitrary text. The input is
// taken as a .minisig file for fixed data under a fixed public key; the seeds
// are real signatures of that data (prehashed and legacy), so the fuzzer works
// near the accepted shape. Checked: nothing crashes or reads out of bounds;
// an accepted signature names exactly the text of its third line as trusted
// comment and is refused for any other data; the key readers never accept a
// key of the wrong size.
#include "FuzzCheck.h"
#include "delivery/IssueStamp.h"
#include "delivery/Minisign.h"

#include <cstddef>
#include <cstdint>

using namespace hexlore::delivery;

namespace {

// A key made for the fuzzer alone (its secret half is not kept), and what
// the seed signatures sign.
const QByteArray kPublicKeyLine = "RWRjR+TBQKg3cdC5LaxP4I0p6EiHRjBt9+Yrnh3sIRpxulZ0C7TRMUgJ";
const QByteArray kData = "hexlore fuzz data\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const PublicKey key = *parsePublicKey(kPublicKeyLine, nullptr);
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));

    QString error;
    const auto comment = verifySignature(key, kData, input, &error);
    if (comment) {
        QList<QByteArray> lines = input.toByteArray().split('\n');
        QByteArray third = lines.value(2);
        if (third.endsWith('\r'))
            third.chop(1);
        FUZZ_CHECK(third == "trusted comment: " + comment->toUtf8(), *comment);
        FUZZ_CHECK(!verifySignature(key, kData + "x", input, nullptr), *comment);
        parseStamp(*comment);
    } else {
        FUZZ_CHECK(!error.isEmpty(), QStringLiteral("refused without a reason"));
    }

    if (const auto pub = parsePublicKey(input, nullptr))
        FUZZ_CHECK(pub->keyId.size() == 8 && pub->key.size() == 32, QStringLiteral("public key size"));
    if (const auto sec = parseSecretKeyFileText(input, nullptr))
        FUZZ_CHECK(sec->keyId.size() == 8 && sec->key.size() == 64, QStringLiteral("secret key size"));
    return 0;
}
