#include "panes/SearchResultDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int kMargin = 4;
// Title, place, and two lines of snippet: every row the same height, so the
// list lays out fifty results without measuring each one.
constexpr int kSnippetLines = 2;

} // namespace

QString SearchResultDelegate::snippetText(const QString &html, const QTextCharFormat &mark,
                                          QList<QTextLayout::FormatRange> *marks)
{
    // The snippet is HTML already: text escaped as toHtmlEscaped() does, its
    // hits in <b>; blanks fold to one as HTML shows them.
    static const std::pair<QLatin1StringView, QChar> entities[] = {
        {QLatin1StringView("&amp;"), u'&'}, {QLatin1StringView("&lt;"), u'<'},
        {QLatin1StringView("&gt;"), u'>'},  {QLatin1StringView("&quot;"), u'"'},
        {QLatin1StringView("&#39;"), u'\''}};
    QString out;
    out.reserve(html.size());
    qsizetype markFrom = -1;
    for (qsizetype i = 0; i < html.size();) {
        const QStringView rest = QStringView(html).mid(i);
        if (rest.startsWith(u"<b>")) {
            markFrom = out.size();
            i += 3;
            continue;
        }
        if (rest.startsWith(u"</b>")) {
            if (markFrom >= 0 && out.size() > markFrom)
                marks->append({int(markFrom), int(out.size() - markFrom), mark});
            markFrom = -1;
            i += 4;
            continue;
        }
        if (html[i] == u'&') {
            bool known = false;
            for (const auto &[name, letter] : entities) {
                if (rest.startsWith(name)) {
                    out += letter;
                    i += name.size();
                    known = true;
                    break;
                }
            }
            if (known)
                continue;
        }
        if (html[i].isSpace()) {
            if (!out.isEmpty() && !out.endsWith(u' '))
                out += u' ';
        } else {
            out += html[i];
        }
        ++i;
    }
    return out;
}

void SearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The style draws the row's background, selection and focus; the text
    // is ours.
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    // Colours from the palette, so a dark desktop theme reads as well, and
    // the selection's own colours on the selected row.
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
            opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor text =
            opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor dim = text;
    dim.setAlphaF(0.7f);

    const QRect area = opt.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int line = opt.fontMetrics.lineSpacing();
    painter->save();
    painter->setClipRect(opt.rect);

    QFont bold = opt.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(text);
    const QString title = index.data(Qt::DisplayRole).toString();
    painter->drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignLeft,
                      QFontMetrics(bold).elidedText(title, Qt::ElideRight, area.width()));

    painter->setFont(opt.font);
    painter->setPen(dim);
    const QString place = index.data(PlaceRole).toString();
    painter->drawText(QRect(area.left(), area.top() + line, area.width(), line), Qt::AlignLeft,
                      opt.fontMetrics.elidedText(place, Qt::ElideRight, area.width()));

    // Laid out as plain text with its marks as formats: a text document per
    // row and paint costs a frame's worth when fifty results come in.
    QTextCharFormat boldFormat;
    boldFormat.setFontWeight(QFont::Bold);
    QList<QTextLayout::FormatRange> marks;
    QTextLayout snippet(snippetText(index.data(SnippetRole).toString(), boldFormat, &marks),
                        opt.font, painter->device());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    snippet.setTextOption(wrap);
    snippet.setFormats(marks);
    snippet.beginLayout();
    qreal y = 0;
    for (int i = 0; i < kSnippetLines; ++i) {
        QTextLine row = snippet.createLine();
        if (!row.isValid())
            break;
        row.setLineWidth(area.width());
        row.setPosition(QPointF(0, y));
        y += line;
    }
    snippet.endLayout();
    painter->setPen(text);
    snippet.draw(painter, QPointF(area.left(), area.top() + 2 * line));
    painter->restore();
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &) const
{
    return {option.rect.width(), (2 + kSnippetLines) * option.fontMetrics.lineSpacing() + 2 * kMargin};
}
