#pragma once

#include "widgets/mstCadastro.h"

#include "platform/ui/DatasetFieldLinks.h"

#include <QHash>

class QComboBox;
class QLineEdit;

namespace pdv {

struct DataModules;

// "Indicações": the referrals (STR_INDICACOES), people who bring customers
// and earn a commission on their purchases, ordered by name. A new
// referral takes its key and the point of sale's cost centre from the
// store module's rules and starts without a situation; "Loja" shows the
// cost centre's title and cannot be changed here.
//
// A failed opening of the list (engine error already shown) leaves
// isReady() false. Opened modally by the main window.
class cadIndicacoes final : public mstCadastro {
    Q_OBJECT

public:
    explicit cadIndicacoes(DataModules& modules, QWidget* parent = nullptr);
    ~cadIndicacoes() override;

    bool isReady() const { return m_ready; }

    // The 27 state abbreviations of "Estado", in the order the list shows.
    static const QStringList StateAbbreviations;

    QComboBox* cbxSituacao() const { return m_situation; }
    QLineEdit* edtNome() const { return m_name; }
    QLineEdit* edtComissao() const { return m_commission; }
    QLineEdit* edtLoja() const { return m_store; }
    QLineEdit* edtEndereco() const { return m_address; }
    QLineEdit* edtBairro() const { return m_district; }
    QLineEdit* edtCidade() const { return m_city; }
    QComboBox* cbxEstado() const { return m_state; }
    QLineEdit* edtCep() const { return m_postalCode; }
    QLineEdit* edtTelefone() const { return m_phone; }
    QLineEdit* edtCelular() const { return m_mobile; }

private:
    void buildWindow();
    void showStore();

    DataModules& m_modules;
    DatasetFieldLinks m_links;
    QHash<int, QString> m_storeTitles;
    bool m_ready = false;

    QComboBox* m_situation = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_commission = nullptr;
    QLineEdit* m_store = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_district = nullptr;
    QLineEdit* m_city = nullptr;
    QComboBox* m_state = nullptr;
    QLineEdit* m_postalCode = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_mobile = nullptr;
};

} // namespace pdv
