#include "fiscal/NfceSentNote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <mutex>

namespace pdv {

Q_LOGGING_CATEGORY(lcNfceSentNote, "pdv.fiscal.sent")

namespace {

const char* answerSuffix(NfeService service)
{
    switch (service) {
    case NfeService::Autorizacao:
        return "rec";
    case NfeService::RetAutorizacao:
        return "pro-rec";
    case NfeService::ConsultaProtocolo:
        return "sit";
    case NfeService::StatusServico:
    case NfeService::Inutilizacao:
    case NfeService::RecepcaoEvento:
        break;
    }
    return nullptr;
}

bool writeDurably(const QString& path, const QByteArray& bytes, QString* error)
{
    // QSaveFile syncs before it renames: after commit() the bytes survive a
    // crash of the program or of the machine.
    QSaveFile file(path);
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
}

QStringList answerNames(const QString& folder, const QString& accessKey)
{
    return QDir(folder).entryList({accessKey + QStringLiteral("-???-*.xml")}, QDir::Files, QDir::Name);
}

} // namespace

QString NfceSentNote::folder(const QString& programFolder, const QString& accessKey)
{
    return programFolder + QStringLiteral("NFe/20") + accessKey.mid(2, 4);
}

QString NfceSentNote::notePath(const QString& programFolder, const QString& accessKey)
{
    return folder(programFolder, accessKey) + QLatin1Char('/') + accessKey + QStringLiteral("-nfe.xml");
}

bool NfceSentNote::keepNote(const QString& programFolder, const QString& accessKey, const QByteArray& signedNote,
                            QString* error)
{
    return writeDurably(notePath(programFolder, accessKey), signedNote, error);
}

QByteArray NfceSentNote::readNote(const QString& programFolder, const QString& accessKey, QString* error)
{
    QFile file(notePath(programFolder, accessKey));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        return {};
    }
    const QByteArray xml = file.readAll();
    if (xml.isEmpty())
        *error = file.fileName() + QStringLiteral(": empty");
    return xml;
}

bool NfceSentNote::keepAnswer(const QString& programFolder, const QString& accessKey, NfeService service,
                              const QByteArray& answerXml)
{
    const char* suffix = answerSuffix(service);
    if (!suffix || accessKey.isEmpty())
        return true;
    // The number is taken from the folder: one writer at a time.
    static std::mutex numbering;
    const std::lock_guard lock(numbering);
    const QString where = folder(programFolder, accessKey);
    const QStringList kept = answerNames(where, accessKey);
    const int next = kept.isEmpty() ? 1 : kept.last().mid(45, 3).toInt() + 1;
    const QString path = QStringLiteral("%1/%2-%3-%4.xml")
                             .arg(where, accessKey, QString::number(next).rightJustified(3, u'0'),
                                  QString::fromLatin1(suffix));
    QString error;
    if (writeDurably(path, answerXml, &error))
        return true;
    qCWarning(lcNfceSentNote).noquote() << "answer about" << accessKey << "not kept:" << error;
    return false;
}

QString NfceSentNote::receipt(const QString& programFolder, const QString& accessKey)
{
    const QStringList kept = answers(programFolder, accessKey);
    for (auto name = kept.crbegin(); name != kept.crend(); ++name) {
        if (!name->endsWith(QLatin1String("-rec.xml")) || name->endsWith(QLatin1String("-pro-rec.xml")))
            continue;
        QFile file(folder(programFolder, accessKey) + QLatin1Char('/') + *name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader reader(&file);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("nRec"))
                return reader.readElementText().trimmed();
        }
    }
    return {};
}

QStringList NfceSentNote::answers(const QString& programFolder, const QString& accessKey)
{
    return answerNames(folder(programFolder, accessKey), accessKey);
}

} // namespace pdv
