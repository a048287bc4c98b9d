#pragma once

class QApplication;

namespace velto {

// The theme in two steps for start-up. The splash, the first frame, draws with the regular and
// medium Latin faces alone and styles its few widgets itself; the bold and Devanagari faces and the
// application-wide style sheet (parsed when the first widget is polished after it is set) come
// before the first screen after it. AppTheme::apply does both at once.

// Palette, application font and the faces the splash draws with.
void applyFirstFrameTheme(QApplication& app);
// The other bundled faces, registered once.
void loadRemainingFonts();
// The other faces, and the application-wide style sheet unless the application has one.
void applyScreenTheme();

}  // namespace velto
