#pragma once

class QCoreApplication;

namespace plivan {

// Puts Qt's own Turkish texts into its stock dialogs and menus (file chooser, print dialog, message
// box buttons, the text fields' context menu). Looks in Qt's translation folder first, then in the
// program's own "share/plivan/translations" beside an installed program. False when none was found:
// the program still runs, with Qt's English texts.
bool installQtTranslations(QCoreApplication& application);

}  // namespace plivan
