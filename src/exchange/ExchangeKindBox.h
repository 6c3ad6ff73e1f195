#pragma once

#include "platform/settings/TRegistrySetting.h"

#include <QGroupBox>

class QRadioButton;

namespace pdv {

class Dataset;

// How data travels between the point of sale and the head office, as the
// exchange windows offer it. The indexes are stored per user: never
// renumber.
enum class ExchangeKind { Manual = 0, Rede = 1, Internet = 2 };

// The radio group "Manual", "Rede", "Internet" of the exchange windows,
// whose choice is remembered per user under "Tarmelux\PDV" in the integer
// value `valueName` ("TipoExportacao", "TipoImportacao"): read when the box
// is made, written by remember().
class ExchangeKindBox final : public QGroupBox {
    Q_OBJECT
public:
    ExchangeKindBox(const QString& title, const QString& valueName, QWidget* parent = nullptr);

    ExchangeKind kind() const;
    int index() const;
    void setIndex(int index);
    QRadioButton* button(ExchangeKind kind) const;

    // Stores the current choice.
    void remember();

private:
    QRadioButton* m_buttons[3];
    TRegistrySetting m_setting;
};

// The folders of the exchange.
class ExchangeFolders {
public:
    // "temp/" under the program folder: the archive on its way by e-mail.
    static QString temporary();
    // The point of sale's network folder (TX_DIR_REDE) with a trailing "/",
    // empty when not set.
    static QString network(const Dataset& pointsOfSale);
    // `folder` with a trailing "/".
    static QString withSeparator(const QString& folder);
};

} // namespace pdv
