#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

// Asks for the name of a new bookmark, offering the topic's title.
class AddBookmarkDialog : public QDialog
{
    Q_OBJECT

public:
    // The name the reader chose, without blanks around it; nothing when they
    // cancel.
    static std::optional<QString> askName(QWidget *parent, const QString &defaultName);

private:
    AddBookmarkDialog(QWidget *parent, const QString &defaultName);

    QLineEdit *m_name;
};
