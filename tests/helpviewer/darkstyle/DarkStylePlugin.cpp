// A desktop with a dark theme, for the end-to-end tests: Fusion with the
// dark palette such themes give every program. Loaded by the real viewer
// through QT_PLUGIN_PATH and QT_STYLE_OVERRIDE=hexlore-dark, the way a
// desktop's own style reaches it.
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStylePlugin>

namespace {

QPalette darkPalette()
{
    const QColor window(0x2b, 0x2b, 0x2b);
    const QColor base(0x1e, 0x1e, 0x1e);
    const QColor text(0xe6, 0xe6, 0xe6);
    QPalette palette(text, window, window.lighter(130), window.darker(130), window.darker(110),
                     text, Qt::white, base, window);
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0xc0, 0x8c, 0xff));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return palette;
}

class DarkStyle : public QProxyStyle
{
public:
    DarkStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QPalette standardPalette() const override { return darkPalette(); }
    void polish(QPalette &palette) override { palette = darkPalette(); }
    using QProxyStyle::polish;
};

} // namespace

class DarkStylePlugin : public QStylePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "darkstyle.json")

public:
    QStyle *create(const QString &key) override
    {
        return key.compare(QLatin1String("hexlore-dark"), Qt::CaseInsensitive) == 0
                       ? new DarkStyle
                       : nullptr;
    }
};

#include "DarkStylePlugin.moc"
