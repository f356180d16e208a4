// The command-line dispatch on arbitrary text, read both as UTF-8 and as
// UTF-16 (which may hold lone surrogates, as a command line can on some
// platforms).
#include "FuzzCheck.h"
#include "core/AppState.h"
#include "core/Startup.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace hexlore;

namespace {

// Built from case folding rather than from QString::compare, so the two
// paths check each other.
bool SameIgnoringCase(const QString &text, const char16_t *word)
{
    return text.toCaseFolded() == QString::fromUtf16(word).toCaseFolded();
}

void CheckDecision(const QString &text)
{
    const StartDecision decision = DecideStart(text);
    FUZZ_CHECK(decision.commandArg == text.mid(1), fuzz::Show(text));
    FUZZ_CHECK(decision.commandArg.size() == qMax<qsizetype>(0, text.size() - 1), fuzz::Show(text));

    const bool sub = SameIgnoringCase(decision.commandArg, u"SUB");
    const bool user = SameIgnoringCase(decision.commandArg, u"USER");
    FUZZ_CHECK((decision.action == StartAction::EndAtOnce) == sub, fuzz::Show(text));
    FUZZ_CHECK((decision.action == StartAction::UserInfoOnly) == user, fuzz::Show(text));
    FUZZ_CHECK((decision.action == StartAction::MainWindow) == (!sub && !user), fuzz::Show(text));

    // Main() stores the argument and opens exactly the chosen window, or
    // nothing when the form has no opener.
    for (const bool withForm : {true, false}) {
        int mainShown = 0;
        int formShown = 0;
        StartHooks hooks;
        hooks.showMainWindow = [&] { ++mainShown; };
        if (withForm)
            hooks.showUserInfo = [&] { ++formShown; };
        gCommandArg = QStringLiteral("stale");
        const bool opened = Main(text, hooks);
        FUZZ_CHECK(gCommandArg == decision.commandArg, fuzz::Show(text));
        switch (decision.action) {
        case StartAction::EndAtOnce:
            FUZZ_CHECK(!opened && mainShown == 0 && formShown == 0, fuzz::Show(text));
            break;
        case StartAction::UserInfoOnly:
            FUZZ_CHECK(opened == withForm && mainShown == 0 && formShown == (withForm ? 1 : 0),
                       fuzz::Show(text));
            break;
        case StartAction::MainWindow:
            FUZZ_CHECK(opened && mainShown == 1 && formShown == 0, fuzz::Show(text));
            break;
        }
    }
}

// Arguments split at NUL bytes: the first is the program's name.
void CheckCommandLineText(const QString &text)
{
    const QStringList arguments = text.split(QChar(0));
    const QString joined = CommandLineText(arguments);
    qsizetype expectedLength = 0;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        expectedLength += arguments.at(i).size() + (i > 1 ? 1 : 0);
    FUZZ_CHECK(joined.size() == expectedLength, fuzz::Show(text));
    if (arguments.size() < 2)
        return;
    // Every argument after the name is there in order, one blank apart.
    qsizetype at = 0;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Compared by content: a null text does not "start with" an empty one.
        FUZZ_CHECK(QStringView(joined).mid(at, arguments.at(i).size()) == arguments.at(i), fuzz::Show(text));
        at += arguments.at(i).size();
        if (i + 1 < arguments.size()) {
            FUZZ_CHECK(joined.at(at) == u' ', fuzz::Show(text));
            ++at;
        }
    }
    FUZZ_CHECK(at == joined.size(), fuzz::Show(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    CheckDecision(utf8);
    CheckCommandLineText(utf8);

    std::vector<char16_t> units(size / 2);
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    const QString utf16 = QString::fromUtf16(units.data(), qsizetype(units.size()));
    CheckDecision(utf16);
    CheckCommandLineText(utf16);
    return 0;
}
