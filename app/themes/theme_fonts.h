#pragma once

class QApplication;

namespace velto {

// The theme in two steps for start-up. The splash, the first frame, draws with the regular and
// medium Latin faces alone; the bold and Devanagari faces are registered before the first screen
// after it (each registration parses a whole font file). AppTheme::apply does both at once.

// Palette, style sheet, application font and the faces the splash draws with.
void applyFirstFrameTheme(QApplication& app);
// The other bundled faces, registered once.
void loadRemainingFonts();

}  // namespace velto
