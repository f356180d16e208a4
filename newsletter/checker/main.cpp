// hexlore-qhp-check PROJECT.qhp: run by the build before qhelpgenerator, so a
// broken context number fails the build instead of the reader's click.
#include "QhpChecker.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: hexlore-qhp-check PROJECT.qhp\n";
        return 2;
    }
    QhpChecker checker;
    if (checker.check(args.at(1)))
        return 0;
    for (const QString &problem : checker.problems())
        err << problem << '\n';
    return 1;
}
