/*
 * Declares the command that creates a key pair; run() refuses when either key file already exists.
 */
#pragma once

#include "Command.h"

namespace hexlore::publish {

class Keygen : public Command
{
public:
    QString name() const override { return QStringLiteral("keygen"); }
    QString summary() const override;
    QString synopsis() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};

} // namespace hexlore::publish
