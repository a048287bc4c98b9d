#pragma once

class QApplication;

namespace velto {

// The theme in two steps for start-up. The splash, the first frame, draws pictures alone (its
// words come drawn in them) and styles its few widgets itself; the bundled faces and the
// application-wide style sheet (parsed when the first widget is polished after it is set) come
// before the first screen after it. AppTheme::apply does both at once.

// Palette and application font (its faces are registered by applyScreenTheme).
void applyFirstFrameTheme(QApplication& app);
// The bundled faces, registered once.
void loadRemainingFonts();
// The bundled faces, and the application-wide style sheet unless the application has one.
void applyScreenTheme();

}  // namespace velto
