// hexlore-publish build PROJECT.qhp OUT: the newsletter file from its help
// project, with the checks the tree's own build runs (the same checker code),
// and the issue's volume and number required.
#include "Build.h"

#include "AtomicFile.h"
#include "ExitCode.h"

#include "checker/QhpChecker.h"
#include "delivery/IssueIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <unistd.h>

namespace hexlore::publish {

namespace {

// Qt's own tool folder first (where Debian's qt6-documentation-tools puts it),
// then PATH; HEXLORE_QHELPGENERATOR names another one.
QString findGenerator()
{
    const QString chosen =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("HEXLORE_QHELPGENERATOR"));
    if (!chosen.isEmpty())
        return QFileInfo(chosen).isExecutable() ? chosen : QString();
    const QString qtTool = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
                           QStringLiteral("/qhelpgenerator");
    if (QFileInfo(qtTool).isExecutable())
        return qtTool;
    return QStandardPaths::findExecutable(QStringLiteral("qhelpgenerator"));
}

} // namespace

QString Build::summary() const
{
    return QStringLiteral("check a newsletter's help project and compile it into OUT");
}

QString Build::synopsis() const
{
    return QStringLiteral("build PROJECT.qhp OUT");
}

int Build::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (arguments.size() != 2)
        return usageError(err, QStringLiteral("give the project and the output file"));
    const QString project = arguments.at(0);
    const QString output = arguments.at(1);
    if (!QFileInfo(project).isFile() || !QFileInfo(project).isReadable()) {
        err << "hexlore-publish build: cannot read the project " << project << "\n";
        return CannotRead;
    }

    QhpChecker checker;
    checker.setRequireIssue(true);
    if (!checker.check(project)) {
        for (const QString &problem : checker.problems())
            err << problem << "\n";
        err << "hexlore-publish build: the project has problems; nothing was built.\n";
        return ProjectRefused;
    }

    const QString generator = findGenerator();
    if (generator.isEmpty()) {
        err << "hexlore-publish build: qhelpgenerator was not found (Debian package "
               "qt6-documentation-tools; or name it in HEXLORE_QHELPGENERATOR).\n";
        return GeneratorFailed;
    }
    // qhelpgenerator writes under a name of ours beside the output; only a
    // checked result is renamed into place, so a failure leaves OUT as it was.
    const QString outputDir = QFileInfo(output).absolutePath();
    if (!QDir().mkpath(outputDir)) {
        err << "hexlore-publish build: cannot create the folder " << outputDir << "\n";
        return CannotWrite;
    }
    if (!QFileInfo(outputDir).isWritable()) {
        err << "hexlore-publish build: cannot write into the folder " << outputDir << "\n";
        return CannotWrite;
    }
    const QString temp = QFileInfo(output).absoluteFilePath() +
                         QStringLiteral(".tmp-%1").arg(::getpid());
    QFile::remove(temp);
    QProcess qhg;
    qhg.setProcessChannelMode(QProcess::MergedChannels);
    qhg.start(generator, {project, QStringLiteral("-o"), temp});
    const bool finished = qhg.waitForFinished(-1);
    const QByteArray log = qhg.readAll();
    if (!finished || qhg.exitStatus() != QProcess::NormalExit || qhg.exitCode() != 0) {
        QFile::remove(temp);
        err << log << "hexlore-publish build: " << generator
            << (qhg.error() == QProcess::FailedToStart ? " could not start" : " failed")
            << "; nothing was built.\n";
        return GeneratorFailed;
    }

    QString error;
    const auto identity = delivery::readIssueIdentity(temp, &error);
    if (!identity || identity->volume != checker.volume() || identity->number != checker.number() ||
        !identity->hasFirstPage) {
        QFile::remove(temp);
        err << "hexlore-publish build: the compiled file does not hold what the project says"
            << (identity ? QString() : QStringLiteral(" (%1)").arg(error)) << "; nothing was built.\n";
        return GeneratorFailed;
    }
    // On the disk before its name is: a crash after the rename must not leave
    // a named but empty file.
    bool synced = false;
    if (QFile written(temp); written.open(QIODevice::ReadWrite))
        synced = ::fsync(written.handle()) == 0;
    if (!synced || !QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                         QFile::ReadOther) ||
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(output).constData()) != 0 ||
        !atomic::syncFolder(outputDir, &error)) {
        QFile::remove(temp);
        err << "hexlore-publish build: cannot write " << output << "\n";
        return CannotWrite;
    }
    out << "Built Volume " << identity->volume << ", Number " << identity->number << " into "
        << output << " (" << QFileInfo(output).size() << " bytes)\n";
    return Ok;
}

} // namespace hexlore::publish
