#pragma once

#include <QProxyStyle>

// The desktop's style, with the one picture the menu bar asks for at start
// drawn here: the style would read its overflow button's picture from a PNG
// through QImageReader, which loads every image plugin there is (QtSvg,
// libtiff, libwebp ...) to ask each whether it reads the file, before the
// first topic could be shown. Everything else is the desktop's style's.
class ViewerStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ViewerStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
