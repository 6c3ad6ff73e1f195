/*
 * Runs the customer registration window: selecting customers, editing the current one, and
 * handling references, relations and password. Data flows from the current row of the customers
 * dataset into the widgets through showCustomer, and back through writeEdit and writeField as the
 * user types; m_showing stops the first path from triggering the second. The constructor builds
 * the pages before connecting the dataset signals that refresh them, while the detail lists are
 * opened when the window is shown. Editing pages are enabled around an edit or insert, and
 * look-only mode holds the edited datasets read-only.
 */
#include "customers/cadClientesPdv.h"

#include "customers/CustomerDeletion.h"
#include "customers/CustomerRelations.h"
#include "customers/NewCustomerDocument.h"

#include "data/DataModules.h"
#include "data/DatasetFields.h"
#include "data/PointOfSaleCostCentre.h"
#include "data/PostalAddressLookup.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "widgets/RecordNavigatorGuard.h"
#include "widgets/frmMudancaSenha.h"

#include "platform/text/DateText.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/TextMask.h"
#include "platform/ui/DatasetNavigator.h"
#include "platform/ui/DatasetTableModel.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace pdv {

const QString cadClientesPdv::PostalUnavailableMessage = QStringLiteral("Arquivo de CEP não disponível");
const QString cadClientesPdv::PostalNotFoundMessage = QStringLiteral("Este CEP não foi encontrado, por favor verifique.");
const QString cadClientesPdv::DefaultCustomerChangeMessage =
    QStringLiteral("NÃO É POSSÍVEL MODIFICAR O CLIENTE PADRÃO DE VAREJO.");
const QString cadClientesPdv::RelationDeleteQuestion = QStringLiteral("Deseja apagar esta relação?");

namespace {

using Button = DatasetNavigator::Button;

// How an edit's text becomes a field value in writeEdit: Upper and Masked are upper-cased, Lower
// is lower-cased, Date and Integer are parsed. Plain edits are read-only and not connected to
// writeEdit at all.
enum EditKind { Upper, Lower, Date, Integer, Money, Masked, Plain };

const QString kPostalMask = QStringLiteral("#####-###");
const QString kCustomerKey = QStringLiteral("ID_CLIENTE");

// Unknown codes and an empty situation give an empty text, so the situation box stays blank
// instead of showing a raw code.
QString situationText(const QString& code)
{
    if (code == QLatin1String("A"))
        return QStringLiteral("Ativo");
    if (code == QLatin1String("I"))
        return QStringLiteral("Inativo");
    if (code == QLatin1String("B"))
        return QStringLiteral("Bloqueado");
    return {};
}

// The detail lists' navigators add, delete, confirm and cancel; moving is
// the grid's.
void showEditingButtonsOnly(DatasetNavigator& navigator)
{
    for (int b = 0; b < DatasetNavigator::ButtonCount; ++b) {
        const auto which = static_cast<Button>(b);
        navigator.button(which)->setVisible(which == Button::Insert || which == Button::Delete || which == Button::Post
                                            || which == Button::Cancel);
    }
}

// Counts the characters to be typed, without the punctuation: "#####-###" has 8 places. writeEdit
// compares this with the length of the text to tell when a number is complete.
int maskPlaces(const QString& mask)
{
    return static_cast<int>(mask.count(QLatin1Char('#')));
}

} // namespace

// An edit shown from and written to one field of the current customer.
// The field may change with the kind of customer (CPF or CNPJ).
struct cadClientesPdv::Binding {
    QLineEdit* edit;
    QString field;
    // An EditKind kept as int, since that enum is local to this source file while addEdit is
    // declared in the class.
    int kind;
    // Empty when the text is stored as typed. showCaptions sets it anew for the document edit
    // whenever the kind of customer is evaluated.
    QString mask {};
};

cadClientesPdv::cadClientesPdv(DataModules& modules, const CustomerWindowServices& services, bool lookOnly,
                               QWidget* parent)
    : mstCadastro(*modules.sistema, QStringLiteral("cadClientesPdv"), parent)
    , m_modules(modules)
    , m_customers(modules.controller->tblClientes)
    , m_services(services)
    , m_lookOnly(lookOnly)
    , m_selection(modules.controller->tblClientes)
{
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));

    // The base class supplies the body with its vertical layout. The selection bar goes in at
    // position 0, so the index 2 used for the situation row below already counts it.
    auto* layout = qobject_cast<QVBoxLayout*>(body()->layout());
    auto* bar = new QWidget(body());
    buildSelectionBar(bar);
    layout->insertWidget(0, bar);
    auto* situationRow = new QHBoxLayout;
    m_situation = new QLineEdit(body());
    m_situation->setObjectName(QStringLiteral("edtSituacao"));
    m_situation->setReadOnly(true);
    m_password = new QPushButton(QStringLiteral("Senha"), body());
    m_password->setObjectName(QStringLiteral("btnSenha"));
    situationRow->addWidget(new QLabel(QStringLiteral("Situação"), body()));
    situationRow->addWidget(m_situation);
    situationRow->addStretch(1);
    situationRow->addWidget(m_password);
    layout->insertLayout(2, situationRow);
    connect(m_password, &QPushButton::clicked, this, &cadClientesPdv::MudarSenha);

    // The pages come before the signal connections and the first selection, because showCustomer
    // uses the edits, boxes and tabs they create. They are also built in tab order, as each
    // inserts itself at a fixed index.
    buildCadastroPage();
    buildInformacoesPage();
    buildRelacoesPage();
    buildReadOnlyPages();
    buildMenus();

    setDataset(&m_customers);
    setSearchColumns({{S("CD_CLIENTE"), S("Código")}, {S("TX_NOME"), S("Nome")}});
    bindNavigator();

    // Moving to another row and reloading the list both change the current customer, so both lead
    // to a full redisplay.
    connect(&m_customers, &Dataset::currentChanged, this, &cadClientesPdv::showCustomer);
    connect(&m_customers, &Dataset::rowsReset, this, &cadClientesPdv::showCustomer);
    connect(&m_customers, &Dataset::stateChanged, this, [this] {
        // "Confirmar" and "Cancelar" close the record's pages again; a
        // reference added to a customer still being inserted posts it and
        // puts it back into edit, which opens them again.
        if (isEditing(m_customers)) {
            setEditingPages(true);
        } else {
            // These two pages are closed here, while the relations page keeps its state;
            // setEditingPages switches the three together.
            tabCadastro()->setEnabled(false);
            m_tabInformacoes->setEnabled(false);
        }
        showCustomer();
    });
    // A change inside the row, such as another TP_CLIENTE, can swap CPF for CNPJ. showCaptions
    // handles this and redisplays the customer when a bound field really changed.
    connect(&m_customers, &Dataset::rowChanged, this, &cadClientesPdv::showCaptions);
    // The receivables follow the customer after this window heard of the move.
    connect(&m_modules.controller->tblClientesRecebimentos, &Dataset::rowsReset, this,
            &cadClientesPdv::showReceivablesPage);

    // The pages start closed and open with an edit or insert. The list is opened before the option
    // is chosen, since ChooseOption sets the order on an active dataset.
    setEditingPages(false);
    m_selection.Opening();
    ChooseOption(Option::Nome);
}

cadClientesPdv::~cadClientesPdv()
{
    // Bindings are plain structs without a QObject parent, so Qt does not delete them with the
    // edits; the window owns them.
    qDeleteAll(m_bindings);
}

// ---------------------------------------------------------------------------
// Building

void cadClientesPdv::buildSelectionBar(QWidget* bar)
{
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* options = new QGroupBox(QStringLiteral("Selecionar por"), bar);
    auto* optionsLayout = new QHBoxLayout(options);
    m_options = new QButtonGroup(this);
    // The enum value doubles as the button's id in the group, which lets idClicked be cast back to
    // an Option and rbtOpcao find the button of an option.
    const std::pair<Option, const char*> captions[] = {
        {Option::Nome, "Nome"},         {Option::Codigo, "Código"}, {Option::Cpf, "CPF"},
        {Option::Cnpj, "CNPJ"},         {Option::Cidade, "Cidade"}, {Option::Aniversariantes, "Aniversariantes"},
    };
    for (const auto& [option, caption] : captions) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), options);
        optionsLayout->addWidget(radio);
        m_options->addButton(radio, static_cast<int>(option));
    }
    connect(m_options, &QButtonGroup::idClicked, this, [this](int id) { ChooseOption(static_cast<Option>(id)); });

    auto* textColumn = new QVBoxLayout;
    m_prompt = new QLabel(bar);
    m_prompt->setObjectName(QStringLiteral("lblSelecionar"));
    m_selectText = new QLineEdit(bar);
    m_selectText->setObjectName(QStringLiteral("edtSelecionar"));
    // textEdited reports typing and not setText, so the correction does not call itself. setText
    // moves the cursor to the end, hence the restore: "b" typed between "A" and "C" leaves the
    // cursor at 2, after the "B" of "ABC", instead of at 3.
    connect(m_selectText, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            const int at = m_selectText->cursorPosition();
            m_selectText->setText(text.toUpper());
            m_selectText->setCursorPosition(at);
        }
    });
    textColumn->addWidget(m_prompt);
    textColumn->addWidget(m_selectText);
    auto* select = new QPushButton(QStringLiteral("Selecionar"), bar);
    select->setObjectName(QStringLiteral("btnSelecionar"));
    auto* all = new QPushButton(QStringLiteral("Todos"), bar);
    all->setObjectName(QStringLiteral("btnTodos"));
    connect(select, &QPushButton::clicked, this, &cadClientesPdv::Selecionar);
    connect(all, &QPushButton::clicked, this, &cadClientesPdv::Todos);
    row->addWidget(options);
    row->addLayout(textColumn, 1);
    row->addWidget(select);
    row->addWidget(all);
}

// Creates a labelled edit in the page's grid and binds it to a customer field. The page must
// already have its QGridLayout, and the calls made on a page decide the order of its edits.
QLineEdit* cadClientesPdv::addEdit(QWidget* page, const char* name, const QString& caption, const QString& field, int kind)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(name));
    auto* label = new QLabel(caption, page);
    label->setBuddy(edit);
    // Kept by the edit's name so that showCaptions can retitle the label, for instance from "Nome"
    // to "Razão Social".
    m_captions.insert(edit->objectName(), label);
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    // An edit takes two cells, label and edit, and two edits share a row. With 6 items in the grid
    // the next edit is number 3: row 1, label in column 2, edit in column 3. Adding other widgets
    // to the grid before the last edit would upset this count.
    const int at = grid->count() / 2;
    const int column = (at % 2) * 2;
    grid->addWidget(label, at / 2, column);
    grid->addWidget(edit, at / 2, column + 1);
    // Allocated on the heap because the lambda below keeps the pointer, and showCaptions later
    // changes the field and mask in the same object. A copy would go on writing to the old field.
    auto* binding = new Binding{edit, field, kind};
    m_bindings << binding;
    if (field.isEmpty() || kind == Plain) {
        edit->setReadOnly(true);
        return edit;
    }
    connect(edit, &QLineEdit::textEdited, this, [this, binding](const QString& text) { writeEdit(*binding, text); });
    return edit;
}

void cadClientesPdv::buildCadastroPage()
{
    QWidget* page = tabCadastro();
    // The constructor installs the grid as the page's layout, which is where addEdit looks for it.
    auto* grid = new QGridLayout(page);
    Q_UNUSED(grid);
    addEdit(page, "edtNome", S("Nome"), S("TX_NOME"), Upper);
    // Field and caption here are a starting value. The mask is still empty; showCaptions fills in
    // field, caption and mask for CPF or CNPJ.
    addEdit(page, "edtDocumento", S("CPF"), S("TX_CPF"), Masked);
    addEdit(page, "edtIdentidade", S("Carteira Identidade"), S("TX_CI"), Upper);
    addEdit(page, "edtNascimento", S("Data de Nascimento"), S("DT_NASCIMENTO"), Date);
    addEdit(page, "edtPai", S("Nome do Pai"), S("TX_PAI_NOME"), Upper);
    addEdit(page, "edtMae", S("Nome da Mãe"), S("TX_MAE_NOME"), Upper);
    addEdit(page, "edtConjuge", S("Nome do Cônjuge"), S("TX_CONJUGE"), Upper);
    addEdit(page, "edtEndereco", S("Endereço"), S("TX_ENDERECO"), Upper);
    addEdit(page, "edtNumero", S("Número"), S("NR_NUMERO"), Integer);
    addEdit(page, "edtComplemento", S("Complemento"), S("TX_COMPLEMENTO"), Lower);
    addEdit(page, "edtBairro", S("Bairro"), S("TX_BAIRRO"), Upper);
    addEdit(page, "edtCidade", S("Cidade"), S("TX_CIDADE"), Upper);
    addEdit(page, "edtCodigoCidade", S("Código da Cidade IBGE"), S("CD_CIDADE"), Upper);
    addEdit(page, "edtEstado", S("Estado"), S("TX_ESTADO"), Upper);
    // last() is the binding addEdit has just appended, so this must directly follow the call for
    // "edtEstado". The postal mask below relies on the same order.
    m_bindings.last()->edit->setMaxLength(2);
    addEdit(page, "edtCep", S("CEP [F2]"), S("TX_CEP"), Masked);
    m_bindings.last()->mask = kPostalMask;
    addEdit(page, "edtTelefone", S("Telefone"), S("TX_TELEFONE"), Upper);
    addEdit(page, "edtCelular", S("Celular"), S("TX_CELULAR"), Upper);
    addEdit(page, "edtFax", S("FAX"), S("TX_FAX"), Upper);
    addEdit(page, "edtEmail", S("E-Mail"), S("TX_EMAIL"), Lower);
    addEdit(page, "edtDataCadastro", S("Data Cadastro"), S("DT_CADASTRO"), Plain);
    addEdit(page, "edtUltimaCompra", S("Data Última Compra"), S("DT_COMPRA"), Plain);
    addEdit(page, "edtLimite", S("Limite de Crédito"), S("VL_LIMITE"), Plain);
    addEdit(page, "edtDisponivel", S("Limite Disponível"), S("VL_DISPONIVEL"), Plain);
    // Without a field there is nothing to read directly: showCustomer fills this edit with the
    // title of the customer's cost centre.
    m_store = addEdit(page, "edtLoja", S("Loja"), QString(), Plain);

    auto* grid2 = qobject_cast<QGridLayout*>(page->layout());
    // The boxes continue below the edits. The 24 edits fill rows 0 to 11, so the first box lands
    // in row 12, and each further call of combo moves one row down.
    int row = grid2->rowCount();
    auto combo = [&](const char* name, const QString& caption, const QString& field, QList<std::pair<QString, QString>> items) {
        auto* box = new QComboBox(page);
        box->setObjectName(QLatin1String(name));
        for (const auto& [text, code] : items)
            box->addItem(text, code);
        grid2->addWidget(new QLabel(caption, page), row, 0);
        grid2->addWidget(box, row++, 1);
        // activated is sent when the user picks an entry and not when showCustomer sets the index,
        // so showing a customer does not write back. The entry's code is stored, not its text.
        if (!field.isEmpty())
            connect(box, &QComboBox::activated, this, [this, box, field] { writeField(field, box->currentData()); });
        return box;
    };
    m_type = combo("cbxTipoCliente", S("Tipo de Cliente"), S("TP_CLIENTE"), {{S("Física"), S("F")}, {S("Jurídica"), S("J")}});
    // The blank first entry lets the user clear the choice, and it is also the one shown for a
    // customer whose field is NULL.
    m_marital = combo("cbxEstadoCivil", S("Estado Civil"), S("TP_ESTADOCIVIL"),
                      {{QString(), QString()}, {S("Casado"), S("C")}, {S("Solteiro"), S("S")}});
    // Not a field of the customer: the credit-protection answer is shown
    // as the head office registered it on paper.
    m_spc = combo("cbxSpc", S("SPC"), QString(), {{S("Não"), S("N")}, {S("Sim"), S("S")}});
    m_spc->setEnabled(false);
    m_seller = combo("cbxVendedor", S("Vendedor"), S("ID_VENDEDOR"), {{QString(), QString()}});
    m_referral = combo("cbxIndicacao", S("Indicação"), S("ID_INDICACAO"), {{QString(), QString()}});
    if (dtmStore* store = m_modules.store) {
        // Names are copied into the boxes once, when the window is built; sellers or referrals
        // added afterwards do not appear in it. Without the store module only the blank entries
        // remain.
        for (auto [box, list] : {std::pair{m_seller, &store->tblVendedores}, std::pair{m_referral, &store->tblIndicacoes}}) {
            if (!list->isActive())
                list->open();
            const QString key = box == m_seller ? S("ID_VENDEDOR") : S("ID_INDICACAO");
            // Records count from 1 up to and including recordCount. The key goes in as the entry's
            // data and is what gets written to the customer.
            for (int r = 1; r <= list->recordCount(); ++r)
                box->addItem(list->valueAt(r, S("TX_NOME")).toString(), list->valueAt(r, key));
        }
    }
}

void cadClientesPdv::buildInformacoesPage()
{
    dtmController& finance = *m_modules.controller;
    m_tabInformacoes = new QWidget;
    m_tabInformacoes->setObjectName(QStringLiteral("tabInformacoes"));
    auto* layout = new QVBoxLayout(m_tabInformacoes);
    // Builds the box for one reference list and returns its navigator, which openDetails hides in
    // look-only mode. The grid itself is not editable: rows are added and deleted through the
    // navigator, and their columns are changed in the window opened by "Detalhes".
    auto referenceBox = [&](const QString& caption, const char* name, Dataset& references,
                            const QList<DatasetTableModel::Column>& columns, void (cadClientesPdv::*details)()) {
        auto* box = new QGroupBox(caption, m_tabInformacoes);
        auto* boxLayout = new QVBoxLayout(box);
        auto* navigator = new DatasetNavigator(box);
        navigator->setObjectName(QLatin1String(name));
        navigator->setDataset(&references);
        showEditingButtonsOnly(*navigator);
        auto* grid = new QTableView(box);
        auto* model = new DatasetTableModel(grid);
        model->setDataset(&references);
        model->setColumns(columns);
        grid->setModel(model);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        auto* detailsButton = new QPushButton(QStringLiteral("Detalhes"), box);
        detailsButton->setObjectName(QLatin1String(name) + QStringLiteral("Detalhes"));
        connect(detailsButton, &QPushButton::clicked, this, details);
        auto* top = new QHBoxLayout;
        top->addWidget(navigator);
        top->addStretch(1);
        top->addWidget(detailsButton);
        boxLayout->addLayout(top);
        boxLayout->addWidget(grid);
        layout->addWidget(box);
        return navigator;
    };
    m_bankNavigator = referenceBox(QStringLiteral(" Referências Bancárias "), "navBancos", finance.tblClientesBancos,
                                   {{S("TX_BANCO"), S("Banco")},
                                    {S("CD_BANCO"), S("Nº ")},
                                    {S("CD_AGENCIA"), S("Ag.")},
                                    {S("CD_CONTA"), S("Conta")},
                                    {S("TP_CHEQUE"), S("Cheque")},
                                    {S("TX_DESDE"), S("Desde")},
                                    {S("TX_CONTATO"), S("Contato")}},
                                   &cadClientesPdv::DetalhesBancos);
    m_commercialNavigator = referenceBox(QStringLiteral(" Referências Comerciais "), "navComerciais",
                                         finance.tblClientesComerciais,
                                         {{S("TX_EMPRESA"), S("Empresa")},
                                          {S("TX_TELEFONE"), S("Telefone")},
                                          {S("TX_CONTATO"), S("Contato")},
                                          {S("TX_DESDE"), S("Desde")},
                                          {S("TX_MEDIA"), S("Média")},
                                          {S("TX_OBSERVACOES"), S("Observações")}},
                                         &cadClientesPdv::DetalhesComerciais);

    auto* notes = new QGroupBox(QStringLiteral(" Observações "), m_tabInformacoes);
    auto* notesLayout = new QFormLayout(notes);
    m_notes1 = new QPlainTextEdit(notes);
    m_notes1->setObjectName(QStringLiteral("memCadastrais"));
    m_notes2 = new QPlainTextEdit(notes);
    m_notes2->setObjectName(QStringLiteral("memComerciais"));
    notesLayout->addRow(QStringLiteral("Cadastrais"), m_notes1);
    notesLayout->addRow(QStringLiteral("Comerciais e Financeiras"), m_notes2);
    layout->addWidget(notes);
    for (auto [memo, field] : {std::pair{m_notes1, S("TL_OBSERVACOES_1")}, std::pair{m_notes2, S("TL_OBSERVACOES_2")}}) {
        // Unlike textEdited on a line edit, textChanged also fires when showCustomer calls
        // setPlainText, so m_showing has to tell the user's typing from a redisplay.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, field] {
            if (!m_showing)
                writeField(field, memo->toPlainText());
        });
    }
    // Index 1 puts this page right after the first one. The pages built later use 2, 3 and 4 and
    // count on this one being in place.
    pgcPrincipal()->insertTab(1, m_tabInformacoes, QStringLiteral("Informações"));
}

void cadClientesPdv::buildRelacoesPage()
{
    // The relations listed with the related customers' names; changes go
    // through the finance module's relations list, and this one follows.
    m_related = std::make_unique<Dataset>(sistema().connection(), QStringLiteral("qryRelacoes"));
    m_related->setSql(QStringLiteral(
        "SELECT R.ID_ITEM, R.ID_CLIENTE, R.ID_RELACAO, C.TX_NOME, C.TX_FANTASIA, C.CD_CLIENTE "
        "FROM CTR_CLIENTES_RELACOES R JOIN CTR_CLIENTES C ON C.ID_CLIENTE = R.ID_RELACAO "
        "WHERE R.ID_CLIENTE = :ID_CLIENTE ORDER BY C.TX_NOME"));
    // The master link fills :ID_CLIENTE from the current customer, so the list follows the window
    // from one customer to the next.
    m_related->setMaster(&m_customers, {kCustomerKey});
    Dataset& relations = m_modules.controller->tblClientesRelacoes;
    // Relate and Remove work on the relations dataset, not on this query, so its reset is the sign
    // to read the names again. Until openDetails has opened the query there is nothing to refresh.
    connect(&relations, &Dataset::rowsReset, this, [this] {
        if (m_related->isActive())
            m_related->refresh();
    });

    m_tabRelacoes = new QWidget;
    m_tabRelacoes->setObjectName(QStringLiteral("tabRelacoes"));
    auto* layout = new QVBoxLayout(m_tabRelacoes);
    auto* grid = new QTableView(m_tabRelacoes);
    grid->setObjectName(QStringLiteral("grdRelacoes"));
    m_relatedModel = new DatasetTableModel(grid);
    m_relatedModel->setDataset(m_related.get());
    m_relatedModel->setColumns({{S("TX_NOME"), S("Nome")}, {S("TX_FANTASIA"), S("Fantasia")}, {S("CD_CLIENTE"), S("Código")}});
    grid->setModel(m_relatedModel);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Connected after setModel, because a view gets a new selection model with its model and a
    // connection to the earlier one would be lost.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Model rows start at 0 and records at 1, so the third grid line is record 3. The
                // query must follow the grid, since ApagarRelacao and Localizar act on its current
                // record. An invalid index, as after a reset, is ignored.
                if (current.isValid())
                    m_related->moveTo(current.row() + 1);
            });
    auto* buttons = new QHBoxLayout;
    for (auto [name, caption, slot] : {std::tuple{"btnRelacionar", "Relacionar", &cadClientesPdv::Relacionar},
                                       std::tuple{"btnApagarRelacao", "Apagar", &cadClientesPdv::ApagarRelacao},
                                       std::tuple{"btnLocalizar", "Localizar", &cadClientesPdv::Localizar}}) {
        auto* button = new QPushButton(QString::fromUtf8(caption), m_tabRelacoes);
        button->setObjectName(QLatin1String(name));
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addWidget(grid);
    layout->addLayout(buttons);
    pgcPrincipal()->insertTab(2, m_tabRelacoes, QStringLiteral("Relações"));
}

void cadClientesPdv::buildReadOnlyPages()
{
    // Makes a page with a read-only grid. Passing a null navigator address leaves the navigator
    // out, as for the receivables; for the history the created navigator is handed back through
    // it.
    auto gridPage = [this](const char* name, Dataset* rows, const QList<DatasetTableModel::Column>& columns,
                           DatasetNavigator** navigator) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(name));
        auto* layout = new QVBoxLayout(page);
        if (navigator) {
            *navigator = new DatasetNavigator(page);
            (*navigator)->setObjectName(QStringLiteral("navMovimento"));
            (*navigator)->setDataset(rows);
            showEditingButtonsOnly(**navigator);
            layout->addWidget(*navigator);
        }
        auto* grid = new QTableView(page);
        auto* model = new DatasetTableModel(grid);
        model->setDataset(rows);
        model->setColumns(columns);
        grid->setModel(model);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        layout->addWidget(grid);
        return page;
    };
    m_tabFinanceiro = gridPage("tabFinanceiro", &m_modules.controller->tblClientesRecebimentos,
                               {{S("DT_EMISSAO"), S("Dt.Emissão")},
                                {S("CD_CREDITO"), S("Doc.Aceite")},
                                {S("DT_VENCIMENTO"), S("Dt.Vencimento")},
                                {S("VL_DOCUMENTO"), S("Vlr.Documento"), S("#,##0.00")},
                                {S("DT_RECEBIMENTO"), S("Dt.Recebimento")},
                                {S("CD_DEBITO"), S("Doc.Baixa")},
                                {S("VL_RECEBIMENTO"), S("Vlr.Recebimento"), S("#,##0.00")},
                                {S("NR_PARCELAS"), S("Parcelas")},
                                {S("NR_PARCELA"), S("Parcela")}},
                               nullptr);
    pgcPrincipal()->insertTab(3, m_tabFinanceiro, QStringLiteral("Financeiro"));
    // Without the store module the page is still built, with a null dataset, so the tab order
    // stays the same and m_historyNavigator is set for openDetails.
    Dataset* history = m_modules.store ? &m_modules.store->tblClientesMovimento : nullptr;
    m_tabMovimento = gridPage("tabMovimento", history,
                              {{S("DT_VENDA"), S("Data")},
                               {S("VL_VENDA"), S("Valor"), S("#,##0.00")},
                               {S("NR_QUANTIDADE"), S("Quant.")},
                               {S("TX_FORMA"), S("Forma Recto")},
                               {S("TX_PRAZO"), S("Prazo Recto")},
                               {S("TX_VENDEDOR"), S("Vendedor")},
                               {S("TX_PONTOVENDA"), S("Ponto de Venda")},
                               {S("TX_RECEBIMENTOS"), S("Recebimentos")},
                               {S("TX_OBSERVACOES"), S("Observações")}},
                              &m_historyNavigator);
    pgcPrincipal()->insertTab(4, m_tabMovimento, QStringLiteral("Movimento"));
}

void cadClientesPdv::buildMenus()
{
    m_menu = new QMenuBar(this);
    // Creates a menu entry with its handler. It is added to the window as well as to the menu, so
    // that its shortcut belongs to the whole window; the object name is what action() searches by.
    auto entry = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys,
                        void (cadClientesPdv::*handler)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, handler);
        addAction(a);
        return a;
    };
    QMenu* options = m_menu->addMenu(QStringLiteral("Opções"));
    entry(options, "actBuscarCep", QStringLiteral("Buscar pelo CEP"), QKeySequence(Qt::Key_F2), &cadClientesPdv::BuscarCep);
    entry(options, "actConfirmarCliente", QStringLiteral("Confirmar Cliente para Venda"), QKeySequence(Qt::Key_F5),
          &cadClientesPdv::ConfirmarParaVenda);
    QMenu* select = m_menu->addMenu(QStringLiteral("Selecionar"));
    // An action group is exclusive by default: checking one of the two entries unchecks the other.
    auto* choices = new QActionGroup(this);
    for (QAction* a : {entry(select, "actTodosClientes", QStringLiteral("Todos os clientes"), {},
                             &cadClientesPdv::TodosOsClientes),
                       entry(select, "actClientesLoja", QStringLiteral("Clientes somente desta loja"), {},
                             &cadClientesPdv::ClientesDestaLoja)}) {
        a->setCheckable(true);
        choices->addAction(a);
    }
    QMenu* printing = m_menu->addMenu(QStringLiteral("Impressão"));
    // The sheet is printed through a service passed to the constructor; without that service the
    // entry remains visible but disabled.
    entry(printing, "actFichaCliente", QStringLiteral("Ficha do Cliente"), {}, &cadClientesPdv::FichaCliente)
        ->setEnabled(m_services.printSheet != nullptr);
    qobject_cast<QVBoxLayout*>(body()->layout())->setMenuBar(m_menu);
}

void cadClientesPdv::bindNavigator()
{
    DatasetNavigator* navigator = navPrincipal();
    navigator->button(Button::Insert)->setText(QStringLiteral("Novo"));
    // The guards of the base come first; "Novo", "Modificar" and "Apagar"
    // are this window's own.
    navigator->beforeAction = [this, guarded = std::move(navigator->beforeAction)](Button which) {
        switch (which) {
        case Button::Insert:
            // "Novo" still passes through the base's guard. Returning false afterwards keeps the
            // navigator from inserting a second time, since Novo has done the append itself.
            if (guarded(which))
                Novo();
            return false;
        case Button::Edit:
            // Edit and delete skip the base's guard: Modificar and Apagar make their own checks
            // and give their own messages. False again means that the navigator has nothing left
            // to do.
            Modificar();
            return false;
        case Button::Delete:
            Apagar();
            return false;
        default:
            return guarded(which);
        }
    };
}

// ---------------------------------------------------------------------------
// Showing

void cadClientesPdv::showEvent(QShowEvent* event)
{
    // The detail lists are opened and, in look-only mode, locked before the base handles the
    // event, so the window appears with its data in place.
    openDetails();
    mstCadastro::showEvent(event);
    // Done on each showing: the pages open if the dataset is already being edited or inserted, and
    // are closed otherwise.
    setEditingPages(isEditing(m_customers));
}

void cadClientesPdv::openDetails()
{
    dtmController& finance = *m_modules.controller;
    // The constructor opened the list, but the dataset is shared with the rest of the program and
    // may have been closed since.
    if (!m_customers.isActive())
        m_selection.Opening();
    // These are the datasets that can be changed from this window, and therefore the ones held
    // read-only when it is just for looking. The receivables and the relations query are merely
    // displayed and are opened separately below.
    QList<Dataset*> edited{&m_customers, &finance.tblClientesBancos, &finance.tblClientesComerciais,
                           &finance.tblClientesRelacoes};
    if (m_modules.store)
        edited << &m_modules.store->tblClientesMovimento;
    for (Dataset* ds : edited) {
        if (!ds->isActive())
            ds->open();
        // The window may be shown more than once; hold skips a dataset it already has, so the kept
        // hooks are not overwritten. They come back when m_readOnly is destroyed with the window.
        if (m_lookOnly)
            m_readOnly.hold(*ds);
    }
    if (!finance.tblClientesRecebimentos.isActive())
        finance.tblClientesRecebimentos.open();
    if (!m_related->isActive())
        m_related->open();
    // Needed by showCustomer, which looks up the store's title in this dataset and leaves the edit
    // blank while it is closed.
    if (!finance.tblCentrosCusto.isActive())
        finance.tblCentrosCusto.open();
    // The held datasets already refuse changes; hiding and disabling the controls keeps the user
    // from trying. Moving through the customers, "Localizar" and the details windows remain
    // available.
    if (m_lookOnly) {
        for (const Button which : {Button::Insert, Button::Edit, Button::Post, Button::Cancel, Button::Delete})
            navPrincipal()->button(which)->setVisible(false);
        for (DatasetNavigator* details : {m_bankNavigator, m_commercialNavigator, m_historyNavigator})
            details->setVisible(false);
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->objectName() == QLatin1String("btnRelacionar") || b->objectName() == QLatin1String("btnApagarRelacao")
                || b == m_password)
                b->setEnabled(false);
    }
    showCustomer();
}

// Opens or closes the three pages that belong to an edit. The receivables and history pages are
// not included and stay usable for viewing.
void cadClientesPdv::setEditingPages(bool on)
{
    tabCadastro()->setEnabled(on);
    m_tabInformacoes->setEnabled(on);
    m_tabRelacoes->setEnabled(on);
}

void cadClientesPdv::showCustomer()
{
    // While this is set, writeEdit and writeField ignore changes and showCaptions does not call
    // back into this method. Without it, filling the notes would write to the customer.
    m_showing = true;
    const bool row = m_customers.isActive() && !m_customers.isEmpty();
    // Must come before the edits are filled: it may switch a binding from TX_CPF to TX_CNPJ, and
    // the loop below then reads the right column.
    showCaptions();
    for (Binding* b : std::as_const(m_bindings)) {
        if (b->field.isEmpty())
            continue;
        const QVariant v = row ? m_customers.value(b->field) : QVariant();
        // Plain edits have no kind of their own for dates, so the field's prefix decides:
        // DT_CADASTRO is shown as a date, and VL_LIMITE with two decimals. NULL gives an empty
        // edit rather than a zero or an invalid date.
        QString shown;
        if (v.isNull())
            shown.clear();
        else if (b->kind == Date || (b->kind == Plain && b->field.startsWith(QLatin1String("DT_"))))
            shown = FormatDate(v.toDateTime().date());
        else if (b->kind == Money || b->field.startsWith(QLatin1String("VL_")))
            shown = FormatFloat(QStringLiteral("#,##0.00"), v.toDouble());
        else
            shown = v.toString();
        // Replacing the text moves the cursor to the end. Leaving equal text alone lets the user
        // go on typing in the middle when a redisplay happens during an edit.
        if (b->edit->text() != shown)
            b->edit->setText(shown);
    }
    // Codes are compared as strings, so a numeric key from the lists matches however the
    // customer's column delivers it. NULL reads as an empty string and finds the blank entry where
    // a box has one; a code not in the box gives -1, which shows nothing selected.
    auto choose = [row, this](QComboBox* box, const QString& field) {
        const QVariant v = row ? m_customers.value(field) : QVariant();
        int at = -1;
        for (int i = 0; i < box->count(); ++i)
            if (box->itemData(i).toString() == v.toString())
                at = i;
        box->setCurrentIndex(at);
    };
    choose(m_type, S("TP_CLIENTE"));
    choose(m_marital, S("TP_ESTADOCIVIL"));
    choose(m_seller, S("ID_VENDEDOR"));
    choose(m_referral, S("ID_INDICACAO"));
    for (auto [memo, field] : {std::pair{m_notes1, S("TL_OBSERVACOES_1")}, std::pair{m_notes2, S("TL_OBSERVACOES_2")}}) {
        // Setting the same text again would reset the cursor and the undo history of the memo.
        const QString text = row ? m_customers.field(field).asString() : QString();
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
    }
    m_situation->setText(row ? situationText(m_customers.field(S("TP_SITUACAO")).asString()) : QString());
    const QVariant costCentre = row ? m_customers.value(S("ID_CENTROCUSTO")) : QVariant();
    Dataset& centres = m_modules.controller->tblCentrosCusto;
    m_store->setText(hasKey(costCentre) && centres.isActive()
                         ? centres.lookup(S("ID_CENTROCUSTO"), {costCentre}, S("TX_TITULO")).toString()
                         : QString());
    // The button appears for the same TP_CADASTRO value that MudarSenha checks before it opens its
    // window; change the two together.
    m_password->setVisible(row && m_customers.field(S("TP_CADASTRO")).asString() == QLatin1String("F"));
    showReceivablesPage();
    // Reached on every path, as nothing above returns early. A return added in between would leave
    // the flag set, and typing would no longer reach the customer.
    m_showing = false;
}

// Hides the tab when the customer has no receivables. It is called from showCustomer and again
// when the receivables are reset, because they follow the customer later and the first answer may
// still be about the previous one.
void cadClientesPdv::showReceivablesPage()
{
    const Dataset& receivables = m_modules.controller->tblClientesRecebimentos;
    const bool row = m_customers.isActive() && !m_customers.isEmpty();
    pgcPrincipal()->setTabVisible(pgcPrincipal()->indexOf(m_tabFinanceiro),
                                  row && receivables.isActive() && !receivables.isEmpty());
}

// Sets captions, fields and masks for a person or a company. It changes the bindings and not just
// the labels, so the same edit then reads from and writes to another column.
void cadClientesPdv::showCaptions()
{
    const bool row = m_customers.isActive() && !m_customers.isEmpty();
    const bool person = row && m_customers.field(S("TP_CLIENTE")).asString() == QLatin1String("F");
    // Anything but "F" counts as a company, which includes an empty TP_CLIENTE and an empty list.
    const bool company = !person;
    struct Switch {
        const char* edit;
        QString personCaption, companyCaption, personField, companyField, personMask, companyMask;
    };
    const Switch switches[] = {
        {"edtNome", S("Nome"), S("Razão Social"), S("TX_NOME"), S("TX_NOME"), {}, {}},
        {"edtDocumento", S("CPF"), S("CNPJ"), S("TX_CPF"), S("TX_CNPJ"), NewCustomerDocument::CpfMask,
         NewCustomerDocument::CnpjMask},
        {"edtIdentidade", S("Carteira Identidade"), S("Inscrição Estadual"), S("TX_CI"), S("TX_IE"), {}, {}},
        {"edtNascimento", S("Data de Nascimento"), S("Data de Fundação"), S("DT_NASCIMENTO"), S("DT_FUNDACAO"), {}, {}},
    };
    bool fieldChanged = false;
    for (const Switch& s : switches) {
        const QString name = QLatin1String(s.edit);
        if (QLabel* label = m_captions.value(name))
            label->setText(company ? s.companyCaption : s.personCaption);
        for (Binding* b : std::as_const(m_bindings)) {
            if (b->edit->objectName() != name)
                continue;
            const QString field = company ? s.companyField : s.personField;
            // Remembers a change in any of the four edits. "edtNome" keeps TX_NOME in both cases,
            // so a change comes from the document, the identity or the date.
            fieldChanged = fieldChanged || b->field != field;
            b->field = field;
            b->mask = company ? s.companyMask : s.personMask;
        }
    }
    // The edits still show the old column's text, so the customer is shown again. This does not
    // loop: showCustomer sets m_showing first, and its own call here finds the fields already
    // switched.
    if (fieldChanged && !m_showing)
        showCustomer();
}

// ---------------------------------------------------------------------------
// Writing

void cadClientesPdv::writeField(const QString& field, const QVariant& value)
{
    // Changes caused by showing a customer, or made outside an edit or insert, are dropped without
    // a message. Callers need not check the state themselves.
    if (m_showing || !isEditing(m_customers))
        return;
    m_customers.field(field).setValue(value);
}

void cadClientesPdv::writeEdit(Binding& binding, const QString& typed)
{
    if (m_showing || !isEditing(m_customers))
        return;
    QString text = typed;
    if (binding.kind == Upper || binding.kind == Masked)
        text = typed.toUpper();
    else if (binding.kind == Lower)
        text = typed.toLower();
    // Only a text whose case changed is put back into the edit, and the cursor is restored because
    // setText moves it to the end. The edit's textEdited signal does not fire for this, so the
    // method is not entered again.
    if (text != typed) {
        const int at = binding.edit->cursorPosition();
        binding.edit->setText(text);
        binding.edit->setCursorPosition(at);
    }
    Field& field = m_customers.field(binding.field);
    switch (binding.kind) {
    case Date:
        // An emptied edit stores NULL. Text that ParseDate does not accept, such as a half-typed
        // date, leaves the field at its last value until the date is complete.
        if (text.trimmed().isEmpty())
            field.setValue(QVariant());
        else if (const auto date = ParseDate(text))
            field.setDateTime(QDateTime(*date, QTime(0, 0)));
        return;
    case Integer: {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        // Whatever is not a whole number stores NULL: "12" gives 12, while "12A" or an empty edit
        // clears the field.
        field.setValue(ok ? QVariant(n) : QVariant());
        return;
    }
    case Masked:
        // Typed bare, stored in the field's mask once every place is filled.
        if (!binding.mask.isEmpty() && text.size() == maskPlaces(binding.mask))
            text = ApplyMask(text, binding.mask);
        // "12345678" fills the 8 places of the postal mask and is stored as "12345-678"; "12345"
        // is stored as it stands. Text typed with its punctuation has 9 characters, does not match
        // the count and is stored unchanged. The edit shows the stored form at the next redisplay.
        field.setString(text);
        return;
    default:
        field.setString(text);
    }
}

// ---------------------------------------------------------------------------
// Selection

QRadioButton* cadClientesPdv::rbtOpcao(Option option) const
{
    return qobject_cast<QRadioButton*>(m_options->button(static_cast<int>(option)));
}

// Brings the radio button, prompt, search field, order and focus into line with one option.
// setChecked does not send idClicked, so calling this from code does not come back through the
// group's connection. The order is left alone during an edit.
void cadClientesPdv::ChooseOption(Option option)
{
    m_option = option;
    if (QRadioButton* radio = rbtOpcao(option))
        radio->setChecked(true);
    m_prompt->setText(CustomerSelection::Prompt(option));
    setSearchField(CustomerSelection::Field(option));
    // The list follows the option's order.
    if (m_customers.isActive() && !isEditing(m_customers))
        m_customers.setOrder(CustomerSelection::Field(option));
    m_selectText->setFocus();
}

void cadClientesPdv::selectionDone(CustomerSelection::Outcome outcome)
{
    // Only the empty search text is answered here; the other outcomes pass without a message and
    // leave the list as the selection made it.
    if (outcome == CustomerSelection::Outcome::Empty) {
        Dialogs::instance().message(CustomerSelection::EmptyTextMessage, Dialogs::Kind::Information);
        m_selectText->setFocus();
    }
}

// Returns true after telling the user, so that callers simply return. It guards the actions that
// would replace the list or leave the current row while a customer has changes pending.
bool cadClientesPdv::refuseWhileEditing()
{
    if (!isEditing(m_customers))
        return false;
    Dialogs::instance().message(RecordNavigatorGuard::PendingChangesMessage, Dialogs::Kind::Information);
    return true;
}

void cadClientesPdv::Selecionar()
{
    if (refuseWhileEditing())
        return;
    selectionDone(m_selection.Select(m_option, m_selectText->text()));
}

void cadClientesPdv::Todos()
{
    if (refuseWhileEditing())
        return;
    // The option goes back to the name before the list is selected, so that prompt and search
    // field do not keep describing the previous search.
    ChooseOption(Option::Nome);
    m_selection.Active();
}

void cadClientesPdv::TodosOsClientes()
{
    if (refuseWhileEditing())
        return;
    // The menu mark is set after the selection succeeded. setChecked does not send triggered, so
    // this does not run the handler again.
    if (m_selection.Everyone())
        action("actTodosClientes")->setChecked(true);
}

void cadClientesPdv::ClientesDestaLoja()
{
    if (refuseWhileEditing())
        return;
    const auto costCentre = PointOfSaleCostCentre(m_modules);
    // Without a point of sale there is no "this store": nobody is listed
    // rather than everybody.
    if (m_selection.OfCostCentre(costCentre.value_or(0)))
        action("actClientesLoja")->setChecked(true);
}

// ---------------------------------------------------------------------------
// Registration

int cadClientesPdv::defaultRetailCustomer() const
{
    if (!m_modules.store)
        return 0;
    const Dataset& pos = m_modules.store->tblPontosVenda;
    if (!pos.isActive() || pos.isEmpty())
        return 0;
    return pos.field(kCustomerKey).asInteger();
}

int cadClientesPdv::currentCustomer() const
{
    return m_customers.isActive() && !m_customers.isEmpty() ? m_customers.field(kCustomerKey).asInteger() : 0;
}

void cadClientesPdv::Novo()
{
    if (refuseWhileEditing() || m_lookOnly)
        return;
    // The registration page is opened before the question is asked, so each way out without a new
    // record has to close the pages again.
    setEditingPages(true);
    pgcPrincipal()->setCurrentWidget(tabCadastro());
    const auto answer = Dialogs::instance().input(QStringLiteral("Novo Cliente"),
                                                  QStringLiteral("Digite sem pontos e traços o CNPJ ou CPF"));
    // A cancelled question gives no answer and ends here. An answer left empty is different: Check
    // accepts it with Kind::None, and a customer with nothing preset is appended.
    const NewCustomerDocument document =
        answer ? NewCustomerDocument::Check(sistema().connection(), *answer) : NewCustomerDocument();
    if (!answer || !document.accepted()) {
        // An empty refusal means that the customers table could not be read and the error has
        // already been shown, so there is nothing more to say.
        if (answer && !document.refusal().isEmpty())
            Dialogs::instance().message(document.refusal(), Dialogs::Kind::Warning);
        setEditingPages(false);
        return;
    }
    if (!m_customers.append()) {
        setEditingPages(false);
        return;
    }
    // Written straight to the dataset, because the document edit may still be bound to the other
    // column. A CNPJ goes to TX_CNPJ with type "J", a CPF to TX_CPF with type "F".
    if (document.kind() != NewCustomerDocument::Kind::None) {
        m_customers.field(document.field()).setString(document.formatted());
        m_customers.field(S("TP_CLIENTE")).setString(document.customerType());
    }
    // TP_CLIENTE has just been set, and this switches captions and bindings to the new customer's
    // kind before the user starts typing.
    showCustomer();
    edit(S("edtNome"))->setFocus();
}

void cadClientesPdv::Modificar()
{
    if (m_customers.isEmpty() || isEditing(m_customers))
        return;
    // The default retail customer of the point of sale may not be changed. The test for 0 keeps an
    // unknown default from blocking a row without a key.
    const int id = currentCustomer();
    if (id != 0 && id == defaultRetailCustomer()) {
        Dialogs::instance().message(DefaultCustomerChangeMessage, Dialogs::Kind::Warning);
        return;
    }
    // In look-only mode the held hook refuses the edit, so the pages stay closed without a
    // separate check.
    if (!m_customers.edit())
        return;
    setEditingPages(true);
    pgcPrincipal()->setCurrentWidget(tabCadastro());
    edit(S("edtNome"))->setFocus();
}

void cadClientesPdv::Apagar()
{
    if (refuseWhileEditing() || m_customers.isEmpty() || m_lookOnly)
        return;
    CustomerDeletion deletion(*m_modules.controller, defaultRetailCustomer());
    // Asked before the confirmation, so the user is not made to confirm a deletion that cannot
    // take place.
    const QString refusal = deletion.Refusal();
    if (!refusal.isEmpty()) {
        Dialogs::instance().message(refusal, Dialogs::Kind::Warning);
        return;
    }
    if (!Dialogs::instance().confirm(RecordNavigatorGuard::DeleteQuestion))
        return;
    // Delete can still refuse after the confirmation, and its reason is then shown. Other outcomes
    // give no message here.
    if (deletion.Delete() == CustomerDeletion::Outcome::Refused)
        Dialogs::instance().message(deletion.refusal(), Dialogs::Kind::Warning);
}

// ---------------------------------------------------------------------------
// Postal code, sale, password

void cadClientesPdv::BuscarCep()
{
    PostalAddressLookup* postal = m_services.postal;
    if (!postal || !postal->isAvailable()) {
        Dialogs::instance().message(PostalUnavailableMessage, Dialogs::Kind::Information);
        return;
    }
    // With an empty list there is no customer to receive the address, unless one is just being
    // inserted.
    if (m_customers.isEmpty() && !isEditing(m_customers))
        return;
    const auto answer = Dialogs::instance().input(QStringLiteral("Busca de CEP"), QStringLiteral("Informe o CEP (somente números)"));
    if (!answer || answer->trimmed().isEmpty())
        return;
    const QString digits = answer->trimmed();
    const auto address = postal->find(digits);
    if (!address) {
        Dialogs::instance().message(PostalNotFoundMessage, Dialogs::Kind::Information);
        return;
    }
    // An edit or insert in progress simply receives the address. Otherwise one is started here,
    // under the same rule for the default customer as in Modificar, and only once the postal code
    // was found, so a failed search leaves the customer untouched.
    if (!isEditing(m_customers)) {
        if (currentCustomer() == defaultRetailCustomer() && currentCustomer() != 0) {
            Dialogs::instance().message(DefaultCustomerChangeMessage, Dialogs::Kind::Warning);
            return;
        }
        if (!m_customers.edit())
            return;
        setEditingPages(true);
    }
    // The fields are set directly and showCustomer then brings them into the edits. They overwrite
    // what was there, but nothing is posted: the user can still correct or cancel the address.
    m_customers.field(S("TX_ENDERECO")).setString(address->street);
    m_customers.field(S("TX_BAIRRO")).setString(address->district);
    m_customers.field(S("TX_CIDADE")).setString(address->city);
    m_customers.field(S("TX_ESTADO")).setString(address->state);
    m_customers.field(S("TX_CEP")).setString(ApplyMask(digits, kPostalMask));
    showCustomer();
    pgcPrincipal()->setCurrentWidget(tabCadastro());
    // The lookup fills street, district, city and state; the house number is left to the user, so
    // the cursor goes there.
    edit(S("edtNumero"))->setFocus();
}

void cadClientesPdv::ConfirmarParaVenda()
{
    // Closing as accepted is the whole confirmation; no customer key is passed on from here.
    accept();
}

void cadClientesPdv::MudarSenha()
{
    // Checked again although the button is hidden or disabled in these cases, so the rule does not
    // depend on the state of the widget.
    if (m_lookOnly || m_customers.isEmpty() || m_customers.field(S("TP_CADASTRO")).asString() != QLatin1String("F"))
        return;
    frmMudancaSenha window(sistema(), m_customers.field(S("TX_SENHA")).asString(), this);
    if (runWindow(window) != QDialog::Accepted)
        return;
    // An edit already in progress is used as it is, and the post below then stores its other
    // pending changes along with the password.
    if (!isEditing(m_customers) && !m_customers.edit())
        return;
    // Kept as typed: the sale completion compares the customer's typing
    // with it, and the head office reads the same column.
    m_customers.field(S("TX_SENHA")).setString(window.newPassword());
    m_customers.post();
}

void cadClientesPdv::FichaCliente()
{
    // Does nothing without a current customer or without the print service, so neither has to be
    // checked by the menu.
    if (m_services.printSheet && currentCustomer() != 0)
        m_services.printSheet(currentCustomer());
}

// ---------------------------------------------------------------------------
// Relations and references

void cadClientesPdv::Relacionar()
{
    const int current = currentCustomer();
    if (current == 0 || m_lookOnly)
        return;
    QDialog window(this);
    window.setObjectName(QStringLiteral("frmRelacionarCliente"));
    window.setWindowTitle(QStringLiteral("Relacionar Cliente"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Selecione o cliente a ser relacionado com o cliente atual"), &window));
    auto* customers = new QComboBox(&window);
    customers->setObjectName(QStringLiteral("cbxCliente"));
    // Read from the table and not from the customers on screen, so a filtered list does not limit
    // the choice. The current customer is left out, which keeps it from being related to itself. A
    // failed read returns before the window opens.
    const auto everyone = sistema().connection().select(
        QStringLiteral("SELECT ID_CLIENTE, TX_NOME FROM CTR_CLIENTES WHERE ID_CLIENTE <> ? ORDER BY TX_NOME"), {current});
    if (!everyone)
        return;
    for (const QVariantList& row : everyone->rows)
        customers->addItem(row.value(1).toString(), row.value(0));
    layout->addWidget(customers);
    auto* buttons = new QDialogButtonBox(&window);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    layout->addWidget(buttons);
    // The index is -1 when there is no other customer to choose, so OK on an empty box relates
    // nothing.
    if (runWindow(window) != QDialog::Accepted || customers->currentIndex() < 0)
        return;
    // Goes through the relations dataset, whose rowsReset signal makes the displayed query read
    // the new row with its name.
    CustomerRelations(m_modules.controller->tblClientesRelacoes).Relate(current, customers->currentData().toInt());
}

void cadClientesPdv::ApagarRelacao()
{
    if (m_lookOnly || !m_related->isActive() || m_related->isEmpty())
        return;
    if (!Dialogs::instance().confirm(RelationDeleteQuestion))
        return;
    // The query's current record, which follows the grid, names the pair; the deletion itself runs
    // on the relations dataset, and the query is then refreshed.
    CustomerRelations(m_modules.controller->tblClientesRelacoes)
        .Remove(m_related->field(kCustomerKey).asInteger(), m_related->field(S("ID_RELACAO")).asInteger());
}

void cadClientesPdv::Localizar()
{
    // The editing check comes last, so its message appears only when there is a related customer
    // to go to.
    if (!m_related->isActive() || m_related->isEmpty() || refuseWhileEditing())
        return;
    m_selection.Only(m_related->field(S("ID_RELACAO")).asInteger());
    pgcPrincipal()->setCurrentWidget(tabCadastro());
}

void cadClientesPdv::DetalhesBancos()
{
    editReference(m_modules.controller->tblClientesBancos, QStringLiteral("Referências Bancárias"));
}

void cadClientesPdv::DetalhesComerciais()
{
    editReference(m_modules.controller->tblClientesComerciais, QStringLiteral("Referências Comerciais"));
}

// Edits the current reference in a window of its own. The values are copied into the edits and
// written back after OK, so cancelling leaves the dataset as it was.
void cadClientesPdv::editReference(Dataset& references, const QString& caption)
{
    // An empty list is refused unless a reference is just being inserted, as there would be no
    // record to read from.
    if (!references.isActive() || (references.isEmpty() && !isEditing(references)))
        return;
    QDialog window(this);
    window.setObjectName(QStringLiteral("frmDetalhesReferencia"));
    window.setWindowTitle(caption);
    auto* layout = new QFormLayout(&window);
    // Every column of the reference, the grid showing them read-only.
    QList<std::pair<QString, QLineEdit*>> edits;
    using Column = std::pair<const char*, const char*>;
    // The columns are chosen by comparing the dataset's address with the bank references; any
    // other dataset gets the commercial columns. A third kind of reference would need its own list
    // here.
    const QList<Column> fields = &references == &m_modules.controller->tblClientesBancos
                                     ? QList<Column>{{"TX_BANCO", "Banco"}, {"CD_BANCO", "Nº"}, {"CD_AGENCIA", "Ag."},
                                                     {"CD_CONTA", "Conta"}, {"TP_CHEQUE", "Cheque"}, {"TX_DESDE", "Desde"},
                                                     {"TX_CONTATO", "Contato"}, {"TX_OBSERVACOES", "Observações"}}
                                     : QList<Column>{{"TX_EMPRESA", "Empresa"}, {"TX_TELEFONE", "Telefone"},
                                                     {"TX_CONTATO", "Contato"}, {"TX_DESDE", "Desde"},
                                                     {"TX_MEDIA", "Média"}, {"TX_FREQUENCIA", "Frequência"},
                                                     {"TX_OBSERVACOES", "Observações"}};
    for (const auto& [name, label] : fields) {
        const QString field = QLatin1String(name);
        // The field name is both the edit's object name and the key in the list of edits, so the
        // same name reads the value here and writes it after OK.
        auto* edit = new QLineEdit(references.field(field).asString(), &window);
        edit->setObjectName(field);
        edit->setReadOnly(m_lookOnly);
        layout->addRow(QString::fromUtf8(label), edit);
        edits.append({field, edit});
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    layout->addRow(buttons);
    // In look-only mode the edits are read-only, and OK then merely closes the window.
    if (runWindow(window) != QDialog::Accepted || m_lookOnly)
        return;
    if (!references.edit())
        return;
    for (const auto& [field, edit] : edits)
        references.field(field).setString(edit->text());
    // A refused post would leave the reference in edit; cancelling returns the list to browsing,
    // and the values typed in the window are lost.
    if (!references.post())
        references.cancel();
}

// ---------------------------------------------------------------------------
// Plumbing

int cadClientesPdv::runWindow(QDialog& window)
{
    // The other windows opened from here go through this method. When runModal is set it decides
    // the result in place of exec, so the code around a window can run without the user answering
    // it.
    return runModal ? runModal(window) : window.exec();
}

bool cadClientesPdv::isPageVisible(QWidget* page) const
{
    return pgcPrincipal()->isTabVisible(pgcPrincipal()->indexOf(page));
}

QString cadClientesPdv::captionOf(const QString& editName) const
{
    // An unknown name gives a null label and therefore an empty caption instead of a crash.
    const QLabel* label = m_captions.value(editName);
    return label ? label->text() : QString();
}

QLineEdit* cadClientesPdv::edit(const QString& editName) const
{
    // Gives null for a name that no edit in the window has, so a misspelt name shows up where the
    // result is used and not here.
    return findChild<QLineEdit*>(editName);
}

QAction* cadClientesPdv::action(const char* name) const
{
    return findChild<QAction*>(QLatin1String(name));
}

void cadClientesPdv::closing(int result)
{
    // The dataset outlives the window, so the option and the list order go back to the name before
    // the base closes it. While an edit is still pending, ChooseOption leaves the order alone.
    ChooseOption(Option::Nome);
    mstCadastro::closing(result);
}

} // namespace pdv
