#include "SchemaPackage.h"

#include "SetupLog.h"

#include "platform/nfe/NfeSchemaPackage.h"
#include "platform/nfe/NfeSchemaValidator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <zip.h>

#include <memory>
#include <optional>

namespace pdv {

namespace {

// The largest file of the published packages is a few hundred kilobytes.
constexpr qint64 kLargestSchema = 8 * 1024 * 1024;
constexpr qint64 kLargestPackage = 64 * 1024 * 1024;

// Every document kind the point of sale sends in a layout: a layout is
// validated only when all of them can be.
const NfeSchemaKind kKinds[] = {NfeSchemaKind::Nfe,         NfeSchemaKind::ProcNfe,
                                NfeSchemaKind::EnviNfe,     NfeSchemaKind::ConsReciNfe,
                                NfeSchemaKind::ConsSitNfe,  NfeSchemaKind::ConsStatServ,
                                NfeSchemaKind::InutNfe};

bool isSchema(const QString& name)
{
    return name.endsWith(QLatin1String(".xsd"), Qt::CaseInsensitive);
}

// A name inside the package: relative, no "..", no drive, no backslash
// tricks. Anything else would write outside the folder it is unpacked in.
bool staysInside(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

// The folder every schema sits in ("PL_009_V4/", or "" at the top);
// nullopt when they are spread over several.
std::optional<QString> commonFolder(const QStringList& schemaNames)
{
    std::optional<QString> folder;
    for (const QString& name : schemaNames) {
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        const QString here = slash < 0 ? QString() : name.left(slash + 1);
        if (!folder)
            folder = here;
        else if (here != *folder)
            return std::nullopt;
    }
    return folder;
}

SetupStatus notAPackage(const QString& source, const QString& why)
{
    return SetupStatus::failure(
        QStringLiteral("%1 não é um pacote de schemas da NF-e: %2.").arg(QDir::toNativeSeparators(source), why));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

SchemaPackage::SchemaPackage(QString source) : m_source(std::move(source)) {}

QStringList SchemaPackage::layoutsValidatedBy(const QString& folder)
{
    QStringList layouts;
    const NfeSchemaValidator validator(folder);
    for (NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
        bool readable = true;
        for (NfeSchemaKind kind : kKinds) {
            // An empty document: only whether the package can be read counts.
            if (validator.validate(QByteArray(), kind, layout).schemaMissing) {
                readable = false;
                break;
            }
        }
        if (readable)
            layouts << nfeLayoutVersion(layout);
    }
    return layouts;
}

SetupStatus SchemaPackage::copyFolder(const QString& target) const
{
    QStringList names;
    const QDir source(m_source);
    const QFileInfoList top = source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    QDir from = source;
    if (source.entryList({QStringLiteral("*.xsd")}, QDir::Files).isEmpty() && top.size() == 1 && top.first().isDir())
        from = QDir(top.first().absoluteFilePath());
    const QFileInfoList files = from.entryInfoList({QStringLiteral("*.xsd")}, QDir::Files);
    if (files.isEmpty())
        return notAPackage(m_source, QStringLiteral("a pasta não contém arquivos .xsd"));
    for (const QFileInfo& file : files) {
        if (file.size() > kLargestSchema)
            return notAPackage(m_source, QStringLiteral("o arquivo %1 é grande demais para um schema").arg(file.fileName()));
        if (!QFile::copy(file.absoluteFilePath(), target + QLatin1Char('/') + file.fileName()))
            return SetupStatus::failure(QStringLiteral("Não foi possível copiar %1.").arg(file.absoluteFilePath()));
    }
    return SetupStatus::success();
}

SetupStatus SchemaPackage::extractZip(const QString& target) const
{
    int openError = 0;
    const QByteArray path = QFile::encodeName(m_source);
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(path.constData(), ZIP_RDONLY, &openError));
    if (!archive)
        return notAPackage(m_source, QStringLiteral("o arquivo zip não pôde ser aberto"));

    // Every entry is looked at before anything is written: one bad name
    // refuses the whole package.
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    QStringList schemaNames;
    QList<zip_uint64_t> schemaIndexes;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            return notAPackage(m_source, QStringLiteral("uma entrada do zip não pôde ser lida"));
        const QString name = QString::fromUtf8(stat.name);
        if (!staysInside(name))
            return notAPackage(m_source, QStringLiteral("a entrada \"%1\" sai da pasta do pacote").arg(name));
        if (!isSchema(name))
            continue;
        const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : kLargestSchema + 1;
        total += size;
        if (size > kLargestSchema || total > kLargestPackage)
            return notAPackage(m_source, QStringLiteral("a entrada \"%1\" é grande demais para um schema").arg(name));
        schemaNames << name;
        schemaIndexes << zip_uint64_t(i);
    }
    if (schemaNames.isEmpty())
        return notAPackage(m_source, QStringLiteral("o zip não contém arquivos .xsd"));
    const std::optional<QString> folder = commonFolder(schemaNames);
    if (!folder)
        return notAPackage(m_source, QStringLiteral("os arquivos .xsd estão espalhados em várias pastas"));

    for (int n = 0; n < schemaNames.size(); ++n) {
        std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive.get(), schemaIndexes[n], 0));
        if (!entry)
            return notAPackage(m_source, QStringLiteral("a entrada \"%1\" não pôde ser lida").arg(schemaNames[n]));
        QByteArray bytes;
        char buffer[16384];
        zip_int64_t read = 0;
        while ((read = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, qsizetype(read));
            // The sizes the archive announced may lie.
            if (bytes.size() > kLargestSchema)
                return notAPackage(m_source,
                                   QStringLiteral("a entrada \"%1\" é grande demais para um schema").arg(schemaNames[n]));
        }
        if (read < 0)
            return notAPackage(m_source, QStringLiteral("a entrada \"%1\" está corrompida").arg(schemaNames[n]));
        const QString fileName = schemaNames[n].mid(folder->size());
        if (!writeFile(target + QLatin1Char('/') + fileName, bytes))
            return SetupStatus::failure(QStringLiteral("Não foi possível gravar %1.").arg(fileName));
    }
    return SetupStatus::success();
}

SetupStatus SchemaPackage::installInto(const QString& programFolder)
{
    m_layouts.clear();
    const QFileInfo source(m_source);
    if (!source.exists())
        return SetupStatus::failure(
            QStringLiteral("O pacote de schemas %1 não foi encontrado.").arg(QDir::toNativeSeparators(m_source)));
    if (!QDir(programFolder).exists())
        return SetupStatus::failure(
            QStringLiteral("A pasta do programa %1 não existe.").arg(QDir::toNativeSeparators(programFolder)));

    // Unpacked beside its place, so that taking the place is one rename.
    QTemporaryDir staging(programFolder + QStringLiteral("Schemas.novo-XXXXXX"));
    if (!staging.isValid())
        return SetupStatus::failure(QStringLiteral("Não foi possível criar uma pasta em %1.").arg(programFolder));
    const SetupStatus unpacked = source.isDir() ? copyFolder(staging.path()) : extractZip(staging.path());
    if (!unpacked)
        return unpacked;
    const QStringList layouts = layoutsValidatedBy(staging.path());
    if (layouts.isEmpty())
        return notAPackage(m_source, QStringLiteral("nenhum leiaute (3.10 ou 4.00) pôde ser lido dos seus schemas"));

    // Each generation has a folder of its own, so that a workstation keeps
    // the package it issues with while the next one is tried.
    const QString target = programFolder + NfeSchemaPackages::folderName(NfeSchemaPackages::heldIn(staging.path()));
    const QString former = target + QStringLiteral(".anterior");
    QDir(former).removeRecursively();
    if (QFileInfo::exists(target) && !QDir().rename(target, former))
        return SetupStatus::failure(QStringLiteral("Não foi possível substituir a pasta %1.").arg(target));
    if (!QDir().rename(staging.path(), target)) {
        QDir().rename(former, target);
        return SetupStatus::failure(QStringLiteral("Não foi possível criar a pasta %1.").arg(target));
    }
    staging.setAutoRemove(false);
    // The temporary folder was made owner-only; schemas are public texts
    // every user of the workstation reads.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QDir(former).removeRecursively();
    m_layouts = layouts;
    m_folder = target;
    qCInfo(lcSetup).noquote() << "schema package" << m_source << "installed in" << target << "- layouts"
                              << layouts.join(QLatin1String(", "));
    return SetupStatus::success();
}

} // namespace pdv
