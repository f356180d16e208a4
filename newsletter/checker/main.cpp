// hexlore-qhp-check [--issue] PROJECT.qhp: run by the build before
// qhelpgenerator, so a broken context number fails the build instead of the
// reader's click. --issue: the project is a newsletter issue and must name its
// volume and number.
#include "QhpChecker.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    const bool issue = args.size() == 3 && args.at(1) == u"--issue";
    if (args.size() != 2 && !issue) {
        err << "usage: hexlore-qhp-check [--issue] PROJECT.qhp\n";
        return 2;
    }
    QhpChecker checker;
    checker.setRequireIssue(issue);
    if (checker.check(args.constLast()))
        return 0;
    for (const QString &problem : checker.problems())
        err << problem << '\n';
    return 1;
}
