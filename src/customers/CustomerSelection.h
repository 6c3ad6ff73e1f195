#pragma once

#include <QString>
#include <QVariantMap>

namespace pdv {

class Dataset;

// Which customers the customer list (the finance module's tblClientes)
// holds. Every choice replaces the list's select and reopens it; the list
// stays so for the other users of the dataset until one of them chooses
// again (the sale screen goes back to the active customers).
//
// Typed search values reach the database only as bound parameters: the
// blanks of a text become "%" and the field is matched with LIKE; the
// column searched and the order come from the option, never from the text.
class CustomerSelection {
public:
    // "Selecionar por"; never renumber: the window keeps the radio ids.
    enum class Option { Nome = 0, Codigo, Cpf, Cnpj, Cidade, Aniversariantes };

    enum class Outcome {
        Reloaded, // the list holds the chosen customers
        Empty,    // nothing typed: "Digite o que deseja pesquisar"
        Kept,     // a birthday text that is not "mm" or "dd/mm": the list as it was
        Failed,   // the list could not be read (the error handler has spoken)
    };

    static const QString EmptyTextMessage;

    explicit CustomerSelection(Dataset& customers) : m_customers(customers) {}

    // The prompt over the text field for `option`.
    static QString Prompt(Option option);
    // The edit mask of the option's field ("###.###.###-##"), empty for
    // options without one.
    static QString Mask(Option option);
    // The field the option searches and orders by (the incremental search
    // of "Procurar" too).
    static QString Field(Option option);

    // "Selecionar": every customer (any situation) whose field holds `text`.
    Outcome Select(Option option, const QString& text);
    // The list when the window opens: active and blocked customers by name.
    bool Opening();
    // "Todos": the active customers by name.
    bool Active();
    // "Todos os clientes".
    bool Everyone();
    // "Clientes somente desta loja": those registered by `costCentre`.
    bool OfCostCentre(int costCentre);
    // "Localizar": only `customerId`.
    bool Only(int customerId);

private:
    Outcome birthdays(const QString& text);
    bool reload(const QString& where, const QString& order, const QVariantMap& params = {});

    Dataset& m_customers;
};

} // namespace pdv
