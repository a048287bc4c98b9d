// Compiled against the logic library's settings by the test logic_has_no_widgets, which passes only
// when this fails because the widget header is not on the path.
#include "core/utils/clock.h"

#include <QWidget>

int logicWidgetProbe() { return sizeof(QWidget) > 0 ? 1 : 0; }
