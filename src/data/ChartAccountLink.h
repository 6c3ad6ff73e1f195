#pragma once

#include "platform/db/Dataset.h"

#include <QString>
#include <functional>

namespace pdv {

class dtmController;

// The account a registered entity (customer, cash account) owns in the
// chart of accounts, kept by the entity's own dataset hooks while the
// finance module's ChartLinkMode is "C":
//
// before post   a new entity (a customer also when its ID_PLANOCONTA is 0)
//               gets a new account under the configured parent
//               classification, posted at once, whose key goes into the
//               entity's ID_PLANOCONTA; then the entity's account takes the
//               entity's name as its title and the entity's situation.
// before delete the entity's ID_PLANOCONTA is noted;
// after delete  that account is deleted.
//
// A failing post of the account stops the entity's post (false) with
// nothing of the entity stored. When the account was written but the
// entity's own write then failed, the entity keeps the new key: posting it
// again reuses that account instead of making a second one, and cancelling
// it deletes the account, so no account is left without its entity.
class ChartAccountLink {
public:
    struct Entity {
        QString parentClassification; // CTR_CONFIGURACAO column: "CD_CONTA_CLIENTES"
        QString currentAccount;       // TP_CONTACORRENTE of the account: "N" or "S"
        QString titleField;           // the entity's name: "TX_NOME"
        bool linkWhenZero = false;    // also link an edited entity whose ID_PLANOCONTA is 0
        // The account's TP_SITUACAO for the entity's current row.
        std::function<QString(const Dataset&)> accountSituation;
    };

    ChartAccountLink(dtmController& finance, Entity entity);

    // Installs beforeDelete, afterDelete, afterPost and afterCancel on the
    // entity's dataset; beforePost() is called by the dataset's own before
    // post rule, in its place among the other rules.
    void install(Dataset& entity);
    bool beforePost(Dataset& entity);

private:
    bool linked() const;
    bool createAccount(Dataset& entity);
    bool updateAccount(const Dataset& entity);
    void deleteAccount(int id);

    dtmController& m_finance;
    Entity m_entity;
    int m_pendingAccount = 0; // written for a row whose own write is still pending
    int m_deletedAccount = 0; // account of the entity being deleted
};

} // namespace pdv
