#include "platform/text/FileScrambler.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace pdv {

FileScrambler::FileScrambler(ScramblerParameters parameters)
    : m_parameters(parameters)
{
}

QByteArray FileScrambler::scramble(const QByteArray& plain) const
{
    return transform(plain, Direction::Scramble);
}

QByteArray FileScrambler::unscramble(const QByteArray& scrambled) const
{
    return transform(scrambled, Direction::Unscramble);
}

QByteArray FileScrambler::transform(const QByteArray& input, Direction direction) const
{
    QByteArray output(input.size(), Qt::Uninitialized);
    quint16 key = m_parameters.initialKey;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const auto in = static_cast<quint8>(input[i]);
        const auto out = static_cast<quint8>(in ^ (key >> 8));
        const quint8 scrambledByte = direction == Direction::Scramble ? out : in;
        output[i] = static_cast<char>(out);
        // Unsigned arithmetic wraps modulo 2^32; keeping the low 16 bits
        // gives the result modulo 65536.
        key = static_cast<quint16>(m_parameters.a - (quint32(key) + scrambledByte) * m_parameters.b);
    }
    return output;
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
    const QByteArray result = transform(contents, direction);
    if (output.write(result) != result.size() || !output.commit())
        return FileStatus::failure(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                       .arg(QDir::toNativeSeparators(destination), output.errorString()));
    return FileStatus::success();
}

} // namespace pdv
