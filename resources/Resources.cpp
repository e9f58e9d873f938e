#include <QtCore/qglobal.h>

// Resources compiled into a static library must be registered by hand before first use.
void initWrenfoldResources()
{
    Q_INIT_RESOURCE(wrenfold);
}
