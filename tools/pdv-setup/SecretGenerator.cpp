#include "SecretGenerator.h"

#include <QRandomGenerator>

namespace pdv {

namespace {

constexpr int kLength = 8;

QString randomText(const QString& alphabet, int length = kLength)
{
    QString text;
    text.reserve(length);
    // bounded() draws without modulo bias.
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        text += alphabet.at(static_cast<qsizetype>(random->bounded(static_cast<quint32>(alphabet.size()))));
    return text;
}

} // namespace

const QString SecretGenerator::PasswordAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");

QString SecretGenerator::administratorPassword()
{
    return randomText(PasswordAlphabet);
}

QString SecretGenerator::consumerSecurityCode()
{
    return randomText(PasswordAlphabet, 36);
}

QString SecretGenerator::technicianCode()
{
    return randomText(QStringLiteral("0123456789"));
}

} // namespace pdv
