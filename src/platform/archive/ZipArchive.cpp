/*
 * Adds files to a zip archive and unpacks one under limits, using libzip. Adding works on a
 * temporary copy beside the archive, which takes the archive's place after libzip has written it.
 * Unpacking checks an entry's name and type before creating anything for it, then copies the data
 * in chunks while counting the expanded bytes. When unpacking fails, the files written by that
 * call are deleted, so the caller gets the whole set or an error.
 */
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <zip.h>

#include <memory>
#include <sys/stat.h>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcZip, "pdv.zip")

QString zipError(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// For a failed zip_open, which returns a bare code and no archive handle to ask for the text.
QString errorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// An entry name that stays inside the folder: relative, no ".." part, no
// drive letter, no backslash (a Windows separator a zip must not carry).
bool isSafeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)) || (name.size() >= 2 && name[1] == QLatin1Char(':')))
        return false;
    // Whole parts are compared, so "a/../b" is refused while "a..b/c" passes.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part == QLatin1String(".."))
            return false;
    return !parts.isEmpty();
}

bool isLink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system != ZIP_OPSYS_UNIX)
        return false;
    // Archives made on Unix keep the file mode in the upper 16 bits of the external attributes.
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    return S_ISLNK(mode);
}

// Discarding releases the handle without writing, which suits an archive opened for reading.
struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

// Until zip_close succeeds, the existing archive is not touched: a failure up to that point
// removes the temporary copy and returns. Entries are stored under the bare file name, so a file
// replaces an entry of the same name, including one added earlier in the same call.
FileStatus ZipArchive::add(const QString& archivePath, const QStringList& files)
{
    const QString temporary = archivePath + QStringLiteral(".tmp");
    // A copy left by an interrupted run would make QFile::copy fail, as it does not overwrite.
    QFile::remove(temporary);
    if (QFileInfo::exists(archivePath) && !QFile::copy(archivePath, temporary))
        return FileStatus::failure(QStringLiteral("Não foi possível copiar o arquivo %1.").arg(archivePath));
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE, &code);
    if (!archive) {
        QFile::remove(temporary);
        return FileStatus::failure(
            QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(archivePath, errorText(code)));
    }
    for (const QString& file : files) {
        // This only registers the file, from offset 0 to its end. libzip reads the contents during
        // zip_close, so the files must stay in place until then.
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        zip_int64_t index = source ? zip_file_add(archive, name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0) {
            // The text belongs to the archive handle and has to be copied before zip_discard frees
            // it.
            const QString why = zipError(archive);
            // Once zip_file_add succeeds the archive owns the source, so it is freed here only
            // when the adding itself failed.
            if (source && index < 0)
                zip_source_free(source);
            zip_discard(archive);
            QFile::remove(temporary);
            return FileStatus::failure(QStringLiteral("Não foi possível incluir %1 em %2: %3").arg(file, archivePath, why));
        }
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the handle open, so it still supplies the error text and must
        // be discarded.
        const QString why = zipError(archive);
        zip_discard(archive);
        QFile::remove(temporary);
        return FileStatus::failure(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(archivePath, why));
    }
    QFile::remove(archivePath);
    if (!QFile::rename(temporary, archivePath)) {
        QFile::remove(temporary);
        return FileStatus::failure(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(archivePath));
    }
    return FileStatus::success();
}

FileStatus ZipArchive::extract(const QString& archivePath, const QString& folder, const ZipLimits& limits,
                               QStringList* extracted)
{
    QStringList written;
    // Removes the files recorded so far; folders already created remain.
    const auto fail = [&](const QString& why) {
        for (const QString& path : written)
            QFile::remove(path);
        qCWarning(lcZip) << "archive refused:" << archivePath << why;
        return FileStatus::failure(QStringLiteral("%1: %2").arg(QFileInfo(archivePath).fileName(), why));
    };
    int code = 0;
    // ZIP_CHECKCONS adds consistency checks on opening, so a damaged directory is reported before
    // any file is written.
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive)
        return fail(QStringLiteral("arquivo compactado inválido ou cortado (%1)").arg(errorText(code)));
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || count > limits.maxEntries)
        return fail(QStringLiteral("arquivo compactado com %1 arquivos, acima do limite de %2")
                        .arg(count)
                        .arg(limits.maxEntries));
    const QDir root(folder);
    qint64 total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* rawName = zip_get_name(archive.get(), i, ZIP_FL_ENC_GUESS);
        // A missing name becomes an empty one, which isSafeName refuses.
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        if (!isSafeName(name))
            return fail(QStringLiteral("nome de arquivo recusado \"%1\" (caminho absoluto ou fora da pasta)").arg(name));
        if (isLink(archive.get(), i))
            return fail(QStringLiteral("link simbólico recusado \"%1\"").arg(name));
        const QString target = QDir::cleanPath(root.absoluteFilePath(name));
        // A name ending in a slash is a folder entry and has no data to copy.
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(target))
                return fail(QStringLiteral("não foi possível criar a pasta %1").arg(target));
            continue;
        }
        // An archive need not list its folders, so a file's parents are created from its own path.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return fail(QStringLiteral("não foi possível criar a pasta de %1").arg(target));
        zip_file_t* entry = zip_fopen_index(archive.get(), i, 0);
        if (!entry)
            return fail(QStringLiteral("não foi possível ler \"%1\": %2").arg(name, zipError(archive.get())));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            zip_fclose(entry);
            return fail(QStringLiteral("não foi possível gravar %1: %2").arg(target, out.errorString()));
        }
        // Recorded before the first byte is copied, so that a partly written file is also removed
        // on failure.
        written << target;
        qint64 entryBytes = 0;
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t n = zip_fread(entry, buffer, sizeof buffer);
            if (n < 0) {
                const QString why = QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(entry)));
                zip_fclose(entry);
                return fail(QStringLiteral("\"%1\" corrompido ou cortado: %2").arg(name, why));
            }
            if (n == 0)
                break;
            // The limits are applied to bytes actually expanded, not to sizes stated in the
            // archive, and before the chunk is written. With a limit of 100000 per entry, a first
            // chunk of 65536 is written; a second of the same size would make 131072 and is
            // refused. The total runs on across entries.
            entryBytes += n;
            total += n;
            if (entryBytes > limits.maxEntryBytes || total > limits.maxTotalBytes) {
                zip_fclose(entry);
                return fail(QStringLiteral("\"%1\" se expande além do tamanho aceito (%2 bytes)")
                                .arg(name)
                                .arg(entryBytes > limits.maxEntryBytes ? limits.maxEntryBytes : limits.maxTotalBytes));
            }
            if (out.write(buffer, n) != n) {
                zip_fclose(entry);
                return fail(QStringLiteral("não foi possível gravar %1: %2").arg(target, out.errorString()));
            }
        }
        // The entry is a plain handle with no automatic closing, which is why the early returns
        // above close it too.
        zip_fclose(entry);
        // QFile buffers its writes, so a full disk may show up only here, after write() has
        // reported success.
        if (!out.flush())
            return fail(QStringLiteral("não foi possível gravar %1: %2").arg(target, out.errorString()));
    }
    // Set on success alone: absolute paths of the files in archive order, without folder entries.
    if (extracted)
        *extracted = written;
    return FileStatus::success();
}

} // namespace pdv
