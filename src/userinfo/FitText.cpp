#include "userinfo/FitText.h"

#include "userinfo/MultiLineTextBox.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QRegularExpression>
#include <QTextDocument>

#include <cmath>

namespace hexlore {

namespace {

constexpr int kNarrowestStretch = 70;

QString withoutAccessMarks(const QString &caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                ++i;
            else
                continue;
        }
        shown += caption.at(i);
    }
    return shown;
}

} // namespace

QString ShownText(const QWidget &control)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(&control))
        return withoutAccessMarks(button->text());
    if (auto *frame = qobject_cast<const QGroupBox *>(&control))
        return withoutAccessMarks(frame->title());
    if (auto *label = qobject_cast<const QLabel *>(&control))
        return label->text();
    if (auto *line = qobject_cast<const QLineEdit *>(&control))
        return line->text().isEmpty() ? line->placeholderText() : line->text();
    if (auto *box = qobject_cast<const MultiLineTextBox *>(&control))
        return box->toPlainText();
    return QString();
}

namespace {

// What the control adds around its text: frame, margins, check indicator.
int extras(const QWidget &control)
{
    if (auto *line = qobject_cast<const QLineEdit *>(&control)) {
        const QMargins m = line->textMargins();
        // QLineEdit keeps two pixels each side inside its frame, plus the cursor.
        return 2 * control.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &control) +
               m.left() + m.right() + 4 + 1;
    }
    if (auto *box = qobject_cast<const MultiLineTextBox *>(&control)) {
        return 2 * box->frameWidth() + 2 * int(std::ceil(box->document()->documentMargin())) + 1;
    }
    // Buttons, check boxes, frames and labels size themselves to their text.
    const QSize hint = control.minimumSizeHint();
    return hint.width() - ShownTextWidth(control, control.font());
}

// Controls that size themselves to their text: does the size they ask for
// fit? Boxes hold any text and ask for nothing in particular.
bool fitsItsHint(const QWidget &control)
{
    if (qobject_cast<const QLineEdit *>(&control) || qobject_cast<const MultiLineTextBox *>(&control))
        return true;
    return control.minimumSizeHint().width() <= control.width();
}

} // namespace

int ShownTextWidth(const QWidget &control, const QFont &font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    const QStringList lines = ShownText(control).split(QRegularExpression(QStringLiteral("\r?\n")));
    for (const QString &line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

int TextRoom(const QWidget &control)
{
    return control.width() - extras(control);
}

void NarrowFontToFit(QWidget &control)
{
    const int room = TextRoom(control);
    const QFont base = control.font();
    if (ShownTextWidth(control, base) <= room && fitsItsHint(control))
        return;
    QFont narrowed = base;
    for (int stretch = 99; stretch >= kNarrowestStretch; --stretch) {
        narrowed.setStretch(stretch);
        if (ShownTextWidth(control, narrowed) > room)
            continue;
        // The control's own measure has the last word: it may round up.
        control.setFont(narrowed);
        if (fitsItsHint(control))
            return;
    }
    control.setFont(narrowed);
}

} // namespace hexlore
