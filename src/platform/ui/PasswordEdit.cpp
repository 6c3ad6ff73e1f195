#include "PasswordEdit.h"

namespace pdv {

PasswordEdit::PasswordEdit(QWidget* parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    // The style's own mask character varies; the program's is "*".
    setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

} // namespace pdv
