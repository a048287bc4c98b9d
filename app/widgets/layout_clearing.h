#pragma once

class QLayout;

namespace velto::kit {

// Empties `layout` and the layouts inside it for a fresh set of rows: each widget is deleted on the
// next turn of the event loop and, unless `hideWidgets` is off, hidden at once.
void clearLayout(QLayout* layout, bool hideWidgets = true);

}  // namespace velto::kit
