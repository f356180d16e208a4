#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// One hexlore-publish command (keygen, build, release): parses its own
// arguments, does its work, prints what it did to `out` and what went wrong to
// `err`, and returns an exit status from ExitCode.h.
namespace hexlore::publish {

class Command
{
public:
    virtual ~Command() = default;
    virtual QString name() const = 0;
    // One line for the command list, and the synopsis for usage errors.
    virtual QString summary() const = 0;
    virtual QString synopsis() const = 0;
    // arguments: what follows the command's name.
    virtual int run(const QStringList &arguments, QTextStream &out, QTextStream &err) = 0;

protected:
    int usageError(QTextStream &err, const QString &problem) const;
};

} // namespace hexlore::publish
