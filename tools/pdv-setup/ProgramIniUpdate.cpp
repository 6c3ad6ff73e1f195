#include "ProgramIniUpdate.h"

#include "SetupLog.h"

#include "platform/settings/IniDocument.h"
#include "platform/settings/IniFile.h"

#include <QRegularExpression>

#include <utility>

namespace pdv {

namespace {

// Section names of an INI text, each once, in file order.
QStringList sectionsOf(const QString& text)
{
    static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]]+)\\]"),
                                            QRegularExpression::MultilineOption);
    QStringList sections;
    for (auto it = header.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1).trimmed();
        if (!sections.contains(name, Qt::CaseInsensitive))
            sections << name;
    }
    return sections;
}

} // namespace

ProgramIniUpdate::ProgramIniUpdate(QString path) : m_path(std::move(path)) {}

void ProgramIniUpdate::setDatabase(const QString& databaseName, bool embedded)
{
    m_changes.append({QStringLiteral("Dados"), QStringLiteral("Dir"), databaseName, true});
    if (embedded)
        m_changes.append({QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), QStringLiteral("0"), true});
}

void ProgramIniUpdate::mergeSettings(const QByteArray& ini, bool replaceExisting)
{
    const IniDocument document = IniDocument::fromBytes(ini);
    for (const QString& section : sectionsOf(QString::fromUtf8(ini))) {
        for (const QString& key : document.keys(section))
            m_changes.append({section, key, document.value(section, key).value_or(QString()), replaceExisting});
    }
}

void ProgramIniUpdate::addWhenMissing(const QString& section, const QString& key, const QString& value)
{
    m_changes.append({section, key, value, false});
}

void ProgramIniUpdate::set(const QString& section, const QString& key, const QString& value)
{
    m_changes.append({section, key, value, true});
}

FileStatus ProgramIniUpdate::apply() const
{
    IniFile file(m_path);
    // Sections in the order first named, each with the keys to write.
    QList<std::pair<QString, QList<std::pair<QString, QString>>>> writes;
    for (const Change& change : m_changes) {
        if (file.valueExists(change.section, change.key)
            && (!change.replaceExisting || file.readString(change.section, change.key) == change.value))
            continue;
        auto section = std::find_if(writes.begin(), writes.end(), [&](const auto& w) {
            return w.first.compare(change.section, Qt::CaseInsensitive) == 0;
        });
        if (section == writes.end()) {
            writes.append({change.section, {}});
            section = writes.end() - 1;
        }
        section->second.append({change.key, change.value});
    }
    for (const auto& [section, keysAndValues] : writes) {
        if (FileStatus written = file.writeStrings(section, keysAndValues); !written)
            return written;
        QStringList keys;
        for (const auto& keyAndValue : keysAndValues)
            keys << keyAndValue.first;
        qCInfo(lcSetup).noquote() << "sistema.ini: wrote" << keys.join(QStringLiteral(", ")) << "of section" << section;
    }
    if (writes.isEmpty())
        qCInfo(lcSetup).noquote() << "sistema.ini already up to date:" << m_path;
    return FileStatus::success();
}

} // namespace pdv
