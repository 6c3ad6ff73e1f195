#include "platform/text/FileScrambler.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace pdv {

ScramblerKey::ScramblerKey(ScramblerParameters parameters)
    : m_parameters(parameters)
    , m_key(parameters.initialKey)
{
}

QByteArray ScramblerKey::scramble(const QByteArray& plain)
{
    return transform(plain, Direction::Scramble);
}

QByteArray ScramblerKey::unscramble(const QByteArray& scrambled)
{
    return transform(scrambled, Direction::Unscramble);
}

QByteArray ScramblerKey::transform(const QByteArray& input, Direction direction)
{
    QByteArray output(input.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < input.size(); ++i) {
        const auto in = static_cast<quint8>(input[i]);
        const auto out = static_cast<quint8>(in ^ (m_key >> 8));
        const quint8 scrambledByte = direction == Direction::Scramble ? out : in;
        output[i] = static_cast<char>(out);
        // Unsigned arithmetic wraps modulo 2^32; keeping the low 16 bits
        // gives the result modulo 65536.
        m_key = static_cast<quint16>(m_parameters.a - (quint32(m_key) + scrambledByte) * m_parameters.b);
    }
    return output;
}

FileScrambler::FileScrambler(ScramblerParameters parameters)
    : m_parameters(parameters)
{
}

QByteArray FileScrambler::scramble(const QByteArray& plain) const
{
    return ScramblerKey(m_parameters).scramble(plain);
}

QByteArray FileScrambler::unscramble(const QByteArray& scrambled) const
{
    return ScramblerKey(m_parameters).unscramble(scrambled);
}

FileStatus FileScrambler::scrambleFile(const QString& source, const QString& destination) const
{
    return transformFile(source, destination, Direction::Scramble);
}

FileStatus FileScrambler::unscrambleFile(const QString& source, const QString& destination) const
{
    return transformFile(source, destination, Direction::Unscramble);
}

FileStatus FileScrambler::transformFile(const QString& source, const QString& destination, Direction direction) const
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return FileStatus::failure(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                                       .arg(QDir::toNativeSeparators(source), input.errorString()));
    const QByteArray contents = input.readAll();
    if (input.error() != QFileDevice::NoError)
        return FileStatus::failure(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                       .arg(QDir::toNativeSeparators(source), input.errorString()));
    input.close();

    QSaveFile output(destination);
    if (!output.open(QIODevice::WriteOnly))
        return FileStatus::failure(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                                       .arg(QDir::toNativeSeparators(destination), output.errorString()));
    const QByteArray result = direction == Direction::Scramble ? scramble(contents) : unscramble(contents);
    if (output.write(result) != result.size() || !output.commit())
        return FileStatus::failure(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                       .arg(QDir::toNativeSeparators(destination), output.errorString()));
    return FileStatus::success();
}

} // namespace pdv
