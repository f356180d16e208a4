#pragma once

#include <QPlainTextEdit>

namespace hexlore {

// A multi-line plain-text box as the form's data-entry boxes expect: its text
// has CR LF between lines, an optional limit on its length counts each line
// break as those two characters, Tab moves the focus on, and it tells when it
// has received the focus.
class MultiLineTextBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit MultiLineTextBox(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    // 0 means no limit.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length);

Q_SIGNALS:
    void gotFocus();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void enforceMaxLength(int position, int added);

    int m_maxLength = 0;
    bool m_trimming = false;
};

// Length of a text once its line breaks are CR LF pairs.
qsizetype CrLfLength(const QString &lfText);

} // namespace hexlore
