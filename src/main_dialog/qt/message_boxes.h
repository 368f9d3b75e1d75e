// The two boxes of the window: the plain message box through which Make Index reports,
// and the error box of the default error handling. Both are captioned with the
// application title and block the whole program until they are closed.
#pragma once

#include <QString>

namespace brenfold {

// Centred on the screen, no icon, one OK button that Enter, Esc and the close box press.
void ShowMessageBox(const QString& text);

// The stop icon, one OK button, and the message with its full stop (main_dialog/error_text.h).
void ShowErrorBox(const QString& message);

}  // namespace brenfold
