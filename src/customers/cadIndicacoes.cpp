/*
 * Builds the form for editing the store module's referral rows and ties its widgets to the
 * dataset's fields. The constructor first creates the widgets, then opens or refreshes the
 * dataset, and only then hands it to the base class and the field links. The store box stays
 * outside those links: showStore recomputes it whenever the dataset signals a change, and keeps
 * the titles it has read by cost centre. The dataset belongs to the store module, so the
 * destructor detaches the window from it.
 */
#include "cadIndicacoes.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"

#include "platform/db/Connection.h"
#include "platform/ui/StorableTextGuard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pdv {

// Ordered by the states' full names, not by abbreviation, which is why AP (Amapá) comes before AM
// (Amazonas).
const QStringList cadIndicacoes::StateAbbreviations = {
    QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"),
    QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
    QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
    QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
    QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"), QStringLiteral("SP"),
    QStringLiteral("SE"), QStringLiteral("TO"),
};

namespace {

// The box has no parent yet; the form layout that takes it in buildWindow gives it one, and with
// it an owner.
QLineEdit* editBox(const char* name, int maxLength)
{
    auto* box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    return box;
}

// Since the blank entry takes index 0, what callers add starts at 1: "Ativo" is index 1 and
// "Inativo" index 2.
QComboBox* choiceBox(const char* name)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    // The empty entry: nothing chosen, stored as null.
    box->addItem(QString(), QString());
    return box;
}

} // namespace

cadIndicacoes::cadIndicacoes(DataModules& modules, QWidget* parent)
    : mstCadastro(*modules.sistema, QStringLiteral("cadIndicacoes"), parent), m_modules(modules)
{
    setWindowTitle(QStringLiteral("Indicações"));
    // Must come before the links below, because the widget pointers are null until it has run.
    buildWindow();

    Dataset& referrals = m_modules.store->tblIndicacoes;
    // Read again: another counter may have registered referrals since.
    m_ready = referrals.isActive() ? referrals.refresh() : referrals.open();
    // Done even when the opening failed, so the window is complete either way and isReady() is
    // what tells the caller.
    setDataset(&referrals);
    setSearchColumns({{QStringLiteral("TX_NOME"), QStringLiteral("Nome")}});
    setSearchField(QStringLiteral("TX_NOME"));

    m_links.linkChoice(m_situation, QStringLiteral("TP_SITUACAO"));
    m_links.linkText(m_name, QStringLiteral("TX_NOME"));
    m_links.linkNumber(m_commission, QStringLiteral("PR_COMISSAO"), QStringLiteral("0.00"));
    m_links.linkText(m_address, QStringLiteral("TX_ENDERECO"));
    m_links.linkText(m_district, QStringLiteral("TX_BAIRRO"));
    m_links.linkText(m_city, QStringLiteral("TX_CIDADE"));
    m_links.linkChoice(m_state, QStringLiteral("TX_ESTADO"));
    m_links.linkText(m_postalCode, QStringLiteral("TX_CEP"));
    m_links.linkText(m_phone, QStringLiteral("TX_TELEFONE"));
    m_links.linkText(m_mobile, QStringLiteral("TX_CELULAR"));
    m_links.setDataset(&referrals);

    // One loop can serve both signals only because their pointers have the same type; auto deduces
    // a single type from the braces.
    for (auto signal : {&Dataset::currentChanged, &Dataset::rowChanged})
        connect(&referrals, signal, this, &cadIndicacoes::showStore);
    connect(&referrals, &Dataset::stateChanged, this, &cadIndicacoes::showStore);
    connect(&referrals, &Dataset::rowsReset, this, &cadIndicacoes::showStore);
    // The connections report later changes only, so the row that is already current has to be
    // shown by hand.
    showStore();
}

cadIndicacoes::~cadIndicacoes()
{
    // Runs while the widgets still exist; the members and the base class are destroyed only after
    // this body.
    m_links.setDataset(nullptr);
    setDataset(nullptr);
}

void cadIndicacoes::buildWindow()
{
    m_situation = choiceBox("cbxSituacao");
    // The first text is what the user sees, the second the item's data, here a one-letter code.
    m_situation->addItem(QStringLiteral("Ativo"), QStringLiteral("A"));
    m_situation->addItem(QStringLiteral("Inativo"), QStringLiteral("I"));
    m_name = editBox("edtNome", 60);
    m_commission = editBox("edtComissao", 12);
    m_commission->setAlignment(Qt::AlignRight);
    m_store = editBox("edtLoja", 60);
    // The store that registered the referral is the head office's to change.
    m_store->setReadOnly(true);
    // A read-only box can still take the focus; without this, Tab would stop at a field nobody can
    // change.
    m_store->setFocusPolicy(Qt::NoFocus);

    m_address = editBox("edtEndereco", 60);
    m_district = editBox("edtBairro", 60);
    m_city = editBox("edtCidade", 60);
    m_state = choiceBox("cbxEstado");
    for (const QString& state : StateAbbreviations)
        m_state->addItem(state, state);
    m_postalCode = editBox("edtCep", 9);
    // Five digits, the dash and three digits make nine characters, the same as the limit given to
    // editBox; change both together.
    m_postalCode->setInputMask(QStringLiteral("99999-999"));
    m_phone = editBox("edtTelefone", 20);
    m_mobile = editBox("edtCelular", 20);
    // Covers the boxes that take free text. The postal code's mask already admits digits only, and
    // the commission is linked as a number.
    for (QLineEdit* text : {m_name, m_address, m_district, m_city, m_phone, m_mobile})
        StorableTextGuard::install(text);

    auto* header = new QGroupBox;
    header->setObjectName(QStringLiteral("grpCabecalho"));
    auto* headerForm = new QFormLayout(header);
    headerForm->addRow(QStringLiteral("Situação"), m_situation);
    headerForm->addRow(QStringLiteral("Nome"), m_name);
    headerForm->addRow(QStringLiteral("Comissão (%)"), m_commission);
    headerForm->addRow(QStringLiteral("Loja"), m_store);
    // Between the navigator and the pages, as the header of every page.
    if (auto* layout = qobject_cast<QVBoxLayout*>(body()->layout()))
        layout->insertWidget(1, header);

    auto* page = new QFormLayout(tabCadastro());
    page->addRow(QStringLiteral("Endereço"), m_address);
    page->addRow(QStringLiteral("Bairro"), m_district);
    page->addRow(QStringLiteral("Cidade"), m_city);
    page->addRow(QStringLiteral("Estado"), m_state);
    page->addRow(QStringLiteral("Cep"), m_postalCode);
    page->addRow(QStringLiteral("Telefones"), m_phone);
    page->addRow(QStringLiteral("Celular"), m_mobile);
}

// Shows the title of the current referral's cost centre, or nothing when there is no dataset, no
// open one, no row or no cost centre.
void cadIndicacoes::showStore()
{
    const Dataset* referrals = dataset();
    const QVariant costCentre = referrals && referrals->isActive() && !referrals->isEmpty()
                                    ? referrals->value(QStringLiteral("ID_CENTROCUSTO"))
                                    : QVariant();
    if (costCentre.isNull()) {
        m_store->clear();
        return;
    }
    const int id = costCentre.toInt();
    // Titles are kept for the window's lifetime: moving through ten referrals of one cost centre
    // runs a single query, and a title changed meanwhile appears only in a new window.
    auto known = m_storeTitles.constFind(id);
    if (known == m_storeTitles.cend()) {
        const std::optional<QVariant> title = sistema().connection().selectValue(
            QStringLiteral("SELECT TX_TITULO FROM CTR_CENTROSCUSTO WHERE ID_CENTROCUSTO = ?"), {id});
        // A failed read (shown by the connection) is tried again next time.
        if (!title) {
            m_store->clear();
            return;
        }
        // A title that was read as null is kept as empty text and not asked for again; only a
        // failed read leaves no entry.
        known = m_storeTitles.insert(id, title->toString());
    }
    m_store->setText(*known);
}

} // namespace pdv
