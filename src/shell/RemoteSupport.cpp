/*
 * Finds an external support program and starts it, reporting a missing program separately from one
 * that would not start.
 */
#include "shell/RemoteSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace pdv {

const QString RemoteSupport::NotInstalledMessage =
    QStringLiteral("O programa de suporte remoto não está instalado neste computador.");
const QString RemoteSupport::FailedMessage = QStringLiteral("Não foi possível iniciar o programa de suporte remoto.");

namespace {

#ifdef Q_OS_WIN
const QString kProgramFile = QStringLiteral("remoto.exe");
#else
const QString kProgramFile = QStringLiteral("remoto");
#endif

} // namespace

QString RemoteSupport::FindProgram(const QString& exeDir)
{
    // The folder and the name are joined without a separator, so exeDir must end with one:
    // "/opt/pdv/" gives "/opt/pdv/remoto".
    const QFileInfo beside(exeDir + kProgramFile);
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    // Also reached when the file beside the program exists but is not executable.
    return QStandardPaths::findExecutable(QStringLiteral("remoto"));
}

RemoteSupport::Start RemoteSupport::Launch(const QString& exeDir)
{
    const QString program = FindProgram(exeDir);
    if (program.isEmpty())
        return Start::NotInstalled;
    return QProcess::startDetached(program, {}) ? Start::Started : Start::Failed;
}

} // namespace pdv
