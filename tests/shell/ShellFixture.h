#pragma once

#include "../gui/GuiFixture.h"

#include "shell/frmLogin.h"
#include "shell/frmPDV.h"
#include "fiscal/NfceService.h"
#include "shell/frmSelecionaPontoVenda.h"
#include "data/DataModules.h"
#include "data/DatabaseSchema.h"
#include "data/dtmController.h"
#include "data/dtmCustomer.h"
#include "data/dtmHuman.h"
#include "data/dtmService.h"
#include "data/dtmStore.h"

#include "platform/settings/Paths.h"
#include "platform/ui/PanelStatusBar.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace pdv::test {

// The program as it stands when its event loop starts: the system data
// module on a fresh database (user MASTER, password "segredo1"), the other
// data modules, and the main window, never shown unless a test shows it.
// Modal windows opened by the main window are driven here: the login
// answers as MASTER, the point-of-sale choice does what `choose` says
// (cancel when unset), any other window is recorded and closed.
class ShellFixture : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The shop comes before the store module, whose start-up repairs
        // would otherwise give an empty database its first series.
        if (withDemoShop) {
            ASSERT_TRUE(DatabaseSchema::loadDemoShop(sistema->connection()));
        }
        modules.sistema = sistema.get();
        nfce = std::make_unique<NfceService>(modules);
        window = std::make_unique<frmPDV>(modules, *nfce, windowClass());
        customer = std::make_unique<dtmCustomer>(modules);
        controller = std::make_unique<dtmController>(modules);
        store = std::make_unique<dtmStore>(modules);
        ASSERT_TRUE(store->Start());
        service = std::make_unique<dtmService>(modules);
        ASSERT_TRUE(service->Start());
        human = std::make_unique<dtmHuman>(modules);
        window->runModal = [this](QDialog& dialog) { return drive(dialog); };
    }

    void TearDown() override
    {
        window.reset();
        nfce.reset();
        human.reset();
        service.reset();
        store.reset();
        controller.reset();
        customer.reset();
        GuiFixture::TearDown();
    }

    // A window class of this test process: the guard of a point of sale
    // running on the machine, or in another test, is never met.
    static QString windowClass()
    {
        return QStringLiteral("TfrmPDV-test-%1").arg(QCoreApplication::applicationPid());
    }

    // The demo shop: one point of sale with its stock and cost centre,
    // products, salespeople, and the right "PDV" for MASTER's group.
    bool withDemoShop = true;

    void setPointOfSale(int id, const char* column, const QVariant& value)
    {
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET %1 = ? WHERE ID_PONTOVENDA = ?").arg(QLatin1String(column)),
                        {value, id}));
    }

    // A second point of sale sharing the demo's stock and cost centre.
    void addPointOfSale(int id, const QString& name)
    {
        ASSERT_TRUE(sql(QStringLiteral("INSERT INTO STR_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, TP_SITUACAO, ID_ESTOQUE, "
                                       "ID_CENTROCUSTO, TX_EMAIL_SMTP_PORTA, TX_EMAIL_POP_PORTA) "
                                       "VALUES (?, ?, 'A', 1, 1, 465, 995)"),
                        {id, name}));
    }

    void writeProgramIni(const QByteArray& bytes)
    {
        QFile file(Paths::ProgramIniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QString panel(int index) const { return window->stbStatus()->panelText(index); }
    QAction* entry(const char* name) const { return window->findChild<QAction*>(QLatin1String(name)); }

    int drive(QDialog& dialog)
    {
        if (auto* login = qobject_cast<frmLogin*>(&dialog)) {
            ++logins;
            login->show();
            login->edtUsuario()->setText(QStringLiteral("MASTER"));
            login->edtSenha()->setText(QStringLiteral("segredo1"));
            login->btnOK()->click();
            return login->result();
        }
        if (auto* choice = qobject_cast<frmSelecionaPontoVenda*>(&dialog)) {
            ++choices;
            choice->show();
            if (choose)
                choose(*choice);
            else
                choice->btnCancelar()->click();
            return choice->result();
        }
        opened << dialog.objectName();
        if (inspect)
            inspect(dialog);
        dialog.reject();
        return dialog.result();
    }

    DataModules modules;
    std::unique_ptr<NfceService> nfce;
    std::unique_ptr<frmPDV> window;
    std::unique_ptr<dtmCustomer> customer;
    std::unique_ptr<dtmController> controller;
    std::unique_ptr<dtmStore> store;
    std::unique_ptr<dtmService> service;
    std::unique_ptr<dtmHuman> human;

    std::function<void(frmSelecionaPontoVenda&)> choose;
    std::function<void(QDialog&)> inspect;
    int logins = 0;
    int choices = 0;
    QStringList opened;
};

} // namespace pdv::test
