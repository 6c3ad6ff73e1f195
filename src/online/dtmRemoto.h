#pragma once

#include "online/OnlineServiceSettings.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <optional>

namespace pdv {

// The client of the maker's online service, created at program start and
// kept until the end. It asks the service which version of a module is
// current and, when that is newer than this program, offers the update and
// hands over to the updater.
//
// Every request carries "X-Requested-With: XMLHttpRequest" and the
// installation's "AuthToken", goes only to the configured address (a
// redirect is not followed, so the token never travels elsewhere) and gives
// up after the configured timeout. The token never appears in a log.
//
// Requests wait on a local event loop that lets timers and painting run but
// not the user's input, so no menu of the main window starts while the
// check runs; the timeout bounds the wait.
class dtmRemoto final : public QObject {
    Q_OBJECT

public:
    explicit dtmRemoto(OnlineServiceSettings settings, QObject* parent = nullptr);
    ~dtmRemoto() override;

    // "Esta Versão do %1 está Desatualizada\r\rErros Gravíssimos Podem
    // Ocorrer, Deseja Atualizar?" with the module name.
    static const QString OutdatedQuestion;

    // The version the service publishes for `moduleName` (GET base URL +
    // "/versao/" + module, member "tx_versao" of the JSON object), or this
    // program's own version when the service cannot be asked, answers with
    // an error status, or sends no such member. Never shows a message.
    QString CurrentModuleVersion(const QString& moduleName);

    // The version check of the login sequence: when the service publishes a
    // version newer than this program's, asks OutdatedQuestion; on Yes the
    // updater beside the program (UpdaterPath) is started with this
    // program's file name and the program ends. On No, or when nothing is
    // newer, it returns and the login goes on.
    void CheckForUpdate(const QString& moduleName);

    // True only when both texts are dotted numbers and `published` is the
    // greater: an equal or older version is never offered, and a text that
    // is not a version offers nothing (logged).
    static bool OffersUpdate(const QString& published, const QString& own);

    // The updater program in the program folder ("updater"); never looked
    // up on the search path nor in the current folder.
    static QString UpdaterPath();

private:
    std::optional<QString> askPublishedVersion(const QString& moduleName);
    void startUpdater();

    OnlineServiceSettings m_settings;
    QUrl m_baseUrl; // empty when the setting is not a usable address
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QNetworkAccessManager m_network;
};

} // namespace pdv
