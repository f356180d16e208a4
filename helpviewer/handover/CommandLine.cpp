#include "handover/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <limits>

namespace {

CommandLine failure(const QString &why, const QString &usage)
{
    CommandLine result;
    result.action = CommandLine::Action::Fail;
    result.message = QStringLiteral("hexlore-help: %1\n\n%2").arg(why, usage);
    return result;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Shows a Hexlore help file, at a topic or as a whole. A running viewer "
                           "is reused: the request is handed to it."));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Shows this help and exits."));
    // Context numbers are the launcher's 32-bit signed integers; the help
    // file decides which of them exist.
    const QCommandLineOption contextOption(
            QStringLiteral("context"),
            QStringLiteral("Shows the topic with the context number <N> (a decimal 32-bit number)."),
            QStringLiteral("N"));
    // The launcher passes its window so that a viewer could stay on top of
    // it; we show an independent window, because the launcher ends a few
    // seconds after asking and would take an owned window with it.
    const QCommandLineOption ownerOption(QStringLiteral("owner"),
                                         QStringLiteral("Window id of the asking program (ignored)."),
                                         QStringLiteral("ID"));
    parser.addOption(helpOption);
    parser.addOption(contextOption);
    parser.addOption(ownerOption);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The help file to show."));
    // Our own first line: Qt would name the program only once an application
    // object exists, and parsing runs before that.
    QString usage = parser.helpText();
    usage = QStringLiteral("Usage: %1 [--owner ID] [--context N] [--] FILE")
                    .arg(arguments.isEmpty() ? QStringLiteral("hexlore-help")
                                             : QFileInfo(arguments.first()).fileName())
            + usage.mid(usage.indexOf(u'\n'));

    if (!parser.parse(arguments))
        return failure(parser.errorText(), usage);

    if (parser.isSet(helpOption)) {
        CommandLine result;
        result.action = Action::ShowUsage;
        result.message = usage;
        return result;
    }

    const QStringList files = parser.positionalArguments();
    if (files.isEmpty() || files.first().isEmpty())
        return failure(QStringLiteral("no help file given."), usage);
    if (files.size() > 1)
        return failure(QStringLiteral("only one help file, please: %1").arg(files.join(u' ')), usage);
    if (parser.values(contextOption).size() > 1)
        return failure(QStringLiteral("only one --context, please."), usage);

    CommandLine result;
    if (parser.isSet(contextOption)) {
        const QString text = parser.value(contextOption);
        bool ok = false;
        // toLongLong accepts surrounding blanks and a sign, but no fraction
        // or thousands separators: the launcher sends plain digits.
        const qlonglong number = text.toLongLong(&ok, 10);
        if (!ok || number < std::numeric_limits<qint32>::min()
            || number > std::numeric_limits<qint32>::max())
            return failure(QStringLiteral("the context \"%1\" is not a 32-bit decimal number.")
                                   .arg(text),
                           usage);
        result.request.context = static_cast<qint32>(number);
    }
    result.action = Action::Show;
    result.request.file = QFileInfo(files.first()).absoluteFilePath();
    return result;
}
