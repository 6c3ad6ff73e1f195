#include "updater/ModuleFile.h"
#include "updater/NetworkReachability.h"
#include "updater/UpdateSession.h"
#include "updater/UpdaterSettings.h"
#include "updater/frmUpdater.h"

#include <QApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdaterMain, "updater.main")

// updater FILE: replaces FILE, a program in the updater's own folder, by the
// update service's signed version of it, keeping FILE's ".old" backup, and
// starts it. The point-of-sale program starts it with its own file name and
// ends at once.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("updater"));
    QApplication::setApplicationDisplayName(updater::frmUpdater::Title);

    const QString argument = QApplication::arguments().value(1);
    if (argument.isEmpty())
        return 0;
    const QString folder = QApplication::applicationDirPath() + QLatin1Char('/');
    const std::optional<updater::ModuleFile> file = updater::ModuleFile::fromArgument(argument, folder);
    if (!file) {
        // Only a plain file name of this folder is ever updated.
        qCWarning(lcUpdaterMain).noquote() << "refused file name:" << argument.left(300);
        return 0;
    }

    const updater::UpdaterSettings settings = updater::UpdaterSettings::read(folder);
    if (!settings.baseUrl.isEmpty()
        && !updater::NetworkReachability::canReach(settings.baseUrl.host(), updater::NetworkReachability::current())) {
        updater::frmUpdater::ShowError(nullptr, QStringLiteral("Falha ao conectar no servidor"));
        return 0;
    }

    updater::UpdateSession session({*file, settings});
    updater::frmUpdater window(session);
    window.show();
    return application.exec();
}
