/*
 * Declares the build command, whose run() checks a help project, has it compiled and installs only
 * a verified result.
 */
#pragma once

#include "Command.h"

namespace hexlore::publish {

class Build : public Command
{
public:
    QString name() const override { return QStringLiteral("build"); }
    QString summary() const override;
    QString synopsis() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};

} // namespace hexlore::publish
