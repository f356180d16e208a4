/*
 * Builds one icon from two embedded PNG pictures decoded by DecodePng().
 */
#include "png/HexloreIcon.h"

#include "png/PngImage.h"

#include <QFile>
#include <QPixmap>

namespace hexlore {

QIcon HexloreIcon()
{
    QIcon icon;
    for (const char *name : {":/hexlore-icon/hexlore.png", ":/hexlore-icon/hexlore@2x.png"}) {
        QFile file(QLatin1StringView{name});
        // A picture that cannot be opened is skipped; without either, the icon stays null.
        if (file.open(QIODevice::ReadOnly))
            icon.addPixmap(QPixmap::fromImage(DecodePng(file.readAll())));
    }
    return icon;
}

} // namespace hexlore
