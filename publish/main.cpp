// hexlore-publish: the publisher's kit. One command per file (Keygen, Build,
// Release); this only picks the command.
#include "Build.h"
#include "ExitCode.h"
#include "Keygen.h"
#include "Release.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>
#include <vector>

// Keeps the command objects in one list that serves both the lookup and the usage text, so a
// command added there is dispatched and documented together. The first argument is matched against
// each name, and the matching run() gets only the arguments after it; its result becomes the exit
// code.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hexlore-publish"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HEXLORE_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);

    std::vector<std::unique_ptr<hexlore::publish::Command>> commands;
    commands.push_back(std::make_unique<hexlore::publish::Keygen>());
    commands.push_back(std::make_unique<hexlore::publish::Build>());
    commands.push_back(std::make_unique<hexlore::publish::Release>());

    const QStringList args = app.arguments().mid(1);
    // value(0) yields an empty string when there are no arguments, where at(0) would be out of
    // range; the empty name falls through to the usage text.
    const QString command = args.value(0);
    if (command == u"--version") {
        out << "hexlore-publish " << HEXLORE_VERSION << "\n";
        return hexlore::publish::Ok;
    }
    for (const auto &c : commands) {
        if (c->name() == command)
            return c->run(args.mid(1), out, err);
    }
    const bool help = command == u"--help" || command == u"-h";
    // Requested help goes to standard output, a mistake to standard error, so piped output stays
    // free of error text.
    QTextStream &to = help ? out : err;
    if (!help)
        to << "hexlore-publish: " << (command.isEmpty() ? QStringLiteral("no command given")
                                                          : QStringLiteral("unknown command \"%1\"").arg(command))
           << "\n";
    to << "usage:\n";
    for (const auto &c : commands)
        to << "  hexlore-publish " << c->synopsis() << "\n      " << c->summary() << "\n";
    to << "See hexlore-publish(1).\n";
    return help ? hexlore::publish::Ok : hexlore::publish::UsageError;
}
