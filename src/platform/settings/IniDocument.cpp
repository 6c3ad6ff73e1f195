#include "platform/settings/IniDocument.h"

#include "platform/text/Win1252.h"

#include <QStringDecoder>

namespace pdv {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decodeFileText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));

    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return Win1252::decode(bytes);
}

QString unquoted(const QString& value)
{
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// The reader trims a value and drops one pair of enclosing quotes; quoting
// such a value on the way in makes it read back exactly as given.
QString quotedIfNeeded(const QString& value)
{
    const bool changedByTrim = value.trimmed().size() != value.size();
    const bool changedByUnquote = unquoted(value).size() != value.size();
    return changedByTrim || changedByUnquote ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

IniDocument IniDocument::fromBytes(const QByteArray& bytes)
{
    IniDocument document;
    const QString text = decodeFileText(bytes);
    if (text.contains(QLatin1String("\r\n")))
        document.m_lineBreak = QStringLiteral("\r\n");

    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();  // the file's final line break opens no new line
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        document.m_lines.append(parseLine(line));
    }
    return document;
}

QByteArray IniDocument::toUtf8() const
{
    QString text;
    for (const Line& line : m_lines)
        text += line.text + m_lineBreak;
    return text.toUtf8();
}

IniDocument::Line IniDocument::parseLine(const QString& text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return line;
    if (trimmed.startsWith(QLatin1Char('['))) {
        // Without its "]" the line is garbage, not a section that would take
        // the keys below it away from the section they are in.
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close < 0)
            return line;
        line.kind = Line::Kind::Section;
        line.name = trimmed.mid(1, close - 1).trimmed();
        return line;
    }
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return line;
    line.name = trimmed.left(equals).trimmed();
    if (line.name.isEmpty())
        return line;
    line.kind = Line::Kind::Entry;
    line.value = unquoted(trimmed.mid(equals + 1).trimmed());
    return line;
}

IniDocument::Line IniDocument::entryLine(const QString& key, const QString& value)
{
    return parseLine(key + QLatin1Char('=') + quotedIfNeeded(value));
}

template<typename Visit>
void IniDocument::forEachEntryIn(const QString& section, Visit visit) const
{
    const QString wanted = section.trimmed();
    bool inside = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Line::Kind::Section)
            inside = sameName(line.name, wanted);
        else if (inside && line.kind == Line::Kind::Entry && !visit(i))
            return;
    }
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    const QString wanted = key.trimmed();
    std::optional<QString> found;
    forEachEntryIn(section, [&](qsizetype i) {
        if (!sameName(m_lines[i].name, wanted))
            return true;
        found = m_lines[i].value;
        return false;
    });
    return found;
}

bool IniDocument::hasSection(const QString& section) const
{
    const QString wanted = section.trimmed();
    for (const Line& line : m_lines) {
        if (line.kind == Line::Kind::Section && sameName(line.name, wanted))
            return true;
    }
    return false;
}

QStringList IniDocument::keys(const QString& section) const
{
    QStringList names;
    forEachEntryIn(section, [&](qsizetype i) {
        const QString& name = m_lines[i].name;
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
        return true;
    });
    return names;
}

FileStatus IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    if (sectionName.isEmpty() || hasLineBreak(sectionName) || sectionName.contains(QLatin1Char(']')))
        return FileStatus::failure(QStringLiteral("Nome de seção inválido: \"%1\"").arg(section));
    if (keyName.isEmpty() || hasLineBreak(keyName) || keyName.contains(QLatin1Char('='))
        || keyName.startsWith(QLatin1Char('[')) || keyName.startsWith(QLatin1Char(';'))
        || keyName.startsWith(QLatin1Char('#')))
        return FileStatus::failure(QStringLiteral("Nome de chave inválido: \"%1\"").arg(key));
    // A line break inside a value would let it add keys or sections of its own.
    if (hasLineBreak(value))
        return FileStatus::failure(
            QStringLiteral("O valor da chave \"%1\" não pode conter quebras de linha").arg(keyName));

    std::optional<qsizetype> existing;
    forEachEntryIn(sectionName, [&](qsizetype i) {
        if (!sameName(m_lines[i].name, keyName))
            return true;
        existing = i;
        return false;
    });
    if (existing) {
        m_lines[*existing] = entryLine(m_lines[*existing].name, value);
        return FileStatus::success();
    }

    qsizetype header = -1;
    for (qsizetype i = 0; i < m_lines.size() && header < 0; ++i) {
        if (m_lines[i].kind == Line::Kind::Section && sameName(m_lines[i].name, sectionName))
            header = i;
    }
    if (header < 0) {
        if (!m_lines.isEmpty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.append(parseLine(QString()));
        m_lines.append(parseLine(QLatin1Char('[') + sectionName + QLatin1Char(']')));
        m_lines.append(entryLine(keyName, value));
        return FileStatus::success();
    }
    // After the block's last entry, so that blank lines and comments that
    // lead into the next section stay with it.
    qsizetype insertAt = header + 1;
    for (qsizetype i = header + 1; i < m_lines.size() && m_lines[i].kind != Line::Kind::Section; ++i) {
        if (m_lines[i].kind == Line::Kind::Entry)
            insertAt = i + 1;
    }
    m_lines.insert(insertAt, entryLine(keyName, value));
    return FileStatus::success();
}

void IniDocument::removeKey(const QString& section, const QString& key)
{
    const QString wanted = key.trimmed();
    QList<qsizetype> doomed;
    forEachEntryIn(section, [&](qsizetype i) {
        if (sameName(m_lines[i].name, wanted))
            doomed.append(i);
        return true;
    });
    for (auto it = doomed.crbegin(); it != doomed.crend(); ++it)
        m_lines.removeAt(*it);
}

} // namespace pdv
