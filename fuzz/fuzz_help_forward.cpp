// hexlore-help's quick hand-over against the viewer's own command line:
// whatever arguments the quick path accepts, the Qt parser must accept too
// and turn into the very same request bytes. The input is the argument list,
// arguments separated by NUL bytes.
#include "handover/CommandLine.h"
#include "FuzzCheck.h"
#include "handover/HelpRequest.h"
#include "handover/QuickForward.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::string> arguments{"hexlore-help"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    arguments.push_back(current);
    if (arguments.size() > 12)
        return 0;

    std::vector<const char *> argv;
    QStringList qtArguments;
    for (const std::string &argument : arguments) {
        argv.push_back(argument.c_str());
        qtArguments.append(QString::fromLocal8Bit(argument.c_str()));
    }
    argv.push_back(nullptr);

    const std::optional<std::string> quick =
            quickforward::EncodeRequest(int(arguments.size()), argv.data());
    if (!quick)
        return 0; // declined: the viewer's own parser decides
    const CommandLine parsed = CommandLine::parse(qtArguments);
    const QString shown = fuzz::Show(qtArguments.join(QLatin1Char('|')));
    FUZZ_CHECK(parsed.action == CommandLine::Action::Show, shown);
    FUZZ_CHECK(parsed.request.toBytes() == QByteArray(quick->data(), qsizetype(quick->size())),
               shown + QStringLiteral(" -> ") + fuzz::Show(parsed.request.describe()));
    return 0;
}
