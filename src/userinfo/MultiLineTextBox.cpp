/*
 * Adapts a plain-text editor, which separates lines with LF, to callers that use CR LF. text() and
 * setText() convert between the two, and each contents change reaches enforceMaxLength(), which
 * measures the CR LF length and trims what was just inserted.
 */
#include "userinfo/MultiLineTextBox.h"

#include "userinfo/TextBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace hexlore {

// Expects LF-only text: "a\nb" has 3 characters and counts as 4.
qsizetype CrLfLength(const QString &lfText)
{
    return lfText.size() + lfText.count(QLatin1Char('\n'));
}

MultiLineTextBox::MultiLineTextBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { enforceMaxLength(position, added); });
}

QString MultiLineTextBox::text() const
{
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void MultiLineTextBox::setText(const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(plain);
}

void MultiLineTextBox::setMaxLength(int length)
{
    m_maxLength = qMax(0, length);
    // Text already in the box is treated as one fresh insertion, so a lowered limit trims it from
    // the end.
    enforceMaxLength(0, document()->characterCount());
}

void MultiLineTextBox::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    if (IsGotFocusReason(event->reason()))
        Q_EMIT gotFocus();
}

// Whatever brought the text over the limit (typing, pasting, dropping) loses
// the end of what it inserted, as a limited box takes only what fits.
void MultiLineTextBox::enforceMaxLength(int position, int added)
{
    if (m_maxLength <= 0 || m_trimming || added <= 0)
        return;
    const QString all = toPlainText();
    qsizetype excess = CrLfLength(all) - m_maxLength;
    if (excess <= 0)
        return;
    // Document positions match toPlainText() indexes one to one.
    const int insertedEnd = qMin(position + added, int(all.size()));
    int cut = insertedEnd;
    // With limit 5, inserting "\ncd" after "ab" makes 6, and the loop drops only the d. Cutting a
    // line break frees 2, which can end one below the limit.
    while (cut > position && excess > 0) {
        --cut;
        excess -= all.at(cut) == QLatin1Char('\n') ? 2 : 1;
    }
    // Never keep half of a surrogate pair.
    if (cut > 0 && all.at(cut - 1).isHighSurrogate())
        --cut;
    // The removal below signals contentsChange again; the flag stops that nested call.
    m_trimming = true;
    QTextCursor cursor(document());
    // Joins the insertion's undo step, so one undo takes back both.
    cursor.joinPreviousEditBlock();
    cursor.setPosition(cut);
    cursor.setPosition(insertedEnd, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_trimming = false;
    QApplication::beep();
}

} // namespace hexlore
