/*
 * Calls a box's argument-less selectAll slot through the meta-object, or returns false when it has
 * none.
 */
#include "userinfo/SelectAllText.h"

#include <QMetaObject>
#include <QObject>

namespace hexlore {

bool SelectAllText(QObject &box)
{
    const QMetaObject *meta = box.metaObject();
    if (meta->indexOfSlot("selectAll()") < 0)
        return false;
    return QMetaObject::invokeMethod(&box, "selectAll", Qt::DirectConnection);
}

} // namespace hexlore
