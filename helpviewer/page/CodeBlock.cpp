#include "page/CodeBlock.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace {

// A <pre>'s lines: no wrapping, and the family the page's style sheet (or
// Qt's own, "monospace") gives pre. A paragraph that only does not wrap
// names no family.
bool isCode(const QTextBlock &block)
{
    return block.blockFormat().nonBreakableLines()
           && block.charFormat().hasProperty(QTextFormat::FontFamilies);
}

QTextFrame *frameOf(const QTextBlock &block)
{
    return QTextCursor(block).currentFrame();
}

// Where one <pre> ends and the next begins: the margins the document gives
// a <pre>'s first and last lines, or another table cell.
bool startsAnother(const QTextBlock &previous, const QTextBlock &block)
{
    const auto hasMargin = [](const QTextBlockFormat &format, QTextFormat::Property margin) {
        return format.hasProperty(margin) && format.doubleProperty(margin) > 0;
    };
    return hasMargin(previous.blockFormat(), QTextFormat::BlockBottomMargin)
           || hasMargin(block.blockFormat(), QTextFormat::BlockTopMargin)
           || frameOf(previous) != frameOf(block);
}

} // namespace

QList<CodeBlock> CodeBlock::findIn(const QTextDocument &document)
{
    QList<CodeBlock> blocks;
    QTextBlock previous;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!isCode(block)) {
            previous = QTextBlock();
            continue;
        }
        if (previous.isValid() && !startsAnother(previous, block))
            blocks.last().lastBlock = block.blockNumber();
        else
            blocks.append({block.blockNumber(), block.blockNumber()});
        previous = block;
    }
    return blocks;
}

QString CodeBlock::text(const QTextDocument &document) const
{
    QString text;
    for (QTextBlock block = document.findBlockByNumber(firstBlock);
         block.isValid() && block.blockNumber() <= lastBlock; block = block.next()) {
        QString line = block.text();
        if (block.blockNumber() == lastBlock)
            line.chop(trailingPageBlanks(block));
        text += line;
        text += u'\n';
    }
    return plainText(std::move(text));
}

int CodeBlock::trailingPageBlanks(const QTextBlock &block)
{
    // A <pre> that ends a page gets the blanks after its end tag added to
    // its last line, in the font of the page around it, not the code's.
    const QVariant codeFont = block.charFormat().property(QTextFormat::FontFamilies);
    int blanks = 0;
    QTextBlock::iterator it = block.end();
    while (it != block.begin()) {
        --it;
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().property(QTextFormat::FontFamilies) == codeFont
            || !fragment.text().trimmed().isEmpty())
            break;
        blanks += fragment.length();
    }
    return blanks;
}

QString CodeBlock::plainText(QString text)
{
    qsizetype out = 0;
    for (qsizetype in = 0; in < text.size(); ++in) {
        QChar c = text.at(in);
        switch (c.unicode()) {
        case 0x00ad: // soft hyphen
        case 0x200b: // zero-width space
        case 0xfeff: // zero-width no-break space
        case QChar::ObjectReplacementCharacter: // a picture
            continue;
        case QChar::Nbsp:
        case 0x202f: // narrow no-break space
            c = u' ';
            break;
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            c = u'\n';
            break;
        default:
            break;
        }
        text[out++] = c;
    }
    text.truncate(out);
    return text;
}
