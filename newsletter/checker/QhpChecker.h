#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Checks a Qt help project (.qhp) for the mistakes qhelpgenerator lets through
// but the viewer cannot live with: a keyword id is a context number that the
// launcher asks for, so each id must be a decimal 32-bit number, used once,
// and point at a page that is part of the document. Table-of-contents entries
// get the same page check, since a broken one is just as dead a link.
//
// A newsletter's project also says which issue it is, as
// <metaData name="volume" value="7"/> and <metaData name="number" value="3"/>
// (qhelpgenerator keeps both in the compiled file, where every program reads
// them). With requireIssue set, a project without them, or with values that are
// not numbers from 1, or without the issue's first page (keyword id 1107), is
// refused; help files that are no newsletter issue (the
// tests' fixtures) leave it off.
class QhpChecker
{
public:
    void setRequireIssue(bool require) { m_requireIssue = require; }

    // Reads and checks the project; returns true when no problem was found.
    bool check(const QString &projectPath);

    // The issue the project names; 0 where it names none (or not as a number).
    int volume() const { return m_volume; }
    int number() const { return m_number; }

    // One line per problem, "file:line: message", in the order found.
    QStringList problems() const { return m_problems; }

private:
    struct Reference {
        QString page;
        qint64 line;
        QString what;
    };

    void checkKeyword(const QString &id, const QString &ref, const QString &name, qint64 line);
    void checkReferences(const QString &projectDir);
    void checkIssue();
    void readIssueField(const QString &name, const QString &value, qint64 line);
    void report(qint64 line, const QString &message);

    QString m_projectPath;
    QStringList m_problems;
    QSet<QString> m_files;
    QHash<qint32, qint64> m_idLines;
    QList<Reference> m_references;
    bool m_requireIssue = false;
    int m_volume = 0;
    int m_number = 0;
    bool m_issueFieldBad = false;
};
