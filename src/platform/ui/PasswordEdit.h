#pragma once

#include <QLineEdit>

namespace pdv {

// An edit box for a password: every character typed shows as "*".
class PasswordEdit final : public QLineEdit {
    Q_OBJECT

public:
    explicit PasswordEdit(QWidget* parent = nullptr);
};

} // namespace pdv
