#pragma once

#include "document/HelpFile.h"

#include <QDialog>
#include <QList>
#include <QUrl>

class QListWidget;

// Go > New Topics: the topics new since the last issue the reader read
// (NewTopics), by title; Enter or Display opens the one chosen.
class NewTopicsDialog : public QDialog
{
    Q_OBJECT

public:
    // The chosen topic's address; empty when the reader closes the list.
    static QUrl choose(QWidget *parent, const QList<KeywordTopic> &topics);

private:
    NewTopicsDialog(QWidget *parent, const QList<KeywordTopic> &topics);
    QUrl chosen() const;

    QListWidget *m_list;
    QList<KeywordTopic> m_topics;
};
