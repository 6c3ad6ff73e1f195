/*
 * Offers three exchange routes as radio buttons, keeps the choice in the user's registry, and
 * works out folder paths ending in "/". The constructor binds the setting and selects the stored
 * button; later clicks stay in the buttons until remember() writes them. A button's position is
 * both the stored number and the ExchangeKind value, so the captions must keep the order of the
 * enum.
 */
#include "ExchangeKindBox.h"

#include "data/CurrentValue.h"

#include "platform/settings/Paths.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace pdv {

ExchangeKindBox::ExchangeKindBox(const QString& title, const QString& valueName, QWidget* parent)
    : QGroupBox(title, parent)
{
    setObjectName(QStringLiteral("rgpTipo"));
    auto* layout = new QVBoxLayout(this);
    const char* captions[] = {"Manual", "Rede", "Internet"};
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new QRadioButton(QString::fromLatin1(captions[i]), this);
        layout->addWidget(m_buttons[i]);
    }
    m_setting.setRootKey(RegistryRoot::CurrentUser);
    m_setting.setPath(QStringLiteral("Tarmelux\\PDV"));
    m_setting.setValueName(valueName);
    m_setting.setValueType(RegistryValueType::Integer);
    m_setting.setActive(true);
    setIndex(m_setting.AsInteger());
}

ExchangeKind ExchangeKindBox::kind() const
{
    return static_cast<ExchangeKind>(index());
}

int ExchangeKindBox::index() const
{
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i]->isChecked())
            return i;
    return 0;
}

void ExchangeKindBox::setIndex(int index)
{
    // A stored number outside 0 to 2, such as 7 or -1, selects the first button instead of
    // indexing past the array.
    m_buttons[index >= 0 && index < 3 ? index : 0]->setChecked(true);
}

QRadioButton* ExchangeKindBox::button(ExchangeKind kind) const
{
    return m_buttons[static_cast<int>(kind)];
}

void ExchangeKindBox::remember()
{
    m_setting.setAsInteger(index());
}

QString ExchangeFolders::temporary()
{
    return Paths::ExeDir() + QStringLiteral("temp/");
}

QString ExchangeFolders::network(const Dataset& pointsOfSale)
{
    const QString folder = CurrentText(pointsOfSale, QStringLiteral("TX_DIR_REDE")).trimmed();
    // The empty case is settled first because withSeparator() would turn it into "/", the root.
    return folder.isEmpty() ? QString() : withSeparator(folder);
}

QString ExchangeFolders::withSeparator(const QString& folder)
{
    QString path = folder;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace pdv
